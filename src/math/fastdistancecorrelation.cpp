#include "fastdistancecorrelation.h"

#include "mathdescriptives.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

double orderStatistic(const FastDistanceCorrelation::OrderRecord &record)
{
    return std::get<0>(record);
}

int orderIndex(const FastDistanceCorrelation::OrderRecord &record)
{
    return std::get<1>(record);
}

int rank(const FastDistanceCorrelation::OrderRecord &record)
{
    return std::get<2>(record);
}

double cumulativeSum(const FastDistanceCorrelation::OrderRecord &record)
{
    return std::get<3>(record);
}

// Row sum of the distance matrix of the vector behind table, for input position j.
double distanceRowSum(const FastDistanceCorrelation::OrderTable &table, int j, double value)
{
    const int n = table.size();
    const int p = rank(table[j]);
    const double total = cumulativeSum(table[n - 1]);
    const double below = cumulativeSum(table[p - 1]) - orderStatistic(table[p - 1]);
    return (2.0 * (p - 1) - n) * value + total - 2.0 * below;
}

bool isOdd(int t)
{
    return t * 0.5 > t / 2;
}

} // namespace

namespace FastDistanceCorrelation {

bool sortAscendingOnFirstElementOfTupleAndThenOnSecondElementOfTuple(
    const OrderRecord &a, const OrderRecord &b)
{
    const double va = orderStatistic(a);
    const double vb = orderStatistic(b);
    const bool aIsNan = std::isnan(va);
    const bool bIsNan = std::isnan(vb);
    if (aIsNan != bIsNan)
        return bIsNan;
    if (!aIsNan) {
        if (va < vb)
            return true;
        if (vb < va)
            return false;
    }
    return orderIndex(a) < orderIndex(b);
}

OrderTable createVector_orderStatistics_orderIndices_rank_cummulativeSum(QVector<double> v)
{
    const int n = v.size();
    OrderTable table;
    table.reserve(n);
    for (int i = 0; i < n; ++i)
        table.append(OrderRecord(v[i], i, 1, v[i]));
    if (n == 0)
        return table;
    std::sort(table.begin(), table.end(),
        sortAscendingOnFirstElementOfTupleAndThenOnSecondElementOfTuple);
    std::get<2>(table[orderIndex(table[0])]) = 1;
    for (int p = 1; p < n; ++p) {
        std::get<2>(table[orderIndex(table[p])]) = p + 1;
        std::get<3>(table[p]) = cumulativeSum(table[p - 1]) + orderStatistic(table[p]);
    }
    return table;
}

QVector<double> binaryTreeSums(const QVector<double> &y, const QVector<double> &w)
{
    const int n = y.size();
    QVector<double> gamma(n, 0.0);
    if (n <= 1)
        return gamma;
    const int levels = static_cast<int>(std::ceil(std::log2(static_cast<double>(n))));
    QVector<int> powers(levels + 2);
    for (int k = 0; k <= levels + 1; ++k)
        powers[k] = static_cast<int>(std::ldexp(1.0, k));
    QVector<double> tree(powers[levels + 1], 0.0);
    // Level l starts after the levels below it, of sizes 2^L, 2^(L-1), ...
    QVector<int> start(levels + 1, 0);
    for (int l = 1; l <= levels; ++l)
        start[l] = start[l - 1] + powers[levels - l + 1];
    double *s = tree.data();
    const double *ranks = y.constData();
    const double *weights = w.constData();
    for (int i = 1; i < n; ++i) {
        const double r = ranks[i - 1];
        s[static_cast<int>(std::ceil(r)) - 1] += weights[i - 1];
        for (int l = 1; l < levels; ++l)
            s[start[l] + static_cast<int>(std::ceil(r / powers[l])) - 1] += weights[i - 1];

        const double z = ranks[i] - 1.0;
        int t = static_cast<int>(z);
        if (isOdd(t))
            gamma[i] += s[t - 1];
        for (int l = 1; l < levels; ++l) {
            t = static_cast<int>(z / powers[l]);
            if (isOdd(t))
                gamma[i] += s[start[l] + t - 1];
        }
    }
    return gamma;
}

QVector<double> partialSum2D(const QVector<double> &x, const QVector<double> &y,
    const QVector<double> &w, const OrderTable &xTable, const OrderTable &yTable)
{
    const int nx = x.size();
    const int ny = y.size();
    // Every index below is a rank or position of the same n elements.
    if (nx == 0 || ny != nx || w.size() != nx || xTable.size() != nx || yTable.size() != nx)
        return QVector<double>(nx, notANumber);
    QVector<double> cx(nx);
    QVector<double> cy(ny);
    QVector<double> yr(ny);
    cx[0] = 0.0;
    for (int k = 1; k < nx; ++k)
        cx[k] = cx[k - 1] + w[k - 1];
    cy[0] = 0.0;
    for (int k = 1; k < ny; ++k)
        cy[k] = cy[k - 1] + w[orderIndex(yTable[k - 1])];
    for (int p = 0; p < ny; ++p)
        yr[p] = rank(yTable[p]);
    double total = 0.0;
    for (const double v : w)
        total += v;

    const QVector<double> g = binaryTreeSums(yr, w);
    QVector<double> result(nx);
    for (int i = 0; i < nx; ++i) {
        const int r = rank(xTable[i]);
        result[i] = 4.0 * g[r - 1] + ((total - w[r - 1]) - 2.0 * cy[rank(yTable[r - 1]) - 1])
            - 2.0 * cx[r - 1];
    }
    return result;
}

QVector<double> fastDistanceCovarianceSums(
    const QVector<double> &x, const QVector<double> &y, bool allParameters)
{
    if (x.size() != y.size())
        return QVector<double>(allParameters ? 9 : 3, notANumber);
    QVector<double> sums(9, notANumber);
    const int n = x.size();
    if (n == 0)
        return sums;

    const OrderTable xTable = createVector_orderStatistics_orderIndices_rank_cummulativeSum(x);
    const OrderTable yTable = createVector_orderStatistics_orderIndices_rank_cummulativeSum(y);

    QVector<double> xs(n);
    QVector<double> ys(n);
    for (int p = 0; p < n; ++p) {
        xs[p] = orderStatistic(xTable[p]);
        ys[p] = y[orderIndex(xTable[p])];
    }

    QVector<double> rowSumsX(n);
    QVector<double> rowSumsY(n);
    double sumA = 0.0;
    double sumAB = 0.0;
    double sumB = 0.0;
    for (int j = 0; j < n; ++j) {
        const double a = distanceRowSum(xTable, j, x[j]);
        const double b = distanceRowSum(yTable, j, y[j]);
        rowSumsX[j] = a;
        rowSumsY[j] = b;
        sumA += a;
        sumAB += a * b;
        sumB += b;
    }

    const OrderTable ysTable = createVector_orderStatistics_orderIndices_rank_cummulativeSum(ys);
    QVector<double> w(n, 1.0);
    const QVector<double> g1 = partialSum2D(xs, ys, w, xTable, ysTable);
    const QVector<double> gx = partialSum2D(xs, ys, xs, xTable, ysTable);
    const QVector<double> gy = partialSum2D(xs, ys, ys, xTable, ysTable);
    for (int p = 0; p < n; ++p)
        w[p] = xs[p] * ys[p];
    const QVector<double> gxy = partialSum2D(xs, ys, w, xTable, ysTable);

    double d = 0.0;
    for (int i = 0; i < n; ++i)
        d += x[i] * y[i] * g1[i] + gxy[i] - x[i] * gy[i] - y[i] * gx[i];

    sums[0] = d;
    sums[1] = sumAB;
    sums[2] = sumB * sumA;
    if (allParameters) {
        const double q = (n - 1.0) * (static_cast<double>(n) + n);
        sums[3] = MathDescriptives::variance(x) * q;
        sums[4] = q * MathDescriptives::variance(y);
        double squaresA = 0.0;
        double squaresB = 0.0;
        for (int j = 0; j < n; ++j) {
            squaresA += rowSumsX[j] * rowSumsX[j];
            squaresB += rowSumsY[j] * rowSumsY[j];
        }
        sums[5] = squaresA;
        sums[6] = squaresB;
        sums[7] = sumA * sumA;
        sums[8] = sumB * sumB;
    }
    return sums;
}

QVector<double> fastDistanceCovariance(
    const QVector<double> &x, const QVector<double> &y, bool unbiased, bool allParameters)
{
    if (x.size() != y.size())
        return QVector<double>(allParameters ? 3 : 1, notANumber);
    const QVector<double> s = fastDistanceCovarianceSums(x, y, allParameters);
    const double n = x.size();
    double d1;
    double d2;
    double d3;
    if (unbiased) {
        d1 = (n - 3.0) * n;
        d2 = (n - 2.0) * d1;
        d3 = (n - 1.0) * d2;
    } else {
        d1 = n * n;
        d2 = d1 * n;
        d3 = n * d2;
    }
    QVector<double> result;
    result.reserve(allParameters ? 3 : 1);
    result.append((s[0] / d1 - 2.0 * s[1] / d2) + s[2] / d3);
    if (allParameters) {
        result.append((s[3] / d1 - 2.0 * s[5] / d2) + s[7] / d3);
        result.append((s[4] / d1 - 2.0 * s[6] / d2) + s[8] / d3);
    }
    return result;
}

double fastDistanceCorrelation(const QVector<double> &x, const QVector<double> &y, bool unbiased)
{
    const QVector<double> v = fastDistanceCovariance(x, y, unbiased, true);
    return std::sqrt(v[0] / std::sqrt(v[1] * v[2]));
}

} // namespace FastDistanceCorrelation
