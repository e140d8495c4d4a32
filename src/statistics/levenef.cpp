/*
 * Tests whether samples spread equally by replacing each value with its distance from its group
 * mean and comparing the mean distances with an F ratio. The groups start as raw values and
 * calculateStatistic overwrites them in place, after saving the mean and variance that the sample
 * descriptives report. A new run therefore needs the groups rebuilt first, which the reset does.
 * The p-value and the test descriptives depend on the stored statistic.
 */
#include "levenef.h"

#include "distributions.h"
#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "variancetestfunctions.h"
#include "vectoroperations.h"

#include <cmath>
#include <limits>

TestDescriptors LeveneFDescriptors::make()
{
    return VarianceTestFunctions::descriptors(QStringLiteral("Levene F"),
                                              QStringLiteral("Levene's F"), 2147483647);
}

template class DescribedStatisticalTest<LeveneFDescriptors>;

template<typename T>
LeveneF<T>::LeveneF()
    : d_sampleNumbers(d_ownSampleNumbers),
      d_degreesOfFreedom1(std::numeric_limits<double>::quiet_NaN()),
      d_degreesOfFreedom2(std::numeric_limits<double>::quiet_NaN())
{
}

template<typename T>
LeveneF<T>::LeveneF(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_degreesOfFreedom1(std::numeric_limits<double>::quiet_NaN()),
      d_degreesOfFreedom2(std::numeric_limits<double>::quiet_NaN())
{
    createStructuredMeasurements();
}

template<typename T>
LeveneF<T>::~LeveneF()
{
}

template<typename T>
void LeveneF<T>::_reset()
{
    // Regrouping restores the raw values from d_values. Without it a second calculateStatistic
    // would take deviations of deviations.
    createStructuredMeasurements();
}

template<typename T>
void LeveneF<T>::calculateEffectSize()
{
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void LeveneF<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void LeveneF<T>::createStructuredMeasurements()
{
    // The group count is taken from the codes anew each time, so it follows changed codes, and the
    // vector of means is resized to match.
    const int k = SampleGrouping::numberOfGroups(d_sampleNumbers);
    SampleGrouping::group(d_values, d_sampleNumbers, k, d_structuredMeasurements);
    // New entries are (0, 0); existing ones stay until the statistic overwrites them.
    d_meanAndVariancePerSample.resize(k);
}

template<typename T>
void LeveneF<T>::calculateStatistic()
{
    d_sampleSize = d_values.size();
    double largest = 0.0;
    for (int i = 0; i < d_structuredMeasurements.size(); ++i) {
        // The reference is not const because the group itself is changed below; its size stays the
        // same, so the counts remain valid for the descriptives.
        QVector<T> &group = d_structuredMeasurements[i];
        const QPair<double, double> meanAndVariance = MathDescriptives::meanAndVariance(group);
        // Saved before the overwrite, since the raw mean and variance cannot be had from the
        // deviations.
        d_meanAndVariancePerSample[i] = meanAndVariance;
        // Groups 1, 2, 3 and 0, 2, 4 both have mean 2 and become 1, 0, 1 and 2, 0, 2, which gives
        // F = 0.8. A NaN returned for a group leaves the maximum as it was, because the comparison
        // inside std::max is false.
        largest = std::max(
            largest, VarianceTestFunctions::toAbsoluteDeviations(group, meanAndVariance.first));
    }
    // One-way analysis of variance of the absolute deviations now in the groups.
    d_statistic
        = VarianceTestFunctions::oneWayAnovaF(d_structuredMeasurements, d_values.size(), largest);
}

template<typename T>
void LeveneF<T>::calculatePValue()
{
    const int k = d_structuredMeasurements.size();
    // Set before the NaN check, so the descriptives show them even when there is no p-value. Two
    // groups with six values in all give 1 and 4.
    d_degreesOfFreedom1 = k - 1;
    d_degreesOfFreedom2 = d_values.size() - k;
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // The upper tail alone, although the label reads two-tailed. W = +inf gives 0, the floor.
    d_pValue = floorPValue(
            Distributions::fisherFUpperTail(d_statistic, d_degreesOfFreedom1, d_degreesOfFreedom2));
}

template<typename T>
QVector<QVariant> LeveneF<T>::calculateSamplesDescriptivesValues()
{
    return VarianceTestFunctions::countMeanAndVarianceValues(d_structuredMeasurements,
                                                             d_meanAndVariancePerSample);
}

template<typename T>
QVector<QVariant> LeveneF<T>::calculateTestDescriptivesValues()
{
    return { d_statistic, d_degreesOfFreedom1, d_degreesOfFreedom2, d_pValue };
}

template class LeveneF<double>;
