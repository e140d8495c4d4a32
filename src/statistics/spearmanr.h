#ifndef SPEARMANR_H
#define SPEARMANR_H

#include "basestatisticaltest.h"

#include <QVector>

// Spearman's rank correlation with the correction for ties, tested like Pearson's r. Unless y is
// already ranked or pairs are removed, the constructor replaces the caller's y by its ranks in
// place, so no other thread may touch y meanwhile; ranking ranks again gives the same ranks, so
// one y may serve many tests. x is never changed. Without pair removal a NaN in x or y makes
// the coefficient and its p-value NaN, as in Pearson's r; y is then not ranked.
template <typename T> class SpearmanR : public BaseStatisticalTest
{
public:
    SpearmanR(const QVector<T> &x, QVector<T> &y, bool yAlreadyRanked, const double &yTieSum,
        bool removeNonFinite);
    ~SpearmanR() override;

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
    QVector<T> d_x;
    QVector<T> *d_y;
    QVector<T> d_ownY;
    double d_xTieSum;
    double d_yTieSum;
    bool d_holdsNaN;
};

extern template class SpearmanR<double>;

#endif // SPEARMANR_H
