#include "fastdistancecorrelation.h"

#include "mathdescriptives.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

using FastDistanceCorrelation::OrderRecord;
using FastDistanceCorrelation::OrderTable;

const double notANumber = std::numeric_limits<double>::quiet_NaN();

double orderStatistic(const OrderRecord &record)
{
    return std::get<0>(record);
}

int orderIndex(const OrderRecord &record)
{
    return std::get<1>(record);
}

int rank(const OrderRecord &record)
{
    return std::get<2>(record);
}

double cumulativeSum(const OrderRecord &record)
{
    return std::get<3>(record);
}

// The order of the table: by value with NaN after every number, then by position.
inline bool precedes(const OrderRecord &a, const OrderRecord &b)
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

// Row sum of the distance matrix of the vector behind table, for input position j.
double distanceRowSum(const OrderTable &table, int j, double value)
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

// The ceiling of v for |v| < 2^31, without a library call or a branch.
int ceilingOf(double v)
{
    const int t = static_cast<int>(v);
    return t + (t < v);
}

// The node for odd t, +0.0 for even t. The load is unconditional (a node inside the same
// level) and masked, so the random odd bits of the ranks cost no mispredicted branches.
double oddNode(const double *level, int t)
{
    const bool odd = isOdd(t);
    std::uint64_t bits;
    std::memcpy(&bits, &level[t - odd], sizeof bits);
    bits &= -static_cast<std::uint64_t>(odd);
    double node;
    std::memcpy(&node, &bits, sizeof node);
    return node;
}

// The tree sums of binaryTreeSums, handed to deliver(i, gamma[i]) for i = 0 ... n-1 in order;
// rankAt(i) gives y[i]. The tree storage is reused between calls and zeroed here.
template <typename RankAt, typename Deliver>
void treeSums(RankAt rankAt, const double *weights, int n, QVector<double> &tree, Deliver deliver)
{
    if (n <= 1) {
        for (int i = 0; i < n; ++i)
            deliver(i, 0.0);
        return;
    }
    const int levels = static_cast<int>(std::ceil(std::log2(static_cast<double>(n))));
    int powers[64];
    for (int k = 0; k <= levels + 1; ++k)
        powers[k] = static_cast<int>(std::ldexp(1.0, k));
    // Level l starts after the levels below it, of sizes 2^L, 2^(L-1), ...; inverse[l] is
    // 1 / 2^l, exact, so multiplying by it divides by 2^l without a division instruction.
    int start[64];
    double inverse[64];
    start[0] = 0;
    inverse[0] = 1.0;
    for (int l = 1; l <= levels; ++l) {
        start[l] = start[l - 1] + powers[levels - l + 1];
        inverse[l] = 1.0 / powers[l];
    }
    if (tree.size() < powers[levels + 1])
        tree.resize(powers[levels + 1]);
    double *s = tree.data();
    std::fill(s, s + powers[levels + 1], 0.0);

    // Levels larger than the cache are read at random: their nodes for the element two
    // steps ahead are prefetched. This changes no arithmetic.
    const int prefetchDistance = 2;
    int largeLevels = 0;
    while (largeLevels < levels && powers[levels - largeLevels] > (1 << 15))
        ++largeLevels;

    deliver(0, 0.0);
    double previous = rankAt(0);
    for (int i = 1; i < n; ++i) {
        if (largeLevels > 0 && i + prefetchDistance < n) {
            const double inserted = rankAt(i + prefetchDistance - 1);
            const double queried = rankAt(i + prefetchDistance) - 1.0;
            for (int l = 0; l < largeLevels; ++l) {
                __builtin_prefetch(s + start[l] + ceilingOf(inserted * inverse[l]) - 1, 1);
                __builtin_prefetch(s + start[l] + static_cast<int>(queried * inverse[l]));
            }
        }
        const double r = previous;
        const double weight = weights[i - 1];
        s[ceilingOf(r) - 1] += weight;
        for (int l = 1; l < levels; ++l)
            s[start[l] + ceilingOf(r * inverse[l]) - 1] += weight;

        // Adding +0.0 for an even t leaves the sum unchanged, bit for bit.
        previous = rankAt(i);
        const double z = previous - 1.0;
        double sum = oddNode(s, static_cast<int>(z));
        for (int l = 1; l < levels; ++l)
            sum += oddNode(s + start[l], static_cast<int>(z * inverse[l]));
        deliver(i, sum);
    }
}

