#ifndef STUDENTT_H
#define STUDENTT_H

#include "describedstatisticaltest.h"
#include "ttestfunctions.h"

#include <QVector>

// The values of the static descriptors of StudentT.
struct StudentTDescriptors
{
    static TestDescriptors make();
};

// Pooled-variance two-sample t-test of sample 0 against sample 1; its effect size is Hedges's G.
template<typename T>
class StudentT : public DescribedStatisticalTest<StudentTDescriptors>
{
public:
    // Descriptors only: the object groups nothing and computes nothing useful.
    StudentT();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    StudentT(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~StudentT() override;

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
    double d_cohensD;
    const QVector<unsigned int> &d_sampleNumbers;
    QVector<unsigned int> d_ownSampleNumbers;
    TTestFunctions::TwoSamples d_samples;
    QVector<T> d_values;
    double d_n1;
    double d_n2;
    double d_pooledVariance;
    double d_standardErrorOfDifference;
    QVector<QVector<T>> d_structuredMeasurements;
};

extern template class DescribedStatisticalTest<StudentTDescriptors>;
extern template class StudentT<double>;

#endif // STUDENTT_H
