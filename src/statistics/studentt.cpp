/*
 * Runs Student's t-test on two independent samples with a pooled variance and derives a
 * bias-corrected effect size from it. The values are split by sample numbers 0 and 1 on
 * construction and again on each reset. calculateStatistic then stores the group sizes, the sample
 * summary and the pooled variance, which the later steps read. The effect size must precede its
 * standard error, and the test's descriptive values come last because they collect all the
 * results.
 */
#include "studentt.h"

#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "ttestfunctions.h"

#include <cmath>
#include <limits>

TestDescriptors StudentTDescriptors::make()
{
    return TTestFunctions::descriptors(QStringLiteral("Student T"), QStringLiteral("Hedges's G"),
                                       QStringLiteral("Glass's Delta"),
                                       QStringLiteral("Hedges's G*"));
}

template class DescribedStatisticalTest<StudentTDescriptors>;

// No groups are made here, so groupOrEmpty would supply two empty ones; the results start as NaN
// rather than as a plausible number.
template<typename T>
StudentT<T>::StudentT()
    : d_cohensD(std::numeric_limits<double>::quiet_NaN()),
      d_sampleNumbers(d_ownSampleNumbers),
      d_n1(0.0),
      d_n2(0.0),
      d_pooledVariance(std::numeric_limits<double>::quiet_NaN()),
      d_standardErrorOfDifference(std::numeric_limits<double>::quiet_NaN())
{
}

template<typename T>
StudentT<T>::StudentT(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : d_cohensD(std::numeric_limits<double>::quiet_NaN()),
      d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_n1(0.0),
      d_n2(0.0),
      d_pooledVariance(std::numeric_limits<double>::quiet_NaN()),
      d_standardErrorOfDifference(std::numeric_limits<double>::quiet_NaN())
{
    createStructuredMeasurements();
}

template<typename T>
StudentT<T>::~StudentT()
{
}

template<typename T>
void StudentT<T>::createStructuredMeasurements()
{
    // Asking for two groups leaves out values with a sample number other than 0 or 1.
    SampleGrouping::group(d_values, d_sampleNumbers, 2, d_structuredMeasurements);
}

template<typename T>
void StudentT<T>::_reset()
{
    createStructuredMeasurements();
}

template<typename T>
void StudentT<T>::calculateStatistic()
{
    const QVector<T> &group0 = SampleGrouping::groupOrEmpty(d_structuredMeasurements, 0);
    const QVector<T> &group1 = SampleGrouping::groupOrEmpty(d_structuredMeasurements, 1);
    d_n1 = group0.size();
    d_n2 = group1.size();
    d_sampleSize = d_values.size();
    d_samples = TTestFunctions::twoSamples(group0, group1);
    // At the samples' common scale: t and the effect sizes do not depend on it.
    d_pooledVariance = ((d_n2 - 1.0) * d_samples.scaledVariance2
                           + (d_n1 - 1.0) * d_samples.scaledVariance1)
            / (d_n1 + d_n2 - 2.0);
    // Sizes 5 and 3 with variances 2 and 5 pool to (2 * 5 + 4 * 2) / 6 = 3, and the standard error
    // is sqrt((1/3 + 1/5) * 3), about 1.26. With one value in each group the pooled variance is 0
    // / 0, so NaN.
    const double standardError = std::sqrt((1.0 / d_n2 + 1.0 / d_n1) * d_pooledVariance);
    // Unlike t, the reported standard error has the unit of the data, so it needs the samples'
    // exponent; t below divides two numbers of the same scale and must use the unconverted one.
    d_standardErrorOfDifference
            = MathDescriptives::normalOrNaN(standardError, d_samples.exponent);
    d_statistic = MathDescriptives::scaledQuotient(d_samples.scaledMeanDifference, standardError);
}

template<typename T>
void StudentT<T>::calculatePValue()
{
    d_pValue = floorPValue(TTestFunctions::twoSidedPValue(d_statistic, d_n1 + d_n2 - 2.0));
}

template<typename T>
void StudentT<T>::calculateEffectSize()
{
    d_cohensD = MathDescriptives::scaledQuotient(d_samples.scaledMeanDifference,
                                         std::sqrt(d_pooledVariance));
    // The factor shrinks Cohen's d, which is too large on average in small samples: sizes 5 and 3
    // give 1 - 3 / 23, about 0.87.
    d_effectSize = d_cohensD * (1.0 - 3.0 / (4.0 * (d_n1 + d_n2) - 9.0));
}

template<typename T>
void StudentT<T>::calculateStandardErrorOfEffectSize()
{
    // Uses the corrected effect size, not d_cohensD. An effect size of 1 with sizes 5 and 3 gives
    // sqrt(1 / 16 + 8 / 15), about 0.77.
    d_standardErrorOfEffectSize = std::sqrt(d_effectSize * d_effectSize / (2.0 * (d_n1 + d_n2))
                                            + (d_n1 + d_n2) / (d_n1 * d_n2));
}

template<typename T>
QVector<QVariant> StudentT<T>::calculateSamplesDescriptivesValues()
{
    return TTestFunctions::sampleDescriptiveValues(d_n1, d_samples, d_n2);
}

template<typename T>
QVector<QVariant> StudentT<T>::calculateTestDescriptivesValues()
{
    TTestFunctions::TestDescriptiveInputs in;
    in.n1 = d_n1;
    in.n2 = d_n2;
    in.sampleSize = d_sampleSize;
    in.meanDifference = d_samples.meanDifference();
    in.standardErrorOfDifference = d_standardErrorOfDifference;
    in.t = d_statistic;
    // Must stay the same expression as in calculatePValue, or the table would show degrees of
    // freedom that do not belong to its p-value.
    in.degreesOfFreedom = d_n1 + d_n2 - 2.0;
    in.pValue = d_pValue;
    in.cohensD = d_cohensD;
    in.glassDelta = d_samples.glassDelta();
    in.hedgesG = d_effectSize;
    return TTestFunctions::testDescriptiveValues(in);
}

// The members are defined in this file, so other files can link only the instantiation made here.
template class StudentT<double>;
