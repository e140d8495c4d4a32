#ifndef CORRELATIONFUNCTIONS_H
#define CORRELATIONFUNCTIONS_H

#include "describedstatisticaltest.h"

#include <QString>
#include <QVariant>
#include <QVector>

// What the correlation and distance tests share: the descriptors of the correlation tests, the
// coefficient's p-value, Fisher's z' and the 95% interval of the coefficient.
namespace CorrelationFunctions {

// The descriptors of a correlation test of one pair of variables whose coefficient is named name:
// Fisher's z' as the effect size, the coefficient's 95% interval and p-value, the count as the
// only sample descriptive, at least four pairs.
TestDescriptors descriptors(const QString &name, bool rankedBased);

// Every value equal to the first: such a profile has no correlation. Empty counts as constant.
bool isConstant(const QVector<double> &values);

// Any NaN among the values.
bool holdsNaN(const QVector<double> &values);

// r limited to [-1, 1]; rounding can leave collinear data one ulp outside.
double clampCoefficient(double r);

// Two-sided p-value of a coefficient over n pairs by Student's t with n - 2 degrees of freedom:
// NaN for a NaN r or fewer than three pairs, the smallest normal double for |r| = 1. The caller
// still floors it.
double pValueOfCoefficient(double r, int n);

// 0.5 ln((1 + r) / (1 - r)), with r = 1 giving 0.5 ln of the largest double.
double fisherZ(double r);

// 1 / sqrt(n - 3).
double standardErrorOfFisherZ(int n);

// z, its standard error, r, the two bounds tanh(z -+ 1.959964 SE), in this order.
QVector<QVariant> coefficientDescriptiveValues(double z, double standardError, double r);

// Pairs without a NaN, or without any non-finite value, of x and y, in their order.
void keepPairs(const QVector<double> &x, const QVector<double> &y, bool dropInfinite,
    QVector<double> &keptX, QVector<double> &keptY);

} // namespace CorrelationFunctions

#endif // CORRELATIONFUNCTIONS_H
