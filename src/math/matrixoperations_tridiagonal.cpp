// The multithreaded Householder tridiagonalisation and the eigen-decomposition built on it,
// blocked so that most of the work runs in cache-resident matrix-matrix kernels.
//
// Reduction: the rows are reduced from the last one down in panels of PanelWidth steps. Inside a
// panel, step i reads its row with the panel's earlier rank-2 updates applied on the fly, and its
// product A·u is taken on the stored lower triangle, corrected by the panel's earlier steps; the
// leading rows receive the panel's updates together, A -= U·Wᵀ + W·Uᵀ, as one product with an inner
// dimension of 2·PanelWidth. Accumulation: PanelWidth reflectors at a time in the compact form
// I - V·T·Vᵀ, applied from the right to rows: to the identity, which becomes Qᵀ, or, for the
// eigen-decomposition, straight to the tridiagonal eigenvectors, which spares building Q.
//
// All arithmetic is double; the kernels' products and sums are fused multiply-adds. The results
// agree with the single-threaded extended-precision form up to rounding.

#include "matrixoperations.h"

#include "blasthreads.h"
#include "fusedmultiplyadd.h"
#include "lapack.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace MatrixOperations {

namespace {

constexpr int PanelWidth = 32;
// Below this size a step runs in the calling thread.
constexpr int ParallelFrom = 32;
// The same for the symmetric product of one reduction step.
constexpr int SymmetricParallelFrom = 768;

typedef double v4d __attribute__((vector_size(32)));
// Four doubles anywhere in memory, under any other type. Through a packed member, the one form
// both compilers read as unaligned: clang drops the alignment of a vector typedef behind a
// reference, and its AVX2 kernels then faulted on rows that are only 16-byte aligned.
struct __attribute__((packed, may_alias)) Unaligned4
{
    v4d v;
};

// Macros, not functions: no vector is passed or returned by value, since across the kernels
// built for AVX2 and for the baseline that would change the calling convention, which clang
// refuses.
#define LOAD4(p) (reinterpret_cast<const Unaligned4 *>(p)->v)
#define STORE4(p, value) (reinterpret_cast<Unaligned4 *>(p)->v = (value))

[[gnu::always_inline]] inline double sum4(const v4d &v)
{
    return (v[0] + v[1]) + (v[2] + v[3]);
}

// c = a·b + c, one rounding; std::fma is the instruction in the kernels built for FMA.
#define FMA4(c, a, b) FusedMultiplyAdd::fma<Fused>(c, a, b, c)

// Each kernel is built for AVX2 with FMA and for the baseline and picked at run time by the
// width in use (Detail::kernelWidth); both give the same bits. Not through target_clones: its resolvers run before a
// sanitizer's run time is set up.
#define CORVALA_DISPATCHED_KERNEL(result, name, parameters, arguments)                             \
    __attribute__((target("avx2,fma"))) result name##Avx2 parameters                               \
    {                                                                                              \
        return name##Body<true> arguments;                                                         \
    }                                                                                              \
    result name##Generic parameters                                                                \
    {                                                                                              \
        return name##Body<false> arguments;                                                        \
    }                                                                                              \
    result name parameters                                                                         \
    {                                                                                              \
        return Detail::kernelWidth() == Detail::KernelWidth::Portable ? name##Generic arguments    \
                                                                      : name##Avx2 arguments;      \
    }

// Calls body(task, item) for every item in [0, items), items handed out one at a time to at most
// `tasks` tasks; the calling thread is task 0. A task the pool has not started by then is run by
// the waiting thread, so a busy or one-thread pool, or a call from a pool task, still finishes.
template <typename Body> void parallelItems(int items, int tasks, const Body &body)
{
    tasks = std::min(tasks, items);
    if (tasks <= 1) {
        for (int item = 0; item < items; ++item)
            body(0, item);
        return;
    }
    std::atomic<int> next { 0 };
    FunctionsForMultiThreading::TaskGroup group;
    group.runWorkers(tasks, [&next, items, &body, &group](int task) {
        for (int item = next.fetch_add(1); item < items && !group.failed();
             item = next.fetch_add(1))
            body(task, item);
    });
}

// The right operand of the products is packed in strips of 8 columns: strip q holds row t of
// its columns at R + q·stripStride + 8t, so a tile reads it contiguously. Columns past the
// operand's width are zero in the last strip.
constexpr int Strip = 8;

// Adds (or subtracts) the tile to the first `width` columns of C[0..Rows) from column j.
template <int Rows, bool Add>
[[gnu::always_inline]] inline void storeTile(
    double *const *C, int j, int width, const v4d *lo, const v4d *hi)
{
    for (int q = 0; q < Rows; ++q) {
        double *c = C[q] + j;
        if (width == Strip) {
            if (Add) {
                STORE4(c, LOAD4(c) + lo[q]);
                STORE4(c + 4, LOAD4(c + 4) + hi[q]);
            } else {
                STORE4(c, LOAD4(c) - lo[q]);
                STORE4(c + 4, LOAD4(c + 4) - hi[q]);
            }
        } else {
            double values[Strip];
            STORE4(values, lo[q]);
            STORE4(values + 4, hi[q]);
            for (int x = 0; x < width; ++x)
                c[x] = Add ? c[x] + values[x] : c[x] - values[x];
        }
    }
}

// C[r][j..j+width) ±= Σ_t L[r·ldl + t]·R[8t..8t+width) for four rows, the tile held in
// registers. Each sum starts at +0 and adds its products for t ascending, one fused
// multiply-add per term.
template <bool Add, bool Fused>
[[gnu::always_inline]] inline void tile4(
    double *const *C, int j, int width, const double *const *L, int t0, const double *R, int K)
{
    const double *l0 = L[0] + t0;
    const double *l1 = L[1] + t0;
    const double *l2 = L[2] + t0;
    const double *l3 = L[3] + t0;
    v4d a0 = { 0.0, 0.0, 0.0, 0.0 };
    v4d b0 = a0, a1 = a0, b1 = a0, a2 = a0, b2 = a0, a3 = a0, b3 = a0;
    for (int t = 0; t < K; ++t) {
        const v4d x = LOAD4(R + Strip * t);
        const v4d y = LOAD4(R + Strip * t + 4);
        v4d s0, s1, s2, s3;
        FusedMultiplyAdd::splat(s0, l0[t]);
        FusedMultiplyAdd::splat(s1, l1[t]);
        FusedMultiplyAdd::splat(s2, l2[t]);
        FusedMultiplyAdd::splat(s3, l3[t]);
        FMA4(a0, x, s0);
        FMA4(b0, y, s0);
        FMA4(a1, x, s1);
        FMA4(b1, y, s1);
        FMA4(a2, x, s2);
        FMA4(b2, y, s2);
        FMA4(a3, x, s3);
        FMA4(b3, y, s3);
    }
    const v4d lo[4] = { a0, a1, a2, a3 };
    const v4d hi[4] = { b0, b1, b2, b3 };
    storeTile<4, Add>(C, j, width, lo, hi);
}

template <bool Add, bool Fused>
[[gnu::always_inline]] inline void tile1(
    double *const *C, int j, int width, const double *const *L, int t0, const double *R, int K)
{
    const double *l = *L + t0;
    v4d a0 = { 0.0, 0.0, 0.0, 0.0 };
    v4d b0 = a0;
    for (int t = 0; t < K; ++t) {
        v4d s;
        FusedMultiplyAdd::splat(s, l[t]);
        const v4d x = LOAD4(R + Strip * t);
        const v4d y = LOAD4(R + Strip * t + 4);
        FMA4(a0, x, s);
        FMA4(b0, y, s);
    }
    storeTile<1, Add>(C, j, width, &a0, &b0);
}

// C[r][j0..j1) ±= Σ_t L[r][t0 + t]·R(t, j - j0) for r < rows and t < K, R packed in strips
// from column j0.
template <bool Add, bool Fused>
[[gnu::always_inline]] inline void productBody(double *const *C, int rows, int j0, int j1,
    const double *const *L, int t0, const double *R, int K, size_t stripStride)
{
    for (int j = j0; j < j1; j += Strip) {
        const int width = std::min(Strip, j1 - j);
        const double *strip = R + static_cast<size_t>((j - j0) / Strip) * stripStride;
        int r = 0;
        for (; r + 4 <= rows; r += 4)
            tile4<Add, Fused>(C + r, j, width, L + r, t0, strip, K);
        for (; r < rows; ++r)
            tile1<Add, Fused>(C + r, j, width, L + r, t0, strip, K);
    }
}

// The same products with a whole strip in one 512-bit register: tiles of up to 8 rows × 2 strips.
// Each element's sum is formed exactly as in tile4, so the bits do not depend on the tiling.
typedef double v8d __attribute__((vector_size(64)));
struct __attribute__((packed, may_alias)) Unaligned8
{
    v8d v;
};

// `width` columns are valid in the last strip.
template <int Rows, int Strips, bool Add>
[[gnu::always_inline]] inline void wideTile(double *const *C, int j, int width,
    const double *const *L, int t0, const double *R, size_t stripStride, int K)
{
    v8d acc[Rows][Strips];
    const double *l[Rows];
#pragma GCC unroll 8
    for (int q = 0; q < Rows; ++q) {
        l[q] = L[q] + t0;
#pragma GCC unroll 2
        for (int s = 0; s < Strips; ++s)
            acc[q][s] = v8d { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
    }
    for (int t = 0; t < K; ++t) {
        v8d x[Strips];
#pragma GCC unroll 2
        for (int s = 0; s < Strips; ++s)
            x[s] = reinterpret_cast<const Unaligned8 *>(R + s * stripStride + Strip * t)->v;
#pragma GCC unroll 8
        for (int q = 0; q < Rows; ++q) {
            v8d lq;
            FusedMultiplyAdd::splat(lq, l[q][t]);
#pragma GCC unroll 2
            for (int s = 0; s < Strips; ++s)
                FusedMultiplyAdd::fma<true>(acc[q][s], x[s], lq, acc[q][s]);
        }
    }
    for (int q = 0; q < Rows; ++q)
        for (int s = 0; s < Strips; ++s) {
            double *c = C[q] + j + Strip * s;
            const int valid = s == Strips - 1 ? width : Strip;
            if (valid == Strip) {
                Unaligned8 *target = reinterpret_cast<Unaligned8 *>(c);
                target->v = Add ? target->v + acc[q][s] : target->v - acc[q][s];
            } else {
                double values[Strip];
                std::memcpy(values, &acc[q][s], sizeof values);
                for (int x = 0; x < valid; ++x)
                    c[x] = Add ? c[x] + values[x] : c[x] - values[x];
            }
        }
}

template <int Strips, bool Add>
[[gnu::always_inline]] inline void wideTileRows(double *const *C, int rows, int j, int width,
    const double *const *L, int t0, const double *R, size_t stripStride, int K)
{
    int r = 0;
    for (; r + 8 <= rows; r += 8)
        wideTile<8, Strips, Add>(C + r, j, width, L + r, t0, R, stripStride, K);
    for (; r + 4 <= rows; r += 4)
        wideTile<4, Strips, Add>(C + r, j, width, L + r, t0, R, stripStride, K);
    for (; r < rows; ++r)
        wideTile<1, Strips, Add>(C + r, j, width, L + r, t0, R, stripStride, K);
}

template <bool Add>
[[gnu::always_inline]] inline void wideProductBody(double *const *C, int rows, int j0, int j1,
    const double *const *L, int t0, const double *R, int K, size_t stripStride)
{
    int j = j0;
    for (; j + 2 * Strip <= j1; j += 2 * Strip)
        wideTileRows<2, Add>(C, rows, j, Strip, L, t0,
            R + static_cast<size_t>((j - j0) / Strip) * stripStride, stripStride, K);
    for (; j < j1; j += Strip)
        wideTileRows<1, Add>(C, rows, j, std::min(Strip, j1 - j), L, t0,
            R + static_cast<size_t>((j - j0) / Strip) * stripStride, stripStride, K);
}

#define CORVALA_PRODUCT_PARAMETERS                                                                 \
    (double *const *C, int rows, int j0, int j1, const double *const *L, int t0, const double *R,  \
        int K, size_t stripStride)
#define CORVALA_PRODUCT_ARGUMENTS (C, rows, j0, j1, L, t0, R, K, stripStride)
template <bool Fused>
[[gnu::always_inline]] inline void narrowProductAddBody CORVALA_PRODUCT_PARAMETERS
{
    productBody<true, Fused> CORVALA_PRODUCT_ARGUMENTS;
}
template <bool Fused>
[[gnu::always_inline]] inline void narrowProductSubtractBody CORVALA_PRODUCT_PARAMETERS
{
    productBody<false, Fused> CORVALA_PRODUCT_ARGUMENTS;
}
CORVALA_DISPATCHED_KERNEL(
    void, narrowProductAdd, CORVALA_PRODUCT_PARAMETERS, CORVALA_PRODUCT_ARGUMENTS)
CORVALA_DISPATCHED_KERNEL(
    void, narrowProductSubtract, CORVALA_PRODUCT_PARAMETERS, CORVALA_PRODUCT_ARGUMENTS)

__attribute__((target("avx512f,fma"))) void wideProductAdd CORVALA_PRODUCT_PARAMETERS
{
    wideProductBody<true> CORVALA_PRODUCT_ARGUMENTS;
}
__attribute__((target("avx512f,fma"))) void wideProductSubtract CORVALA_PRODUCT_PARAMETERS
{
    wideProductBody<false> CORVALA_PRODUCT_ARGUMENTS;
}

bool hasAvx512()
{
    return Detail::kernelWidth() == Detail::KernelWidth::Avx512;
}

void productAdd CORVALA_PRODUCT_PARAMETERS
{
    if (hasAvx512())
        wideProductAdd CORVALA_PRODUCT_ARGUMENTS;
    else
        narrowProductAdd CORVALA_PRODUCT_ARGUMENTS;
}

void productSubtract CORVALA_PRODUCT_PARAMETERS
{
    if (hasAvx512())
        wideProductSubtract CORVALA_PRODUCT_ARGUMENTS;
    else
        narrowProductSubtract CORVALA_PRODUCT_ARGUMENTS;
}
#undef CORVALA_PRODUCT_ARGUMENTS
#undef CORVALA_PRODUCT_PARAMETERS

// Packs rows [0, K) of columns [j0, j1) of the row operand `rows` into strips at `out`, strip
// stride 8K.
void packStrips(const double *const *rows, int K, int j0, int j1, double *out)
{
    for (int j = j0; j < j1; j += Strip) {
        const int width = std::min(Strip, j1 - j);
        double *strip = out + static_cast<size_t>((j - j0) / Strip) * Strip * K;
        for (int t = 0; t < K; ++t) {
            const double *source = rows[t] + j;
            double *target = strip + Strip * t;
            int x = 0;
            for (; x < width; ++x)
                target[x] = source[x];
            for (; x < Strip; ++x)
                target[x] = 0.0;
        }
    }
}

size_t stripsSize(int K, int columns)
{
    return static_cast<size_t>((columns + Strip - 1) / Strip) * Strip * static_cast<size_t>(K);
}

// y[0..r1) += A[r0..r1) rows of the symmetric matrix stored in its lower triangle, times u:
// each row j adds its dot product with u to y[j] and u[j] times itself to y[0..j).
template <bool Fused>
[[gnu::always_inline]] inline void lowerSymmetricRowsBody(
    const double *const *a, const double *u, double *y, int r0, int r1)
{
    int j = r0;
    // Two rows at a time share the loads and stores of y and u.
    for (; j + 1 < r1; j += 2) {
        const double *row0 = a[j];
        const double *row1 = a[j + 1];
        const double u0 = u[j];
        const double u1 = u[j + 1];
        v4d u0v, u1v;
        FusedMultiplyAdd::splat(u0v, u0);
        FusedMultiplyAdd::splat(u1v, u1);
        v4d s0 = { 0.0, 0.0, 0.0, 0.0 };
        v4d s1 = s0;
        int c = 0;
        for (; c + 4 <= j; c += 4) {
            const v4d x0 = LOAD4(row0 + c);
            const v4d x1 = LOAD4(row1 + c);
            const v4d uc = LOAD4(u + c);
            v4d yc = LOAD4(y + c);
            FMA4(yc, x0, u0v);
            FMA4(yc, x1, u1v);
            STORE4(y + c, yc);
            FMA4(s0, x0, uc);
            FMA4(s1, x1, uc);
        }
        double t0 = 0.0;
        double t1 = 0.0;
        for (; c < j; ++c) {
            y[c] = std::fma(row1[c], u1, std::fma(row0[c], u0, y[c]));
            t0 = std::fma(row0[c], u[c], t0);
            t1 = std::fma(row1[c], u[c], t1);
        }
        // Row j + 1 reaches one column further, to the element below row j's diagonal.
        y[j] = y[j] + std::fma(row1[j], u1, std::fma(row0[j], u0, sum4(s0) + t0));
        y[j + 1] = y[j + 1] + std::fma(row1[j + 1], u1, std::fma(row1[j], u[j], sum4(s1) + t1));
    }
    for (; j < r1; ++j) {
        const double *row = a[j];
        const double uj = u[j];
        v4d ujv;
        FusedMultiplyAdd::splat(ujv, uj);
        v4d s = { 0.0, 0.0, 0.0, 0.0 };
        int c = 0;
        for (; c + 4 <= j; c += 4) {
            const v4d x = LOAD4(row + c);
            const v4d uc = LOAD4(u + c);
            v4d yc = LOAD4(y + c);
            FMA4(yc, x, ujv);
            STORE4(y + c, yc);
            FMA4(s, x, uc);
        }
        double tail = 0.0;
        for (; c < j; ++c) {
            y[c] = std::fma(row[c], uj, y[c]);
            tail = std::fma(row[c], u[c], tail);
        }
        y[j] = y[j] + std::fma(row[j], uj, sum4(s) + tail);
    }
}

CORVALA_DISPATCHED_KERNEL(void, lowerSymmetricRows,
    (const double *const *a, const double *u, double *y, int r0, int r1), (a, u, y, r0, r1))

// x[c] = x[c] - (p[c]·alpha + q[c]·beta) for c < n: one rank-2 term on a row.
template <bool Fused>
[[gnu::always_inline]] inline void subtractTwoTermsBody(
    double *x, const double *p, double alpha, const double *q, double beta, int n)
{
    v4d alphav, betav;
    FusedMultiplyAdd::splat(alphav, alpha);
    FusedMultiplyAdd::splat(betav, beta);
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        v4d terms = LOAD4(q + c) * betav;
        const v4d pc = LOAD4(p + c);
        FMA4(terms, pc, alphav);
        STORE4(x + c, LOAD4(x + c) - terms);
    }
    for (; c < n; ++c)
        x[c] = x[c] - std::fma(p[c], alpha, q[c] * beta);
}

CORVALA_DISPATCHED_KERNEL(void, subtractTwoTerms,
    (double *x, const double *p, double alpha, const double *q, double beta, int n),
    (x, p, alpha, q, beta, n))

template <bool Fused>
[[gnu::always_inline]] inline double dotBody(const double *x, const double *y, int n)
{
    v4d s = { 0.0, 0.0, 0.0, 0.0 };
    int c = 0;
    for (; c + 4 <= n; c += 4, x += 4, y += 4) {
        const v4d xc = LOAD4(x);
        const v4d yc = LOAD4(y);
        FMA4(s, xc, yc);
    }
    double tail = 0.0;
    for (; c < n; ++c)
        tail = std::fma(*x++, *y++, tail);
    return sum4(s) + tail;
}

CORVALA_DISPATCHED_KERNEL(double, dot, (const double *x, const double *y, int n), (x, y, n))
#undef CORVALA_DISPATCHED_KERNEL
#undef FMA4
#undef STORE4
#undef LOAD4

// Q (n rows) becomes Q·Z for Z (n × k) packed in strips of stride 8n. Each output row needs only
// its own row of Q, so blocks of rows are computed aside, in cache-sized slices of the inner
// dimension, and written back.
void multiplyRowsInPlace(Matrix &Q, const double *Z, int k)
{
    const int n = Q.size();
    FunctionsForMultiThreading::detachMatrix(Q);
    QVector<double> *q = Q.data();
    constexpr int BlockRows = 16;
    constexpr int Depth = 256;
    const int blocks = (n + BlockRows - 1) / BlockRows;
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const size_t stripStride = static_cast<size_t>(Strip) * n;
    parallelItems(blocks, n < ParallelFrom ? 1 : threads, [=](int, int block) {
        const int r0 = block * BlockRows;
        const int rows = std::min(BlockRows, n - r0);
        thread_local std::vector<double> out;
        out.assign(static_cast<size_t>(rows) * k, 0.0);
        double *outRows[BlockRows];
        const double *left[BlockRows];
        for (int r = 0; r < rows; ++r) {
            left[r] = q[r0 + r].constData();
            outRows[r] = out.data() + static_cast<size_t>(r) * k;
        }
        for (int t0 = 0; t0 < n; t0 += Depth)
            productAdd(outRows, rows, 0, k, left, t0, Z + Strip * t0, std::min(Depth, n - t0),
                stripStride);
        for (int r = 0; r < rows; ++r) {
            QVector<double> &target = q[r0 + r];
            target.resize(k);
            std::copy(outRows[r], outRows[r] + k, target.data());
        }
    });
}

double reductionWork(int i)
{
    return (3.0 * i + 4.0) * (i - 1.0) / 2.0;
}

double accumulationWork(int i, int n)
{
    return 2.0 * i * i + i + n;
}

void addToCounter(std::atomic<double> &counter, double amount)
{
    counter.store(counter.load() + amount);
}

class Tridiagonaliser
{
public:
    Tridiagonaliser(Matrix &A, QVector<double> &d, QVector<double> &e, std::atomic<double> &counter)
        : d_n(A.size())
        , d_threads(std::max(1, QThreadPool::globalInstance()->maxThreadCount()))
        , d_d(d)
        , d_e(e)
        , d_counter(counter)
        , d_rows(static_cast<size_t>(d_n))
        , d_h(static_cast<size_t>(d_n), 0.0)
    {
        FunctionsForMultiThreading::detachMatrix(A);
        for (int i = 0; i < d_n; ++i)
            d_rows[static_cast<size_t>(i)] = A[i].data();
    }

