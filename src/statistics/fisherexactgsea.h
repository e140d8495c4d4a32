#ifndef FISHEREXACTGSEA_H
#define FISHEREXACTGSEA_H

#include "basestatisticaltest.h"

#include <QVector>

// Two-sided Fisher's exact test of a 2x2 table: the two samples against the number of their
// values that pass a threshold (at or above it for a threshold of 0 or more, at or below it for a
// negative one). The statistic is always 1.
template <typename T> class FisherExactGSEA : public BaseStatisticalTest
{
public:
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    FisherExactGSEA(
        const QVector<T> &values, QVector<unsigned int> &sampleNumbers, double threshold);
    ~FisherExactGSEA() override;

    void createStructuredMeasurements();

    static const QString d_nameOfStatisticalTest;
    static const QStringList d_testDescriptiveLabels;
    static const QStringList d_sampleDescriptiveLabels;
    static const bool d_rankedBased;
    static const QString d_nameOfEffectSize;
    static const BaseStatisticalTest::EffectSizeTransformation d_effectSizeTransformation;
    static const bool d_hasEffectSize;
    static const QString d_nameOfTransformedEffectSize;
    static const int d_maximumNumberOfSamples;
    static const int d_minimumNumberOfItemsPerSample;
    static const int d_minimumNumberOfSamples;

protected:
    void _reset() override;
    QVector<QVariant> calculateSamplesDescriptivesValues() override;
    void calculateStatistic() override;
    void calculatePValue() override;
    void calculateEffectSize() override;
    void calculateStandardErrorOfEffectSize() override;
    QVector<QVariant> calculateTestDescriptivesValues() override;

private:
    const QVector<unsigned int> &d_sampleNumbers;
    QVector<T> d_values;
    // Row = sample number; column 0 counts the values that pass, column 1 those that do not.
    QVector<QVector<unsigned int>> d_structuredMeasurements;
    double d_threshold;
};

extern template class FisherExactGSEA<double>;

#endif // FISHEREXACTGSEA_H
