#include "distancecorrelation.h"

#include "correlationfunctions.h"
#include "distancetestfunctions.h"
#include "fastdistancecorrelation.h"
#include "statfunctions.h"

#include <cmath>
#include <limits>

TestDescriptors DistanceCorrelationDescriptors::make()
{
    TestDescriptors d = DistanceTestFunctions::descriptors(QStringLiteral("Distance R"),
        { QStringLiteral("Fisher's z' transformation"),
            QStringLiteral("Standard error Fisher's z' transformation"),
            QStringLiteral("Distance R"),
            QStringLiteral("Lower bound 95% confidence interval of Distance R"),
            QStringLiteral("Upper bound 95% confidence interval of Distance R"),
            QStringLiteral("Statistic"), QStringLiteral("Significance") });
    d.nameOfEffectSize = QStringLiteral("Fisher's z' transformation");
    d.effectSizeTransformation = BaseStatisticalTest::FisherZTransformation;
    d.hasEffectSize = true;
    d.nameOfTransformedEffectSize = QStringLiteral("Fisher's z' transformation");
    return d;
}

template class DescribedStatisticalTest<DistanceCorrelationDescriptors>;

template <typename T>
DistanceCorrelation<T>::DistanceCorrelation(
    const QVector<T> &x, QVector<T> &y, bool removeNonFinite)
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
DistanceCorrelation<T>::DistanceCorrelation(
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

template <typename T> DistanceCorrelation<T>::~DistanceCorrelation() = default;

template <typename T> void DistanceCorrelation<T>::_reset()
{
}

template <typename T> QVector<QVariant> DistanceCorrelation<T>::calculateSamplesDescriptivesValues()
{
    return { d_x.size() };
}

template <typename T> void DistanceCorrelation<T>::calculateStatistic()
{
    d_squaredDistanceCovarianceAndVariances
        = FastDistanceCorrelation::fastDistanceCovariance(d_x, *d_y, false, true);
    d_statistic = d_x.size() * d_squaredDistanceCovarianceAndVariances.at(0);
}

template <typename T> double DistanceCorrelation<T>::distanceCorrelation() const
{
    if (d_squaredDistanceCovarianceAndVariances.size() < 3)
        return std::numeric_limits<double>::quiet_NaN();
    const double d = d_squaredDistanceCovarianceAndVariances.at(0);
    const double vx = d_squaredDistanceCovarianceAndVariances.at(1);
    const double vy = d_squaredDistanceCovarianceAndVariances.at(2);
    // Vx Vy grows with the fourth power of the profiles' scale and leaves the range of doubles
    // beyond about 1e77 or below 1e-77; the product of the roots does not.
    const double product = vx * vy;
    const double root = product >= std::numeric_limits<double>::min()
            && product <= std::numeric_limits<double>::max()
        ? std::sqrt(product)
        : std::sqrt(vx) * std::sqrt(vy);
    // The fast sums can leave D a few ulps above sqrt(Vx Vy) for identical profiles; above 1,
    // Fisher's z' would be NaN.
    const double r = std::sqrt(d / root);
    return r > 1.0 ? 1.0 : r;
}

template <typename T> void DistanceCorrelation<T>::calculatePValue()
{
    const double observed = distanceCorrelation();
    if (std::isnan(d_statistic) || std::isnan(observed)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const QVector<double> values
        = DistanceTestFunctions::permutationValues(d_x, *d_y, d_numberOfPermutations, true);
    if (values.isEmpty()) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // The density of the null distance correlations, integrated from the observed one up to 1.
    const auto density = [&values](const double &t) {
        return StatFunctions::gaussianKernelDensityEstimator(t, values, 0.01);
    };
    d_pValue = floorPValue(StatFunctions::qromb(density, observed, 1.0, 1e-5));
}

template <typename T> void DistanceCorrelation<T>::calculateEffectSize()
{
    d_effectSize = CorrelationFunctions::fisherZ(distanceCorrelation());
}

template <typename T> void DistanceCorrelation<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = CorrelationFunctions::standardErrorOfFisherZ(d_x.size());
}

template <typename T> QVector<QVariant> DistanceCorrelation<T>::calculateTestDescriptivesValues()
{
    QVector<QVariant> values = CorrelationFunctions::coefficientDescriptiveValues(
        d_effectSize, d_standardErrorOfEffectSize, distanceCorrelation());
    values << d_statistic << d_pValue;
    return values;
}

template class DistanceCorrelation<double>;