    void run(Matrix &A)
    {
        reduceOnly();
        if (!stopped())
            accumulate(A);
    }

    // Asked once a panel; true leaves A, d and e unfinished.
    void setStopRequest(std::function<bool()> stopRequested)
    {
        d_stopRequested = std::move(stopRequested);
    }

    // d and e of T; the rows keep the reflectors.
    void reduceOnly()
    {
        d_d.resize(d_n);
        d_e.resize(d_n);
        reduce();
        for (int i = 0; i < d_n; ++i)
            d_d[i] = d_diagonal[static_cast<size_t>(i)];
        d_e[0] = 0.0;
    }

    // The rows of X (n wide) become X·Qᵀ = X·P(2)···P(n-1), after reduceOnly(): a row zᵀ
    // becomes (Q·z)ᵀ.
    void applyQTransposed(double *const *X, int rows)
    {
        allocateBlockSpace();
        for (int b0 = 2; b0 < d_n; b0 += PanelWidth) {
            const int b1 = std::min(d_n, b0 + PanelWidth);
            if (loadReflectors(b0, b1 - b0, b1 - 1))
                applyBlock(b0, b1 - b0, b1 - 1, X, rows);
        }
    }

private:
    double *row(int i) const
    {
        return d_rows[static_cast<size_t>(i)];
    }

