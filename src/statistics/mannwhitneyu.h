#ifndef MANNWHITNEYU_H
#define MANNWHITNEYU_H

#include "describedstatisticaltest.h"

#include <QVector>

// The values of the static descriptors of MannWhitneyU.
struct MannWhitneyUDescriptors
{
    static TestDescriptors make();
};

// Rank-sum test of two samples, normal approximation corrected for ties. The values are ranked
// once, in the constructor; a reset only regroups the ranks. Its effect size is Fisher's z of
// r = |Z|/sqrt(N).
template<typename T>
class MannWhitneyU : public DescribedStatisticalTest<MannWhitneyUDescriptors>
{
public:
    // Descriptors only: the object groups nothing and computes nothing useful.
    MannWhitneyU();
    // Keeps a reference to sampleNumbers, which it only reads; the caller keeps it alive.
    MannWhitneyU(const QVector<T> &values, QVector<unsigned int> &sampleNumbers);
    // The ranks of ranked, shared, grouped by other codes: ranks nothing again, so that tests of
    // one list's permutations on several threads rank it once.
    MannWhitneyU(const MannWhitneyU &ranked, QVector<unsigned int> &sampleNumbers);
    ~MannWhitneyU() override;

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
    const QVector<QVector<T>> &structuredMeasurements();

    const QVector<unsigned int> &d_sampleNumbers;
    QVector<unsigned int> d_ownSampleNumbers;
    QVector<T> d_values;
    double d_nA;
    double d_nB;
    double d_z;
    double d_r;
    double d_tieSum;
    QVector<QVector<T>> d_structuredMeasurements;
    // Twice each rank, exact in integers; only without NaN values. A QVector holds fewer than
    // 2^29 doubles, so twice a rank fits 32 bits, which halves what a permutation round reads.
    QVector<qint32> d_doubledRanks;
    bool d_groupsAreCurrent;
    bool d_hasNaN;
};

extern template class DescribedStatisticalTest<MannWhitneyUDescriptors>;
extern template class MannWhitneyU<double>;

#endif // MANNWHITNEYU_H
