#ifndef VANDERWAERDENT_H
#define VANDERWAERDENT_H

#include "describedstatisticaltest.h"

#include <QPair>
#include <QVector>

// The values of the static descriptors of VanDerWaerdenT.
struct VanDerWaerdenTDescriptors
{
    static TestDescriptors make();
};

// van der Waerden normal-scores test of k samples: each rank becomes the normal quantile of
// rank/(N + 1), referred to chi-squared with k - 1 degrees of freedom. Ranks, scores and k are
// computed once, in the constructor; a reset only regroups the scores. No effect size.
template<typename T>
class VanDerWaerdenT : public DescribedStatisticalTest<VanDerWaerdenTDescriptors>
{
public:
    // Descriptors only: the object groups nothing.
    VanDerWaerdenT();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    VanDerWaerdenT(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~VanDerWaerdenT() override;

    void createStructuredMeasurements();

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

extern template class DescribedStatisticalTest<VanDerWaerdenTDescriptors>;
extern template class VanDerWaerdenT<double>;

#endif // VANDERWAERDENT_H