    bool stopped() const
    {
        return d_stopRequested && d_stopRequested();
    }

    // p[0..m) = A[0..m)[0..m)·u from the stored lower triangle.
    void symmetricProduct(const double *u, int m, double *p)
    {
        double *const *a = d_rows.data();
        // One step's product is short work with a wait at its end, and a reduction has n of
        // them: only long rows are worth waking threads for, and a busy machine makes every
        // wait cost a time slice.
        const int tasks = m < SymmetricParallelFrom ? 1 : std::min(d_threads, m / 256);
        if (tasks == 1) {
            std::fill(p, p + m, 0.0);
            lowerSymmetricRows(a, u, p, 0, m);
            return;
        }
        const size_t n = static_cast<size_t>(d_n);
        d_partial.resize(n * static_cast<size_t>(tasks));
        std::vector<char> used(static_cast<size_t>(tasks), 0);
        // Chunks of equal triangle area.
        const int items = 4 * tasks;
        std::vector<int> bounds(static_cast<size_t>(items) + 1);
        for (int c = 0; c <= items; ++c)
            bounds[static_cast<size_t>(c)]
                = static_cast<int>(std::lround(m * std::sqrt(static_cast<double>(c) / items)));
        double *partial = d_partial.data();
        parallelItems(items, tasks, [&](int task, int item) {
            double *y = partial + n * static_cast<size_t>(task);
            if (!used[static_cast<size_t>(task)]) {
                std::fill(y, y + m, 0.0);
                used[static_cast<size_t>(task)] = 1;
            }
            // Largest rows first, so the last chunks handed out are the short ones.
            const int chunk = items - 1 - item;
            lowerSymmetricRows(a, u, y, bounds[static_cast<size_t>(chunk)],
                bounds[static_cast<size_t>(chunk) + 1]);
        });
        std::fill(p, p + m, 0.0);
        for (int t = 0; t < tasks; ++t) {
            if (!used[static_cast<size_t>(t)])
                continue;
            const double *y = partial + n * static_cast<size_t>(t);
            for (int c = 0; c < m; ++c)
                p[c] += y[c];
        }
    }

