#ifndef MATHDESCRIPTIVES_H
#define MATHDESCRIPTIVES_H

#include "functionsformultithreading.h"
#include "matrixoperations.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <tuple>
#include <vector>

// Stateless descriptive functions over vectors and row-major matrices of doubles.
// Sums run in a long double accumulator in index order and are converted to double once.
// A value the input is too short to define is NaN. Sums, means and variances propagate NaN;
// the median and the minima and maxima leave NaN elements out and are NaN only when no number
// is left.
namespace MathDescriptives {

double sum(const QVector<double> &x);
double sumOfAbsoluteValues(const QVector<double> &x);
// Sums and means of squares are NaN where they are no normal double.
double sumOfSquaredValues(const QVector<double> &x);
double mean(const QVector<double> &x);
double meanOfAbsoluteValues(const QVector<double> &x);
double meanOfSquaredValues(const QVector<double> &x);
double l2Norm(const QVector<double> &x);
// The exponent e of the largest finite magnitude in x (0 when there is none): x / 2^e has it in
// [1, 2), and dividing by a power of two is exact.
int exponentOfLargestMagnitude(const QVector<double> &x);
// That exponent where it lies far from 0 (beyond 2^-128 ... 2^128), where sums of squares and
// products of the values could leave the range of doubles; else 0, so that ordinary data stay
// as they are.
int farScaleExponent(const QVector<double> &x);
// The same of a largest finite magnitude found by the caller (0 for none).
int farScaleExponent(double largestMagnitude);
QVector<double> dividedByPowerOfTwo(QVector<double> x, int exponent);
// x · 2^exponent, exact where that is a normal double; no call at all for ordinary data.
inline double timesPowerOfTwo(double x, int exponent)
{
    return exponent == 0 ? x : std::ldexp(x, exponent);
}
// scaledValue · 2^exponent, or NaN where that is no normal double: beyond the largest double, or
// below the smallest normal one, where digits would be lost or the value would be a silent 0.
// Zero and NaN stay as they are.
double normalOrNaN(double scaledValue, int exponent);
// An extended value as a double, or NaN where it is no normal double (zero and NaN stay).
double normalOrNaN(long double value);
// (numerator / denominator) · 2^exponent, NaN where that is no normal double; a denominator of
// 0 or NaN gives what the division gives (the infinite ratio of a constant sample's 0).
double scaledQuotient(double numerator, double denominator, int exponent = 0);
double median(QVector<double> x);
// Sample variance (divisor n - 1), corrected two-pass form, its sums run on data divided by a
// power of two where they lie far from 1 (see scaledMeanAndVariance). The variance and the
// deviation are NaN where they are no normal double.
double variance(const QVector<double> &x);
double standardDeviation(const QVector<double> &x);
QPair<double, double> meanAndVariance(const QVector<double> &x);
// Mean and variance of x / 2^exponent: those of x are mean · 2^exponent and variance ·
// 4^exponent. The exponent is 0 where the sums of squares stay well inside the range of doubles,
// as for all data whose largest magnitude lies within 2^-128 ... 2^128, which keep their bits;
// else it is that of x's largest magnitude, which puts the sums in range. NaN for fewer than
// two values.
struct ScaledMeanAndVariance
{
    double mean = std::numeric_limits<double>::quiet_NaN();
    double variance = std::numeric_limits<double>::quiet_NaN();
    int exponent = 0;
};
ScaledMeanAndVariance scaledMeanAndVariance(const QVector<double> &x);
// scaledMeanAndVariance of x and of y, bitwise, with the two samples' sums interleaved: each sum
// is a chain of dependent additions, and two chains run side by side in the time of one.
void scaledMeanAndVarianceOfTwo(const QVector<double> &x, const QVector<double> &y,
    ScaledMeanAndVariance &ofX, ScaledMeanAndVariance &ofY);
// The mean and variance a scaled pair stands for, as meanAndVariance gives them.
QPair<double, double> unscaled(const ScaledMeanAndVariance &moments);
// meanAndVariance of x and of y, bitwise, their sums interleaved as above.
void meanAndVarianceOfTwo(const QVector<double> &x, const QVector<double> &y,
                          QPair<double, double> &ofX, QPair<double, double> &ofY);
QPair<double, double> meanAndStandardDeviation(const QVector<double> &x);
// Standard deviation over mean; NaN where that is no normal double, but infinite, with the sign
// of the mean, for a mean of 0 (NaN when the deviation is 0 too).
double coefficientOfVariation(const QVector<double> &x);
double minimum(const QVector<double> &x);
double minimumOfAbsoluteValues(const QVector<double> &x);
double maximum(const QVector<double> &x);
double maximumOfAbsoluteValues(const QVector<double> &x);
QPair<double, double> minimumAndMaximum(const QVector<double> &x);

// Smallest and largest number over all rows; (NaN, NaN) when there is none.
QPair<double, double> minimumAndMaximum(const QVector<QVector<double>> &matrix);
// Smallest |M[i][i]|; NaN without rows, and NaN when a diagonal element is NaN.
double minimumAbsoluteValueOnDiagonalOfSquareMatrix(const QVector<QVector<double>> &matrix);
// Column sums; the column count is the length of row 0, and longer rows count only that far.
QVector<double> sum_vertical(const QVector<QVector<double>> &matrix);
QVector<double> sum_vertical_multiThreaded(const QVector<QVector<double>> &matrix);

// (count or fraction, lower edge, upper edge) per bin.
typedef std::tuple<double, double, double> HistogramBin;

// Bin k counts lower edge <= x < upper edge, the edges advancing by repeated addition of the bin
// width. numberOfBins <= 0 chooses ceil(sqrt(n)). NaN values fall in no bin.
QVector<HistogramBin> histogram_count_lowerBound_upperBound(QVector<double> values,
                                                            const double &lowerBound,
                                                            const double &upperBound,
                                                            int numberOfBins);
// The counts divided by their total (the number of values counted in some bin).
QVector<HistogramBin> histogram_frequency_lowerBound_upperBound(const QVector<double> &values,
                                                                const double &lowerBound,
                                                                const double &upperBound,
                                                                int numberOfBins);

// -log10 of the two-sided p-value of the one-sample Wilcoxon signed-rank test against mu, by the
// normal approximation without continuity correction. Zero and NaN differences are dropped.
double OneSampleWilcoxonSignedRankMinusLog10PValue(const QVector<double> &values,
                                                   const double &mu);

// lower + fraction · (upper − lower), the difference in double, the rest in the extended format;
// the difference in the extended format where the double one overflows (values of both signs
// beyond half the largest double).
inline double interpolated(double lower, double upper, long double fraction)
{
    const double difference = upper - lower;
    const long double extended
        = std::isinf(difference) && std::isfinite(lower) && std::isfinite(upper)
        ? static_cast<long double>(upper) - lower
        : difference;
    return static_cast<double>(static_cast<long double>(lower) + fraction * extended);
}

// Linear interpolation between order statistics at position p·(n - 1), for each p in order.
// The values must already be sorted ascending; nothing is sorted or checked here.
template<typename T>
QVector<long double> percentilesOfPresortedVector(const QVector<T> &sorted,
                                                  const QVector<double> &percentiles)
{
    QVector<long double> result;
    result.reserve(percentiles.size());
    const int n = sorted.size();
    for (const double p : percentiles) {
        double value;
        if (n == 0) {
            value = std::numeric_limits<double>::quiet_NaN();
        } else if (n == 1) {
            value = sorted.at(0);
        } else {
            const double h = (n - 1) * p;
            long double integral;
            const long double fraction = std::modf(static_cast<long double>(h), &integral);
            const int i = static_cast<int>(integral);
            if (i >= n - 1) {
                value = sorted.at(n - 1);
            } else {
                value = interpolated(sorted.at(i), sorted.at(i + 1), fraction);
            }
        }
        result.append(value);
    }
    return result;
}

// For each selected value, in selection order, how many of the values equal it (by qHash and ==
// of T: -0.0 matches 0.0, NaN matches nothing).
template<typename T>
QVector<unsigned long long> counts(const QVector<T> &values, const QVector<T> &selectedValues)
{
    QHash<T, unsigned long long> hash;
    hash.reserve(selectedValues.size());
    for (const T &selected : selectedValues)
        hash.insert(selected, 0);
    if (!hash.isEmpty()) {
        for (const T &value : values) {
            auto it = hash.find(value);
            if (it != hash.end())
                ++it.value();
        }
    }
    QVector<unsigned long long> result;
    result.reserve(selectedValues.size());
    for (const T &selected : selectedValues)
        result.append(hash.value(selected));
    return result;
}

// The counts divided by their sum; NaN throughout when nothing matched.
template<typename T>
QVector<double> percentages(const QVector<T> &values, const QVector<T> &selectedValues)
{
    const QVector<unsigned long long> c = counts(values, selectedValues);
    double total = 0.0;
    for (const unsigned long long count : c)
        total += static_cast<double>(count);
    QVector<double> result;
    result.reserve(c.size());
    for (const unsigned long long count : c)
        result.append(static_cast<double>(count) / total);
    return result;
}

namespace Detail {

// Column sums over blocks of rows on the global pool. addRows(first, second, partial) adds rows
// [first, second) into the block's private long double sums; each block then merges into the
// result once, under the call's mutex, in the order the blocks get there.
template<typename AddRows>
QVector<double> columnSumsOnThreadPool(int rowCount, int columnCount, const AddRows &addRows)
{
    if (rowCount == 0)
        return QVector<double>();
    QVector<double> result(columnCount, 0.0);
    double *out = result.data();
    // A lock the thread sanitizer sees, unlike QMutex.
    std::mutex mutex;
    // Qt lets maxThreadCount fall below 1; work is still split into at least one block.
    const int k = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const QList<QPair<int, int>> blocks =
            FunctionsForMultiThreading::createIndexBlocksForMultiThreading(rowCount, k);
    // parallelFor finishes on a busy pool, from inside a pool task and when no thread starts.
    MatrixOperations::Detail::parallelFor(blocks.size(), [&](int b) {
        const QPair<int, int> block = blocks.at(b);
        std::vector<long double> partial(static_cast<size_t>(columnCount), 0.0L);
        addRows(block.first, block.second, partial.data());
        const std::lock_guard<std::mutex> locker(mutex);
        for (int j = 0; j < columnCount; ++j)
            out[j] = static_cast<double>(partial[static_cast<size_t>(j)] + out[j]);
    });
    return result;
}

} // namespace Detail

// Column sums of f(M[i][j]), one per column of row 0 (longer rows count only that far).
template<typename F>
QVector<double> sum_vertical_applyFunctorElementWise_multiThreaded(
        const QVector<QVector<double>> &matrix, const F &f)
{
    if (matrix.isEmpty())
        return QVector<double>();
    const int columns = matrix.at(0).size();
    return Detail::columnSumsOnThreadPool(
            matrix.size(), columns,
            [&matrix, &f, columns](int first, int second, long double *partial) {
                for (int i = first; i < second; ++i) {
                    const double *row = matrix.at(i).constData();
                    const int length = std::min(matrix.at(i).size(), columns);
                    for (int j = 0; j < length; ++j)
                        partial[j] += f(row[j]);
                }
            });
}

// Column sums of f(M1[i][j], M2[i][j]) for two matrices of equal shape.
template<typename F>
QVector<double> sum_vertical_applyFunctorElementWise_multiThreaded(
        const QVector<QVector<double>> &matrix1, const QVector<QVector<double>> &matrix2,
        const F &f)
{
    if (matrix1.isEmpty())
        return QVector<double>();
    const int columns = matrix1.at(0).size();
    return Detail::columnSumsOnThreadPool(
            matrix1.size(), columns,
            [&matrix1, &matrix2, &f, columns](int first, int second, long double *partial) {
                for (int i = first; i < second; ++i) {
                    const double *row1 = matrix1.at(i).constData();
                    const double *row2 = matrix2.at(i).constData();
                    const int length = std::min(matrix1.at(i).size(), columns);
                    for (int j = 0; j < length; ++j)
                        partial[j] += f(row1[j], row2[j]);
                }
            });
}

} // namespace MathDescriptives

#endif // MATHDESCRIPTIVES_H
