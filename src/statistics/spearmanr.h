#ifndef SPEARMANR_H
#define SPEARMANR_H

#include "describedstatisticaltest.h"

#include <QVector>

// The values of the static descriptors of SpearmanR.
struct SpearmanRDescriptors
{
    static TestDescriptors make();
};

// Spearman's rank correlation with the correction for ties, tested like Pearson's r. Unless y is
// already ranked or pairs are removed, the constructor replaces the caller's y by its ranks in
// place, so no other thread may touch y meanwhile; ranking ranks again gives the same ranks, so
// one y may serve many tests. x is never changed. Without pair removal a NaN in x or y makes
// the coefficient and its p-value NaN, as in Pearson's r; y is then not ranked.
template <typename T>
class SpearmanR : public DescribedStatisticalTest<SpearmanRDescriptors>
{
public:
    SpearmanR(const QVector<T> &x, QVector<T> &y, bool yAlreadyRanked, const double &yTieSum,
        bool removeNonFinite);
    ~SpearmanR() override;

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

extern template class DescribedStatisticalTest<SpearmanRDescriptors>;
extern template class SpearmanR<double>;

#endif // SPEARMANR_H
