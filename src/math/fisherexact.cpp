#include "fisherexact.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Takes a numerator factor while the running value is below the next denominator
// factor, which keeps the value near its final size and away from overflow.
double ratioProduct(
    const QVector<unsigned int> &numerators, const QVector<unsigned int> &denominators)
{
    double x = 1.0;
    int i = 0;
    int j = 0;
    while (i < numerators.size() || j < denominators.size()) {
        if (i < numerators.size() && (j >= denominators.size() || x < denominators[j]))
            x *= numerators[i++];
        else
            x /= denominators[j++];
    }
    return x;
}

// Numerators of equally probable tables can differ in their last bits, because
// their factors are multiplied in different orders.
const double equalNumeratorTolerance = 1e-7;

// The tables that complete the rows from a first one on: every count of a row that the rows
// after it can still complete, the last row's count fixed by the column total. A table's
// numerator is the running product of its rows' binomial coefficients, each taken from a list
// made once per row, so a table costs a multiplication instead of its own ratio product.
struct RowEnumeration
{
    RowEnumeration(QVector<unsigned int> &counts, const QVector<unsigned int> &margins, int first,
        int rows, unsigned int columnTotal, double limit)
        : counts(counts)
        , rows(rows)
        , limit(limit)
        , totals(rows)
        , after(rows + 1, 0u)
        , coefficients(rows)
    {
        for (int i = rows - 1; i >= first; --i) {
            totals[i] = margins[2 + i];
            after[i] = std::min<unsigned long long>(after[i + 1] + totals[i], columnTotal);
            const unsigned int top = std::min(totals[i], columnTotal);
            std::vector<double> &row = coefficients[i];
            row.resize(top + 1);
            long double x = 1.0L;
            for (unsigned int k = 0; k <= top; ++k) {
                row[k] = static_cast<double>(x);
                x = x * (totals[i] - k) / (k + 1);
            }
        }
    }

    void visit(int row, unsigned int left, double product)
    {
        if (row + 1 == rows) {
            if (left > totals[row])
                return;
            counts[row] = left;
            const double e = product * coefficients[row][left];
            if (e <= limit)
                counted += e;
            return;
        }
        const unsigned int lowest
            = left > after[row + 1] ? left - static_cast<unsigned int>(after[row + 1]) : 0u;
        const unsigned int highest = std::min(left, totals[row]);
        const std::vector<double> &ofRow = coefficients[row];
        for (unsigned int k = lowest; k <= highest; ++k) {
            counts[row] = k;
            visit(row + 1, left - k, product * ofRow[k]);
        }
    }

    QVector<unsigned int> &counts;
    const int rows;
    const double limit;
    std::vector<unsigned int> totals;
    // The largest column-1 count that the rows from i on can hold together.
    std::vector<unsigned long long> after;
    std::vector<std::vector<double>> coefficients;
    long double counted = 0.0L;
};

} // namespace

namespace FisherExact {

double getPartialSumm(QVector<unsigned int> &counts, QVector<unsigned int> &margins, int rows)
{
    QVector<unsigned int> numerators;
    QVector<unsigned int> denominators;
    for (int i = 0; i < rows; ++i) {
        const unsigned int a = counts[i];
        const unsigned int total = margins[2 + i];
        unsigned int k;
        unsigned int base;
        if (2ull * a > total) {
            k = total - a;
            base = a;
        } else {
            k = a;
            base = total - a;
        }
        for (unsigned int j = 1; j <= k; ++j) {
            numerators << base + j;
            denominators << j;
        }
    }
    return ratioProduct(numerators, denominators);
}

double getDenominator(int a, int b)
{
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    if (lo <= 0)
        return 1.0;
    QVector<unsigned int> numerators;
    QVector<unsigned int> denominators;
    for (int i = 1; i <= lo; ++i) {
        numerators << static_cast<unsigned int>(hi + i);
        denominators << static_cast<unsigned int>(i);
    }
    return ratioProduct(numerators, denominators);
}

void getNumerator(double &p, QVector<unsigned int> &counts, int sum, QVector<unsigned int> &margins,
    double observed, int depth, int rows, double denominator)
{
    if (depth < 0 || depth >= rows || rows > counts.size() || rows + 2 > margins.size()
        || static_cast<unsigned int>(sum) > margins[0])
        return;
    RowEnumeration enumeration(
        counts, margins, depth, rows, margins[0] - sum, observed * (1.0 + equalNumeratorTolerance));
    enumeration.visit(depth, margins[0] - sum, getPartialSumm(counts, margins, depth));
    p += static_cast<double>(enumeration.counted / denominator);
}

double FisherExact(const QVector<unsigned int> &column1, const QVector<unsigned int> &column2)
{
    const int rows = column1.size();
    // Without a count for every cell there is no table to test.
    if (column2.size() < rows)
        return std::numeric_limits<double>::quiet_NaN();

    QVector<unsigned int> margins(rows + 2, 0u);
    QVector<unsigned int> counts = column1;
    for (int i = 0; i < rows; ++i) {
        margins[0] += column1[i];
        margins[1] += column2[i];
        margins[2 + i] = column1[i] + column2[i];
    }
    const double observed = getPartialSumm(counts, margins, rows);
    const double denominator
        = getDenominator(static_cast<int>(margins[0]), static_cast<int>(margins[1]));

    QTextStream out(stdout);
    out << observed << '\t' << denominator << Qt::endl;

    // The only table without rows is the empty one, certain by itself.
    if (rows == 0)
        return 1.0;

    // Enumerate the column with the smaller total, rows in ascending order of their totals:
    // neither changes any table's probability.
    const unsigned int t1 = margins[0];
    const unsigned int t2 = margins[1];
    margins[0] = 0;
    margins[1] = 0;
    std::sort(margins.begin(), margins.end());
    margins[0] = std::min(t1, t2);
    margins[1] = std::max(t1, t2);

    double p = 0.0;
    getNumerator(p, counts, 0, margins, observed, 0, rows, denominator);
    return p;
}

int desc(const void *a, const void *b)
{
    const unsigned int x = *static_cast<const unsigned int *>(a);
    const unsigned int y = *static_cast<const unsigned int *>(b);
    if (x > y)
        return -1;
    if (x < y)
        return 1;
    return 0;
}

} // namespace FisherExact
