/*
 * Evaluates the polynomial through mm consecutive table points, starting from the sample nearest
 * to x and adding one correction per round; the last correction stays in dy as the error estimate.
 */
#include "poly_interp.h"

#include <QVarLengthArray>

#include <cmath>

Poly_interp::Poly_interp(QVector<double> &x, QVector<double> &y, int m)
    : Base_interp(x, y.data(), m)
    , dy(0.0)
{
}

double Poly_interp::rawinterp(int j, double x)
{
    const double *xa = &xx[j];
    const double *ya = &yy[j];
    // Romberg integration calls this with five points; keep those off the heap.
    QVarLengthArray<double, 16> c(mm);
    QVarLengthArray<double, 16> d(mm);
    int ns = 0;
    double dif = std::abs(x - xa[0]);
    for (int i = 0; i < mm; ++i) {
        const double dift = std::abs(x - xa[i]);
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        c[i] = ya[i];
        d[i] = ya[i];
    }
    double y = ya[ns--];
    for (int m = 1; m < mm; ++m) {
        for (int i = 0; i < mm - m; ++i) {
            // Ascending i lets both arrays be updated in place: c[i + 1] still holds the previous
            // round's value.
            const double ho = xa[i] - x;
            const double hp = xa[i + m] - x;
            const double w = c[i + 1] - d[i];
            double den = ho - hp;
            if (den == 0.0)
                throw "Poly_interp error";
            den = w / den;
            d[i] = hp * den;
            c[i] = ho * den;
        }
        // With ns at -1 the test is 0 < mm - m, which holds, so d[-1] is never read.
        if (2 * (ns + 1) < mm - m)
            dy = c[ns + 1];
        else
            dy = d[ns--];
        y += dy;
    }
    return y;
}