// Work vectors of partialSum2D, kept across the four passes of one covariance.
struct PartialSumWorkspace
{
    explicit PartialSumWorkspace(int n)
        : cy(n)
    {
    }
    QVector<double> cy;
    QVector<double> tree;
};

// partialSum2D for n elements whose sizes have been checked: hands deliver(i, result[i]) the
// result of every input position i. The results are formed in x order, as the tree sums
// arrive, so the prefix sums in x order run along instead of being stored.
template <typename Deliver>
void partialSum(const double *w, const OrderTable &xTable, const OrderTable &yTable,
    PartialSumWorkspace &work, Deliver deliver)
{
    const int n = xTable.size();
    const OrderRecord *xRecords = xTable.constData();
    const OrderRecord *yRecords = yTable.constData();
    double *cy = work.cy.data();
    cy[0] = 0.0;
    for (int k = 1; k < n; ++k)
        cy[k] = cy[k - 1] + w[orderIndex(yRecords[k - 1])];
    double total = 0.0;
    for (int k = 0; k < n; ++k)
        total += w[k];

    // The element at x-sorted position p has x rank p + 1; cx is the exclusive prefix sum.
    double cx = 0.0;
    treeSums([yRecords](int p) { return static_cast<double>(rank(yRecords[p])); }, w, n, work.tree,
        [&](int p, double g) {
            deliver(orderIndex(xRecords[p]),
                4.0 * g + ((total - w[p]) - 2.0 * cy[rank(yRecords[p]) - 1]) - 2.0 * cx);
            cx += w[p];
        });
}

// The four lanes of a node for odd t, +0.0 in every lane for even t; masked as oddNode.
void oddNodes(const double *level, int t, double *lanes)
{
    const bool odd = isOdd(t);
    const std::uint64_t mask = -static_cast<std::uint64_t>(odd);
    const double *node = level + 4 * (t - odd);
    for (int k = 0; k < 4; ++k) {
        std::uint64_t bits;
        std::memcpy(&bits, &node[k], sizeof bits);
        bits &= mask;
        std::memcpy(&lanes[k], &bits, sizeof bits);
    }
}

// Large work vectors ask for huge pages before their first touch: one page fault and one TLB
// entry for every 2 MiB instead of every 4 KiB. The values are the same.
void adviseHugePages(const void *data, std::size_t bytes)
{
#ifdef __linux__
    const std::uintptr_t huge = std::uintptr_t(1) << 21;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (address + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (address + bytes) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data)
    Q_UNUSED(bytes)
#endif
}

template <typename T> void reserveLarge(QVector<T> &vector, int n)
{
    if (vector.capacity() >= n)
        return;
    vector.reserve(n);
    adviseHugePages(vector.constData(), std::size_t(n) * sizeof(T));
}

template <typename T> QVector<T> largeVector(int n, const T &value = T())
{
    QVector<T> vector;
    reserveLarge(vector, n);
    vector.fill(value, n);
    return vector;
}

// Zeroed storage of a tree of four lanes, on 64-byte boundaries. A large tree is read at
// random: it asks for huge pages, which save a page fault and a TLB entry for every 4 KiB.
class TreeStorage
{
public:
    explicit TreeStorage(std::size_t count)
    {
        const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(double);
        const std::size_t huge = std::size_t(1) << 21;
        if (bytes >= 2 * huge) {
            const std::size_t rounded = (bytes + huge - 1) / huge * huge;
            d_data = static_cast<double *>(std::aligned_alloc(huge, rounded));
#ifdef __linux__
            if (d_data)
                madvise(d_data, rounded, MADV_HUGEPAGE);
#endif
        }
        if (!d_data)
            d_data = static_cast<double *>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
        Q_CHECK_PTR(d_data);
        std::fill(d_data, d_data + count, 0.0);
    }
    ~TreeStorage()
    {
        std::free(d_data);
    }
    TreeStorage(const TreeStorage &) = delete;
    TreeStorage &operator=(const TreeStorage &) = delete;