    void reduce()
    {
        const int n = d_n;
        const size_t sn = static_cast<size_t>(n);
        double *ed = d_e.data();
        std::vector<double> U(PanelWidth * sn, 0.0);
        std::vector<double> W(PanelWidth * sn, 0.0);
        std::vector<double> packed;
        std::vector<const double *> right(2 * PanelWidth);
        std::vector<double> wu(PanelWidth);
        std::vector<double> uu(PanelWidth);
        d_diagonal.assign(sn, 0.0);

        int i = n - 1;
        while (i >= 0 && !stopped()) {
            const int bottom = std::max(0, i - PanelWidth + 1);
            int steps = 0;
            bool reflected = false;
            for (; i >= bottom; --i, ++steps) {
                double *x = row(i);
                // The panel's earlier updates, on this row only.
                for (int q = 0; q < steps; ++q) {
                    const double *uq = &U[q * sn];
                    const double *wq = &W[q * sn];
                    subtractTwoTerms(x, wq, uq[i], uq, wq[i], i + 1);
                }
                d_diagonal[static_cast<size_t>(i)] = x[i];
                double *us = &U[static_cast<size_t>(steps) * sn];
                double *ws = &W[static_cast<size_t>(steps) * sn];
                double h = 0.0;
                bool reflect = false;
                if (i == 1) {
                    ed[1] = x[0];
                } else if (i >= 2) {
                    double scale = 0.0;
                    for (int c = 0; c < i; ++c)
                        scale += std::fabs(x[c]);
                    if (scale == 0.0) {
                        ed[i] = x[i - 1];
                    } else {
                        reflect = true;
                        for (int c = 0; c < i; ++c) {
                            x[c] = x[c] / scale;
                            h += x[c] * x[c];
                        }
                        const double f = x[i - 1];
                        const double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
                        ed[i] = scale * g;
                        h = h - g * f;
                        x[i - 1] = f - g;
                    }
                }
                if (i >= 2)
                    addToCounter(d_counter, reductionWork(i));
                d_h[static_cast<size_t>(i)] = h;
                if (!reflect) {
                    std::fill(us, us + std::max(i, 0), 0.0);
                    std::fill(ws, ws + std::max(i, 0), 0.0);
                    continue;
                }
                reflected = true;
                std::copy(x, x + i, us);
                // w = (A·u)/h - (uᵀ(A·u)/(2h²))·u with A as updated by the panel so far.
                symmetricProduct(us, i, ws);
                for (int q = 0; q < steps; ++q) {
                    wu[static_cast<size_t>(q)] = dot(&W[q * sn], us, i);
                    uu[static_cast<size_t>(q)] = dot(&U[q * sn], us, i);
                }
                for (int q = 0; q < steps; ++q) {
                    const double *uq = &U[q * sn];
                    const double *wq = &W[q * sn];
                    subtractTwoTerms(
                        ws, uq, wu[static_cast<size_t>(q)], wq, uu[static_cast<size_t>(q)], i);
                }
                double f = 0.0;
                for (int c = 0; c < i; ++c) {
                    ws[c] = ws[c] / h;
                    f += ws[c] * us[c];
                }
                const double hh = f / (h + h);
                for (int c = 0; c < i; ++c)
                    ws[c] = ws[c] - hh * us[c];
            }
            if (bottom > 0 && reflected)
                updateLeadingRows(bottom, steps, U, W, packed, right);
        }
    }

