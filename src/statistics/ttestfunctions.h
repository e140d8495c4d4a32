#ifndef TTESTFUNCTIONS_H
#define TTESTFUNCTIONS_H

#include <QVariant>
#include <QVector>

// What the two-sample t tests share: the p-value of t and the per-sample descriptives.
namespace TTestFunctions {

// Two-sided p-value of t with the given degrees of freedom by Student's t: NaN for a NaN t,
// 0 for an infinite t whatever the degrees of freedom, otherwise NaN for NaN or zero degrees
// of freedom. The caller still floors it.
double twoSidedPValue(double t, double degreesOfFreedom);

// Count, mean, standard deviation and standard error of the mean of sample 1, then of sample 2.
QVector<QVariant> sampleDescriptiveValues(double n1, double mean1, double variance1, double n2,
                                          double mean2, double variance2);

} // namespace TTestFunctions

#endif // TTESTFUNCTIONS_H