    double *data()
    {
        return d_data;
    }

private:
    double *d_data = nullptr;
};

// treeSums for four weight vectors over the same ranks at once: every node holds four lanes,
// one for each vector, and each lane takes exactly the additions treeSums makes for its vector,
// in the same order, so every sum is the same to the bit. One walk of the tree serves four:
// the index arithmetic is shared, and a node's lanes share a cache line. deliver(i, g) gets
// the four sums of element i.
template <typename RankAt, typename Deliver>
void treeSumsOfFour(RankAt rankAt, const double *const *weights, int n, Deliver deliver)
{
    const double zero[4] = { 0.0, 0.0, 0.0, 0.0 };
    if (n <= 1) {
        for (int i = 0; i < n; ++i)
            deliver(i, zero);
        return;
    }
    const int levels = static_cast<int>(std::ceil(std::log2(static_cast<double>(n))));
    int powers[64];
    for (int k = 0; k <= levels + 1; ++k)
        powers[k] = static_cast<int>(std::ldexp(1.0, k));
    int start[64];
    double inverse[64];
    start[0] = 0;
    inverse[0] = 1.0;
    for (int l = 1; l <= levels; ++l) {
        start[l] = start[l - 1] + powers[levels - l + 1];
        inverse[l] = 1.0 / powers[l];
    }
    // Nodes of 32 bytes on 32-byte boundaries never straddle two cache lines.
    TreeStorage tree(4 * std::size_t(powers[levels + 1]));
    double *s = tree.data();

    const int prefetchDistance = 2;
    int largeLevels = 0;
    while (largeLevels < levels && powers[levels - largeLevels] > (1 << 13))
        ++largeLevels;

    deliver(0, zero);
    const double *w0 = weights[0];
    const double *w1 = weights[1];
    const double *w2 = weights[2];
    const double *w3 = weights[3];
    double previous = rankAt(0);
    for (int i = 1; i < n; ++i) {
        if (largeLevels > 0 && i + prefetchDistance < n) {
            const double inserted = rankAt(i + prefetchDistance - 1);
            const double queried = rankAt(i + prefetchDistance) - 1.0;
            for (int l = 0; l < largeLevels; ++l) {
                __builtin_prefetch(s + 4 * (start[l] + ceilingOf(inserted * inverse[l]) - 1), 1);
                __builtin_prefetch(s + 4 * (start[l] + static_cast<int>(queried * inverse[l])));
            }
        }
        const double r = previous;
        const double a = w0[i - 1];
        const double b = w1[i - 1];
        const double c = w2[i - 1];
        const double d = w3[i - 1];
        // Level 0 as the others: r * 1.0 is r.
        for (int l = 0; l < levels; ++l) {
            double *node = s + 4 * (start[l] + ceilingOf(r * inverse[l]) - 1);
            node[0] += a;
            node[1] += b;
            node[2] += c;
            node[3] += d;
        }

        previous = rankAt(i);
        const double z = previous - 1.0;
        double sum[4];
        oddNodes(s, static_cast<int>(z), sum);
        for (int l = 1; l < levels; ++l) {
            double node[4];
            oddNodes(s + 4 * start[l], static_cast<int>(z * inverse[l]), node);
            sum[0] += node[0];
            sum[1] += node[1];
            sum[2] += node[2];
            sum[3] += node[3];
        }
        deliver(i, sum);
    }
}

