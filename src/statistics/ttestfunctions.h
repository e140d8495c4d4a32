#ifndef TTESTFUNCTIONS_H
#define TTESTFUNCTIONS_H

#include "describedstatisticaltest.h"
#include "mathdescriptives.h"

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

// What both t tests take from their two samples. The statistics do not depend on the scale of
// the data, so they are formed of the mean difference and the variances at one scale, 2^exponent,
// that keeps their sums in range: that of the sample with the larger scale of those whose variance
// is not 0, so that a constant sample far from the other's scale does not wipe out its variance.
// The functions give the values themselves, NaN where they are no normal double; ordinary data
// have exponent 0 and give the bits of the unscaled formulas.
struct TwoSamples
{
    MathDescriptives::ScaledMeanAndVariance one;
    MathDescriptives::ScaledMeanAndVariance two;
    double scaledMeanDifference = 0.0;
    double scaledVariance1 = 0.0;
    double scaledVariance2 = 0.0;
    int exponent = 0;

    double mean1() const;
    double mean2() const;
    double standardDeviation1() const;
    double standardDeviation2() const;
    double meanDifference() const;
    // Glass's Delta, the mean difference over sample 2's standard deviation.
    double glassDelta() const;
};
TwoSamples twoSamples(const QVector<double> &sample1, const QVector<double> &sample2);

// Count, mean, standard deviation and standard error of the mean of sample 1, then of sample 2.
QVector<QVariant> sampleDescriptiveValues(double n1, const TwoSamples &samples, double n2);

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
