/*
 * Computes the distance correlation of paired values and tests it against shuffles of y. The
 * constructor settles which pairs count; calculateStatistic() then stores the scaled moments, and
 * the p-value, the effect size and the descriptive values are all derived from those, so it has to
 * run before them. The moments and the permutation null come from helpers shared with the distance
 * covariance test, while Fisher's z' and its interval come from the helpers of the correlation
 * tests.
 */
#include "distancecorrelation.h"

#include "correlationfunctions.h"
#include "distancetestfunctions.h"
#include "fastdistancecorrelation.h"

#include <cmath>
#include <limits>

TestDescriptors DistanceCorrelationDescriptors::make()
{
    // The first five labels belong to the values of coefficientDescriptiveValues(), the last two
    // to the statistic and p-value that calculateTestDescriptivesValues() appends.
    TestDescriptors d = DistanceTestFunctions::descriptors(QStringLiteral("Distance R"),
        { QStringLiteral("Fisher's z' transformation"),
            QStringLiteral("Standard error Fisher's z' transformation"),
            QStringLiteral("Distance R"),
            QStringLiteral("Lower bound 95% confidence interval of Distance R"),
            QStringLiteral("Upper bound 95% confidence interval of Distance R"),
            QStringLiteral("Statistic"), QStringLiteral("Significance") });
    // The shared descriptors declare no effect size, so the four fields that describe one are
    // filled in here.
    d.nameOfEffectSize = QStringLiteral("Fisher's z' transformation");
    d.effectSizeTransformation = BaseStatisticalTest::FisherZTransformation;
    d.hasEffectSize = true;
    d.nameOfTransformedEffectSize = QStringLiteral("Fisher's z' transformation");
    return d;
}

// Counterpart of the extern template declaration in the header: the static descriptors are
// instantiated in this source and not in each user of the class.
template class DescribedStatisticalTest<DistanceCorrelationDescriptors>;

template <typename T>
DistanceCorrelation<T>::DistanceCorrelation(
    const QVector<T> &x, QVector<T> &y, bool removeNonFinite)
    : d_x(x)
    , d_y(&y)
    , d_numberOfPermutations(1000)
{
    if (removeNonFinite) {
        // A pair is dropped from both vectors at once: x = {1, NaN, 3} with y = {4, 5, 6} leaves
        // {1, 3} and {4, 6}. d_y has to move to the filtered copy, or the two would no longer line
        // up.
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
    d_scaledMoments = FastDistanceCorrelation::scaledDistanceMoments(d_x, *d_y, false, true);
    // Unscaling can leave the range of doubles and give NaN where the scaled moments are still
    // usable, so the correlation is taken from the scaled ones.
    d_squaredDistanceCovarianceAndVariances = d_scaledMoments.unscaledMoments();
    d_statistic = DistanceTestFunctions::statisticOf(d_x.size(), d_scaledMoments);
}

template <typename T> double DistanceCorrelation<T>::distanceCovariance() const
{
    return d_scaledMoments.distanceCovariance();
}

template <typename T> double DistanceCorrelation<T>::distanceCorrelation() const
{
    return DistanceTestFunctions::correlationOf(d_scaledMoments);
}

template <typename T> void DistanceCorrelation<T>::setRandomSeed(quint32 seed)
{
    // The seed is kept, and each later p-value starts a new generator from it, repeating the same
    // shuffles.
    d_randomSeed = seed;
}

template <typename T> void DistanceCorrelation<T>::calculatePValue()
{
    if (d_scaledMoments.moments.isEmpty()) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = floorPValue(DistanceTestFunctions::permutationPValue(
        d_x, *d_y, distanceCorrelation(), d_numberOfPermutations, d_randomSeed));
}

template <typename T> void DistanceCorrelation<T>::calculateEffectSize()
{
    // For a correlation of 0.5 this is 0.5 ln 3, about 0.549. The correlation is capped at 1,
    // where fisherZ() still has a value.
    d_effectSize = CorrelationFunctions::fisherZ(distanceCorrelation());
}

template <typename T> void DistanceCorrelation<T>::calculateStandardErrorOfEffectSize()
{
    // d_x holds the pairs left after removal, so 28 kept pairs give 1 / sqrt(25) = 0.2.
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
