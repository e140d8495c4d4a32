#include "matrixoperations.h"

#include <QMutex>

#include <cstdint>
#include <cstring>
#include <vector>

namespace MatrixOperations {
namespace Detail {

namespace {

// Each pair's value is the dot product in its defining order: the double product x[t]·y[t],
// added for t ascending to a long double accumulator. One chain per pair is bound by the
// latency of the extended-precision addition; Chains pairs of one row share every item chunk
// and their independent chains fill the x87 stack (eight registers), so they overlap. The
// products are formed ahead, a chunk at a time, by vector multiplies, which round each product
// to double exactly as the scalar loop does.
constexpr int Chains = 7;
constexpr int Chunk = 256;

typedef double v8d __attribute__((vector_size(64)));
typedef double v2d __attribute__((vector_size(16)));

template <typename V>
[[gnu::always_inline]] inline void products(
    const double *x, const double *const *y, int count, int width, double *out)
{
    constexpr int W = int(sizeof(V) / sizeof(double));
    for (int c = 0; c < count; ++c) {
        const double *yc = y[c];
        double *o = out + c * Chunk;
        int t = 0;
        for (; t + W <= width; t += W) {
            V a;
            V b;
            std::memcpy(&a, x + t, sizeof a);
            std::memcpy(&b, yc + t, sizeof b);
            const V p = a * b;
            std::memcpy(o + t, &p, sizeof p);
        }
        for (; t < width; ++t)
            o[t] = x[t] * yc[t];
    }
}

__attribute__((target("avx512f"))) void productsAvx512(
    const double *x, const double *const *y, int count, int width, double *out)
{
    products<v8d>(x, y, count, width, out);
}

void productsGeneric(const double *x, const double *const *y, int count, int width, double *out)
{
    products<v2d>(x, y, count, width, out);
}

// sums[c] += p[c·Chunk + t] for t ascending, c < P, the P chains interleaved.
template <int P> void addChains(const double *p, int width, long double *sums)
{
    long double s0 = sums[0], s1 = 0.0L, s2 = 0.0L, s3 = 0.0L, s4 = 0.0L, s5 = 0.0L, s6 = 0.0L;
    if (P > 1)
        s1 = sums[1];
    if (P > 2)
        s2 = sums[2];
    if (P > 3)
        s3 = sums[3];
    if (P > 4)
        s4 = sums[4];
    if (P > 5)
        s5 = sums[5];
    if (P > 6)
        s6 = sums[6];
    for (int t = 0; t < width; ++t) {
        s0 += p[t];
        if (P > 1)
            s1 += p[Chunk + t];
        if (P > 2)
            s2 += p[2 * Chunk + t];
        if (P > 3)
            s3 += p[3 * Chunk + t];
        if (P > 4)
            s4 += p[4 * Chunk + t];
        if (P > 5)
            s5 += p[5 * Chunk + t];
        if (P > 6)
            s6 += p[6 * Chunk + t];
    }
    sums[0] = s0;
    if (P > 1)
        sums[1] = s1;
    if (P > 2)
        sums[2] = s2;
    if (P > 3)
        sums[3] = s3;
    if (P > 4)
        sums[4] = s4;
    if (P > 5)
        sums[5] = s5;
    if (P > 6)
        sums[6] = s6;
}

typedef void (*AddChains)(const double *, int, long double *);
const AddChains addChainsOf[Chains + 1] = { nullptr, addChains<1>, addChains<2>, addChains<3>,
    addChains<4>, addChains<5>, addChains<6>, addChains<7> };

// The dot products of row i with rows i..n-1 (all of length p >= 1), streamed in item chunks.
void dotProductsOfRow(
    const double *const *rows, int n, int p, int i, long double *out, double *buffer)
{
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    const double *x = rows[i];
    for (int j0 = i; j0 < n; j0 += Chains) {
        const int count = std::min(Chains, n - j0);
        long double sums[Chains] = {};
        const double *y[Chains];
        for (int t0 = 0; t0 < p; t0 += Chunk) {
            const int width = std::min(Chunk, p - t0);
            for (int c = 0; c < count; ++c)
                y[c] = rows[j0 + c] + t0;
            if (avx512)
                productsAvx512(x + t0, y, count, width, buffer);
            else
                productsGeneric(x + t0, y, count, width, buffer);
            addChainsOf[count](buffer, width, sums);
        }
        for (int c = 0; c < count; ++c)
            out[j0 + c - i] = sums[c];
    }
}

} // namespace

bool symmetricDotProducts(QVector<QVector<double>> &M, bool divideByLengthMinusOne,
    bool multiThreaded, std::atomic<double> *counter)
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
    const long double divisor = static_cast<long double>(p - 1);

    // Upper triangle into rows of their own; the input rows are read until every pair is done.
    Matrix S(n);
    QVector<double> *out = S.data();
    QMutex counterMutex;
    auto row = [&](int i) {
        std::vector<long double> sums(static_cast<size_t>(n - i));
        std::vector<double> storage(static_cast<size_t>(Chains) * Chunk + 8);
        double *buffer = reinterpret_cast<double *>(
            (reinterpret_cast<uintptr_t>(storage.data()) + 63) & ~uintptr_t(63));
        dotProductsOfRow(rows, n, p, i, sums.data(), buffer);
        QVector<double> result(n, 0.0);
        double *r = result.data();
        for (int j = i; j < n; ++j) {
            const long double value = sums[static_cast<size_t>(j - i)];
            r[j] = static_cast<double>(divideByLengthMinusOne ? value / divisor : value);
        }
        out[i] = result;
        if (counter) {
            QMutexLocker locker(&counterMutex);
            counter->store(counter->load() + (n - i - 1));
        }
    };
    if (multiThreaded) {
        parallelFor(n, row);
    } else {
        for (int i = 0; i < n; ++i)
            row(i);
    }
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
