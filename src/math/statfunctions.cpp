/*
 * Evaluates the standard normal density, a kernel density estimate built from it, and factorials.
 */
#include "statfunctions.h"

namespace {
// The double nearest to 1 / sqrt(2 pi).
const double oneOverSqrtTwoPi = 0.3989422804014327;
}

namespace StatFunctions {

double gaussianDensity(const double &x)
{
    return std::exp((-0.5 * x) * x) * oneOverSqrtTwoPi;
}

double gaussianKernelDensityEstimator(
    const double &x, const QVector<double> &sample, const double &h)
{
    double sum = 0.0;
    for (const double v : sample) {
        const double u = (x - v) / h;
        sum += std::exp((-0.5 * u) * u) * oneOverSqrtTwoPi;
    }
    // Dividing by h as well keeps the estimate's total area at one; an empty sample gives NaN.
    return sum / (static_cast<double>(sample.size()) * h);
}

// Below 2 the result is 1; above 170 it overflows to infinity.
double fac(int n)
{
    double result = 1.0;
    while (n >= 2) {
        result *= n;
        --n;
    }
    return result;
}

} // namespace StatFunctions
