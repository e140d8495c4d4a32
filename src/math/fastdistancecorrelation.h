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
