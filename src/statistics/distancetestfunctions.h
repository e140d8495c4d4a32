#ifndef DISTANCETESTFUNCTIONS_H
#define DISTANCETESTFUNCTIONS_H

#include "describedstatisticaltest.h"

#include <QVector>

// What the distance covariance and distance correlation tests share: the descriptors and the
// permutation null.
namespace DistanceTestFunctions {

// The descriptors of a distance test of one pair of variables named name: the count as the only
// sample descriptive, at least two items, no effect size (the caller adds one).
TestDescriptors descriptors(const QString &name, const QStringList &testDescriptiveLabels);

// Distance correlation (correlation true) or distance covariance of x with numberOfPermutations
// shuffles of a copy of y, each drawn again while it equals y. The generator is an MT19937 seeded
// with one draw of the random device. Empty when there is no permutation null: fewer than one
// permutation, fewer than two values, or a y without NaN whose values are all equal (no shuffle
// could differ from it).
QVector<double> permutationValues(
    const QVector<double> &x, const QVector<double> &y, int numberOfPermutations, bool correlation);

// Upper tail, from observed, of the Gaussian kernel density of the values with bandwidth h:
// the mean of the normal upper tails at (observed - value) / h.
double kernelDensityUpperTail(double observed, const QVector<double> &values, double h);

} // namespace DistanceTestFunctions

#endif // DISTANCETESTFUNCTIONS_H
