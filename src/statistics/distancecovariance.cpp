#include "distancecovariance.h"

#include "correlationfunctions.h"
#include "distancetestfunctions.h"
#include "fastdistancecorrelation.h"

#include <cmath>
#include <limits>

TestDescriptors DistanceCovarianceDescriptors::make()
{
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
        CorrelationFunctions::keepPairs(x, y, false, d_x, d_ownY);
        d_y = &d_ownY;
    }
}

template <typename T> DistanceCovariance<T>::~DistanceCovariance() = default;

template <typename T> void DistanceCovariance<T>::_reset()
{
}

template <typename T> QVector<QVariant> DistanceCovariance<T>::calculateSamplesDescriptivesValues()
{
    return { d_x.size() };
}

template <typename T> void DistanceCovariance<T>::calculateStatistic()
{
    d_squaredDistanceCovarianceAndVariances
        = FastDistanceCorrelation::fastDistanceCovariance(d_x, *d_y, false, true);
    d_statistic = d_x.size() * d_squaredDistanceCovarianceAndVariances.at(0);
}

template <typename T> void DistanceCovariance<T>::calculatePValue()
{
    const double observed = std::sqrt(
        d_squaredDistanceCovarianceAndVariances.value(0, std::numeric_limits<double>::quiet_NaN()));
    if (std::isnan(d_statistic) || std::isnan(observed)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // The kernel density's upper tail in closed form: a distance covariance is not bounded by 1,
    // so an integral up to 1 would miss the null values above it.
    const QVector<double> values
        = DistanceTestFunctions::permutationValues(d_x, *d_y, d_numberOfPermutations, false);
    d_pValue = floorPValue(DistanceTestFunctions::kernelDensityUpperTail(observed, values, 0.01));
}

template <typename T> void DistanceCovariance<T>::calculateEffectSize()
{
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template <typename T> void DistanceCovariance<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template <typename T> QVector<QVariant> DistanceCovariance<T>::calculateTestDescriptivesValues()
{
    return { std::sqrt(d_squaredDistanceCovarianceAndVariances.at(0)), d_statistic, d_pValue };
}

template class DistanceCovariance<double>;
