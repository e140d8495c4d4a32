#ifndef KRUSKALWALLISCHISQUARED_H
#define KRUSKALWALLISCHISQUARED_H

#include "describedstatisticaltest.h"

#include <QPair>
#include <QVector>

// The values of the static descriptors of KruskalWallisChiSquared.
struct KruskalWallisChiSquaredDescriptors
{
    static TestDescriptors make();
};

// Kruskal-Wallis H test of k samples, corrected for ties, referred to chi-squared with k - 1
// degrees of freedom. The values are ranked and k is fixed once, in the constructor; a reset only
// regroups the ranks. No effect size.
template<typename T>
class KruskalWallisChiSquared : public DescribedStatisticalTest<KruskalWallisChiSquaredDescriptors>
{
public:
    // Descriptors only: the object groups nothing.
    KruskalWallisChiSquared();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    KruskalWallisChiSquared(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~KruskalWallisChiSquared() override;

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
};

extern template class DescribedStatisticalTest<KruskalWallisChiSquaredDescriptors>;
extern template class KruskalWallisChiSquared<double>;

#endif // KRUSKALWALLISCHISQUARED_H
