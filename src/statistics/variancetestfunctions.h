#ifndef VARIANCETESTFUNCTIONS_H
#define VARIANCETESTFUNCTIONS_H

#include <QPair>
#include <QVariant>
#include <QVector>

// What the tests of equal variances share: the one-way analysis of variance of the grouped
// deviations and the per-sample descriptives.
namespace VarianceTestFunctions {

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
