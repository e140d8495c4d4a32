#ifndef VECTOROPERATIONS_H
#define VECTOROPERATIONS_H

#include <QVector>

#include <algorithm>
#include <cmath>

// Element-wise arithmetic on vectors of doubles, reductions, transforms and ranking.
// A form without suffix returns a new vector; an _inplace form detaches its argument from implicit
// sharing, overwrites it and returns a reference to it. Two-vector forms read y at every index of
// x, so y must be at least as long as x.
namespace VectorOperations {

QVector<double> vsAdd(const QVector<double> &x, const double &s);
QVector<double> &vsAdd_inplace(QVector<double> &x, const double &s);
QVector<double> vsSub(const QVector<double> &x, const double &s);
QVector<double> &vsSub_inplace(QVector<double> &x, const double &s);
QVector<double> svSub(const double &s, const QVector<double> &x);
QVector<double> &svSub_inplace(const double &s, QVector<double> &x);
QVector<double> vsMul(const QVector<double> &x, const double &s);
QVector<double> &vsMul_inplace(QVector<double> &x, const double &s);
QVector<double> vsDiv(const QVector<double> &x, const double &s);
QVector<double> &vsDiv_inplace(QVector<double> &x, const double &s);
QVector<double> svDiv(const double &s, const QVector<double> &x);
QVector<double> &svDiv_inplace(const double &s, QVector<double> &x);

// x[i]·a + y[i]·b
QVector<double> vsMul_vsMul_vvAdd(const QVector<double> &x, const double &a,
                                  const QVector<double> &y, const double &b);
QVector<double> &vsMul_vsMul_vvAdd_inplace(QVector<double> &x, const double &a,
                                           const QVector<double> &y, const double &b);
// a·x[i]·b·y[i]; a scalar equal to exactly 1.0 is left out of the product.
QVector<double> vsMul_vsMul_vvMul(const QVector<double> &x, const double &a,
                                  const QVector<double> &y, const double &b);
QVector<double> &vsMul_vsMul_vvMul_inplace(QVector<double> &x, const double &a,
                                           const QVector<double> &y, const double &b);

// Sum of the double products x[i]·y[i] over the length of x, added in index order to an
// extended-precision accumulator; NaN when x is empty.
long double dotProduct(const QVector<double> &x, const QVector<double> &y);

// (x[i] - mean) / population standard deviation.
QVector<double> standardizeVector(const QVector<double> &x);
QVector<double> standardizeVector_inplace(QVector<double> &x);
// x[i] / Euclidean norm.
QVector<double> normalizeVector(const QVector<double> &x);
QVector<double> &normalizeVector_inplace(QVector<double> &x);
// x[i] - mean.
QVector<double> centerToMeanOfZero(const QVector<double> &x);
QVector<double> &centerToMeanOfZero_inplace(QVector<double> &x);
// x[i] / sample standard deviation (not centred).
QVector<double> scaleVectorToStandardDeviation(const QVector<double> &x);
QVector<double> &scaleVectorToStandardDeviation_inplace(QVector<double> &x);
// x[i] / (sample standard deviation · sqrt(n - 1)) (not centred).
QVector<double> scaleVectorToStandardDeviation_x_SqrtOfVectorSizeMinusOne(const QVector<double> &x);
QVector<double> &scaleVectorToStandardDeviation_x_SqrtOfVectorSizeMinusOne_inplace(
        QVector<double> &x);
// x[i] / sample variance (not centred).
QVector<double> scaleVectorToUnitVariance(const QVector<double> &x);
QVector<double> &scaleVectorToUnitVariance_inplace(QVector<double> &x);

// Overwrites every element with a uniform random number in [a, b], from a generator seeded with
// the clock's microseconds: two calls in the same microsecond give the same numbers.
QVector<double> &fillWithRandomNumbersFromUniformRealDistribution(QVector<double> &x,
                                                                  const double &a, const double &b);

// Strict weak order on values that puts NaN after every number; plain < over NaN is no order.
template<typename T>
inline bool lessNaNLast(const T &a, const T &b)
{
    if (std::isnan(b))
        return !std::isnan(a);
    return a < b;
}

// Replaces every pointed-to value by its 1-based rank, ties sharing the mean of their positions,
// and leaves p sorted by ascending value, NaN last. Each NaN takes its own rank at the end (a NaN
// never ties). Returns the tie sum, the sum of t^3 - t over the tie groups of size t.
template<typename T>
double crank_ptrs(QVector<T *> &p)
{
    const int n = p.size();
    std::sort(p.begin(), p.end(), [](const T *a, const T *b) { return lessNaNLast(*a, *b); });
    long double tieSum = 0.0L;
    int j = 1; // 1-based position
    while (j < n) {
        if (*p[j] != *p[j - 1]) {
            *p[j - 1] = j;
            ++j;
        } else {
            int jt = j + 1;
            while (jt <= n && *p[jt - 1] == *p[j - 1])
                ++jt;
            const T rank = 0.5 * (j + jt - 1);
            for (int k = j; k <= jt - 1; ++k)
                *p[k - 1] = rank;
            const long double t = jt - j;
            tieSum += t * t * t - t;
            j = jt;
        }
    }
    if (j == n)
        *p[n - 1] = n;
    return static_cast<double>(tieSum);
}

// Replaces every element of x by its rank (see crank_ptrs); x is detached first.
template<typename T>
double crank(QVector<T> &x)
{
    QVector<T *> p;
    p.reserve(x.size());
    T *data = x.data();
    for (int i = 0; i < x.size(); ++i)
        p.append(data + i);
    return crank_ptrs(p);
}

} // namespace VectorOperations

#endif // VECTOROPERATIONS_H
