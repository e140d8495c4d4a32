#ifndef FASTDISTANCECORRELATION_H
#define FASTDISTANCECORRELATION_H

#include <QVector>

#include <tuple>

// Distance covariance, distance variances and distance correlation of two equally
// long vectors in O(n log n) time and O(n) memory (the method of Huo and Szekely):
// the sums over the n x n distance matrices come from sorting, ranks, cumulative
// sums and a dyadic tree of partial sums. No state is kept: the functions may run
// in many threads at once.
namespace FastDistanceCorrelation {

// Order statistic, order index, rank (by input position) and cumulative sum.
using OrderRecord = std::tuple<double, int, int, double>;
using OrderTable = QVector<OrderRecord>;

double fastDistanceCorrelation(const QVector<double> &x, const QVector<double> &y, bool unbiased);
QVector<double> fastDistanceCovariance(
    const QVector<double> &x, const QVector<double> &y, bool unbiased, bool allParameters);
QVector<double> fastDistanceCovarianceSums(
    const QVector<double> &x, const QVector<double> &y, bool allParameters);

// The moments of fastDistanceCovariance taken on x / 2^exponentX and y / 2^exponentY, powers of
// two that bring a vector's largest finite magnitude near 1 when it lies far from it (and 0
// otherwise, so that ordinary data are computed as they are). Dividing by a power of two is
// exact, so each moment is that of x and y times a power of two (2^-(exponentX + exponentY) for
// dCov², 2^(-2 exponentX) for dVar²x), without leaving the range of doubles on the way.
struct ScaledDistanceMoments
{
    QVector<double> moments; // [dCov²] or [dCov², dVar²x, dVar²y] of the scaled vectors
    int exponentX = 0;
    int exponentY = 0;

    // dCov of x and y; NaN where it is not a normal double (and not an exact 0).
    double distanceCovariance() const;
    // The moments of x and y themselves, each NaN where it is not a normal double (and not 0).
    QVector<double> unscaledMoments() const;
    // sqrt(dCov² / sqrt(dVar²x · dVar²y)): the same for every scale of x and y.
    double distanceCorrelation() const;
};
ScaledDistanceMoments scaledDistanceMoments(
    const QVector<double> &x, const QVector<double> &y, bool unbiased, bool allParameters);

OrderTable createVector_orderStatistics_orderIndices_rank_cummulativeSum(QVector<double> v);
QVector<double> partialSum2D(const QVector<double> &x, const QVector<double> &y,
    const QVector<double> &w, const OrderTable &xTable, const OrderTable &yTable);
QVector<double> binaryTreeSums(const QVector<double> &y, const QVector<double> &w);

// Ascending by value with NaN after every number, then by position: a strict
// weak order even when the values hold NaN.
bool sortAscendingOnFirstElementOfTupleAndThenOnSecondElementOfTuple(
    const OrderRecord &a, const OrderRecord &b);

} // namespace FastDistanceCorrelation

#endif // FASTDISTANCECORRELATION_H