    // Rows 0..m-1 (lower triangle): A -= U·Wᵀ + W·Uᵀ over the panel's steps.
    void updateLeadingRows(int m, int steps, const std::vector<double> &U,
        const std::vector<double> &W, std::vector<double> &packed,
        std::vector<const double *> &right)
    {
        const size_t sn = static_cast<size_t>(d_n);
        const int K = 2 * steps;
        packed.resize(static_cast<size_t>(m) * static_cast<size_t>(K));
        for (int q = 0; q < steps; ++q) {
            right[static_cast<size_t>(q)] = &W[q * sn];
            right[static_cast<size_t>(steps + q)] = &U[q * sn];
        }
        for (int j = 0; j < m; ++j) {
            double *l = &packed[static_cast<size_t>(j) * K];
            for (int q = 0; q < steps; ++q) {
                l[q] = U[q * sn + j];
                l[steps + q] = W[q * sn + j];
            }
        }
        d_packedRight.resize(stripsSize(K, m));
        packStrips(right.data(), K, 0, m, d_packedRight.data());
        double *const *a = d_rows.data();
        const double *L = packed.data();
        const double *R = d_packedRight.data();
        const size_t stripStride = static_cast<size_t>(Strip) * K;
        // Blocks of 8 rows, a whole tile of the widest kernel.
        const int blocks = (m + 7) / 8;
        parallelItems(blocks, m < ParallelFrom ? 1 : d_threads, [=](int, int item) {
            const int r = (blocks - 1 - item) * 8;
            const int rows = std::min(8, m - r);
            const double *left[8];
            for (int x = 0; x < rows; ++x)
                left[x] = L + static_cast<size_t>(r + x) * K;
            productSubtract(a + r, rows, 0, r + rows, left, 0, R, K, stripStride);
        });
    }

