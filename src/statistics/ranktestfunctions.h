#ifndef RANKTESTFUNCTIONS_H
#define RANKTESTFUNCTIONS_H

#include "describedstatisticaltest.h"

#include <QVariant>
#include <QVector>

// What the k-sample rank tests share: the descriptors, the ranking of the values and the
// per-sample rank sums.
namespace RankTestFunctions {

// The descriptors of a k-sample rank test named name, which is also its statistic's label: the
// degrees of freedom and the p-value beside it, count, mean rank and rank sum per sample, no
// effect size, any number of samples from two on.
TestDescriptors descriptors(const QString &name);

// Replaces ranks, a copy of values, by the ranks of the values and returns the tie sum. A NaN
// keeps no rank but stays NaN, so that it makes its sample's rank sum NaN. The copy is detached
// before it is written, so values stays as it is.
double rankKeepingNaN(const QVector<double> &values, QVector<double> &ranks);

// Count, mean rank and rank sum of each group of ranks in turn.
QVector<QVariant> rankSumDescriptiveValues(const QVector<QVector<double>> &rankGroups);

} // namespace RankTestFunctions

#endif // RANKTESTFUNCTIONS_H
