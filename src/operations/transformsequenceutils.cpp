#include "transformsequenceutils.h"

#include "mathdescriptives.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

void fill(QVector<double> &x, double value)
{
    std::fill(x.begin(), x.end(), value);
}

} // namespace

namespace TransformSequenceUtils {

void rescaleVectorWithTwoPercentiles(
    QVector<double> &x, double pLow, double pHigh, double newLow, double newRange)
{
    if (x.isEmpty())
        return;
    // Typed text reaches the step before the validator accepts it; the interpolation must stay
    // within the sorted numbers.
    if (std::isnan(pLow) || std::isnan(pHigh)) {
        fill(x, NaN);
        return;
    }
    QVector<double> sorted;
    sorted.reserve(x.size());
    for (double value : qAsConst(x))
        if (!std::isnan(value))
            sorted.append(value);
    std::sort(sorted.begin(), sorted.end());

    const QVector<long double> percentiles = MathDescriptives::percentilesOfPresortedVector(
        sorted, { std::clamp(pLow, 0.0, 1.0), std::clamp(pHigh, 0.0, 1.0) });
    const double lower = static_cast<double>(percentiles.at(0));
    const double upper = static_cast<double>(percentiles.at(1));
    const double scale = std::fabs(upper - lower) / newRange;

    double *data = x.data();
    const int size = x.size();
    if (std::isinf(upper - lower) && std::isfinite(upper) && std::isfinite(lower)) {
        // Percentiles on either side of zero farther apart than the largest double: the scale in
        // the extended format, which holds it.
        const long double wideScale
            = std::fabs(static_cast<long double>(upper) - static_cast<long double>(lower))
            / newRange;
        for (int i = 0; i < size; ++i)
            data[i] = static_cast<double>(data[i] / wideScale);
        const double shift = static_cast<double>(newLow - lower / wideScale);
        for (int i = 0; i < size; ++i)
            data[i] = data[i] + shift;
        return;
    }
    for (int i = 0; i < size; ++i)
        data[i] = data[i] / scale;
    const double shift = newLow - lower / scale;
    for (int i = 0; i < size; ++i)
        data[i] = data[i] + shift;
}

void doubleMedianAbsoluteDeviation(QVector<double> &x)
{
    if (x.isEmpty())
        return;
    const double median = MathDescriptives::median(x);
    QVector<double> lowerDeviations;
    QVector<double> upperDeviations;
    lowerDeviations.reserve(x.size());
    upperDeviations.reserve(x.size());
    for (double value : qAsConst(x)) {
        const double deviation = std::fabs(value - median);
        // An element equal to the median counts on the lower side only; NaN on neither.
        if (median >= value)
            lowerDeviations.append(deviation);
        else if (value >= median)
            upperDeviations.append(deviation);
    }
    const double lowerMad = MathDescriptives::median(lowerDeviations);
    const double upperMad = MathDescriptives::median(upperDeviations);

    double *data = x.data();
    for (int i = 0; i < x.size(); ++i) {
        const double value = data[i];
        data[i] = std::fabs(value - median) / (value <= median ? lowerMad : upperMad);
    }
}

void resolutionBasedOutlierScore(QVector<double> &x)
{
    if (x.isEmpty())
        return;
    QVector<double> sorted;
    sorted.reserve(x.size());
    for (double value : qAsConst(x))
        if (std::isfinite(value))
            sorted.append(value);
    std::sort(sorted.begin(), sorted.end());
    const int n = sorted.size();
    if (n < 2) {
        fill(x, NaN);
        return;
    }

    // Rounded subtraction is monotone, so the smallest distance between any two elements is
    // one between sorted neighbours and the largest is the range.
    const double *s = sorted.constData();
    double lo = std::fabs(s[1] - s[0]);
    for (int i = 2; i < n; ++i)
        lo = std::min(lo, std::fabs(s[i] - s[i - 1]));
    const double hi = std::fabs(s[n - 1] - s[0]);

    // A radius that no longer grows (no range, a step lost to rounding, an infinite range)
    // ends the sequence.
    QVector<double> radii { lo };
    const double step = (hi - lo) / n;
    for (double radius = lo + step; radius <= hi && radius > radii.constLast();
         radius = radii.constLast() + step)
        radii.append(radius);
    const int m = radii.size();
    const double *r = radii.constData();

    // Equal values share their score; it is kept at the first of them.
    QVector<double> scores(n, NaN);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && s[i] == s[i - 1])
            continue;
        const double value = s[i];
        // Elements within a radius form a run around i, as the distance grows monotonically
        // on each side; the run only widens as the radii grow.
        int left = i;
        int right = i;
        double sum = 0.0;
        int previousCount = 0;
        for (int j = 0; j < m; ++j) {
            while (left > 0 && std::fabs(value - s[left - 1]) <= r[j])
                --left;
            while (right < n - 1 && std::fabs(s[right + 1] - value) <= r[j])
                ++right;
            const int count = right - left + 1;
            if (j > 0)
                sum += double(previousCount - 1) / double(count);
            previousCount = count;
        }
        scores[i] = (1.0 / m) * sum;
    }

    double *data = x.data();
    for (int i = 0; i < x.size(); ++i) {
        if (!std::isfinite(data[i])) {
            data[i] = NaN;
            continue;
        }
        data[i] = scores.at(int(std::lower_bound(s, s + n, data[i]) - s));
    }
}

} // namespace TransformSequenceUtils
