#ifndef DISTANCECORRELATION_H
#define DISTANCECORRELATION_H

#include "describedstatisticaltest.h"
#include "fastdistancecorrelation.h"

#include <QVector>

#include <optional>

// The values of the static descriptors of DistanceCorrelation.
struct DistanceCorrelationDescriptors
{
    static TestDescriptors make();
};

// Tests the dependence of the pairs (x[i], y[i]) by their distance correlation ("Distance R").
// The statistic is n times the biased squared distance covariance; the p-value comes from a
// permutation null of distance correlations smoothed by a Gaussian kernel density. Without pair
// removal the caller's y is borrowed, not copied, must outlive the test and is never written.
template <typename T>
class DistanceCorrelation : public DescribedStatisticalTest<DistanceCorrelationDescriptors>
{
public:
    // 1000 permutations; with removeNonFinite, pairs with a NaN or infinite member are dropped.
    DistanceCorrelation(const QVector<T> &x, QVector<T> &y, bool removeNonFinite);
    // With removeNonFinite only pairs with a NaN member are dropped; infinite values stay.
    DistanceCorrelation(
        const QVector<T> &x, QVector<T> &y, int numberOfPermutations, bool removeNonFinite);
    ~DistanceCorrelation() override;

    // Empty until the statistic is computed, then the biased squared distance covariance D and
    // the squared distance variances Vx and Vy, each NaN where it leaves the range of doubles.
    QVector<double> d_squaredDistanceCovarianceAndVariances;

    // The same moments on the variables scaled to unit size, from which the two below come.
    FastDistanceCorrelation::ScaledDistanceMoments d_scaledMoments;

    // sqrt(D), NaN before the statistic and where it is not a normal double.
    double distanceCovariance() const;

    // Permutations drawn from this seed instead of the random device: the same p-value again.
    void setRandomSeed(quint32 seed);

    // sqrt(D / sqrt(Vx Vy)) from the kept parameters; NaN before the statistic.
    double distanceCorrelation() const;

protected:
    void _reset() override;
    QVector<QVariant> calculateSamplesDescriptivesValues() override;
    void calculateStatistic() override;
    void calculatePValue() override;
    void calculateEffectSize() override;
    void calculateStandardErrorOfEffectSize() override;
    QVector<QVariant> calculateTestDescriptivesValues() override;

private:
    QVector<T> d_x;
    const QVector<T> *d_y;
    QVector<T> d_ownY;
    int d_numberOfPermutations;
    std::optional<quint32> d_randomSeed;
};

extern template class DescribedStatisticalTest<DistanceCorrelationDescriptors>;
extern template class DistanceCorrelation<double>;

#endif // DISTANCECORRELATION_H
