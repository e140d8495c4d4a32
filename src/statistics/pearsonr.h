#ifndef PEARSONR_H
#define PEARSONR_H

#include "describedstatisticaltest.h"

#include <QVector>

// The values of the static descriptors of PearsonR.
struct PearsonRDescriptors
{
    static TestDescriptors make();
};

// Pearson's product-moment correlation of the pairs (x[i], y[i]) with its two-sided t-test,
// Fisher's z' as its effect size and the 95% interval of r. Without removeNonFinite the caller's x
// and y are borrowed, not copied, and must outlive the test: a copy of x would count references
// on a vector that many threads share.
template <typename T>
class PearsonR : public DescribedStatisticalTest<PearsonRDescriptors>
{
public:
    PearsonR(const QVector<T> &x, QVector<T> &y, bool removeNonFinite);
    ~PearsonR() override;

protected:
    void _reset() override;
    QVector<QVariant> calculateSamplesDescriptivesValues() override;
    void calculateStatistic() override;
    void calculatePValue() override;
    void calculateEffectSize() override;
    void calculateStandardErrorOfEffectSize() override;
    QVector<QVariant> calculateTestDescriptivesValues() override;

private:
    const QVector<T> *d_x;
    const QVector<T> *d_y;
    QVector<T> d_ownX;
    QVector<T> d_ownY;
};

extern template class DescribedStatisticalTest<PearsonRDescriptors>;
extern template class PearsonR<double>;

#endif // PEARSONR_H
