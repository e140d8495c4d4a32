#ifndef DISTANCETESTFUNCTIONS_H
#define DISTANCETESTFUNCTIONS_H

#include "describedstatisticaltest.h"
#include "fastdistancecorrelation.h"

#include <QVector>

#include <optional>

// What the distance covariance and distance correlation tests share: the descriptors and the
// permutation null.
namespace DistanceTestFunctions {

// The descriptors of a distance test of one pair of variables named name: the count as the only
// sample descriptive, at least two items, no effect size (the caller adds one).
TestDescriptors descriptors(const QString &name, const QStringList &testDescriptiveLabels);

// Distance correlation of x with numberOfPermutations shuffles of a copy of y, each drawn again
// while it equals y. The generator is an MT19937 seeded with one draw of the random device, or
// with seed when one is given. Empty when there is no permutation null: fewer than one
// permutation, fewer than two values, or a y without NaN whose values are all equal (no shuffle
// could differ from it).
QVector<double> permutationValues(const QVector<double> &x, const QVector<double> &y,
    int numberOfPermutations, std::optional<quint32> seed = std::nullopt);

// The permutation p-value of both tests: the Gaussian kernel density (bandwidth 0.01) of the
// distance correlations of the shuffles, integrated from the observed distance correlation up
// to 1. The distance variances do not change under shuffling, so this is also the test of the
// distance covariance, and it does not depend on the unit of either variable. NaN without a
// permutation null or with a NaN observed value; not floored.
double permutationPValue(const QVector<double> &x, const QVector<double> &y,
    double observedCorrelation, int numberOfPermutations, std::optional<quint32> seed);

// The distance correlation of the moments, never above 1: the fast sums can leave D a few ulps
// above sqrt(Vx Vy) for identical profiles, and Fisher's z' would be NaN above 1.
double correlationOf(const FastDistanceCorrelation::ScaledDistanceMoments &moments);

// n times the biased squared distance covariance, NaN where it is no finite double.
double statisticOf(int n, const FastDistanceCorrelation::ScaledDistanceMoments &moments);

} // namespace DistanceTestFunctions

#endif // DISTANCETESTFUNCTIONS_H
