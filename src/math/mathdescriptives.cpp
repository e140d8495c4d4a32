#include "mathdescriptives.h"

#include "distributions.h"
#include "vdsp.h"
#include "vectoroperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

vDSP_Length lengthOf(const QVector<double> &x)
{
    return static_cast<vDSP_Length>(x.size());
}

long double extendedSum(const QVector<double> &x)
{
    long double s = 0.0L;
    for (const double v : x)
        s += v;
    return s;
}

long double extendedSumOfAbsoluteValues(const QVector<double> &x)
{
    long double s = 0.0L;
    for (const double v : x)
        s += std::fabs(v);
    return s;
}

long double extendedSumOfSquares(const QVector<double> &x)
{
    long double s = 0.0L;
    for (const double v : x) {
        const long double w = v;
        s += w * w;
    }
    return s;
}

double largestFiniteMagnitude(const QVector<double> &x)
{
    double largest = 0.0;
    for (const double value : x)
        if (std::isfinite(value))
            largest = std::max(largest, std::fabs(value));
    return largest;
}

// Mean as mean() computes it, from the extended sum of x, the corrected two-pass sample
// variance, and the sum of squared deviations it came from; n >= 2.
struct TwoPass
{
    double mean;
    double variance;
    double squares;
};

TwoPass twoPass(const double *x, int n, long double sum)
{
    const double m = static_cast<double>(sum) / n;
    double s1 = 0.0;
    double s2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = x[i] - m;
        s2 += d * d;
        s1 += d;
    }
    return { m, (s2 - s1 * s1 / n) / (n - 1), s2 };
}

// The pass as it is where its sums stayed well inside the range of doubles, so that squares of
// the variance (Welch's degrees of freedom) do too: always so for data whose largest magnitude
// lies within 2^-128 ... 2^128, since their spread is at least that magnitude times 2^-53. Else
// the two passes again over x divided by the power of two of its largest magnitude; n >= 2.
// Checked after the fact, so that the loops of ordinary data are those of the plain passes.
MathDescriptives::ScaledMeanAndVariance checked(
    const QVector<double> &x, const TwoPass &pass, long double sum)
{
    // A NaN sum comes from the data and stays.
    if ((pass.squares >= 0x1p-400 && pass.squares <= 0x1p400) || std::isnan(sum))
        return { pass.mean, pass.variance, 0 };
    // No squares at all are exact for constant data near 1; far from it they may have underflowed.
    const int exponent = pass.squares == 0.0 ? MathDescriptives::farScaleExponent(x)
                                             : MathDescriptives::exponentOfLargestMagnitude(x);
    if (exponent == 0)
        return { pass.mean, pass.variance, 0 };
    const QVector<double> scaled = MathDescriptives::dividedByPowerOfTwo(x, exponent);
    const TwoPass again = twoPass(scaled.constData(), scaled.size(), extendedSum(scaled));
    return { again.mean, again.variance, exponent };
}

MathDescriptives::ScaledMeanAndVariance meanAndVarianceOf(const QVector<double> &x)
{
    const long double sum = extendedSum(x);
    return checked(x, twoPass(x.constData(), x.size(), sum), sum);
}

// sum / n as mean() forms it, or in the extended format where the rounded sum overflows.
double meanOfExtendedSum(long double sum, int n)
{
    const double mean = static_cast<double>(sum) / n;
    return std::isinf(mean) && !std::isinf(sum) ? static_cast<double>(sum / n) : mean;
}

// Interpolated median of numbers sorted ascending; n >= 1.
double medianOfSorted(const double *sorted, int n)
{
    if (n == 1)
        return sorted[0];
    const double h = (n - 1) * 0.5;
    long double integral;
    const long double fraction = std::modf(static_cast<long double>(h), &integral);
    const int i = static_cast<int>(integral);
    return MathDescriptives::interpolated(sorted[i], sorted[i + 1], fraction);
}

} // namespace

