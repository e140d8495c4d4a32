#include "fisherexact.h"

#include <QTextStream>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>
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
const long double equalNumeratorTolerance = 1e-7L;

// No table's numerator nor the denominator exceeds 2^N for a grand total N: up to these totals
// every term and partial product fits a double (2^1023) or a long double (2^16383).
const unsigned long long largestTotalOfDoubles = 1000;
const unsigned long long largestTotalOfProducts = 16000;

// Terms as products of the binomial coefficients in V; doubles keep the enumeration fastest.
template <typename V> struct ProductsIn
{
    using Value = V;
    static long double one()
    {
        return 1.0L;
    }
    static V combine(V a, V b)
    {
        return a * b;
    }
    // binom(total, k + 1) from binom(total, k); exact while the value fits 64 bits.
    static long double next(long double x, unsigned int total, unsigned int k)
    {
        return x * (total - k) / (k + 1);
    }
    static long double share(V e, long double)
    {
        return e;
    }
};
using Products = ProductsIn<long double>;

// Terms as natural logarithms, for totals whose binomials leave even the long double range.
struct Logarithms
{
    using Value = long double;
    static long double one()
    {
        return 0.0L;
    }
    static long double combine(long double a, long double b)
    {
        return a + b;
    }
    static long double next(long double x, unsigned int total, unsigned int k)
    {
        return x + std::log(static_cast<long double>(total - k) / (k + 1));
    }
    // A counted table's share relative to the reference, the observed numerator: at most 1.
    static long double share(long double e, long double reference)
    {
        return std::exp(e - reference);
    }
};

// binom(total, k) as a term of Terms, from the nearer end.
template <typename Terms> long double binomialTerm(unsigned int total, unsigned int k)
{
    const unsigned int steps = std::min(k, total - k);
    long double x = Terms::one();
    for (unsigned int j = 0; j < steps; ++j)
        x = Terms::next(x, total, j);
    return x;
}

// The tables that complete the rows from a first one on: every count of a row that the rows
// after it can still complete, the last row's count fixed by the column total. A table's term
// is the running combination of its rows' binomial coefficients, each taken from a list made
// once per row, so a table costs a multiplication (or an addition) instead of its own product.
template <typename Terms> struct RowEnumeration
{
    using Value = typename Terms::Value;

    RowEnumeration(QVector<unsigned int> &counts, const QVector<unsigned int> &margins, int first,
        int rows, unsigned int columnTotal, long double limit, long double reference)
        : counts(counts)
        , rows(rows)
        , limit(static_cast<Value>(limit))
        , reference(reference)
        , totals(rows)
        , after(rows + 1, 0u)
        , coefficients(rows)
    {
        for (int i = rows - 1; i >= first; --i) {
            totals[i] = margins[2 + i];
            after[i] = std::min<unsigned long long>(after[i + 1] + totals[i], columnTotal);
            const unsigned int top = std::min(totals[i], columnTotal);
            std::vector<Value> &row = coefficients[i];
            row.resize(top + 1);
            long double x = Terms::one();
            for (unsigned int k = 0; k <= top; ++k) {
                row[k] = static_cast<Value>(x);
                if (k < top)
                    x = Terms::next(x, totals[i], k);
            }
        }
    }

    void visit(int row, unsigned int left, Value term)
    {
        if (row + 1 == rows) {
            if (left > totals[row])
                return;
            counts[row] = left;
            const Value e = Terms::combine(term, coefficients[row][left]);
            if (e <= limit)
                counted += Terms::share(e, reference);
            return;
        }
        const unsigned int lowest
            = left > after[row + 1] ? left - static_cast<unsigned int>(after[row + 1]) : 0u;
        const unsigned int highest = std::min(left, totals[row]);
        const std::vector<Value> &ofRow = coefficients[row];
        for (unsigned int k = lowest; k <= highest; ++k) {
            counts[row] = k;
            visit(row + 1, left - k, Terms::combine(term, ofRow[k]));
        }
    }

    QVector<unsigned int> &counts;
    const int rows;
    const Value limit;
    const long double reference;
    std::vector<unsigned int> totals;
    // The largest column-1 count that the rows from i on can hold together.
    std::vector<unsigned long long> after;
    std::vector<std::vector<Value>> coefficients;
    long double counted = 0.0L;
};

