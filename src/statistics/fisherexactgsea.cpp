#include "fisherexactgsea.h"

#include "fisherexacttwobytwo.h"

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

namespace {

// Values with a sample number of 0 or 1 that pass, and all of them, per sample: one pass with
// four counters and no branch, as a permutation null recounts the table every round.
template <bool atOrAbove, typename T>
void countTable(const T *values, const unsigned int *codes, int count, double threshold,
    unsigned int (&table)[2][2])
{
    unsigned int passing0 = 0;
    unsigned int passing1 = 0;
    unsigned int all0 = 0;
    unsigned int all1 = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned int in0 = codes[i] == 0u;
        const unsigned int in1 = codes[i] == 1u;
        // A NaN compares false both ways and so never passes.
        const unsigned int pass = atOrAbove ? values[i] >= threshold : values[i] <= threshold;
        passing0 += in0 & pass;
        passing1 += in1 & pass;
        all0 += in0;
        all1 += in1;
    }
    table[0][0] = passing0;
    table[0][1] = all0 - passing0;
    table[1][0] = passing1;
    table[1][1] = all1 - passing1;
}

} // namespace

template <typename T> void FisherExactGSEA<T>::createStructuredMeasurements()
{
    d_sampleSize = d_sampleNumbers.size();
    // Values without a sample number of 0 or 1 stay out of the table, so that it never reads or
    // writes outside its vectors and its total is the number of values it holds.
    const int count = qMin(d_values.size(), d_sampleNumbers.size());
    const T *values = d_values.constData();
    const unsigned int *codes = d_sampleNumbers.constData();
    unsigned int table[2][2];
    if (d_threshold >= 0.0)
        countTable<true>(values, codes, count, d_threshold, table);
    else
        countTable<false>(values, codes, count, d_threshold, table);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            d_structuredMeasurements[row][column] = table[row][column];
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
    const QVector<unsigned int> &sample0 = d_structuredMeasurements.at(0);
    const QVector<unsigned int> &sample1 = d_structuredMeasurements.at(1);
    d_pValue = floorPValue(FisherExactTwoByTwo::twoSidedPValue(
        sample0.at(0), sample0.at(1), sample1.at(0), sample1.at(1)));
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
