#ifndef PEARSONR_H
#define PEARSONR_H

#include "basestatisticaltest.h"

#include <QVector>

// Pearson's product-moment correlation of the pairs (x[i], y[i]) with its two-sided t-test,
// Fisher's z' as its effect size and the 95% interval of r. Without removeNonFinite the caller's x
// and y are borrowed, not copied, and must outlive the test: a copy of x would count references
// on a vector that many threads share.
template <typename T> class PearsonR : public BaseStatisticalTest
{
public:
    PearsonR(const QVector<T> &x, QVector<T> &y, bool removeNonFinite);
    ~PearsonR() override;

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
    const QVector<T> *d_x;
    const QVector<T> *d_y;
    QVector<T> d_ownX;
    QVector<T> d_ownY;
};

extern template class PearsonR<double>;

#endif // PEARSONR_H
