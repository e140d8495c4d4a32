#ifndef FISHEREXACTGSEA_H
#define FISHEREXACTGSEA_H

#include "describedstatisticaltest.h"

#include <QVector>

// The values of the static descriptors of FisherExactGSEA.
struct FisherExactGSEADescriptors
{
    static TestDescriptors make();
};

// Two-sided Fisher's exact test of a 2x2 table: the two samples against the number of their
// values that pass a threshold (at or above it for a threshold of 0 or more, at or below it for a
// negative one). The statistic is always 1.
template <typename T>
class FisherExactGSEA : public DescribedStatisticalTest<FisherExactGSEADescriptors>
{
public:
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    FisherExactGSEA(
        const QVector<T> &values, QVector<unsigned int> &sampleNumbers, double threshold);
    ~FisherExactGSEA() override;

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
    QVector<T> d_values;
    // Row = sample number; column 0 counts the values that pass, column 1 those that do not.
    QVector<QVector<unsigned int>> d_structuredMeasurements;
    double d_threshold;
};

extern template class DescribedStatisticalTest<FisherExactGSEADescriptors>;
extern template class FisherExactGSEA<double>;

#endif // FISHEREXACTGSEA_H