    // Q = P(n-1)···P(2), reflector i being I - u·uᵀ/h with u = row i [0, i) and h = d_h[i].
    // The rows build Qᵀ = P(2)···P(n-1) by blocks from the right, then are transposed.
    void accumulate(Matrix &A)
    {
        const int n = d_n;
        allocateBlockSpace();
        int counted = 0;
        int m = 1; // Q so far fills rows and columns [0, m)
        row(0)[0] = 1.0;
        for (int b0 = 2; b0 < n; b0 += PanelWidth) {
            if (stopped())
                return;
            const int b1 = std::min(n, b0 + PanelWidth);
            const int m1 = b1 - 1;
            const bool any = loadReflectors(b0, b1 - b0, m1);
            extendIdentity(m, m1);
            m = m1;
            if (any)
                applyBlock(b0, b1 - b0, m1, d_rows.data(), m1);
            for (; counted < b1; ++counted)
                addToCounter(d_counter, accumulationWork(counted, n));
        }
        extendIdentity(m, n);
        for (; counted < n; ++counted)
            addToCounter(d_counter, accumulationWork(counted, n));
        transpose_inplace_multiThreaded(A);
    }

    // Rows and columns [m, m1) become those of the identity.
    void extendIdentity(int m, int m1)
    {
        for (int r = 0; r < m1; ++r) {
            double *q = row(r);
            if (r < m) {
                std::fill(q + m, q + m1, 0.0);
            } else {
                std::fill(q, q + m1, 0.0);
                q[r] = 1.0;
            }
        }
    }

