#ifndef BROWNFORSYTHEF_H
#define BROWNFORSYTHEF_H

#include "describedstatisticaltest.h"

#include <QPair>
#include <QVector>

// The values of the static descriptors of BrownForsytheF.
struct BrownForsytheFDescriptors
{
    static TestDescriptors make();
};

// Brown-Forsythe k-sample test of equal variances: Levene's analysis of variance on the absolute
// deviations from the sample medians. No effect size.
template<typename T>
class BrownForsytheF : public DescribedStatisticalTest<BrownForsytheFDescriptors>
{
public:
    // Descriptors only: the object groups nothing.
    BrownForsytheF();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    BrownForsytheF(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~BrownForsytheF() override;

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
    double d_degreesOfFreedom1;
    double d_degreesOfFreedom2;
};

extern template class DescribedStatisticalTest<BrownForsytheFDescriptors>;
extern template class BrownForsytheF<double>;

#endif // BROWNFORSYTHEF_H
