#ifndef VARIANCETESTFUNCTIONS_H
#define VARIANCETESTFUNCTIONS_H

#include "describedstatisticaltest.h"

#include <QPair>
#include <QVariant>
#include <QVector>

// What the tests of equal variances share: the descriptors, the one-way analysis of variance of
// the grouped deviations and the per-sample descriptives.
namespace VarianceTestFunctions {

// The descriptors of a test of equal variances: its statistic labelled statisticLabel with two
// degrees of freedom, count, mean and variance per sample, no effect size.
TestDescriptors descriptors(const QString &name, const QString &statisticLabel,
                            int maximumNumberOfSamples);

// One-way analysis of variance F of the groups, whose sizes add up to numberOfValues:
// (N - k) / (k - 1) times the between-group over the within-group sum of squares.
double oneWayAnovaF(const QVector<QVector<double>> &groups, int numberOfValues);

// Count, mean and variance of each group in turn, the last two from meanAndVariancePerGroup,
// which holds at least one entry per group.
QVector<QVariant> countMeanAndVarianceValues(
    const QVector<QVector<double>> &groups,
    const QVector<QPair<double, double>> &meanAndVariancePerGroup);

} // namespace VarianceTestFunctions

#endif // VARIANCETESTFUNCTIONS_H
