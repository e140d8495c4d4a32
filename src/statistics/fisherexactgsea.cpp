#include "fisherexactgsea.h"

#include "distributions.h"

#include <cmath>
#include <limits>

TestDescriptors FisherExactGSEADescriptors::make()
{
    TestDescriptors d;
    d.nameOfStatisticalTest = QStringLiteral("Fisher's exact");
    d.testDescriptiveLabels = QStringList { QStringLiteral("Total count"),
        QStringLiteral("Fisher's Exact Threshold"), QStringLiteral("Significance (2-tailed)") };
    d.sampleDescriptiveLabels = QStringList { QStringLiteral("Count p"), QStringLiteral("Count n") };
    d.rankedBased = false;
    // The effect size has no name: both names stay null strings.
    d.effectSizeTransformation = BaseStatisticalTest::NoTransformation;
    d.hasEffectSize = true;
    d.maximumNumberOfSamples = 2;
    d.minimumNumberOfItemsPerSample = 0;
    d.minimumNumberOfSamples = 2;
    return d;
}

template class DescribedStatisticalTest<FisherExactGSEADescriptors>;

template <typename T>
FisherExactGSEA<T>::FisherExactGSEA(
    const QVector<T> &values, QVector<unsigned int> &sampleNumbers, double threshold)
    : d_sampleNumbers(sampleNumbers)
    , d_values(values)
    , d_structuredMeasurements(2, QVector<unsigned int>(2, 0u))
    , d_threshold(threshold)
{
    createStructuredMeasurements();
}

template <typename T> FisherExactGSEA<T>::~FisherExactGSEA() = default;

template <typename T> void FisherExactGSEA<T>::createStructuredMeasurements()
{
    d_sampleSize = d_sampleNumbers.size();
    for (QVector<unsigned int> &row : d_structuredMeasurements)
        row.fill(0u);
    // Values without a sample number of 0 or 1 stay out of the table, so that it never reads or
    // writes outside its vectors and its total is the number of values it holds.
    const int count = qMin(d_values.size(), d_sampleNumbers.size());
    const bool atOrAbove = d_threshold >= 0.0;
    for (int i = 0; i < count; ++i) {
        const unsigned int row = d_sampleNumbers.at(i);
        if (row > 1u)
            continue;
        const double value = d_values.at(i);
        // A NaN compares false both ways and so never passes.
        const bool passes = atOrAbove ? value >= d_threshold : value <= d_threshold;
        ++d_structuredMeasurements[row][passes ? 0 : 1];
    }
}

template <typename T> void FisherExactGSEA<T>::_reset()
{
    createStructuredMeasurements();
}

template <typename T> QVector<QVariant> FisherExactGSEA<T>::calculateSamplesDescriptivesValues()
{
    return { d_structuredMeasurements.at(0).at(0), d_structuredMeasurements.at(0).at(1),
        d_structuredMeasurements.at(1).at(0), d_structuredMeasurements.at(1).at(1) };
}

template <typename T> void FisherExactGSEA<T>::calculateStatistic()
{
    d_statistic = 1.0;
}

template <typename T> void FisherExactGSEA<T>::calculatePValue()
{
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const unsigned int a = d_structuredMeasurements.at(0).at(0);
    const unsigned int b = d_structuredMeasurements.at(0).at(1);
    const unsigned int c = d_structuredMeasurements.at(1).at(0);
    const unsigned int d = d_structuredMeasurements.at(1).at(1);
    const unsigned int total = a + b + c + d;
    const unsigned int rowTotal = a + b;
    const unsigned int columnTotal = a + c;

    const double p0 = Distributions::hypergeometricProbability(a, rowTotal, columnTotal, total);
    // Tables exactly as probable as the observed one differ from it in the last bits; they count.
    const double limit = p0 * (1.0 + 1e-7);
    double sum = p0;

    unsigned int k = a;
    unsigned int remaining = d;
    while (k > 0u && remaining > 0u) {
        --k;
        --remaining;
        const double p = Distributions::hypergeometricProbability(k, rowTotal, columnTotal, total);
        if (p <= limit)
            sum += p;
    }
    k = a;
    unsigned int left = qMin(b, c);
    while (left > 0u) {
        ++k;
        --left;
        const double p = Distributions::hypergeometricProbability(k, rowTotal, columnTotal, total);
        if (p <= limit)
            sum += p;
    }
    d_pValue = floorPValue(sum);
}

template <typename T> void FisherExactGSEA<T>::calculateEffectSize()
{
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template <typename T> void FisherExactGSEA<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template <typename T> QVector<QVariant> FisherExactGSEA<T>::calculateTestDescriptivesValues()
{
    return { d_sampleSize, d_statistic, d_pValue };
}

template class FisherExactGSEA<double>;
