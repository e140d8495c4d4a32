#include "matrixoperations.h"
#include "symmetricdotproducts.h"

#include <QMutex>

#include <cstring>
#include <vector>

namespace MatrixOperations {
namespace Detail {

namespace {

// Each pair's value is the dot product in its defining order: the double product x[t]·y[t],
// added for t ascending to a long double accumulator. One chain per pair is bound by the
// latency of the extended-precision addition; Chains pairs of one row go through the items
// together, and their independent chains fill the x87 stack (eight registers), so they
// overlap. The products, W items at a time, come from vector multiplies (each rounded to double
// exactly as the scalar product is), which run beside the x87 additions.
constexpr int Chains = 7;
constexpr int Chunk = 256;

typedef double v8d __attribute__((vector_size(64)));
typedef double v4d __attribute__((vector_size(32)));
typedef double v2d __attribute__((vector_size(16)));

// sums[c] += x[t]·y[c][t] for t in [0, width) ascending, c < P, the P chains interleaved.
template <int P, typename V>
[[gnu::always_inline]] inline void chains(
    const double *x, const double *const *y, int width, long double *sums)
{
    constexpr int W = int(sizeof(V) / sizeof(double));
    long double s[7];
    for (int c = 0; c < 7; ++c)
        s[c] = c < P ? sums[c] : 0.0L;
    long double s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3], s4 = s[4], s5 = s[5], s6 = s[6];
    alignas(64) double products[7][W];
    int t = 0;
    for (; t + W <= width; t += W) {
        V a;
        std::memcpy(&a, x + t, sizeof a);
#pragma GCC unroll 7
        for (int c = 0; c < P; ++c) {
            V b;
            std::memcpy(&b, y[c] + t, sizeof b);
            const V product = a * b;
            std::memcpy(products[c], &product, sizeof product);
        }
        // The additions read the products from memory (fadd m64 into the top of the stack);
        // moved through registers one by one they would cost a store and a load each.
        asm volatile("" : : "r"(products) : "memory");
#pragma GCC unroll 8
        for (int u = 0; u < W; ++u) {
            s0 += products[0][u];
            if (P > 1)
                s1 += products[1][u];
            if (P > 2)
                s2 += products[2][u];
            if (P > 3)
                s3 += products[3][u];
            if (P > 4)
                s4 += products[4][u];
            if (P > 5)
                s5 += products[5][u];
            if (P > 6)
                s6 += products[6][u];
        }
    }
    for (; t < width; ++t) {
        double product[7];
        for (int c = 0; c < P; ++c)
            product[c] = x[t] * y[c][t];
        s0 += product[0];
        if (P > 1)
            s1 += product[1];
        if (P > 2)
            s2 += product[2];
        if (P > 3)
            s3 += product[3];
        if (P > 4)
            s4 += product[4];
        if (P > 5)
            s5 += product[5];
        if (P > 6)
            s6 += product[6];
    }
    const long double out[7] = { s0, s1, s2, s3, s4, s5, s6 };
    for (int c = 0; c < P; ++c)
        sums[c] = out[c];
}

typedef void (*Chains_)(const double *, const double *const *, int, long double *);

#define CORVALA_CHAINS(name, V, attribute)                                                         \
    template <int P>                                                                               \
    attribute void name(const double *x, const double *const *y, int width, long double *sums)     \
    {                                                                                              \
        chains<P, V>(x, y, width, sums);                                                           \
    }
CORVALA_CHAINS(chainsAvx512, v8d, __attribute__((target("avx512f"))))
CORVALA_CHAINS(chainsAvx2, v4d, __attribute__((target("avx2"))))
CORVALA_CHAINS(chainsGeneric, v2d, )
#undef CORVALA_CHAINS

// The kernels for 1 .. Chains pairs, for the processor at hand.
const Chains_ *chainKernels()
{
    static const Chains_ avx512[Chains + 1] = { nullptr, chainsAvx512<1>, chainsAvx512<2>,
        chainsAvx512<3>, chainsAvx512<4>, chainsAvx512<5>, chainsAvx512<6>, chainsAvx512<7> };
    static const Chains_ avx2[Chains + 1] = { nullptr, chainsAvx2<1>, chainsAvx2<2>,
        chainsAvx2<3>, chainsAvx2<4>, chainsAvx2<5>, chainsAvx2<6>, chainsAvx2<7> };
    static const Chains_ generic[Chains + 1] = { nullptr, chainsGeneric<1>, chainsGeneric<2>,
        chainsGeneric<3>, chainsGeneric<4>, chainsGeneric<5>, chainsGeneric<6>,
        chainsGeneric<7> };
    static const Chains_ *kernels = __builtin_cpu_supports("avx512f") ? avx512
        : __builtin_cpu_supports("avx2")                             ? avx2
                                                                     : generic;
    return kernels;
}

// The dot products of rows [first, last) with every row from their own on (all of length
// p >= 1): the item chunks are the outer loop, and within a chunk the later rows go by in tiles
// small enough for the core's own cache, so a tile read from memory serves the pairs of every
// row of the block. Each pair still adds its chunks in ascending order; sums holds n - i
// accumulators for row i.
constexpr int Tile = 8 * Chains;

void dotProductsOfBlock(const double *const *rows, int n, int p, int first, int last,
    long double *sums)
{
    const Chains_ *kernels = chainKernels();
    for (int t0 = 0; t0 < p; t0 += Chunk) {
        const int width = std::min(Chunk, p - t0);
        for (int tile = first; tile < n; tile += Tile) {
            const int tileEnd = std::min(n, tile + Tile);
            long double *rowSums = sums;
            for (int i = first; i < last && i < tileEnd; ++i) {
                const double *x = rows[i] + t0;
                for (int j0 = std::max(i, tile); j0 < tileEnd; j0 += Chains) {
                    const int count = std::min(Chains, tileEnd - j0);
                    const double *y[Chains];
                    for (int c = 0; c < count; ++c)
                        y[c] = rows[j0 + c] + t0;
                    kernels[count](x, y, width, rowSums + (j0 - i));
                }
                rowSums += n - i;
            }
        }
    }
}

} // namespace

void dotProductsWithRows(
    const double *x, const double *const *ys, int count, int p, long double *sums)
{
    const Chains_ *kernels = chainKernels();
    std::fill(sums, sums + count, 0.0L);
    for (int t0 = 0; t0 < p; t0 += Chunk) {
        const int width = std::min(Chunk, p - t0);
        for (int j0 = 0; j0 < count; j0 += Chains) {
            const int chains = std::min(Chains, count - j0);
            const double *y[Chains];
            for (int c = 0; c < chains; ++c)
                y[c] = ys[j0 + c] + t0;
            kernels[chains](x + t0, y, width, sums + j0);
        }
    }
}

bool symmetricDotProductRows(const QVector<QVector<double>> &M, bool multiThreaded,
    std::atomic<double> *counter, const std::function<void(int i, const long double *sums)> &rowDone)
{
    const int n = M.size();
    if (n == 0)
        return true;
    const int p = M.at(0).size();
    for (const QVector<double> &row : M)
        if (row.size() != p)
            return false;
    if (p == 0)
        return false; // the dot product of empty rows is NaN: the general path says so

    std::vector<const double *> rowData(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rowData[static_cast<size_t>(i)] = M.at(i).constData();
    const double *const *rows = rowData.data();

    // Blocks of consecutive rows with about the same number of pairs, several per thread, and
    // at most 32768 accumulators (512 KB) each.
    const int k = multiThreaded ? std::max(1, QThreadPool::globalInstance()->maxThreadCount()) : 1;
    const double totalPairs = 0.5 * n * (n + 1.0);
    const double pairsPerBlock = std::min(32768.0, std::max(1.0, totalPairs / (4.0 * k)));
    QVector<int> blockStarts { 0 };
    double pairs = 0.0;
    for (int i = 0; i < n; ++i) {
        pairs += n - i;
        if (pairs >= pairsPerBlock && i + 1 < n) {
            blockStarts.append(i + 1);
            pairs = 0.0;
        }
    }
    blockStarts.append(n);

    QMutex counterMutex;
    auto block = [&](int b) {
        const int first = blockStarts.at(b);
        const int last = blockStarts.at(b + 1);
        size_t count = 0;
        for (int i = first; i < last; ++i)
            count += static_cast<size_t>(n - i);
        std::vector<long double> sums(count, 0.0L);
        dotProductsOfBlock(rows, n, p, first, last, sums.data());
        const long double *rowSums = sums.data();
        double done = 0.0;
        for (int i = first; i < last; ++i) {
            rowDone(i, rowSums);
            rowSums += n - i;
            done += n - i - 1;
        }
        if (counter) {
            QMutexLocker locker(&counterMutex);
            counter->store(counter->load() + done);
        }
    };
    const int blocks = blockStarts.size() - 1;
    if (multiThreaded) {
        parallelFor(blocks, block);
    } else {
        for (int b = 0; b < blocks; ++b)
            block(b);
    }
    return true;
}

bool symmetricDotProducts(QVector<QVector<double>> &M, bool divideByLengthMinusOne,
    bool multiThreaded, std::atomic<double> *counter)
{
    const long double divisor = divideByLengthMinusOne && !M.isEmpty() ? M.at(0).size() - 1 : 1;
    return symmetricDotProductsDividedBy(M, divisor, multiThreaded, counter);
}

bool symmetricDotProductsDividedBy(QVector<QVector<double>> &M, long double divisor,
    bool multiThreaded, std::atomic<double> *counter)
{
    const int n = M.size();
    // Upper triangle into rows of their own; the input rows are read until every pair is done.
    Matrix S(n);
    QVector<double> *out = S.data();
    const bool done = symmetricDotProductRows(
        M, multiThreaded, counter, [out, n, divisor](int i, const long double *sums) {
            QVector<double> result(n, 0.0);
            double *r = result.data();
            // x / 1 is x: undivided sums keep their bits.
            for (int j = i; j < n; ++j)
                r[j] = static_cast<double>(sums[j - i] / divisor);
            out[i] = result;
        });
    if (!done)
        return false;
    if (n == 0)
        return true;
    for (int i = 0; i < n; ++i) {
        double *r = out[i].data();
        for (int j = 0; j < i; ++j)
            r[j] = out[j].at(i);
    }
    M = S;
    return true;
}

} // namespace Detail
} // namespace MatrixOperations
