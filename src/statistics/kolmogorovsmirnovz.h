#ifndef KOLMOGOROVSMIRNOVZ_H
#define KOLMOGOROVSMIRNOVZ_H

#include "describedstatisticaltest.h"

#include <QVector>

// The values of the static descriptors of KolmogorovsmirnovZ.
struct KolmogorovsmirnovZDescriptors
{
    static TestDescriptors make();
};

// Two-sample Kolmogorov-Smirnov test: D is the largest distance between the two empirical
// distribution functions, Z = sqrt(n0 n1 / (n0 + n1)) D, and the p-value is the asymptotic
// Kolmogorov upper tail at Z. No effect size.
template<typename T>
class KolmogorovsmirnovZ : public DescribedStatisticalTest<KolmogorovsmirnovZDescriptors>
{
public:
    // Descriptors only: the object groups nothing and computes nothing useful.
    KolmogorovsmirnovZ();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    KolmogorovsmirnovZ(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~KolmogorovsmirnovZ() override;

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
    double d_d;
};

extern template class DescribedStatisticalTest<KolmogorovsmirnovZDescriptors>;
extern template class KolmogorovsmirnovZ<double>;

#endif // KOLMOGOROVSMIRNOVZ_H
