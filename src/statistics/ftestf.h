#ifndef FTESTF_H
#define FTESTF_H

#include "describedstatisticaltest.h"

#include <QPair>
#include <QVector>

// The values of the static descriptors of FTestF.
struct FTestFDescriptors
{
    static TestDescriptors make();
};

// Two-sample variance-ratio test: the larger sample variance over the smaller, referred to
// Fisher's F (upper tail). It reads samples 0 and 1 only. No effect size.
template<typename T>
class FTestF : public DescribedStatisticalTest<FTestFDescriptors>
{
public:
    // Descriptors only: the object groups nothing.
    FTestF();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    FTestF(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~FTestF() override;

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

extern template class DescribedStatisticalTest<FTestFDescriptors>;
extern template class FTestF<double>;

#endif // FTESTF_H