// partialSum for four weight vectors at once; deliver(i, results) gets the four results of
// input position i, each formed as partialSum forms it.
template <typename Deliver>
void partialSumsOfFour(
    const double *const *w, const OrderTable &xTable, const OrderTable &yTable, Deliver deliver)
{
    const int n = xTable.size();
    const OrderRecord *xRecords = xTable.constData();
    const OrderRecord *yRecords = yTable.constData();
    QVector<double> prefixes = largeVector<double>(4 * n);
    double *cy[4];
    double total[4];
    for (int lane = 0; lane < 4; ++lane) {
        const double *weights = w[lane];
        double *c = cy[lane] = prefixes.data() + qint64(lane) * n;
        c[0] = 0.0;
        for (int k = 1; k < n; ++k)
            c[k] = c[k - 1] + weights[orderIndex(yRecords[k - 1])];
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += weights[k];
        total[lane] = sum;
    }

    double cx[4] = { 0.0, 0.0, 0.0, 0.0 };
    treeSumsOfFour([yRecords](int p) { return static_cast<double>(rank(yRecords[p])); }, w, n,
        [&](int p, const double *g) {
            const int below = rank(yRecords[p]) - 1;
            double results[4];
            for (int lane = 0; lane < 4; ++lane)
                results[lane] = 4.0 * g[lane] + ((total[lane] - w[lane][p]) - 2.0 * cy[lane][below])
                    - 2.0 * cx[lane];
            deliver(orderIndex(xRecords[p]), results);
            for (int lane = 0; lane < 4; ++lane)
                cx[lane] += w[lane][p];
        });
}

// A key whose unsigned order is the numeric order of v (not NaN); -0.0 and 0.0 share one.
std::uint64_t orderKey(double v)
{
    if (v == 0.0)
        v = 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Positions 0 ... n-1 sorted by key, equal keys in position order: a stable LSD radix sort
// of 11-bit digits, skipping digits that all keys share.
void sortPositionsByKey(QVector<std::uint64_t> &keys, int *positions)
{
    const int n = keys.size();
    QVector<std::uint64_t> keyBuffer = largeVector<std::uint64_t>(n);
    QVector<int> positionBuffer = largeVector<int>(n);
    std::uint64_t *key = keys.data();
    std::uint64_t *otherKey = keyBuffer.data();
    int *position = positions;
    int *otherPosition = positionBuffer.data();
    const int bits = 11;
    const int buckets = 1 << bits;
    QVector<int> counts(buckets);
    for (int shift = 0; shift < 64; shift += bits) {
        int *count = counts.data();
        std::fill(count, count + buckets, 0);
        for (int i = 0; i < n; ++i)
            ++count[(key[i] >> shift) & (buckets - 1)];
        if (count[(key[0] >> shift) & (buckets - 1)] == n)
            continue;
        int offset = 0;
        for (int b = 0; b < buckets; ++b) {
            const int c = count[b];
            count[b] = offset;
            offset += c;
        }
        for (int i = 0; i < n; ++i) {
            const int slot = count[(key[i] >> shift) & (buckets - 1)]++;
            otherKey[slot] = key[i];
            otherPosition[slot] = position[i];
        }
        std::swap(key, otherKey);
        std::swap(position, otherPosition);
    }
    if (position != positions)
        std::copy(position, position + n, positions);
}

// Fills table (resized to n) with the order table of v. NaN records go last in position
// order; the numbers are sorted by a stable sort of their keys over the positions in
// ascending order, which gives exactly the order of the comparator, a total order.
// With centre set the records hold v minus its (lower) median, in the order of v itself:
// sums of products of values far from zero would cancel. Returns the value subtracted.
double fillOrderTable(const double *v, int n, OrderTable &table, bool centre = false)
{
    reserveLarge(table, n);
    table.resize(n);
    if (n == 0)
        return 0.0;
    QVector<std::uint64_t> keys;
    QVector<int> positions;
    reserveLarge(keys, n);
    reserveLarge(positions, n);
    for (int i = 0; i < n; ++i) {
        if (!std::isnan(v[i])) {
            keys.append(orderKey(v[i]));
            positions.append(i);
        }
    }
    const int numbers = positions.size();
    for (int i = 0; i < n; ++i)
        if (std::isnan(v[i]))
            positions.append(i);
    if (numbers > 1)
        sortPositionsByKey(keys, positions.data());
    double location = 0.0;
    if (centre && numbers > 0 && std::isfinite(v[positions[(numbers - 1) / 2]]))
        location = v[positions[(numbers - 1) / 2]];

    OrderRecord *records = table.data();
    for (int p = 0; p < n; ++p) {
        const int i = positions[p];
        const double value = v[i] - location;
        records[p] = OrderRecord(value, i, 1, value);
    }
    std::get<2>(records[orderIndex(records[0])]) = 1;
    for (int p = 1; p < n; ++p) {
        std::get<2>(records[orderIndex(records[p])]) = p + 1;
        std::get<3>(records[p]) = cumulativeSum(records[p - 1]) + orderStatistic(records[p]);
    }
    return location;
}

} // namespace

