#include "spearmanr.h"

#include "correlationfunctions.h"
#include "vectoroperations.h"

#include <cmath>
#include <limits>

TestDescriptors SpearmanRDescriptors::make()
{
    return CorrelationFunctions::descriptors(QStringLiteral("Spearman R"), true);
}

template class DescribedStatisticalTest<SpearmanRDescriptors>;

template <typename T>
SpearmanR<T>::SpearmanR(const QVector<T> &x, QVector<T> &y, bool yAlreadyRanked,
    const double &yTieSum, bool removeNonFinite)
    : d_x(x)
    , d_y(&y)
    , d_xTieSum(0.0)
    , d_yTieSum(0.0)
    , d_holdsNaN(false)
{
    if (removeNonFinite) {
        CorrelationFunctions::keepPairs(x, y, true, d_x, d_ownY);
        d_y = &d_ownY;
    } else if (CorrelationFunctions::holdsNaN(x) || CorrelationFunctions::holdsNaN(y)) {
        // A NaN has no rank: ranking would give a number where Pearson's r is NaN. y is left
        // unranked, so that a caller who passes the same y to the next test still has its NaN.
        d_holdsNaN = true;
        return;
    }
    if (yAlreadyRanked)
        d_yTieSum = yTieSum;
    else
        d_yTieSum = VectorOperations::crank(*d_y);
    // crank detaches d_x from the caller's x before it writes the ranks.
    d_xTieSum = VectorOperations::crank(d_x);
}

template <typename T> SpearmanR<T>::~SpearmanR() = default;

template <typename T> void SpearmanR<T>::_reset()
{
}

template <typename T> QVector<QVariant> SpearmanR<T>::calculateSamplesDescriptivesValues()
{
    return { d_x.size() };
}

template <typename T> void SpearmanR<T>::calculateStatistic()
{
    const QVector<T> &y = *d_y;
    const int n = d_x.size();
    const double b = double(n) * n * n - n;
    // A tie sum of n^3 - n means every rank is tied: a constant profile has no rank correlation.
    // This also covers fewer than two pairs, where b is 0.
    if (d_holdsNaN || n != y.size() || d_xTieSum == b || d_yTieSum == b) {
        d_statistic = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const T *xs = d_x.constData();
    const T *ys = y.constData();
    double sumOfSquaredDifferences = 0.0;
    for (int i = 0; i < n; ++i) {
        const double difference = xs[i] - ys[i];
        sumOfSquaredDifferences += difference * difference;
    }
    const double r = (1.0 - (6.0 / b) * (sumOfSquaredDifferences + (d_xTieSum + d_yTieSum) / 12.0))
        / std::sqrt((1.0 - d_xTieSum / b) * (1.0 - d_yTieSum / b));
    d_statistic = CorrelationFunctions::clampCoefficient(r);
}

template <typename T> void SpearmanR<T>::calculatePValue()
{
    d_pValue = floorPValue(CorrelationFunctions::pValueOfCoefficient(d_statistic, d_x.size()));
}

template <typename T> void SpearmanR<T>::calculateEffectSize()
{
    d_effectSize = CorrelationFunctions::fisherZ(d_statistic);
}

template <typename T> void SpearmanR<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = CorrelationFunctions::standardErrorOfFisherZ(d_x.size());
}

template <typename T> QVector<QVariant> SpearmanR<T>::calculateTestDescriptivesValues()
{
    QVector<QVariant> values = CorrelationFunctions::coefficientDescriptiveValues(
        d_effectSize, d_standardErrorOfEffectSize, d_statistic);
    values.append(d_pValue);
    return values;
}

template class SpearmanR<double>;
