#ifndef STATFUNCTIONS_H
#define STATFUNCTIONS_H

#include "poly_interp.h"
#include "trapzd.h"

#include <QVector>

#include <cmath>
#include <limits>

namespace StatFunctions {

double gaussianDensity(const double &x);
double gaussianKernelDensityEstimator(
    const double &x, const QVector<double> &sample, const double &h);
double fac(int n);

// Romberg integration of func over [a, b]: trapezoid estimates extrapolated to
// step size 0 through five points. Returns the first extrapolation whose error
// estimate is at most eps relative to it, or NaN after twenty estimates.
template <typename Function>
double qromb(Function func, const double &a, const double &b, const double &eps)
{
    const int jmax = 20;
    const int k = 5;
    QVector<double> s(jmax, 0.0);
    QVector<double> h(jmax + 1, 0.0);
    h[0] = 1.0;
    // The interpolator points into s and h; neither is resized from here on.
    Poly_interp polint(h, s, k);
    Trapzd<Function> t(func, a, b);
    for (int i = 0; i < jmax; ++i) {
        s[i] = t.next();
        if (i >= k - 1) {
            const double ss = polint.rawinterp(i - (k - 1), 0.0);
            if (std::abs(ss) * eps >= std::abs(polint.dy))
                return ss;
        }
        h[i + 1] = 0.25 * h[i];
    }
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace StatFunctions

#endif // STATFUNCTIONS_H
