#ifndef WELCHT_H
#define WELCHT_H

#include "describedstatisticaltest.h"
#include "ttestfunctions.h"

#include <QVector>

// The values of the static descriptors of WelchT.
struct WelchTDescriptors
{
    static TestDescriptors make();
};

// Welch's unequal-variance two-sample t-test of sample 0 against sample 1; its effect size is
// Glass's Delta.
template<typename T>
class WelchT : public DescribedStatisticalTest<WelchTDescriptors>
{
public:
    // Descriptors only: the object groups nothing and computes nothing useful.
    WelchT();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    WelchT(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    ~WelchT() override;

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
    TTestFunctions::TwoSamples d_samples;
    QVector<T> d_values;
    double d_n1;
    double d_n2;
    double d_degreesOfFreedom;
    double d_standardErrorOfDifference;
    QVector<QVector<T>> d_structuredMeasurements;
};

extern template class DescribedStatisticalTest<WelchTDescriptors>;
extern template class WelchT<double>;

#endif // WELCHT_H
