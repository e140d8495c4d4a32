#ifndef RANKTESTFUNCTIONS_H
#define RANKTESTFUNCTIONS_H

#include <QVariant>
#include <QVector>

// What the k-sample rank tests share: the ranking of the values and the per-sample rank sums.
namespace RankTestFunctions {

// Replaces ranks, a copy of values, by the ranks of the values and returns the tie sum. A NaN
// keeps no rank but stays NaN, so that it makes its sample's rank sum NaN. The copy is detached
// before it is written, so values stays as it is.
double rankKeepingNaN(const QVector<double> &values, QVector<double> &ranks);

// Count, mean rank and rank sum of each group of ranks in turn.
QVector<QVariant> rankSumDescriptiveValues(const QVector<QVector<double>> &rankGroups);

} // namespace RankTestFunctions

#endif // RANKTESTFUNCTIONS_H
