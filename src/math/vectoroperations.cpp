/*
 * Combines vectors of doubles with scalars or with each other, and builds on those steps the
 * transforms that centre, scale or normalise a vector. Scalar work goes to vDSP routines with a
 * stride of 1 or to index loops. A transform first takes a statistic from MathDescriptives, then
 * hands it to vsAdd or vsDiv or to their in-place twins; standardising differs in that one vDSP
 * call does it whole. No state is kept between calls, and the length comes from x alone.
 */
#include "vectoroperations.h"

#include "mathdescriptives.h"
#include "uniformrandomgenerator.h"
#include "vdsp.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Result vector of the final length, written once by the caller.
QVector<double> uninitialisedLike(const QVector<double> &x)
{
    QVector<double> result;
    // resize() fills the new elements with 0.0, so an index the caller skipped would read as zero,
    // not as an error.
    result.resize(x.size());
    return result;
}

vDSP_Length lengthOf(const QVector<double> &x)
{
    return static_cast<vDSP_Length>(x.size());
}

} // namespace

namespace VectorOperations {

QVector<double> vsAdd(const QVector<double> &x, const double &s)
{
    QVector<double> result = uninitialisedLike(x);
    vDSP_vsaddD(x.constData(), 1, &s, result.data(), 1, lengthOf(x));
    return result;
}

QVector<double> &vsAdd_inplace(QVector<double> &x, const double &s)
{
    // data() detaches x from other holders of its buffer before the first write; the one pointer
    // then serves as source and destination.
    double *data = x.data();
    vDSP_vsaddD(data, 1, &s, data, 1, lengthOf(x));
    return x;
}

QVector<double> vsSub(const QVector<double> &x, const double &s)
{
    // Adding -s gives exactly x[i] - s in IEEE arithmetic, so subtraction needs no kernel of its
    // own.
    const double negated = -s;
    return vsAdd(x, negated);
}

QVector<double> &vsSub_inplace(QVector<double> &x, const double &s)
{
    const double negated = -s;
    return vsAdd_inplace(x, negated);
}

QVector<double> svSub(const double &s, const QVector<double> &x)
{
    QVector<double> result = uninitialisedLike(x);
    const double *in = x.constData();
    double *out = result.data();
    const int n = x.size();
    for (int i = 0; i < n; ++i)
        out[i] = s - in[i];
    return result;
}

QVector<double> &svSub_inplace(const double &s, QVector<double> &x)
{
    double *data = x.data();
    const int n = x.size();
    // s is a reference read again at each step, so it must not refer to an element of x: with x =
    // {5, 7} and s bound to x[0], the first step writes 0 and the second gives 0 - 7 = -7, not 5 -
    // 7 = -2.
    for (int i = 0; i < n; ++i)
        data[i] = s - data[i];
    return x;
}

QVector<double> vsMul(const QVector<double> &x, const double &s)
{
    QVector<double> result = uninitialisedLike(x);
    vDSP_vsmulD(x.constData(), 1, &s, result.data(), 1, lengthOf(x));
    return result;
}

QVector<double> &vsMul_inplace(QVector<double> &x, const double &s)
{
    double *data = x.data();
    vDSP_vsmulD(data, 1, &s, data, 1, lengthOf(x));
    return x;
}

QVector<double> vsDiv(const QVector<double> &x, const double &s)
{
    QVector<double> result = uninitialisedLike(x);
    // The divisor is passed on without a test for zero; the scaling transforms below rely on this
    // call and add no test either.
    vDSP_vsdivD(x.constData(), 1, &s, result.data(), 1, lengthOf(x));
    return result;
}

QVector<double> &vsDiv_inplace(QVector<double> &x, const double &s)
{
    double *data = x.data();
    vDSP_vsdivD(data, 1, &s, data, 1, lengthOf(x));
    return x;
}

QVector<double> svDiv(const double &s, const QVector<double> &x)
{
    QVector<double> result = uninitialisedLike(x);
    // The scalar comes first because it is the numerator: each element becomes s / x[i].
    vDSP_svdivD(&s, x.constData(), 1, result.data(), 1, lengthOf(x));
    return result;
}

QVector<double> &svDiv_inplace(const double &s, QVector<double> &x)
{
    double *data = x.data();
    vDSP_svdivD(&s, data, 1, data, 1, lengthOf(x));
    return x;
}

QVector<double> vsMul_vsMul_vvAdd(const QVector<double> &x, const double &a,
                                  const QVector<double> &y, const double &b)
{
    QVector<double> result = uninitialisedLike(x);
    // One call does both products and the sum: x[i] = 3, a = 2, y[i] = 4, b = 5 gives 6 + 20 = 26.
    vDSP_vsmsmaD(x.constData(), 1, &a, y.constData(), 1, &b, result.data(), 1, lengthOf(x));
    return result;
}

QVector<double> &vsMul_vsMul_vvAdd_inplace(QVector<double> &x, const double &a,
                                           const QVector<double> &y, const double &b)
{
    double *data = x.data();
    vDSP_vsmsmaD(data, 1, &a, y.constData(), 1, &b, data, 1, lengthOf(x));
    return x;
}

QVector<double> vsMul_vsMul_vvMul(const QVector<double> &x, const double &a,
                                  const QVector<double> &y, const double &b)
{
    QVector<double> result = uninitialisedLike(x);
    const double *xs = x.constData();
    const double *ys = y.constData();
    double *out = result.data();
    const int n = x.size();
    // A NaN scalar compares unequal to 1.0 and is multiplied in.
    const bool aIsOne = a == 1.0;
    const bool bIsOne = b == 1.0;
    // The scalars are compared once, outside the loops, so that each loop holds only the factors
    // it needs. Leaving out a factor of 1.0 changes no value, but regrouping the others can: here
    // b is multiplied in before y[i], in the in-place form after it. With a = 2, x[i] = 1e200, b =
    // 1e200, y[i] = 1e-200 this order overflows to infinity, while the other gives 2e200.
    if (!aIsOne && !bIsOne) {
        for (int i = 0; i < n; ++i)
            out[i] = a * xs[i] * b * ys[i];
    } else if (!aIsOne) {
        for (int i = 0; i < n; ++i)
            out[i] = a * xs[i] * ys[i];
    } else if (!bIsOne) {
        for (int i = 0; i < n; ++i)
            out[i] = xs[i] * ys[i] * b;
    } else {
        for (int i = 0; i < n; ++i)
            out[i] = xs[i] * ys[i];
    }
    return result;
}

QVector<double> &vsMul_vsMul_vvMul_inplace(QVector<double> &x, const double &a,
                                           const QVector<double> &y, const double &b)
{
    // x is detached before y's pointer is taken, so if y is x itself both pointers name the same
    // buffer. That works because each element is read before it is written: x[i] = 3, a = 2, b = 5
    // gives 3 * 2 * 3 * 5 = 90.
    double *xs = x.data();
    const double *ys = y.constData();
    const int n = x.size();
    const bool aIsOne = a == 1.0;
    const bool bIsOne = b == 1.0;
    if (!aIsOne && !bIsOne) {
        for (int i = 0; i < n; ++i)
            xs[i] = xs[i] * a * ys[i] * b;
    } else if (!aIsOne) {
        for (int i = 0; i < n; ++i)
            xs[i] = xs[i] * a * ys[i];
    } else if (!bIsOne) {
        for (int i = 0; i < n; ++i)
            xs[i] = b * ys[i] * xs[i];
    } else {
        for (int i = 0; i < n; ++i)
            xs[i] = ys[i] * xs[i];
    }
    return x;
}

long double dotProduct(const QVector<double> &x, const QVector<double> &y)
{
    const int n = x.size();
    if (n == 0)
        return std::numeric_limits<long double>::quiet_NaN();
    const double *xs = x.constData();
    const double *ys = y.constData();
    long double sum = 0.0L;
    for (int i = 0; i < n; ++i) {
        // The product is rounded to double before it is added, so 1e200 * 1e200 enters the sum as
        // infinity even where long double could hold it; only the additions gain precision.
        const double product = xs[i] * ys[i];
        sum += product;
    }
    return sum;
}

QVector<double> standardizeVector(const QVector<double> &x)
{
    QVector<double> result = uninitialisedLike(x);
    // The call writes the mean and standard deviation here; both are dropped, as only the
    // transformed values are wanted.
    double mean;
    double sd;
    vDSP_normalizeD(x.constData(), 1, result.data(), 1, &mean, &sd, lengthOf(x));
    return result;
}

// Returns a vector by value, unlike the other in-place forms: it shares x's buffer until one of
// the two is written, so later changes to the result do not reach x.
QVector<double> standardizeVector_inplace(QVector<double> &x)
{
    double *data = x.data();
    double mean;
    double sd;
    vDSP_normalizeD(data, 1, data, 1, &mean, &sd, lengthOf(x));
    return x;
}

namespace {

// The exponent e by which x is divided before its norm is taken: 0 where the norm is a normal
// double, else that of x's largest magnitude (for finite x), so that x / 2^e, exact for every
// value that is not swamped, has a norm near 1 and x / |x| is right wherever it is a double.
int normalizingExponent(const QVector<double> &x, double norm)
{
    // Past this test the norm is infinite or subnormal. For example, {1.5e308, 1.5e308} has a norm
    // of about 2.1e308, above the largest double of about 1.8e308, so it arrives as infinity
    // although both elements are finite.
    if (std::isnormal(norm) || std::isnan(norm) || norm == 0.0)
        return 0;
    // An infinite or NaN element cannot be scaled into range, so such a vector takes the plain
    // division.
    for (const double v : x)
        if (!std::isfinite(v))
            return 0;
    return MathDescriptives::exponentOfLargestMagnitude(x);
}

} // namespace

QVector<double> normalizeVector(const QVector<double> &x)
{
    const double norm = MathDescriptives::l2Norm(x);
    const int exponent = normalizingExponent(x, norm);
    if (exponent == 0)
        return vsDiv(x, norm);
    QVector<double> scaled = MathDescriptives::dividedByPowerOfTwo(x, exponent);
    // The power of two cancels between the elements and their norm, so it is never multiplied
    // back: {1.5e308, 1.5e308} still ends near {0.7071, 0.7071}. The norm must be taken again from
    // the scaled values, as the first one is out of range.
    return vsDiv_inplace(scaled, MathDescriptives::l2Norm(scaled));
}

QVector<double> &normalizeVector_inplace(QVector<double> &x)
{
    const double norm = MathDescriptives::l2Norm(x);
    const int exponent = normalizingExponent(x, norm);
    if (exponent == 0)
        return vsDiv_inplace(x, norm);
    x = MathDescriptives::dividedByPowerOfTwo(std::move(x), exponent);
    // The norm is evaluated as an argument, before the division writes its first element; the
    // other in-place transforms count on the same order for their statistic.
    return vsDiv_inplace(x, MathDescriptives::l2Norm(x));
}

QVector<double> centerToMeanOfZero(const QVector<double> &x)
{
    // For {1, 2, 6} the mean is 3 and the result {-2, -1, 3}.
    return vsAdd(x, -MathDescriptives::mean(x));
}

QVector<double> &centerToMeanOfZero_inplace(QVector<double> &x)
{
    return vsAdd_inplace(x, -MathDescriptives::mean(x));
}

QVector<double> scaleVectorToStandardDeviation(const QVector<double> &x)
{
    // {2, 4, 6} has a sample standard deviation of 2 and becomes {1, 2, 3}; its mean moves from 4
    // to 2, not to 0.
    return vsDiv(x, MathDescriptives::standardDeviation(x));
}

QVector<double> &scaleVectorToStandardDeviation_inplace(QVector<double> &x)
{
    return vsDiv_inplace(x, MathDescriptives::standardDeviation(x));
}

namespace {
// With the sample standard deviation this product is the root of the summed squared deviations:
// {2, 4, 6} gives 2 * sqrt(2) = sqrt(8). A vector already centred thus comes out with a Euclidean
// norm of 1. For one element the root is 0, and for none it is sqrt(-1), a NaN.
double standardDeviationTimesSqrtOfSizeMinusOne(const QVector<double> &x)
{
    return MathDescriptives::standardDeviation(x)
            * std::sqrt(static_cast<double>(x.size()) - 1.0);
}
} // namespace

QVector<double> scaleVectorToStandardDeviation_x_SqrtOfVectorSizeMinusOne(const QVector<double> &x)
{
    return vsDiv(x, standardDeviationTimesSqrtOfSizeMinusOne(x));
}

QVector<double> &scaleVectorToStandardDeviation_x_SqrtOfVectorSizeMinusOne_inplace(
        QVector<double> &x)
{
    return vsDiv_inplace(x, standardDeviationTimesSqrtOfSizeMinusOne(x));
}

QVector<double> scaleVectorToUnitVariance(const QVector<double> &x)
{
    // The variance itself is the divisor: {2, 4, 6}, with sample variance 4, becomes {0.5, 1,
    // 1.5}.
    return vsDiv(x, MathDescriptives::variance(x));
}

QVector<double> &scaleVectorToUnitVariance_inplace(QVector<double> &x)
{
    return vsDiv_inplace(x, MathDescriptives::variance(x));
}

QVector<double> &fillWithRandomNumbersFromUniformRealDistribution(QVector<double> &x,
                                                                  const double &a, const double &b)
{
    // One generator serves the whole vector; making it inside the loop would seed it again for
    // each element and could repeat numbers.
    UniformRandomGenerator generator;
    double *data = x.data();
    const int n = x.size();
    for (int i = 0; i < n; ++i)
        data[i] = generator.nextInRange(a, b);
    return x;
}

} // namespace VectorOperations
