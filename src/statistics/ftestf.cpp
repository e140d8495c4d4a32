/*
 * Compares the spread of two samples by dividing the larger variance by the smaller and looking up
 * the upper tail of the F distribution. The values are first split by sample number;
 * calculateStatistic() then computes both variances, picks the numerator and stores the degrees of
 * freedom that belong to that choice. The p-value and the descriptive rows read these stored
 * results, so the statistic has to be computed before them.
 */
#include "ftestf.h"

#include "distributions.h"
#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "variancetestfunctions.h"
#include "vectoroperations.h"

#include <cmath>
#include <limits>

TestDescriptors FTestFDescriptors::make()
{
    return VarianceTestFunctions::descriptors(QStringLiteral("F-test F"),
                                              QStringLiteral("F-test F"), 2);
}

template class DescribedStatisticalTest<FTestFDescriptors>;

// The reference member has to bind to something, so it takes the object's own empty vector.
// Binding it before that vector is constructed is fine, as nothing reads it yet.
template<typename T>
FTestF<T>::FTestF()
    : d_sampleNumbers(d_ownSampleNumbers),
      d_degreesOfFreedom1(std::numeric_limits<double>::quiet_NaN()),
      d_degreesOfFreedom2(std::numeric_limits<double>::quiet_NaN())
{
}

template<typename T>
FTestF<T>::FTestF(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_degreesOfFreedom1(std::numeric_limits<double>::quiet_NaN()),
      d_degreesOfFreedom2(std::numeric_limits<double>::quiet_NaN())
{
    createStructuredMeasurements();
}

template<typename T>
FTestF<T>::~FTestF()
{
}

template<typename T>
void FTestF<T>::_reset()
{
    // Groups again from the current contents of the referenced sample numbers, which the caller
    // may have changed since the last run.
    createStructuredMeasurements();
}

template<typename T>
void FTestF<T>::calculateEffectSize()
{
    // NaN, not 0, because 0 would read as a measured effect of no size.
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void FTestF<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void FTestF<T>::createStructuredMeasurements()
{
    const int k = SampleGrouping::numberOfGroups(d_sampleNumbers);
    SampleGrouping::group(d_values, d_sampleNumbers, k, d_structuredMeasurements);
    // New entries are (0, 0); existing ones stay until the statistic overwrites them.
    d_meanAndVariancePerSample.resize(k);
}

template<typename T>
void FTestF<T>::calculateStatistic()
{
    d_sampleSize = d_values.size();
    // Samples 0 and 1 only; one the grouping did not make counts as empty.
    const QVector<T> &group0 = SampleGrouping::groupOrEmpty(d_structuredMeasurements, 0);
    const QVector<T> &group1 = SampleGrouping::groupOrEmpty(d_structuredMeasurements, 1);
    // Each variance at its own scale: their ratio needs no common one.
    const MathDescriptives::ScaledMeanAndVariance first
        = MathDescriptives::scaledMeanAndVariance(group0);
    const MathDescriptives::ScaledMeanAndVariance second
        = MathDescriptives::scaledMeanAndVariance(group1);
    // With fewer than two groups the matching entry does not exist, although the variance above
    // was still computed from an empty sample.
    if (d_meanAndVariancePerSample.size() > 0)
        d_meanAndVariancePerSample[0] = MathDescriptives::unscaled(first);
    if (d_meanAndVariancePerSample.size() > 1)
        d_meanAndVariancePerSample[1] = MathDescriptives::unscaled(second);
    const double n0 = group0.size();
    const double n1 = group1.size();
    // At two scales compared in the extended format, whose range holds every variance exactly.
    const bool firstLarger = first.exponent == second.exponent
        ? first.variance > second.variance
        : std::ldexp(static_cast<long double>(first.variance), 2 * first.exponent)
            > std::ldexp(static_cast<long double>(second.variance), 2 * second.exponent);
    // The true variance is the scaled one times 2 to twice the exponent, since a variance grows
    // with the square of the values. A scaled 0.5 at exponent 3 stands for 32 and at exponent 1
    // for 2; the quotient then carries the exponent 2 * (3 - 1) = 4, and 2^4 = 16 = 32 / 2.
    if (firstLarger) {
        d_statistic = MathDescriptives::scaledQuotient(
            first.variance, second.variance, 2 * (first.exponent - second.exponent));
        // The degrees of freedom follow the numerator. Variances 9 and 4 from samples of 8 and 10
        // values give F = 2.25 with 7 and 9; swapping only the variances would refer F to the
        // wrong distribution.
        d_degreesOfFreedom1 = n0 - 1.0;
        d_degreesOfFreedom2 = n1 - 1.0;
    } else {
        // Also on a tie and on a NaN variance: sample 1 is the numerator.
        d_statistic = MathDescriptives::scaledQuotient(
            second.variance, first.variance, 2 * (second.exponent - first.exponent));
        d_degreesOfFreedom1 = n1 - 1.0;
        d_degreesOfFreedom2 = n0 - 1.0;
    }
}

template<typename T>
void FTestF<T>::calculatePValue()
{
    // A NaN statistic yields a NaN p-value without consulting the distribution.
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // The upper tail alone, although the label reads two-tailed. F = +inf gives 0, the floor.
    d_pValue = floorPValue(
            Distributions::fisherFUpperTail(d_statistic, d_degreesOfFreedom1, d_degreesOfFreedom2));
}

template<typename T>
QVector<QVariant> FTestF<T>::calculateSamplesDescriptivesValues()
{
    return VarianceTestFunctions::countMeanAndVarianceValues(d_structuredMeasurements,
                                                             d_meanAndVariancePerSample);
}

template<typename T>
QVector<QVariant> FTestF<T>::calculateTestDescriptivesValues()
{
    return { d_statistic, d_degreesOfFreedom1, d_degreesOfFreedom2, d_pValue };
}

// The member definitions are visible only in this source file, so another value type needs its own
// instantiation here.
template class FTestF<double>;