namespace MathDescriptives {

double sum(const QVector<double> &x)
{
    return x.isEmpty() ? NaN : static_cast<double>(extendedSum(x));
}

double sumOfAbsoluteValues(const QVector<double> &x)
{
    return x.isEmpty() ? NaN : static_cast<double>(extendedSumOfAbsoluteValues(x));
}

double sumOfSquaredValues(const QVector<double> &x)
{
    // The extended sum has the range that squares need; the double it becomes may not.
    return x.isEmpty() ? NaN : normalOrNaN(extendedSumOfSquares(x));
}

double mean(const QVector<double> &x)
{
    return x.isEmpty() ? NaN : meanOfExtendedSum(extendedSum(x), x.size());
}

double meanOfAbsoluteValues(const QVector<double> &x)
{
    return x.isEmpty() ? NaN : meanOfExtendedSum(extendedSumOfAbsoluteValues(x), x.size());
}

double meanOfSquaredValues(const QVector<double> &x)
{
    if (x.isEmpty())
        return NaN;
    const long double squares = extendedSumOfSquares(x);
    const double mean = static_cast<double>(squares) / x.size();
    // Where the rounded sum or the mean left the normal doubles, the extended quotient decides.
    if (std::isnan(mean) || std::isnormal(mean))
        return mean;
    return normalOrNaN(squares / x.size());
}

double l2Norm(const QVector<double> &x)
{
    if (x.isEmpty())
        return NaN;
    const long double squares = extendedSumOfSquares(x);
    const double rounded = static_cast<double>(squares);
    // The sum of squares of values beyond about 1e154 or below 1e-154 is no normal double, but
    // its root is: take that one in the extended format.
    if (squares == 0.0L
        || (rounded >= std::numeric_limits<double>::min() && std::isfinite(rounded)))
        return std::sqrt(rounded);
    return static_cast<double>(std::sqrt(squares));
}

int exponentOfLargestMagnitude(const QVector<double> &x)
{
    const double largest = largestFiniteMagnitude(x);
    return largest == 0.0 ? 0 : std::ilogb(largest);
}

int farScaleExponent(double largestMagnitude)
{
    // Compared first: ordinary data, the common case, need no exponent.
    if (largestMagnitude == 0.0 || (largestMagnitude >= 0x1p-128 && largestMagnitude < 0x1p128))
        return 0;
    return std::ilogb(largestMagnitude);
}

int farScaleExponent(const QVector<double> &x)
{
    return farScaleExponent(largestFiniteMagnitude(x));
}

double normalOrNaN(double scaledValue, int exponent)
{
    if (scaledValue == 0.0 || std::isnan(scaledValue))
        return scaledValue;
    const double value = timesPowerOfTwo(scaledValue, exponent);
    return std::isfinite(value) && std::fabs(value) >= std::numeric_limits<double>::min() ? value
                                                                                          : NaN;
}

double normalOrNaN(long double value)
{
    if (value == 0.0L || std::isnan(value))
        return static_cast<double>(value);
    // Compared before rounding: a value just below the smallest normal double would round to it.
    const long double magnitude = std::fabs(value);
    return magnitude >= std::numeric_limits<double>::min()
            && magnitude <= std::numeric_limits<double>::max()
        ? static_cast<double>(value)
        : NaN;
}

QVector<double> dividedByPowerOfTwo(QVector<double> x, int exponent)
{
    if (exponent == 0)
        return x;
    double *values = x.data();
    for (int i = 0; i < x.size(); ++i)
        values[i] = std::ldexp(values[i], -exponent);
    return x;
}

double scaledQuotient(double numerator, double denominator, int exponent)
{
    const double q = numerator / denominator;
    return denominator == 0.0 || std::isnan(denominator) ? q : normalOrNaN(q, exponent);
}

QPair<double, double> unscaled(const ScaledMeanAndVariance &moments)
{
    return qMakePair(timesPowerOfTwo(moments.mean, moments.exponent),
        normalOrNaN(moments.variance, 2 * moments.exponent));
}

double median(QVector<double> x)
{
    // NaN elements are left out; sorting with < over them would be undefined.
    double *begin = x.data();
    double *end = std::remove_if(begin, begin + x.size(), [](double v) { return std::isnan(v); });
    const int n = static_cast<int>(end - begin);
    if (n == 0)
        return NaN;
    std::sort(begin, end);
    return medianOfSorted(begin, n);
}

double variance(const QVector<double> &x)
{
    return x.size() < 2 ? NaN : unscaled(meanAndVarianceOf(x)).second;
}

double standardDeviation(const QVector<double> &x)
{
    if (x.size() < 2)
        return NaN;
    // The root of the scaled variance, scaled back: right also where the variance itself is no
    // double.
    const ScaledMeanAndVariance moments = meanAndVarianceOf(x);
    return normalOrNaN(std::sqrt(moments.variance), moments.exponent);
}

QPair<double, double> meanAndVariance(const QVector<double> &x)
{
    return x.size() < 2 ? qMakePair(NaN, NaN) : unscaled(meanAndVarianceOf(x));
}

ScaledMeanAndVariance scaledMeanAndVariance(const QVector<double> &x)
{
    return x.size() < 2 ? ScaledMeanAndVariance() : meanAndVarianceOf(x);
}

void scaledMeanAndVarianceOfTwo(const QVector<double> &x, const QVector<double> &y,
    ScaledMeanAndVariance &ofX, ScaledMeanAndVariance &ofY)
{
    if (x.size() < 2 || y.size() < 2) {
        ofX = scaledMeanAndVariance(x);
        ofY = scaledMeanAndVariance(y);
        return;
    }
    const int nx = x.size();
    const int ny = y.size();
    const int both = std::min(nx, ny);
    const double *a = x.constData();
    const double *b = y.constData();
    // The same additions in the same order as meanAndVarianceOf, for each sample.
    long double sx = 0.0L;
    long double sy = 0.0L;
    int i = 0;
    for (; i < both; ++i) {
        sx += a[i];
        sy += b[i];
    }
    for (int j = i; j < nx; ++j)
        sx += a[j];
    for (int j = i; j < ny; ++j)
        sy += b[j];
    const double mx = static_cast<double>(sx) / nx;
    const double my = static_cast<double>(sy) / ny;
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
    for (i = 0; i < both; ++i) {
        const double d = a[i] - mx;
        x2 += d * d;
        x1 += d;
        const double e = b[i] - my;
        y2 += e * e;
        y1 += e;
    }
    for (int j = i; j < nx; ++j) {
        const double d = a[j] - mx;
        x2 += d * d;
        x1 += d;
    }
    for (int j = i; j < ny; ++j) {
        const double e = b[j] - my;
        y2 += e * e;
        y1 += e;
    }
    const TwoPass passX { mx, (x2 - x1 * x1 / nx) / (nx - 1), x2 };
    const TwoPass passY { my, (y2 - y1 * y1 / ny) / (ny - 1), y2 };
    ofX = checked(x, passX, sx);
    ofY = checked(y, passY, sy);
}

void meanAndVarianceOfTwo(const QVector<double> &x, const QVector<double> &y,
    QPair<double, double> &ofX, QPair<double, double> &ofY)
{
    ScaledMeanAndVariance scaledX;
    ScaledMeanAndVariance scaledY;
    scaledMeanAndVarianceOfTwo(x, y, scaledX, scaledY);
    ofX = unscaled(scaledX);
    ofY = unscaled(scaledY);
}

QPair<double, double> meanAndStandardDeviation(const QVector<double> &x)
{
    if (x.size() < 2)
        return qMakePair(NaN, NaN);
    const ScaledMeanAndVariance moments = meanAndVarianceOf(x);
    return qMakePair(timesPowerOfTwo(moments.mean, moments.exponent),
        normalOrNaN(std::sqrt(moments.variance), moments.exponent));
}

double coefficientOfVariation(const QVector<double> &x)
{
    if (x.size() < 2)
        return NaN;
    // The ratio does not depend on the scale: it is formed of the scaled mean and deviation.
    const ScaledMeanAndVariance moments = meanAndVarianceOf(x);
    const double ratio = std::sqrt(moments.variance) / moments.mean;
    // A zero mean gives the infinity of its sign, or NaN where the deviation is 0 as well.
    return moments.mean == 0.0 ? ratio : normalOrNaN(ratio, 0);
}

double minimum(const QVector<double> &x)
{
    if (x.isEmpty())
        return NaN;
    double result;
    vDSP_minvD(x.constData(), 1, &result, lengthOf(x));
    return result;
}

double minimumOfAbsoluteValues(const QVector<double> &x)
{
    if (x.isEmpty())
        return NaN;
    double result;
    vDSP_minmgvD(x.constData(), 1, &result, lengthOf(x));
    return result;
}

double maximum(const QVector<double> &x)
{
    if (x.isEmpty())
        return NaN;
    double result;
    vDSP_maxvD(x.constData(), 1, &result, lengthOf(x));
    return result;
}

double maximumOfAbsoluteValues(const QVector<double> &x)
{
    if (x.isEmpty())
        return NaN;
    double result;
    vDSP_maxmgvD(x.constData(), 1, &result, lengthOf(x));
    return result;
}

QPair<double, double> minimumAndMaximum(const QVector<double> &x)
{
    if (x.isEmpty())
        return qMakePair(NaN, NaN);
    double lowest;
    double highest;
    vDSP_minvD(x.constData(), 1, &lowest, lengthOf(x));
    vDSP_maxvD(x.constData(), 1, &highest, lengthOf(x));
    return qMakePair(lowest, highest);
}

QPair<double, double> minimumAndMaximum(const QVector<QVector<double>> &matrix)
{
    if (matrix.isEmpty())
        return qMakePair(NaN, NaN);
    // Per-row extrema, then the extrema of that list; the NaN pair of an empty row is skipped
    // by the extremum routines like any other NaN.
    QVector<double> extrema;
    extrema.reserve(2 * matrix.size());
    for (const QVector<double> &row : matrix) {
        if (row.isEmpty()) {
            extrema.append(NaN);
            extrema.append(NaN);
        } else {
            double lowest;
            double highest;
            vDSP_minvD(row.constData(), 1, &lowest, lengthOf(row));
            vDSP_maxvD(row.constData(), 1, &highest, lengthOf(row));
            extrema.append(lowest);
            extrema.append(highest);
        }
    }
    double lowest;
    double highest;
    vDSP_minvD(extrema.constData(), 1, &lowest, lengthOf(extrema));
    vDSP_maxvD(extrema.constData(), 1, &highest, lengthOf(extrema));
    return qMakePair(lowest, highest);
}

double minimumAbsoluteValueOnDiagonalOfSquareMatrix(const QVector<QVector<double>> &matrix)
{
    if (matrix.isEmpty())
        return NaN;
    QVector<double> diagonal;
    diagonal.reserve(matrix.size());
    for (int i = 0; i < matrix.size(); ++i) {
        const double v = matrix.at(i).at(i);
        // A diverged component must not pass as converged: NaN on the diagonal gives NaN.
        if (std::isnan(v))
            return NaN;
        diagonal.append(std::fabs(v));
    }
    double result;
    vDSP_minvD(diagonal.constData(), 1, &result, lengthOf(diagonal));
    return result;
}

QVector<double> sum_vertical(const QVector<QVector<double>> &matrix)
{
    if (matrix.isEmpty())
        return QVector<double>();
    const int columns = matrix.at(0).size();
    std::vector<long double> sums(static_cast<size_t>(columns), 0.0L);
    for (const QVector<double> &row : matrix) {
        const double *data = row.constData();
        // Row 0 sets the columns; what a longer row holds beyond them has no sum to go to.
        const int length = std::min(row.size(), columns);
        for (int j = 0; j < length; ++j)
            sums[static_cast<size_t>(j)] += data[j];
    }
    QVector<double> result;
    result.reserve(columns);
    for (const long double s : sums)
        result.append(static_cast<double>(s));
    return result;
}

QVector<double> sum_vertical_multiThreaded(const QVector<QVector<double>> &matrix)
{
    if (matrix.isEmpty())
        return QVector<double>();
    const int columns = matrix.at(0).size();
    return Detail::columnSumsOnThreadPool(
            matrix.size(), columns,
            [&matrix, columns](int first, int second, long double *partial) {
                for (int i = first; i < second; ++i) {
                    const double *row = matrix.at(i).constData();
                    const int length = std::min(matrix.at(i).size(), columns);
                    for (int j = 0; j < length; ++j)
                        partial[j] += row[j];
                }
            });
}

QVector<HistogramBin> histogram_count_lowerBound_upperBound(QVector<double> values,
                                                            const double &lowerBound,
                                                            const double &upperBound,
                                                            int numberOfBins)
{
    QVector<HistogramBin> histogram;
    if (values.isEmpty())
        return histogram;
    const double width = upperBound - lowerBound;
    if (std::fabs(width) <= 2.220446049250313e-16)
        return histogram;
    const int n = values.size();
    const int bins = numberOfBins > 0 ? numberOfBins
                                      : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));

    // NaN sorts last and the searches stop before it, so NaN is counted in no bin.
    double *begin = values.data();
    double *end = begin + n;
    std::sort(begin, end, VectorOperations::lessNaNLast<double>);
    end = std::find_if(begin, end, [](double v) { return std::isnan(v); });

    const double *position = std::lower_bound(begin, end, lowerBound);
    double binWidth = width / bins;
    // Bounds of both signs beyond half the largest double: the width from their halves, the
    // same digits where that width is itself a double, and the edges of a single bin wider
    // than any double from halves as well.
    double halfBinWidth = 0.0;
    if (std::isinf(width) && std::isfinite(lowerBound) && std::isfinite(upperBound)) {
        halfBinWidth = (upperBound * 0.5 - lowerBound * 0.5) / bins;
        binWidth = 2.0 * halfBinWidth;
    }
    double edge = lowerBound;
    histogram.reserve(bins);
    for (int k = 0; k < bins; ++k) {
        const double lowerEdge = edge;
        edge = std::isinf(binWidth) && halfBinWidth != 0.0 ? 2.0 * (edge * 0.5 + halfBinWidth)
                                                           : edge + binWidth;
        const double *next = std::lower_bound(position, static_cast<const double *>(end), edge);
        histogram.append(HistogramBin(static_cast<double>(next - position), lowerEdge, edge));
        position = next;
    }
    return histogram;
}