    // Q[0..m1)[0..m1) = P(b0+p-1)···P(b0)·Q = (I - V·T·Vᵀ)·Q, T lower triangular.
    // X[0..rows)[0..m1) = X·P(b0)···P(b0+p-1) = X·(I - V·Tᵀ·Vᵀ), where I - V·T·Vᵀ is
    // P(b0+p-1)···P(b0) with T lower triangular. Rows of X are independent, so each block of rows
    // takes X·V, then ·Tᵀ, then subtracts ·Vᵀ while it is in cache.
    void applyBlock(int b0, int p, int m1, double *const *X, int rows)
    {
        const size_t sn = static_cast<size_t>(d_n);
        const double *V = d_V.data();
        std::vector<double> &T = d_T;
        std::vector<double> &gram = d_gram;
        for (int s = 0; s < p; ++s)
            for (int q = 0; q < s; ++q)
                gram[static_cast<size_t>(s * p + q)] = dot(V + s * sn, V + q * sn, b0 + q);
        for (int s = 0; s < p; ++s) {
            const double h = d_h[static_cast<size_t>(b0 + s)];
            const double tau = h != 0.0 ? 1.0 / h : 0.0;
            double *t = &T[static_cast<size_t>(s * p)];
            for (int c = 0; c < s; ++c) {
                double sum = 0.0;
                for (int q = c; q < s; ++q)
                    sum += gram[static_cast<size_t>(s * p + q)] * T[static_cast<size_t>(q * p + c)];
                t[c] = -tau * sum;
            }
            t[s] = tau;
            for (int c = s + 1; c < p; ++c)
                t[c] = 0.0;
        }
        // V (m1 × p) and Vᵀ (p × m1) in strips.
        d_packedV.assign(stripsSize(m1, p), 0.0);
        for (int s = 0; s < p; ++s) {
            double *strip
                = d_packedV.data() + static_cast<size_t>(s / Strip) * Strip * m1 + s % Strip;
            const double *v = V + s * sn;
            for (int r = 0; r < m1; ++r)
                strip[Strip * r] = v[r];
        }
        d_packedVt.resize(stripsSize(p, m1));
        packStrips(d_vRows.data(), p, 0, m1, d_packedVt.data());

        const double *packedV = d_packedV.data();
        const double *packedVt = d_packedVt.data();
        const double *t = T.data();
        constexpr int BlockRows = 16;
        constexpr int Depth = 256;
        const int blocks = (rows + BlockRows - 1) / BlockRows;
        parallelItems(blocks, m1 < ParallelFrom ? 1 : d_threads, [=](int, int block) {
            const int r0 = block * BlockRows;
            const int count = std::min(BlockRows, rows - r0);
            double xv[BlockRows * PanelWidth];
            double xvt[BlockRows * PanelWidth];
            double *xvRows[BlockRows];
            const double *xvtRows[BlockRows];
            std::fill(xv, xv + count * p, 0.0);
            for (int r = 0; r < count; ++r) {
                xvRows[r] = xv + r * p;
                xvtRows[r] = xvt + r * p;
            }
            const double *const *x = X + r0;
            for (int t0 = 0; t0 < m1; t0 += Depth)
                productAdd(xvRows, count, 0, p, x, t0, packedV + Strip * t0,
                    std::min(Depth, m1 - t0), static_cast<size_t>(Strip) * m1);
            for (int r = 0; r < count; ++r)
                for (int s = 0; s < p; ++s) {
                    const double *ts = t + static_cast<size_t>(s) * p;
                    double sum = 0.0;
                    for (int q = 0; q <= s; ++q)
                        sum += xvRows[r][q] * ts[q];
                    xvt[r * p + s] = sum;
                }
            productSubtract(
                X + r0, count, 0, m1, xvtRows, 0, packedVt, p, static_cast<size_t>(Strip) * p);
        });
    }

    // Copies reflectors [b0, b0 + p) into d_V, zero up to m1; false when none of them acts.
    bool loadReflectors(int b0, int p, int m1)
    {
        const size_t sn = static_cast<size_t>(d_n);
        bool any = false;
        for (int s = 0; s < p; ++s) {
            const int i = b0 + s;
            double *v = &d_V[s * sn];
            if (d_h[static_cast<size_t>(i)] != 0.0) {
                std::copy(row(i), row(i) + i, v);
                any = true;
            } else {
                std::fill(v, v + i, 0.0);
            }
            std::fill(v + i, v + m1, 0.0);
        }
        return any;
    }

    void allocateBlockSpace()
    {
        const size_t sn = static_cast<size_t>(d_n);
        d_V.assign(PanelWidth * sn, 0.0);
        d_T.assign(PanelWidth * PanelWidth, 0.0);
        d_gram.assign(PanelWidth * PanelWidth, 0.0);
        d_vRows.resize(PanelWidth);
        for (int s = 0; s < PanelWidth; ++s)
            d_vRows[static_cast<size_t>(s)] = &d_V[s * sn];
    }

    const int d_n;
    const int d_threads;
    QVector<double> &d_d;
    QVector<double> &d_e;
    std::atomic<double> &d_counter;
    std::vector<double *> d_rows;
    std::vector<double> d_h;
    std::vector<double> d_diagonal;
    std::vector<double> d_partial;
    std::vector<double> d_packedRight;
    std::vector<double> d_V;
    std::vector<double> d_T;
    std::vector<double> d_gram;
    std::vector<const double *> d_vRows;
    std::vector<double> d_packedV;
    std::vector<double> d_packedVt;
    std::function<bool()> d_stopRequested;
};

} // namespace

void Detail::tridiagonalTileProduct(bool add, double *const *C, int rows, int width,
    const double *const *L, int t0, const double *const *R, int K)
{
    std::vector<double> packed(stripsSize(K, width));
    packStrips(R, K, 0, width, packed.data());
    const size_t stripStride = static_cast<size_t>(Strip) * K;
    if (add)
        productAdd(C, rows, 0, width, L, t0, packed.data(), K, stripStride);
    else
        productSubtract(C, rows, 0, width, L, t0, packed.data(), K, stripStride);
}

void tred2_multiThreaded(
    Matrix &A, QVector<double> &d, QVector<double> &e, std::atomic<double> &counter)
{
    tred2_multiThreaded(A, d, e, counter, {});
}

void tred2_multiThreaded(Matrix &A, QVector<double> &d, QVector<double> &e,
    std::atomic<double> &counter, const std::function<bool()> &stopRequested)
{
    counter.store(0.0);
    if (A.isEmpty()) {
        d.clear();
        e.clear();
        return;
    }
    Tridiagonaliser reduction(A, d, e, counter);
    reduction.setStopRequest(stopRequested);
    reduction.run(A);
}

