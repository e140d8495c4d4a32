/*
 * Runs the t test that does not assume equal variances. The values are dealt into two groups at
 * construction and again at each reset, when the referenced sample numbers may have changed.
 * calculateStatistic must come first: it reduces the groups to d_samples and sets the counts, t,
 * the degrees of freedom and the standard error that the other calculations read. The test table
 * also needs the p-value and the effect size to be in place.
 */
#include "welcht.h"

#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "ttestfunctions.h"

#include <cmath>
#include <limits>

TestDescriptors WelchTDescriptors::make()
{
    return TTestFunctions::descriptors(QStringLiteral("Welch T"), QStringLiteral("Glass's Delta"),
                                       QStringLiteral("Glass's Delta*"),
                                       QStringLiteral("Hedges's G"));
}

template class DescribedStatisticalTest<WelchTDescriptors>;

template<typename T>
WelchT<T>::WelchT()
    : d_sampleNumbers(d_ownSampleNumbers),
      d_n1(0.0),
      d_n2(0.0),
      d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN()),
      d_standardErrorOfDifference(std::numeric_limits<double>::quiet_NaN())
{
}

template<typename T>
WelchT<T>::WelchT(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_n1(0.0),
      d_n2(0.0),
      d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN()),
      d_standardErrorOfDifference(std::numeric_limits<double>::quiet_NaN())
{
    createStructuredMeasurements();
}

template<typename T>
WelchT<T>::~WelchT()
{
}

template<typename T>
void WelchT<T>::createStructuredMeasurements()
{
    // d_values keeps its order, so a regrouping depends only on the current sample numbers. The
    // group count is fixed at 2.
    SampleGrouping::group(d_values, d_sampleNumbers, 2, d_structuredMeasurements);
}

template<typename T>
void WelchT<T>::_reset()
{
    createStructuredMeasurements();
}

template<typename T>
void WelchT<T>::calculateStatistic()
{
    // A default-constructed object has no groups at all, so they cannot be indexed directly here.
    const QVector<T> &group0 = SampleGrouping::groupOrEmpty(d_structuredMeasurements, 0);
    const QVector<T> &group1 = SampleGrouping::groupOrEmpty(d_structuredMeasurements, 1);
    d_n1 = group0.size();
    d_n2 = group1.size();
    d_sampleSize = d_values.size();
    d_samples = TTestFunctions::twoSamples(group0, group1);
    // At the samples' common scale: t and the degrees of freedom do not depend on it, and the
    // fourth powers of the latter stay in range.
    const double a = d_samples.scaledVariance1 / d_n1;
    const double b = d_samples.scaledVariance2 / d_n2;
    const double standardError = std::sqrt(a + b);
    // Only the stored standard error is brought back to the scale of the data; t below needs the
    // scaled one, to match the scaled difference.
    d_standardErrorOfDifference
            = MathDescriptives::normalOrNaN(standardError, d_samples.exponent);
    // Variances 4 and 9 from 4 and 9 items make a and b both 1, giving 4 / (1/3 + 1/8), about 8.7,
    // where pooling would give 11. Two constant samples give 0/0, a NaN that twoSidedPValue
    // handles.
    d_degreesOfFreedom = (a + b) * (a + b) / (a * a / (d_n1 - 1.0) + b * b / (d_n2 - 1.0));
    d_statistic = MathDescriptives::scaledQuotient(d_samples.scaledMeanDifference, standardError);
}

template<typename T>
void WelchT<T>::calculatePValue()
{
    d_pValue = floorPValue(TTestFunctions::twoSidedPValue(d_statistic, d_degreesOfFreedom));
}

// The second sample's deviation is the yardstick, so swapping the samples can change the size of
// the effect and not just its sign.
template<typename T>
void WelchT<T>::calculateEffectSize()
{
    d_effectSize = d_samples.glassDelta();
}

template<typename T>
void WelchT<T>::calculateStandardErrorOfEffectSize()
{
    // Reads d_effectSize, so calculateEffectSize must have run. With 10 items in each sample and
    // an effect of 1 this is the root of 0.2 + 1/18, about 0.51.
    d_standardErrorOfEffectSize = std::sqrt((d_n1 + d_n2) / (d_n1 * d_n2)
                                            + d_effectSize * d_effectSize / (2.0 * (d_n2 - 1.0)));
}

template<typename T>
QVector<QVariant> WelchT<T>::calculateSamplesDescriptivesValues()
{
    return TTestFunctions::sampleDescriptiveValues(d_n1, d_samples, d_n2);
}

template<typename T>
QVector<QVariant> WelchT<T>::calculateTestDescriptivesValues()
{
    const double n = d_n1 + d_n2;
    TTestFunctions::TestDescriptiveInputs in;
    in.n1 = d_n1;
    in.n2 = d_n2;
    in.sampleSize = d_sampleSize;
    in.meanDifference = d_samples.meanDifference();
    in.standardErrorOfDifference = d_standardErrorOfDifference;
    in.t = d_statistic;
    in.degreesOfFreedom = d_degreesOfFreedom;
    in.pValue = d_pValue;
    // The pooled variance is formed only here, for the table, since Welch's t does not use it.
    // Variances 4 and 9 from 4 and 9 items pool to (12 + 72) / 11, about 7.6. Difference and
    // variances share one scale, which cancels in the quotient.
    in.cohensD = MathDescriptives::scaledQuotient(d_samples.scaledMeanDifference,
            std::sqrt(((d_n1 - 1.0) * d_samples.scaledVariance1
                          + (d_n2 - 1.0) * d_samples.scaledVariance2)
                / (n - 2.0)));
    in.glassDelta = d_effectSize;
    // Shrinks Cohen's D to offset its upward bias in small samples: for 13 items the factor is 1 -
    // 3/43, about 0.93.
    in.hedgesG = in.cohensD * (1.0 - 3.0 / (4.0 * n - 9.0));
    return TTestFunctions::testDescriptiveValues(in);
}

template class WelchT<double>;