QVector<HistogramBin> histogram_frequency_lowerBound_upperBound(const QVector<double> &values,
                                                                const double &lowerBound,
                                                                const double &upperBound,
                                                                int numberOfBins)
{
    QVector<HistogramBin> histogram =
            histogram_count_lowerBound_upperBound(values, lowerBound, upperBound, numberOfBins);
    double total = 0.0;
    for (const HistogramBin &bin : qAsConst(histogram))
        total += std::get<0>(bin);
    for (HistogramBin &bin : histogram)
        std::get<0>(bin) = std::get<0>(bin) / total;
    return histogram;
}

double OneSampleWilcoxonSignedRankMinusLog10PValue(const QVector<double> &values,
                                                   const double &mu)
{
    const int n = values.size();
    QVector<double> absolute(n, 0.0);
    QVector<double> sign(n, 0.0);
    QVector<double *> ranked;
    ranked.reserve(n);
    double *a = absolute.data();
    for (int i = 0; i < n; ++i) {
        const double d = values.at(i) - mu;
        sign[i] = d < 0.0 ? -1.0 : 1.0;
        a[i] = std::fabs(d);
        // Zero and NaN differences take no part: a NaN has no sign and no rank.
        if (d != 0.0 && !std::isnan(d))
            ranked.append(a + i);
        else
            a[i] = 0.0;
    }
    const double tieSum = VectorOperations::crank_ptrs(ranked);

    double wPlus = 0.0;
    double wMinus = 0.0;
    int nPlus = 0;
    int nMinus = 0;
    for (int i = 0; i < n; ++i) {
        const double r = sign.at(i) * a[i];
        if (r > 0.0) {
            wPlus += r;
            ++nPlus;
        } else if (r < 0.0) {
            wMinus += r;
            ++nMinus;
        }
    }
    wMinus = std::fabs(wMinus);
    const double nPrime = nMinus + nPlus;

    double z = 0.0;
    if (nPrime != 0.0) {
        const double meanW = 0.25 * nPrime * (nPrime + 1.0);
        const double varianceW =
                nPrime * (nPrime + 1.0) * (2.0 * nPrime + 1.0) / 24.0 - tieSum / 48.0;
        const double sigma = std::sqrt(varianceW);
        z = wMinus > wPlus ? (wPlus - meanW) / sigma : -(wMinus - meanW) / sigma;
    }
    const double p = 2.0 * Distributions::normalUpperTail(std::fabs(z));
    return -std::log10(p);
}

} // namespace MathDescriptives
