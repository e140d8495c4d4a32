/*
 * Computes one weight per table point from the x values at construction; each query then takes a
 * quotient of two weighted sums over the table.
 */
#include "baryrat_interp.h"

#include <algorithm>

BaryRat_interp::BaryRat_interp(QVector<double> &x, QVector<double> &y, int dd)
    : Base_interp(x, y.data(), x.size())
    , w(x.size(), 0.0)
    , d(dd)
{
    if (n <= d)
        throw "d too large for number of points in BaryRat_interp";
    for (int k = 0; k < n; ++k) {
        const int imin = std::max(k - d, 0);
        // Only windows i..i+d that contain k and fit in the table count: n = 5, d = 2, k = 3 gives
        // i = 1 and 2.
        const int imax = k >= n - d ? n - d - 1 : k;
        double sign = (imin & 1) ? -1.0 : 1.0;
        double sum = 0.0;
        for (int i = imin; i <= imax; ++i) {
            const int jmax = std::min(i + d, n - 1);
            double term = 1.0;
            for (int j = i; j <= jmax; ++j) {
                if (j == k)
                    continue;
                term *= (xx[k] - xx[j]);
            }
            sum += sign / term;
            sign = -sign;
        }
        w[k] = sum;
    }
}

double BaryRat_interp::rawinterp(int, double x)
{
    double num = 0.0;
    double den = 0.0;
    for (int i = 0; i < n; ++i) {
        const double h = x - xx[i];
        // On a table point the division below would be by zero, so its y is returned exactly.
        if (h == 0.0)
            return yy[i];
        const double t = w[i] / h;
        num += t * yy[i];
        den += t;
    }
    return num / den;
}

double BaryRat_interp::interp(double x)
{
    return rawinterp(1, x);
}
