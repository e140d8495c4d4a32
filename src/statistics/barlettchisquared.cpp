/*
 * Tests whether several samples have equal variances, with a chi-squared statistic. The values are
 * first split into one list per sample; calculateStatistic takes the moments of each list and
 * combines them, and calculatePValue turns the result into an upper tail probability. The steps
 * share member state, so grouping must precede the statistic, and the statistic must precede the
 * p-value and the descriptive values.
 */
#include "barlettchisquared.h"

#include "distributions.h"
#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "variancetestfunctions.h"
#include "vectoroperations.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

TestDescriptors BarlettChiSquaredDescriptors::make()
{
    TestDescriptors d = VarianceTestFunctions::descriptors(QStringLiteral("Barlett chi-squared"),
                                                           QStringLiteral("Barlett chi-squared"),
                                                           2147483647);
    // A chi-squared statistic: one degree of freedom where the F tests have two.
    d.testDescriptiveLabels = QStringList { QStringLiteral("Barlett chi-squared"),
                                            QStringLiteral("Degree of freedom"),
                                            QStringLiteral("Significance (2-tailed)") };
    return d;
}

template class DescribedStatisticalTest<BarlettChiSquaredDescriptors>;

template<typename T>
BarlettChiSquared<T>::BarlettChiSquared()
    : d_sampleNumbers(d_ownSampleNumbers),
      d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN())
{
}

// Groups the values at once, so the statistic can be calculated without a reset.
template<typename T>
BarlettChiSquared<T>::BarlettChiSquared(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN())
{
    createStructuredMeasurements();
}

template<typename T>
BarlettChiSquared<T>::~BarlettChiSquared()
{
}

// Rebuilds the groups from the current values and sample numbers; the statistic reads only the
// groups and the number of values.
template<typename T>
void BarlettChiSquared<T>::_reset()
{
    createStructuredMeasurements();
}

// No effect size is calculated for this test; NaN marks it and its standard error as absent.
template<typename T>
void BarlettChiSquared<T>::calculateEffectSize()
{
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void BarlettChiSquared<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void BarlettChiSquared<T>::createStructuredMeasurements()
{
    const int k = SampleGrouping::numberOfGroups(d_sampleNumbers);
    SampleGrouping::group(d_values, d_sampleNumbers, k, d_structuredMeasurements);
    // New entries are (0, 0); existing ones stay until the statistic overwrites them.
    d_meanAndVariancePerSample.resize(k);
}

// Two samples of three values with variances 1 and 4 have m = 2 each, so a = 10, b = 2 ln 4 =
// 2.773 and residual = 4. The numerator is 4 ln 2.5 - 2.773 = 0.893, the correction 1 + (1 - 0.25)
// / 3 = 1.25, and X about 0.714.
template<typename T>
void BarlettChiSquared<T>::calculateStatistic()
{
    d_sampleSize = d_values.size();
    const int k = d_structuredMeasurements.size();
    // X does not depend on the scale of the data: the variances are taken at the largest of
    // the samples' scales, 4^exponent, and the logarithms of those far below it are offset
    // rather than lost to a variance of 0.
    QVarLengthArray<MathDescriptives::ScaledMeanAndVariance, 16> moments(k);
    // Scale exponents can be negative, so the search for the largest starts at the lowest int.
    int exponent = k > 0 ? std::numeric_limits<int>::min() : 0;
    for (int i = 0; i < k; ++i) {
        moments[i] = MathDescriptives::scaledMeanAndVariance(d_structuredMeasurements.at(i));
        d_meanAndVariancePerSample[i] = MathDescriptives::unscaled(moments[i]);
        exponent = std::max(exponent, moments[i].exponent);
    }
    double a = 0.0;
    double b = 0.0;
    double s = 0.0;
    for (int i = 0; i < k; ++i) {
        // Zero or negative, since exponent is the largest; doubled because a variance scales with
        // the square of the data. Exponents 3 and 0 give the second sample a shift of -6: its
        // variance is multiplied by 1/64 and its logarithm lowered by 6 ln 2.
        const int shift = 2 * (moments[i].exponent - exponent);
        const double m = d_structuredMeasurements.at(i).size() - 1.0;
        a += m * MathDescriptives::timesPowerOfTwo(moments[i].variance, shift);
        double logarithm = std::log(moments[i].variance);
        if (shift != 0)
            logarithm += shift * 0.69314718055994530942;
        b += m * logarithm;
        s += 1.0 / m;
    }
    // The common scale left out of a and b cancels here, as the m of all samples add up to
    // residual when the groups hold all values.
    const double residual = double(d_values.size() - k);
    const double numerator = residual * std::log(a / residual) - b;
    // With a single sample this is infinite and the bracket below has no finite nonzero value to
    // multiply it with, so X becomes NaN and not a number that looks like a result.
    const double reciprocal = 1.0 / (3.0 * (k - 1));
    const double correction = 1.0 + (s - 1.0 / residual) * reciprocal;
    const double x = numerator / correction;
    // A negative X is rounding when all variances are equal; NaN stays NaN.
    d_statistic = (x > 0.0 || std::isnan(x)) ? x : 0.0;
}

template<typename T>
void BarlettChiSquared<T>::calculatePValue()
{
    d_degreesOfFreedom = d_structuredMeasurements.size() - 1;
    // A NaN statistic gives a NaN p-value without asking the distribution.
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = floorPValue(Distributions::chiSquaredUpperTail(d_statistic, d_degreesOfFreedom));
}

template<typename T>
QVector<QVariant> BarlettChiSquared<T>::calculateSamplesDescriptivesValues()
{
    return VarianceTestFunctions::countMeanAndVarianceValues(d_structuredMeasurements,
                                                             d_meanAndVariancePerSample);
}

template<typename T>
QVector<QVariant> BarlettChiSquared<T>::calculateTestDescriptivesValues()
{
    // The order must match the labels set in make: statistic, degree of freedom, significance.
    return { d_statistic, d_degreesOfFreedom, d_pValue };
}

// The member definitions are in this source file, so another value type needs its own
// instantiation here to link.
template class BarlettChiSquared<double>;