namespace FastDistanceCorrelation {

bool sortAscendingOnFirstElementOfTupleAndThenOnSecondElementOfTuple(
    const OrderRecord &a, const OrderRecord &b)
{
    return precedes(a, b);
}

OrderTable createVector_orderStatistics_orderIndices_rank_cummulativeSum(QVector<double> v)
{
    OrderTable table;
    fillOrderTable(v.constData(), v.size(), table);
    return table;
}

QVector<double> binaryTreeSums(const QVector<double> &y, const QVector<double> &w)
{
    const int n = y.size();
    QVector<double> gamma(n, 0.0);
    if (n <= 1)
        return gamma;
    QVector<double> tree;
    const double *ranks = y.constData();
    double *g = gamma.data();
    treeSums([ranks](int i) { return ranks[i]; }, w.constData(), n, tree,
        [g](int i, double value) { g[i] = value; });
    return gamma;
}

QVector<double> partialSum2D(const QVector<double> &x, const QVector<double> &y,
    const QVector<double> &w, const OrderTable &xTable, const OrderTable &yTable)
{
    const int n = x.size();
    // Every index below is a rank or position of the same n elements.
    if (n == 0 || y.size() != n || w.size() != n || xTable.size() != n || yTable.size() != n)
        return QVector<double>(n, notANumber);
    PartialSumWorkspace work(n);
    QVector<double> result(n);
    double *r = result.data();
    partialSum(w.constData(), xTable, yTable, work, [r](int i, double value) { r[i] = value; });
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

    // Every sum is unchanged by adding a constant to x or to y; near zero they do not cancel.
    // Subtracting a median keeps the order of the values, since rounding is monotonic.
    OrderTable xTable;
    OrderTable yTable;
    const double *xv = x.constData();
    const double *yv = y.constData();
    const double xLocation = fillOrderTable(xv, n, xTable, true);
    const double yLocation = fillOrderTable(yv, n, yTable, true);

    QVector<double> xs = largeVector<double>(n);
    QVector<double> ys = largeVector<double>(n);
    for (int p = 0; p < n; ++p) {
        xs[p] = orderStatistic(xTable[p]);
        ys[p] = yv[orderIndex(xTable[p])] - yLocation;
    }

    double sumA = 0.0;
    double sumAB = 0.0;
    double sumB = 0.0;
    double squaresA = 0.0;
    double squaresB = 0.0;
    for (int j = 0; j < n; ++j) {
        const double a = distanceRowSum(xTable, j, xv[j] - xLocation);
        const double b = distanceRowSum(yTable, j, yv[j] - yLocation);
        sumA += a;
        sumAB += a * b;
        sumB += b;
        squaresA += a * a;
        squaresB += b * b;
    }

    // The table of y is done with: its storage takes the table of ys.
    OrderTable &ysTable = yTable;
    fillOrderTable(ys.constData(), n, ysTable);

    // The four partial sums g1, gx, gy, gxy of D = sum of x y g1 + gxy - x gy - y gx, taken
    // in the order g1, gxy, gy, gx so that each term is built as that expression evaluates,
    // in one vector; one walk of the tree gives all four.
    QVector<double> terms = largeVector<double>(n);
    QVector<double> ones = largeVector<double>(n, 1.0);
    QVector<double> products = largeVector<double>(n);
    for (int p = 0; p < n; ++p)
        products[p] = xs[p] * ys[p];
    const double *weights[4]
        = { ones.constData(), products.constData(), ys.constData(), xs.constData() };
    double *t = terms.data();
    partialSumsOfFour(weights, xTable, ysTable, [=](int i, const double *g) {
        const double xi = xv[i] - xLocation;
        const double yi = yv[i] - yLocation;
        double term = xi * yi * g[0];
        term += g[1];
        term -= xi * g[2];
        term -= yi * g[3];
        t[i] = term;
    });

    double d = 0.0;
    for (int i = 0; i < n; ++i)
        d += terms[i];

    sums[0] = d;
    sums[1] = sumAB;
    sums[2] = sumB * sumA;
    if (allParameters) {
        const double q = (n - 1.0) * (static_cast<double>(n) + n);
        // The same values as x and y, but centred: the variances lose no digits to the offset.
        sums[3] = MathDescriptives::variance(xs) * q;
        sums[4] = q * MathDescriptives::variance(ys);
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

double ScaledDistanceMoments::distanceCovariance() const
{
    if (moments.isEmpty())
        return notANumber;
    // dCov scales with the square root of 2^(exponentX + exponentY): an odd sum leaves one
    // factor of 2 under the root, which is exact.
    const int exponent = exponentX + exponentY;
    const int odd = exponent & 1;
    return MathDescriptives::normalOrNaN(
        std::sqrt(std::ldexp(moments.at(0), odd)), (exponent - odd) / 2);
}

QVector<double> ScaledDistanceMoments::unscaledMoments() const
{
    QVector<double> values;
    if (moments.isEmpty())
        return values;
    values.append(MathDescriptives::normalOrNaN(moments.at(0), exponentX + exponentY));
    if (moments.size() >= 3) {
        values.append(MathDescriptives::normalOrNaN(moments.at(1), 2 * exponentX));
        values.append(MathDescriptives::normalOrNaN(moments.at(2), 2 * exponentY));
    }
    return values;
}

double ScaledDistanceMoments::distanceCorrelation() const
{
    if (moments.size() < 3)
        return notANumber;
    // Vx·Vy of scaled vectors stays in range unless a variance is tiny against its vector's
    // largest value; the product of the roots does not leave it.
    const double product = moments.at(1) * moments.at(2);
    const double root = product >= std::numeric_limits<double>::min()
            && product <= std::numeric_limits<double>::max()
        ? std::sqrt(product)
        : std::sqrt(moments.at(1)) * std::sqrt(moments.at(2));
    return std::sqrt(moments.at(0) / root);
}

ScaledDistanceMoments scaledDistanceMoments(
    const QVector<double> &x, const QVector<double> &y, bool unbiased, bool allParameters)
{
    ScaledDistanceMoments result;
    if (x.size() != y.size()) {
        result.moments = fastDistanceCovariance(x, y, unbiased, allParameters);
        return result;
    }
    // Far from 1, the distance sums and moments could leave the range of doubles; near it
    // (their spread at least the largest magnitude times 2^-52) they stay well inside.
    result.exponentX = MathDescriptives::farScaleExponent(x);
    result.exponentY = MathDescriptives::farScaleExponent(y);
    result.moments = fastDistanceCovariance(
        MathDescriptives::dividedByPowerOfTwo(x, result.exponentX),
        MathDescriptives::dividedByPowerOfTwo(y, result.exponentY), unbiased, allParameters);
    return result;
}

double fastDistanceCorrelation(const QVector<double> &x, const QVector<double> &y, bool unbiased)
{
    return scaledDistanceMoments(x, y, unbiased, true).distanceCorrelation();
}

} // namespace FastDistanceCorrelation
