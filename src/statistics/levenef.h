#ifndef LEVENEF_H
#define LEVENEF_H

#include "describedstatisticaltest.h"

#include <QPair>
#include <QVector>

// The values of the static descriptors of LeveneF.
struct LeveneFDescriptors
{
    static TestDescriptors make();
};

// Levene's k-sample test of equal variances: a one-way analysis of variance of the absolute
// deviations from the sample means, referred to Fisher's F with k - 1 and N - k degrees of
// freedom. No effect size.
template<typename T>
class LeveneF : public DescribedStatisticalTest<LeveneFDescriptors>
{
public:
    // Descriptors only: the object groups nothing.
    LeveneF();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    LeveneF(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~LeveneF() override;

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
    double d_degreesOfFreedom1;
    double d_degreesOfFreedom2;
};

extern template class DescribedStatisticalTest<LeveneFDescriptors>;
extern template class LeveneF<double>;

#endif // LEVENEF_H
