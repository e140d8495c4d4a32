#include "welcht.h"

#include "distributions.h"
#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "ttestfunctions.h"

#include <cmath>
#include <limits>

template<typename T>
const QString WelchT<T>::d_nameOfStatisticalTest = QStringLiteral("Welch T");
template<typename T>
const QStringList WelchT<T>::d_testDescriptiveLabels = {
    QStringLiteral("Mean difference"),
    QStringLiteral("Standard error difference"),
    QStringLiteral("Lower bound 95% confidence interval of the difference"),
    QStringLiteral("Upper bound 95% confidence interval of the difference"),
    QStringLiteral("Point-biserial R"),
    QStringLiteral("Eta squared"),
    QStringLiteral("Omega squared"),
    QStringLiteral("Cohen's D"),
    QStringLiteral("Standard error Cohen's D"),
    QStringLiteral("Glass's Delta*"),
    QStringLiteral("Standard error Glass's Delta*"),
    QStringLiteral("Hedges's G"),
    QStringLiteral("Standard error Hedges's G"),
    QStringLiteral("Student T"),
    QStringLiteral("Degree of freedom"),
    QStringLiteral("Significance (2-tailed)")
};
template<typename T>
const QStringList WelchT<T>::d_sampleDescriptiveLabels = {
    QStringLiteral("Count"), QStringLiteral("Mean"), QStringLiteral("Standard deviation"),
    QStringLiteral("Standard error of the mean")
};
template<typename T>
const bool WelchT<T>::d_rankedBased = false;
template<typename T>
const QString WelchT<T>::d_nameOfEffectSize = QStringLiteral("Glass's Delta");
template<typename T>
const BaseStatisticalTest::EffectSizeTransformation WelchT<T>::d_effectSizeTransformation =
        BaseStatisticalTest::NoTransformation;
template<typename T>
const bool WelchT<T>::d_hasEffectSize = true;
template<typename T>
const QString WelchT<T>::d_nameOfTransformedEffectSize = QStringLiteral("Glass's Delta");
template<typename T>
const int WelchT<T>::d_maximumNumberOfSamples = 2;
template<typename T>
const int WelchT<T>::d_minimumNumberOfItemsPerSample = 2;
template<typename T>
const int WelchT<T>::d_minimumNumberOfSamples = 2;

#define WELCHT_DESCRIPTORS                                                                       \
    d_nameOfStatisticalTest, d_testDescriptiveLabels, d_sampleDescriptiveLabels, d_rankedBased,    \
            d_nameOfEffectSize, d_effectSizeTransformation, d_hasEffectSize,                       \
            d_nameOfTransformedEffectSize, d_maximumNumberOfSamples,                               \
            d_minimumNumberOfItemsPerSample, d_minimumNumberOfSamples

template<typename T>
WelchT<T>::WelchT()
    : BaseStatisticalTest(WELCHT_DESCRIPTORS),
      d_sampleNumbers(d_ownSampleNumbers),
      d_mean1(0.0),
      d_variance1(0.0),
      d_mean2(0.0),
      d_variance2(0.0),
      d_meanDifference(std::numeric_limits<double>::quiet_NaN()),
      d_n1(0.0),
      d_n2(0.0),
      d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN()),
      d_standardErrorOfDifference(std::numeric_limits<double>::quiet_NaN())
{
}

template<typename T>
WelchT<T>::WelchT(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : BaseStatisticalTest(WELCHT_DESCRIPTORS),
      d_sampleNumbers(sampleNumbers),
      d_mean1(0.0),
      d_variance1(0.0),
      d_mean2(0.0),
      d_variance2(0.0),
      d_meanDifference(std::numeric_limits<double>::quiet_NaN()),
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
    const QVector<T> &group0 = SampleGrouping::groupOrEmpty(d_structuredMeasurements, 0);
    const QVector<T> &group1 = SampleGrouping::groupOrEmpty(d_structuredMeasurements, 1);
    d_n1 = group0.size();
    d_n2 = group1.size();
    d_sampleSize = d_values.size();
    QPair<double, double> meanAndVariance1;
    QPair<double, double> meanAndVariance2;
    MathDescriptives::meanAndVarianceOfTwo(group0, group1, meanAndVariance1, meanAndVariance2);
    d_mean1 = meanAndVariance1.first;
    d_variance1 = meanAndVariance1.second;
    d_mean2 = meanAndVariance2.first;
    d_variance2 = meanAndVariance2.second;
    d_meanDifference = d_mean1 - d_mean2;
    const double a = d_variance1 / d_n1;
    const double b = d_variance2 / d_n2;
    d_standardErrorOfDifference = std::sqrt(a + b);
    d_degreesOfFreedom = (a + b) * (a + b) / (a * a / (d_n1 - 1.0) + b * b / (d_n2 - 1.0));
    d_statistic = d_meanDifference / d_standardErrorOfDifference;
}

template<typename T>
void WelchT<T>::calculatePValue()
{
    d_pValue = floorPValue(TTestFunctions::twoSidedPValue(d_statistic, d_degreesOfFreedom));
}

template<typename T>
void WelchT<T>::calculateEffectSize()
{
    d_effectSize = d_meanDifference / std::sqrt(d_variance2);
}

template<typename T>
void WelchT<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::sqrt((d_n1 + d_n2) / (d_n1 * d_n2)
                                            + d_effectSize * d_effectSize / (2.0 * (d_n2 - 1.0)));
}

template<typename T>
QVector<QVariant> WelchT<T>::calculateSamplesDescriptivesValues()
{
    return TTestFunctions::sampleDescriptiveValues(d_n1, d_mean1, d_variance1, d_n2, d_mean2,
                                                   d_variance2);
}

template<typename T>
QVector<QVariant> WelchT<T>::calculateTestDescriptivesValues()
{
    // The 97.5% quantile of the standard normal distribution.
    const double c = std::sqrt(2.0) * Distributions::erfcInverse(0.05);
    const double t = d_statistic;
    const double t2 = t * t;
    const double n = d_n1 + d_n2;
    const double cohensD = d_meanDifference
            / std::sqrt(((d_n1 - 1.0) * d_variance1 + (d_n2 - 1.0) * d_variance2) / (n - 2.0));
    const double hedgesG = cohensD * (1.0 - 3.0 / (4.0 * n - 9.0));
    return { d_meanDifference,
             d_standardErrorOfDifference,
             d_meanDifference - c * d_standardErrorOfDifference,
             c * d_standardErrorOfDifference + d_meanDifference,
             std::sqrt(t2 / (t2 + d_sampleSize - 2.0)),
             t2 / (t2 + d_sampleSize - 2.0),
             (t2 - 1.0) / (t2 + d_n1 + d_n2 - 1.0),
             cohensD,
             std::sqrt(n / (d_n1 * d_n2) + cohensD * cohensD / (2.0 * (n - 2.0)) * n / (n - 2.0)),
             d_effectSize,
             d_standardErrorOfEffectSize,
             hedgesG,
             std::sqrt(n / (d_n1 * d_n2) + hedgesG * hedgesG / (2.0 * n)),
             t,
             d_degreesOfFreedom,
             d_pValue };
}

template class WelchT<double>;
