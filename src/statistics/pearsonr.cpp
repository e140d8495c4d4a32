#include "pearsonr.h"

#include "correlationfunctions.h"

#include <cmath>
#include <limits>

TestDescriptors PearsonRDescriptors::make()
{
    return CorrelationFunctions::descriptors(QStringLiteral("Pearson R"), false);
}

template class DescribedStatisticalTest<PearsonRDescriptors>;

template <typename T>
PearsonR<T>::PearsonR(const QVector<T> &x, QVector<T> &y, bool removeNonFinite)
    : d_x(&x)
    , d_y(&y)
{
    if (removeNonFinite) {
        CorrelationFunctions::keepPairs(x, y, true, d_ownX, d_ownY);
        d_x = &d_ownX;
        d_y = &d_ownY;
    }
}

template <typename T> PearsonR<T>::~PearsonR() = default;

template <typename T> void PearsonR<T>::_reset()
{
}

template <typename T> QVector<QVariant> PearsonR<T>::calculateSamplesDescriptivesValues()
{
    return { d_x->size() };
}

namespace {

// Pearson's r with means and sums in extended precision: its range holds the square of every
// double and their sums, so r comes out right for profiles of 1e200 or 1e-200 whose double sums
// overflow or underflow. Profiles with an infinite value give NaN.
template <typename T> double extendedCoefficient(const T *xs, const T *ys, int n)
{
    long double sumX = 0.0L;
    long double sumY = 0.0L;
    for (int i = 0; i < n; ++i) {
        sumX += xs[i];
        sumY += ys[i];
    }
    const long double meanX = sumX / n;
    const long double meanY = sumY / n;
    long double sxx = 0.0L;
    long double syy = 0.0L;
    long double sxy = 0.0L;
    for (int i = 0; i < n; ++i) {
        const long double dx = xs[i] - meanX;
        const long double dy = ys[i] - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    return static_cast<double>(sxy / std::sqrt(sxx * syy));
}

} // namespace

template <typename T> void PearsonR<T>::calculateStatistic()
{
    const QVector<T> &y = *d_y;
    const QVector<T> &x = *d_x;
    const int n = x.size();
    // A constant profile is detected as such: rounding in the mean would leave a tiny Sxx and a
    // meaningless r instead of 0/0.
    if (n != y.size() || CorrelationFunctions::isConstant(x)
        || CorrelationFunctions::isConstant(y)) {
        d_statistic = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const T *xs = x.constData();
    const T *ys = y.constData();
    double sumX = 0.0;
    double sumY = 0.0;
    for (int i = 0; i < n; ++i) {
        sumX += xs[i];
        sumY += ys[i];
    }
    const double meanX = sumX / n;
    const double meanY = sumY / n;
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        const double dx = xs[i] - meanX;
        const double dy = ys[i] - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    const double product = sxx * syy;
    // Below this, subnormal squares would carry their absolute rounding into the sums.
    const double smallest
        = std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();
    if (!(sxx >= smallest && syy >= smallest && product >= smallest
            && product <= std::numeric_limits<double>::max())) {
        d_statistic = CorrelationFunctions::clampCoefficient(extendedCoefficient(xs, ys, n));
        return;
    }
    double r = sxy / std::sqrt(product);
    // Collinear profiles leave the double sums a few ulps off |r| = 1, where t and z hinge on
    // 1 - |r|; a second pass in extended precision settles it.
    if (std::fabs(r) > 1.0 - 1e-12) {
        long double lsxx = 0.0L;
        long double lsyy = 0.0L;
        long double lsxy = 0.0L;
        for (int i = 0; i < n; ++i) {
            const long double dx = static_cast<long double>(xs[i]) - meanX;
            const long double dy = static_cast<long double>(ys[i]) - meanY;
            lsxx += dx * dx;
            lsyy += dy * dy;
            lsxy += dx * dy;
        }
        r = static_cast<double>(lsxy / std::sqrt(lsxx * lsyy));
    }
    d_statistic = CorrelationFunctions::clampCoefficient(r);
}

template <typename T> void PearsonR<T>::calculatePValue()
{
    d_pValue = floorPValue(CorrelationFunctions::pValueOfCoefficient(d_statistic, d_x->size()));
}

template <typename T> void PearsonR<T>::calculateEffectSize()
{
    d_effectSize = CorrelationFunctions::fisherZ(d_statistic);
}

template <typename T> void PearsonR<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = CorrelationFunctions::standardErrorOfFisherZ(d_x->size());
}

template <typename T> QVector<QVariant> PearsonR<T>::calculateTestDescriptivesValues()
{
    QVector<QVariant> values = CorrelationFunctions::coefficientDescriptiveValues(
        d_effectSize, d_standardErrorOfEffectSize, d_statistic);
    values.append(d_pValue);
    return values;
}

template class PearsonR<double>;
