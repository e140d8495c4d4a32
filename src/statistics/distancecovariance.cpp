/*
 * Tests the dependence of paired values and reports their distance covariance, without an effect
 * size. The constructor settles which pairs count, and calculateStatistic() stores the scaled
 * moments that the covariance, the correlation and the p-value are read from, so it has to run
 * before them. The p-value is that of the distance correlation, computed by the same shared
 * permutation code.
 */
#include "distancecovariance.h"

#include "correlationfunctions.h"
#include "distancetestfunctions.h"
#include "fastdistancecorrelation.h"

#include <cmath>
#include <limits>

TestDescriptors DistanceCovarianceDescriptors::make()
{
    // The three labels follow the order of calculateTestDescriptivesValues(); the first one names
    // the distance covariance.
    return DistanceTestFunctions::descriptors(QStringLiteral("Distance covariance"),
        { QStringLiteral("Covariance R"), QStringLiteral("Statistic"),
            QStringLiteral("Significance") });
}

template class DescribedStatisticalTest<DistanceCovarianceDescriptors>;

template <typename T>
DistanceCovariance<T>::DistanceCovariance(const QVector<T> &x, QVector<T> &y, bool removeNonFinite)
    : d_x(x)
    , d_y(&y)
    , d_numberOfPermutations(1000)
{
    if (removeNonFinite) {
        // Here infinite values go as well as NaN. d_x is overwritten with the kept values, and d_y
        // must then point at their partners in d_ownY, since the caller's y may be longer.
        CorrelationFunctions::keepPairs(x, y, true, d_x, d_ownY);
        d_y = &d_ownY;
    }
}

template <typename T>
DistanceCovariance<T>::DistanceCovariance(
    const QVector<T> &x, QVector<T> &y, int numberOfPermutations, bool removeNonFinite)
    : d_x(x)
    , d_y(&y)
    , d_numberOfPermutations(numberOfPermutations)
{
    if (removeNonFinite) {
        // This constructor passes false, so an infinite value stays in the data: of the pairs (1,
        // 2), (NaN, 3) and (inf, 4) only the second is dropped.
        CorrelationFunctions::keepPairs(x, y, false, d_x, d_ownY);
        d_y = &d_ownY;
    }
}

template <typename T> DistanceCovariance<T>::~DistanceCovariance() = default;

// Nothing is cleared: the pairs are fixed at construction, and the moments keep their values until
// calculateStatistic() overwrites them.
template <typename T> void DistanceCovariance<T>::_reset()
{
}

template <typename T> QVector<QVariant> DistanceCovariance<T>::calculateSamplesDescriptivesValues()
{
    return { d_x.size() };
}

template <typename T> void DistanceCovariance<T>::calculateStatistic()
{
    // Everything below reads these moments, so they are assigned first. The statistic uses the
    // number of kept pairs, not the length of the caller's vectors.
    d_scaledMoments = FastDistanceCorrelation::scaledDistanceMoments(d_x, *d_y, false, true);
    d_squaredDistanceCovarianceAndVariances = d_scaledMoments.unscaledMoments();
    d_statistic = DistanceTestFunctions::statisticOf(d_x.size(), d_scaledMoments);
}

template <typename T> double DistanceCovariance<T>::distanceCovariance() const
{
    return d_scaledMoments.distanceCovariance();
}

template <typename T> double DistanceCovariance<T>::distanceCorrelation() const
{
    return DistanceTestFunctions::correlationOf(d_scaledMoments);
}

template <typename T> void DistanceCovariance<T>::setRandomSeed(quint32 seed)
{
    d_randomSeed = seed;
}

template <typename T> void DistanceCovariance<T>::calculatePValue()
{
    // Without moments there is no observed correlation to compare with, so no shuffles are drawn.
    if (d_scaledMoments.moments.isEmpty()) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // A kernel of fixed bandwidth on the covariance itself, which has the unit of the data,
    // would give another p for the same data in another unit; the shuffles leave the distance
    // variances alone, so the test of the scale-free distance correlation is the same test.
    d_pValue = floorPValue(DistanceTestFunctions::permutationPValue(
        d_x, *d_y, distanceCorrelation(), d_numberOfPermutations, d_randomSeed));
}

template <typename T> void DistanceCovariance<T>::calculateEffectSize()
{
    // The descriptors leave hasEffectSize false; NaN here and in the standard error marks that
    // there is no value.
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template <typename T> void DistanceCovariance<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template <typename T> QVector<QVariant> DistanceCovariance<T>::calculateTestDescriptivesValues()
{
    return { distanceCovariance(), d_statistic, d_pValue };
}

template class DistanceCovariance<double>;
