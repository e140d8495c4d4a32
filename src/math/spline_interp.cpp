/*
 * Builds a cubic spline in two stages: the constructors solve once for the second derivatives at
 * all points, and each evaluation then uses only the two ends of its interval. The second
 * derivatives belong to the y values seen at construction, so sety2 must run again if those
 * change.
 */
#include "spline_interp.h"

Spline_interp::Spline_interp(QVector<double> &x, QVector<double> &y, double yp1, double ypn)
    : Base_interp(x, y.data(), 2)
    , y2(x.size(), 0.0)
{
    sety2(xx, yy, yp1, ypn);
}

Spline_interp::Spline_interp(QVector<double> &x, const double *y, double yp1, double ypn)
    : Base_interp(x, y, 2)
    , y2(x.size(), 0.0)
{
    sety2(xx, yy, yp1, ypn);
}

// Solves a tridiagonal system. The forward pass keeps its factors in y2 and the right-hand sides
// in u; the backward pass turns y2 into second derivatives. For (0,0), (1,1), (2,0) with natural
// ends, y2[1] is first -0.25 with u[1] = -3, and ends as -3.
void Spline_interp::sety2(const double *xv, const double *yv, double yp1, double ypn)
{
    // Fewer than two points define no interval; any query throws in locate.
    if (n < 2)
        return;
    QVector<double> u(n - 1);
    if (yp1 > 0.99e99) {
        y2[0] = 0.0;
        u[0] = 0.0;
    } else {
        y2[0] = -0.5;
        u[0] = (3.0 / (xv[1] - xv[0])) * ((yv[1] - yv[0]) / (xv[1] - xv[0]) - yp1);
    }
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (xv[i] - xv[i - 1]) / (xv[i + 1] - xv[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        u[i]
            = (yv[i + 1] - yv[i]) / (xv[i + 1] - xv[i]) - (yv[i] - yv[i - 1]) / (xv[i] - xv[i - 1]);
        u[i] = (6.0 * u[i] / (xv[i + 1] - xv[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn = 0.0;
    double un = 0.0;
    if (!(ypn > 0.99e99)) {
        qn = 0.5;
        un = (3.0 / (xv[n - 1] - xv[n - 2]))
            * (ypn - (yv[n - 1] - yv[n - 2]) / (xv[n - 1] - xv[n - 2]));
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

double Spline_interp::rawinterp(int j, double x)
{
    const int klo = j;
    const int khi = j + 1;
    const double h = xx[khi] - xx[klo];
    if (h == 0.0)
        throw "Bad input to routine splint";
    // The weights a and b add up to 1, and the cubic terms vanish at both ends, so the samples are
    // reproduced.
    const double a = (xx[khi] - x) / h;
    const double b = (x - xx[klo]) / h;
    return a * yy[klo] + b * yy[khi]
        + ((a * a * a - a) * y2[klo] + (b * b * b - b) * y2[khi]) * (h * h) / 6.0;
}
