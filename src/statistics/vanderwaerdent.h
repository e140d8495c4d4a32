#ifndef VANDERWAERDENT_H
#define VANDERWAERDENT_H

#include "basestatisticaltest.h"

#include <QPair>
#include <QVector>

// van der Waerden normal-scores test of k samples: each rank becomes the normal quantile of
// rank/(N + 1), referred to chi-squared with k - 1 degrees of freedom. Ranks, scores and k are
// computed once, in the constructor; a reset only regroups the scores. No effect size.
template<typename T>
class VanDerWaerdenT : public BaseStatisticalTest
{
public:
    // Descriptors only: the object groups nothing.
    VanDerWaerdenT();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    VanDerWaerdenT(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~VanDerWaerdenT() override;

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
    QVector<unsigned int> d_ownSampleNumbers;
    QVector<T> d_values;
    double d_degreesOfFreedom;
    double d_tieSum;
    QVector<QVector<T>> d_structuredMeasurements;
    int d_numberOfSamples;
    // The normal scores of the ranks, in value order; computed once, since the ranks never
    // change.
    QVector<T> d_scores;
};

extern template class VanDerWaerdenT<double>;

#endif // VANDERWAERDENT_H
