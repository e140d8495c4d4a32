/*
 * Tests whether k groups have equal variances by running a one-way analysis of variance on each
 * value's absolute distance from its group median. The grouped measurements are working storage:
 * calculateStatistic() overwrites them with the deviations, and the sample descriptives then read
 * those. The original values stay in d_values, from which a reset rebuilds the groups. The p-value
 * step also sets the two degrees of freedom that the test descriptives report.
 */
#include "brownforsythef.h"

#include "distributions.h"
#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "variancetestfunctions.h"
#include "vectoroperations.h"

#include <cmath>
#include <limits>

TestDescriptors BrownForsytheFDescriptors::make()
{
    return VarianceTestFunctions::descriptors(QStringLiteral("Brown-Forsythe F"),
                                              QStringLiteral("Brown-Forsythe F"), 2147483647);
}

template class DescribedStatisticalTest<BrownForsytheFDescriptors>;

// The reference is bound to a member that is constructed later, which is fine because nothing
// reads it here.
template<typename T>
BrownForsytheF<T>::BrownForsytheF()
    : d_sampleNumbers(d_ownSampleNumbers),
      d_degreesOfFreedom1(std::numeric_limits<double>::quiet_NaN()),
      d_degreesOfFreedom2(std::numeric_limits<double>::quiet_NaN())
{
}

template<typename T>
BrownForsytheF<T>::BrownForsytheF(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_degreesOfFreedom1(std::numeric_limits<double>::quiet_NaN()),
      d_degreesOfFreedom2(std::numeric_limits<double>::quiet_NaN())
{
    // The groups must exist before the first request for the statistic, which does not build them
    // itself.
    createStructuredMeasurements();
}

template<typename T>
BrownForsytheF<T>::~BrownForsytheF()
{
}

template<typename T>
void BrownForsytheF<T>::_reset()
{
    // Restores the raw values that calculateStatistic() replaced; without this the next statistic
    // would be taken from deviations of deviations. Changed sample numbers are seen through the
    // reference, whereas the values are this object's own copy.
    createStructuredMeasurements();
}

template<typename T>
void BrownForsytheF<T>::calculateEffectSize()
{
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void BrownForsytheF<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void BrownForsytheF<T>::createStructuredMeasurements()
{
    // The number of groups is worked out anew each time, as the sample numbers may have changed.
    const int k = SampleGrouping::numberOfGroups(d_sampleNumbers);
    SampleGrouping::group(d_values, d_sampleNumbers, k, d_structuredMeasurements);
}

template<typename T>
void BrownForsytheF<T>::calculateStatistic()
{
    d_sampleSize = d_values.size();
    double largest = 0.0;
    for (int i = 0; i < d_structuredMeasurements.size(); ++i) {
        QVector<T> &group = d_structuredMeasurements[i];
        // median() sorts its own copy and leaves NaN out; a NaN's deviation stays NaN.
        largest = std::max(largest,
            VarianceTestFunctions::toAbsoluteDeviations(group, MathDescriptives::median(group)));
    }
    // One-way analysis of variance of the absolute deviations now in the groups.
    d_statistic
        = VarianceTestFunctions::oneWayAnovaF(d_structuredMeasurements, d_values.size(), largest);
}

template<typename T>
void BrownForsytheF<T>::calculatePValue()
{
    const int k = d_structuredMeasurements.size();
    // Three groups with 30 values in total give 2 and 27. Both are set before the NaN check, so
    // they are reported even when there is no p-value.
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
QVector<QVariant> BrownForsytheF<T>::calculateSamplesDescriptivesValues()
{
    // After the statistic the groups hold the deviations from the medians; these describe them.
    QVector<QVariant> values;
    values.reserve(3 * d_structuredMeasurements.size());
    for (const QVector<T> &group : d_structuredMeasurements) {
        const QPair<double, double> meanAndVariance = MathDescriptives::meanAndVariance(group);
        values << group.size() << meanAndVariance.first << meanAndVariance.second;
    }
    return values;
}

template<typename T>
QVector<QVariant> BrownForsytheF<T>::calculateTestDescriptivesValues()
{
    // The degrees of freedom are current only once calculatePValue() has run, which
    // testDescriptiveValues() in the base ensures.
    return { d_statistic, d_degreesOfFreedom1, d_degreesOfFreedom2, d_pValue };
}

template class BrownForsytheF<double>;