// What the rows from first on add to the p-value, with the counts before first fixed. observed
// and denominator are terms of Terms.
template <typename Terms>
long double pValueOfRows(QVector<unsigned int> &counts, const QVector<unsigned int> &margins,
    unsigned int sum, int first, int rows, long double observed, long double denominator)
{
    constexpr bool logarithms = std::is_same<Terms, Logarithms>::value;
    long double prefix = Terms::one();
    for (int i = 0; i < first; ++i) {
        const long double x = binomialTerm<Terms>(margins[2 + i], counts[i]);
        prefix = logarithms ? prefix + x : prefix * x;
    }
    const long double limit = logarithms ? observed + std::log1p(equalNumeratorTolerance)
                                         : observed * (1.0L + equalNumeratorTolerance);
    RowEnumeration<Terms> enumeration(
        counts, margins, first, rows, margins[0] - sum, limit, observed);
    enumeration.visit(first, margins[0] - sum, static_cast<typename Terms::Value>(prefix));
    if (logarithms)
        return enumeration.counted * std::exp(observed - denominator);
    return enumeration.counted / denominator;
}

unsigned long long grandTotal(const QVector<unsigned int> &margins)
{
    return static_cast<unsigned long long>(margins[0]) + margins[1];
}

// A positive number given by its natural logarithm, as the text stream writes a double: six
// significant digits, for values past the range of a double.
QString sixSignificantDigits(long double logarithm)
{
    const long double log10Value = logarithm / std::log(10.0L);
    long double exponent = std::floor(log10Value);
    double mantissa = static_cast<double>(std::pow(10.0L, log10Value - exponent));
    if (QString::number(mantissa, 'g', 6) == QLatin1String("10")) {
        mantissa = 1.0;
        exponent += 1.0L;
    }
    return QString::number(mantissa, 'g', 6) + QStringLiteral("e+")
        + QString::number(static_cast<qlonglong>(exponent));
}

// logarithm is only called for a value that a double cannot hold.
template <typename Logarithm> QString streamText(double value, Logarithm logarithm)
{
    if (std::isfinite(value)) {
        QString text;
        QTextStream(&text) << value;
        return text;
    }
    return sixSignificantDigits(logarithm());
}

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
    const unsigned int used = static_cast<unsigned int>(sum);
    const unsigned long long total = grandTotal(margins);
    if (total <= largestTotalOfDoubles)
        p += static_cast<double>(pValueOfRows<ProductsIn<double>>(
            counts, margins, used, depth, rows, observed, denominator));
    else if (total <= largestTotalOfProducts)
        p += static_cast<double>(
            pValueOfRows<Products>(counts, margins, used, depth, rows, observed, denominator));
    else
        p += static_cast<double>(pValueOfRows<Logarithms>(counts, margins, used, depth, rows,
            std::log(static_cast<long double>(observed)),
            std::log(static_cast<long double>(denominator))));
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
    const unsigned int smaller = std::min(margins[0], margins[1]);
    const unsigned long long total = grandTotal(margins);
    const auto logObserved = [&] {
        long double x = Logarithms::one();
        for (int i = 0; i < rows; ++i)
            x += binomialTerm<Logarithms>(column1[i] + column2[i], column1[i]);
        return x;
    };
    const auto logDenominator = [&] {
        return total <= std::numeric_limits<unsigned int>::max()
            ? binomialTerm<Logarithms>(static_cast<unsigned int>(total), smaller)
            : std::numeric_limits<long double>::infinity();
    };
    // The line shows the double products; past a double's range, their values from logarithms.
    QTextStream out(stdout);
    out << streamText(getPartialSumm(counts, margins, rows), logObserved) << '\t'
        << streamText(getDenominator(static_cast<int>(margins[0]), static_cast<int>(margins[1])),
               logDenominator)
        << Qt::endl;

    // The only table without rows is the empty one, certain by itself.
    if (rows == 0)
        return 1.0;
    // The counts are unsigned ints, and so must be the enumeration's totals.
    if (total > std::numeric_limits<unsigned int>::max())
        return std::numeric_limits<double>::quiet_NaN();

    // Enumerate the column with the smaller total, rows in ascending order of their totals:
    // neither changes any table's probability.
    const unsigned int t1 = margins[0];
    const unsigned int t2 = margins[1];
    margins[0] = 0;
    margins[1] = 0;
    std::sort(margins.begin(), margins.end());
    margins[0] = std::min(t1, t2);
    margins[1] = std::max(t1, t2);

    // Terms in long double wherever they fit one, which keeps the enumeration's products; in
    // logarithms past that, so that a p-value is right wherever a double can hold it.
    if (total <= largestTotalOfProducts) {
        long double observed = Products::one();
        for (int i = 0; i < rows; ++i)
            observed *= binomialTerm<Products>(column1[i] + column2[i], column1[i]);
        const long double denominator
            = binomialTerm<Products>(static_cast<unsigned int>(total), smaller);
        if (total <= largestTotalOfDoubles)
            return static_cast<double>(pValueOfRows<ProductsIn<double>>(
                counts, margins, 0u, 0, rows, observed, denominator));
        return static_cast<double>(
            pValueOfRows<Products>(counts, margins, 0u, 0, rows, observed, denominator));
    }
    return static_cast<double>(
        pValueOfRows<Logarithms>(counts, margins, 0u, 0, rows, logObserved(), logDenominator()));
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
