#ifndef BARLETTCHISQUARED_H
#define BARLETTCHISQUARED_H

#include "describedstatisticaltest.h"

#include <QPair>
#include <QVector>

// The values of the static descriptors of BarlettChiSquared.
struct BarlettChiSquaredDescriptors
{
    static TestDescriptors make();
};

// Bartlett's k-sample test of equal variances, a chi-squared statistic with k - 1 degrees of
// freedom. No effect size.
template<typename T>
class BarlettChiSquared : public DescribedStatisticalTest<BarlettChiSquaredDescriptors>
{
public:
    // Descriptors only: the object groups nothing.
    BarlettChiSquared();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    BarlettChiSquared(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~BarlettChiSquared() override;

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
    QVector<QVector<T>> d_structuredMeasurements;
    QVector<QPair<double, double>> d_meanAndVariancePerSample;
    double d_degreesOfFreedom;
};

extern template class DescribedStatisticalTest<BarlettChiSquaredDescriptors>;
extern template class BarlettChiSquared<double>;

#endif // BARLETTCHISQUARED_H
