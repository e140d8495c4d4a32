#include "levenef.h"

#include "distributions.h"
#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "variancetestfunctions.h"
#include "vectoroperations.h"

#include <cmath>
#include <limits>

template<typename T>
const QString LeveneF<T>::d_nameOfStatisticalTest = QStringLiteral("Levene F");
template<typename T>
const QStringList LeveneF<T>::d_testDescriptiveLabels = {
    QStringLiteral("Levene's F"),
    QStringLiteral("Degree of freedom 1"),
    QStringLiteral("Degree of freedom 2"),
    QStringLiteral("Significance (2-tailed)")
};
template<typename T>
const QStringList LeveneF<T>::d_sampleDescriptiveLabels = { QStringLiteral("Count"), QStringLiteral("Mean"), QStringLiteral("Variance") };
template<typename T>
const bool LeveneF<T>::d_rankedBased = false;
template<typename T>
const QString LeveneF<T>::d_nameOfEffectSize = QStringLiteral("NA");
template<typename T>
const BaseStatisticalTest::EffectSizeTransformation LeveneF<T>::d_effectSizeTransformation =
        BaseStatisticalTest::NoTransformation;
template<typename T>
const bool LeveneF<T>::d_hasEffectSize = false;
template<typename T>
const QString LeveneF<T>::d_nameOfTransformedEffectSize = QStringLiteral("NA");
template<typename T>
const int LeveneF<T>::d_maximumNumberOfSamples = 2147483647;
template<typename T>
const int LeveneF<T>::d_minimumNumberOfItemsPerSample = 2;
template<typename T>
const int LeveneF<T>::d_minimumNumberOfSamples = 2;

#define LEVENEF_DESCRIPTORS \
    d_nameOfStatisticalTest, d_testDescriptiveLabels, d_sampleDescriptiveLabels, d_rankedBased, \
            d_nameOfEffectSize, d_effectSizeTransformation, d_hasEffectSize, \
            d_nameOfTransformedEffectSize, d_maximumNumberOfSamples, \
            d_minimumNumberOfItemsPerSample, d_minimumNumberOfSamples

template<typename T>
LeveneF<T>::LeveneF()
    : BaseStatisticalTest(LEVENEF_DESCRIPTORS),
      d_sampleNumbers(d_ownSampleNumbers),
      d_degreesOfFreedom1(std::numeric_limits<double>::quiet_NaN()),
      d_degreesOfFreedom2(std::numeric_limits<double>::quiet_NaN())
{
}

template<typename T>
LeveneF<T>::LeveneF(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : BaseStatisticalTest(LEVENEF_DESCRIPTORS),
      d_sampleNumbers(sampleNumbers),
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
    const int k = SampleGrouping::numberOfGroups(d_sampleNumbers);
    SampleGrouping::group(d_values, d_sampleNumbers, k, d_structuredMeasurements);
    // New entries are (0, 0); existing ones stay until the statistic overwrites them.
    d_meanAndVariancePerSample.resize(k);
}

template<typename T>
void LeveneF<T>::calculateStatistic()
{
    d_sampleSize = d_values.size();
    for (int i = 0; i < d_structuredMeasurements.size(); ++i) {
        QVector<T> &group = d_structuredMeasurements[i];
        const QPair<double, double> meanAndVariance = MathDescriptives::meanAndVariance(group);
        d_meanAndVariancePerSample[i] = meanAndVariance;
        for (T &x : group)
            x = std::fabs(x - meanAndVariance.first);
    }
    // One-way analysis of variance of the absolute deviations now in the groups.
    d_statistic = VarianceTestFunctions::oneWayAnovaF(d_structuredMeasurements, d_values.size());
}

template<typename T>
void LeveneF<T>::calculatePValue()
{
    const int k = d_structuredMeasurements.size();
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