void tred2_multiThreaded(Matrix &A, QVector<double> &d, QVector<double> &e)
{
    std::atomic<double> scratch { 0.0 };
    tred2_multiThreaded(A, d, e, scratch);
}

namespace {

// The k largest eigenpairs of the tridiagonal (d, e[1..]) by LAPACK, eigenvalues largest first;
// Z receives the eigenvectors column-major, ascending as LAPACK lists them. d and e are consumed.
int tridiagonalEigenpairs(QVector<double> &d, QVector<double> &e, int k,
    QVector<double> &eigenvalues, std::vector<double> &Z)
{
    const int n = d.size();
    std::vector<int> isuppz(static_cast<size_t>(2 * std::max(n, 1)), 0);
    std::vector<double> W(static_cast<size_t>(std::max(n, 1)), 0.0);
    Z.assign(static_cast<size_t>(std::max(n, 1)) * static_cast<size_t>(std::max(k, 1)), 0.0);
    if (!e.isEmpty())
        e.removeFirst();
    e.append(0.0);

    const char jobz = 'v';
    // All pairs by index are all pairs; LAPACK finds them without bisection that way.
    const char range = k == n ? 'a' : 'i';
    const double vl = 0.0;
    const double vu = 0.0;
    const int il = n - k + 1;
    const int iu = n;
    const double abstol = 0.0;
    int m = 0;
    const int ldz = std::max(n, 1);
    double workQuery = 0.0;
    int iworkQuery = 0;
    int lwork = -1;
    int liwork = -1;
    int info = 0;
    const BlasThreads::Caller caller;
    dstegr_(&jobz, &range, &n, d.data(), e.data(), &vl, &vu, &il, &iu, &abstol, &m, W.data(),
        Z.data(), &ldz, isuppz.data(), &workQuery, &lwork, &iworkQuery, &liwork, &info, 1, 1);
    lwork = std::max(1, static_cast<int>(workQuery));
    liwork = std::max(1, iworkQuery);
    {
        std::vector<double> work(static_cast<size_t>(lwork), 0.0);
        std::vector<int> iwork(static_cast<size_t>(liwork), 0);
        info = 0;
        dstegr_(&jobz, &range, &n, d.data(), e.data(), &vl, &vu, &il, &iu, &abstol, &m, W.data(),
            Z.data(), &ldz, isuppz.data(), work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1);
    }
    d.clear();
    e.clear();

    // LAPACK lists the selected eigenvalues ascending; the result is largest first.
    eigenvalues.resize(k);
    for (int c = 0; c < k; ++c)
        eigenvalues[c] = W[static_cast<size_t>(k - 1 - c)];
    return info;
}

} // namespace

int eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(
    QVector<double> &d, QVector<double> &e, int k, QVector<double> &eigenvalues, Matrix &Q)
{
    const int n = d.size();
    // A count outside 1 .. n (none of none is the empty decomposition) is refused with the code
    // LAPACK gives its IL = n - k + 1, before anything reads past the n eigenvalues.
    if (k < 0 || k > n || (k == 0 && n > 0)) {
        d.clear();
        e.clear();
        eigenvalues.clear();
        return -8;
    }
    std::vector<double> Z;
    const int info = tridiagonalEigenpairs(d, e, k, eigenvalues, Z);
    // Z' in strips of 8 columns, columns reversed to follow the eigenvalues.
    std::vector<double> zPrime(stripsSize(n, k), 0.0);
    for (int c = 0; c < k; ++c) {
        const double *column = Z.data() + static_cast<size_t>(k - 1 - c) * n;
        double *strip = zPrime.data() + static_cast<size_t>(c / Strip) * Strip * n + c % Strip;
        for (int j = 0; j < n; ++j)
            strip[Strip * j] = column[j];
    }
    multiplyRowsInPlace(Q, zPrime.data(), k);
    return info;
}

int eigenSym(Matrix &A, QVector<double> &eigenvalues)
{
    QVector<double> d;
    QVector<double> e;
    tred2(A, d, e);
    return eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(d, e, A.size(), eigenvalues, A);
}

int eigenSym_multiThreaded(Matrix &A, QVector<double> &eigenvalues)
{
    QVector<double> d;
    QVector<double> e;
    const int n = A.size();
    if (n == 0) {
        tred2_multiThreaded(A, d, e);
        return eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(d, e, n, eigenvalues, A);
    }
    // The reflectors go straight onto the tridiagonal eigenvectors, Q·Z' = P(n-1)···P(2)·Z',
    // which spares building Q: the same eigenvectors for two thirds of the work.
    std::atomic<double> scratch { 0.0 };
    Tridiagonaliser reduction(A, d, e, scratch);
    reduction.reduceOnly();
    std::vector<double> Z;
    const int info = tridiagonalEigenpairs(d, e, n, eigenvalues, Z);
    // Row c of the column-major Z is eigenvector c of T, transposed.
    std::vector<double *> rows(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        rows[static_cast<size_t>(c)] = Z.data() + static_cast<size_t>(c) * n;
    reduction.applyQTransposed(rows.data(), n);
    // Column n-1-c of A is eigenvector c: largest eigenvalue first. Copied in tiles.
    constexpr int Tile = 32;
    for (int j0 = 0; j0 < n; j0 += Tile)
        for (int c0 = 0; c0 < n; c0 += Tile)
            for (int j = j0; j < std::min(n, j0 + Tile); ++j) {
                double *target = A[j].data();
                for (int c = c0; c < std::min(n, c0 + Tile); ++c)
                    target[n - 1 - c] = rows[static_cast<size_t>(c)][j];
            }
    return info;
}

} // namespace MatrixOperations
