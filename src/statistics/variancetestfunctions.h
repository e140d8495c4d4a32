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

// Replaces each value of group by its absolute deviation from centre; returns the largest
// finite deviation (0 for none).
double toAbsoluteDeviations(QVector<double> &group, double centre);

// One-way analysis of variance F of the groups, whose sizes add up to numberOfValues:
// (N - k) / (k - 1) times the between-group over the within-group sum of squares. largest is
// the largest finite magnitude among the values: F does not depend on their scale, and its sums
// run on the values divided by a power of two where that lies far from 1.
double oneWayAnovaF(const QVector<QVector<double>> &groups, int numberOfValues, double largest);

// Count, mean and variance of each group in turn, the last two from meanAndVariancePerGroup,
// which holds at least one entry per group.
QVector<QVariant> countMeanAndVarianceValues(
    const QVector<QVector<double>> &groups,
    const QVector<QPair<double, double>> &meanAndVariancePerGroup);

} // namespace VarianceTestFunctions

#endif // VARIANCETESTFUNCTIONS_H
