#ifndef TTESTFUNCTIONS_H
#define TTESTFUNCTIONS_H

#include "describedstatisticaltest.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// What the two-sample t tests share: the p-value of t, the descriptors and the rows of
// descriptives.
namespace TTestFunctions {

// The descriptors of a two-sample t test named name whose effect size is effectSize. The
// labels of Glass's Delta and Hedges's G are given: a star marks the one the test does not
// report as its effect size.
TestDescriptors descriptors(const QString &name, const QString &effectSize,
                            const QString &glassDeltaLabel, const QString &hedgesGLabel);

// Two-sided p-value of t with the given degrees of freedom by Student's t: NaN for a NaN t,
// 0 for an infinite t whatever the degrees of freedom, otherwise NaN for NaN or zero degrees
// of freedom. The caller still floors it.
double twoSidedPValue(double t, double degreesOfFreedom);

// Count, mean, standard deviation and standard error of the mean of sample 1, then of sample 2.
QVector<QVariant> sampleDescriptiveValues(double n1, double mean1, double variance1, double n2,
                                          double mean2, double variance2);

// What the row of test descriptives is made of; every other value follows from these.
struct TestDescriptiveInputs
{
    double n1 = 0.0;
    double n2 = 0.0;
    double sampleSize = 0.0;
    double meanDifference = 0.0;
    double standardErrorOfDifference = 0.0;
    double t = 0.0;
    double degreesOfFreedom = 0.0;
    double pValue = 0.0;
    double cohensD = 0.0;
    double glassDelta = 0.0;
    double hedgesG = 0.0;
};

// The test descriptives in the order of the labels: the difference with its standard error and
// 95% confidence bounds, point-biserial R, eta and omega squared, Cohen's D, Glass's Delta and
// Hedges's G each with its standard error, t, the degrees of freedom and the p-value.
QVector<QVariant> testDescriptiveValues(const TestDescriptiveInputs &in);

} // namespace TTestFunctions

#endif // TTESTFUNCTIONS_H
