// The multithreaded Householder tridiagonalisation, blocked so that most of its work runs in
// cache-resident matrix-matrix kernels.
//
// Reduction: the rows are reduced from the last one down in panels of PanelWidth steps. Inside a
// panel, step i reads its row with the panel's earlier rank-2 updates applied on the fly, and its
// product A·u is taken on the stored lower triangle, corrected by the panel's earlier steps; the
// leading rows receive the panel's updates together, A -= U·Wᵀ + W·Uᵀ, as one product with an inner
// dimension of 2·PanelWidth. Accumulation: Q = P(n-1)···P(2) is built by applying PanelWidth
// reflectors at a time in the compact form I - V·T·Vᵀ.
//
// All arithmetic is double, without fused multiply-adds; the results agree with the
// single-threaded extended-precision form up to rounding.

#include "matrixoperations.h"

#include "lapack.h"

#include <QFutureSynchronizer>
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

typedef double v4d __attribute__((vector_size(32)));

[[gnu::always_inline]] inline v4d load4(const double *p)
{
    v4d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store4(double *p, v4d v)
{
    std::memcpy(p, &v, sizeof v);
}

[[gnu::always_inline]] inline double sum4(v4d v)
{
    return (v[0] + v[1]) + (v[2] + v[3]);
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
    auto work = [&next, items, &body](int task) {
        for (int item = next.fetch_add(1); item < items; item = next.fetch_add(1))
            body(task, item);
    };
    QFutureSynchronizer<void> synchronizer;
    for (int t = 1; t < tasks; ++t)
        synchronizer.addFuture(QtConcurrent::run([&work, t]() { work(t); }));
    work(0);
    synchronizer.waitForFinished();
}

// C[r][j..j+8) ±= Σ_t L[r·ldl + t]·R[t][j..j+8) for four rows, the tile held in registers.
// Each sum starts at +0 and adds its products for t ascending, one rounding per product and
// per addition.
template <bool Add>
[[gnu::always_inline]] inline void tile4x8(
    double *const *C, int j, const double *L, int ldl, const double *const *R, int K)
{
    const double *l0 = L;
    const double *l1 = L + ldl;
    const double *l2 = L + 2 * ldl;
    const double *l3 = L + 3 * ldl;
    v4d a0 = { 0.0, 0.0, 0.0, 0.0 };
    v4d b0 = a0, a1 = a0, b1 = a0, a2 = a0, b2 = a0, a3 = a0, b3 = a0;
    for (int t = 0; t < K; ++t) {
        const double *r = R[t] + j;
        const v4d x = load4(r);
        const v4d y = load4(r + 4);
        const double s0 = l0[t];
        const double s1 = l1[t];
        const double s2 = l2[t];
        const double s3 = l3[t];
        a0 = x * s0 + a0;
        b0 = y * s0 + b0;
        a1 = x * s1 + a1;
        b1 = y * s1 + b1;
        a2 = x * s2 + a2;
        b2 = y * s2 + b2;
        a3 = x * s3 + a3;
        b3 = y * s3 + b3;
    }
    const v4d lo[4] = { a0, a1, a2, a3 };
    const v4d hi[4] = { b0, b1, b2, b3 };
    for (int q = 0; q < 4; ++q) {
        double *c = C[q] + j;
        if (Add) {
            store4(c, load4(c) + lo[q]);
            store4(c + 4, load4(c + 4) + hi[q]);
        } else {
            store4(c, load4(c) - lo[q]);
            store4(c + 4, load4(c + 4) - hi[q]);
        }
    }
}

template <bool Add>
[[gnu::always_inline]] inline void tile1x8(
    double *const *C, int j, const double *L, const double *const *R, int K)
{
    v4d a0 = { 0.0, 0.0, 0.0, 0.0 };
    v4d b0 = a0;
    for (int t = 0; t < K; ++t) {
        const double *r = R[t] + j;
        const double s = L[t];
        a0 = load4(r) * s + a0;
        b0 = load4(r + 4) * s + b0;
    }
    double *c = *C + j;
    if (Add) {
        store4(c, load4(c) + a0);
        store4(c + 4, load4(c + 4) + b0);
    } else {
        store4(c, load4(c) - a0);
        store4(c + 4, load4(c + 4) - b0);
    }
}

// C[r][j0..j1) ±= Σ_t L[r·ldl + t]·R[t][j] for r < rows.
template <bool Add>
[[gnu::always_inline]] inline void productBody(double *const *C, int rows, int j0, int j1,
    const double *L, int ldl, const double *const *R, int K)
{
    int j = j0;
    for (; j + 8 <= j1; j += 8) {
        int r = 0;
        for (; r + 4 <= rows; r += 4)
            tile4x8<Add>(C + r, j, L + r * ldl, ldl, R, K);
        for (; r < rows; ++r)
            tile1x8<Add>(C + r, j, L + r * ldl, R, K);
    }
    for (int r = 0; r < rows; ++r) {
        const double *l = L + r * ldl;
        for (int c = j; c < j1; ++c) {
            double acc = 0.0;
            for (int t = 0; t < K; ++t)
                acc = l[t] * R[t][c] + acc;
            C[r][c] = Add ? C[r][c] + acc : C[r][c] - acc;
        }
    }
}

__attribute__((target_clones("avx2", "default"))) void productAdd(double *const *C, int rows,
    int j0, int j1, const double *L, int ldl, const double *const *R, int K)
{
    productBody<true>(C, rows, j0, j1, L, ldl, R, K);
}

__attribute__((target_clones("avx2", "default"))) void productSubtract(double *const *C, int rows,
    int j0, int j1, const double *L, int ldl, const double *const *R, int K)
{
    productBody<false>(C, rows, j0, j1, L, ldl, R, K);
}

// y[0..r1) += A[r0..r1) rows of the symmetric matrix stored in its lower triangle, times u:
// each row j adds its dot product with u to y[j] and u[j] times itself to y[0..j).
__attribute__((target_clones("avx2", "default"))) void lowerSymmetricRows(
    const double *const *a, const double *u, double *y, int r0, int r1)
{
    for (int j = r0; j < r1; ++j) {
        const double *row = a[j];
        const double uj = u[j];
        v4d s = { 0.0, 0.0, 0.0, 0.0 };
        int c = 0;
        for (; c + 4 <= j; c += 4) {
            const v4d x = load4(row + c);
            store4(y + c, x * uj + load4(y + c));
            s = x * load4(u + c) + s;
        }
        double tail = 0.0;
        for (; c < j; ++c) {
            y[c] = row[c] * uj + y[c];
            tail = row[c] * u[c] + tail;
        }
        y[j] = y[j] + (sum4(s) + tail + row[j] * uj);
    }
}

__attribute__((target_clones("avx2", "default"))) double dot(
    const double *x, const double *y, int n)
{
    v4d s = { 0.0, 0.0, 0.0, 0.0 };
    int c = 0;
    for (; c + 4 <= n; c += 4)
        s = load4(x) * load4(y) + s, x += 4, y += 4;
    double tail = 0.0;
    for (; c < n; ++c)
        tail = *x++ * *y++ + tail;
    return sum4(s) + tail;
}

// Q (n rows) becomes Q·Z for Z row-major n × k. Each output row needs only its own row of Q, so
// blocks of rows are computed aside, in cache-sized slices of the inner dimension, and written
// back.
void multiplyRowsInPlace(Matrix &Q, const double *Z, int k)
{
    const int n = Q.size();
    FunctionsForMultiThreading::detachMatrix(Q);
    std::vector<const double *> zRows(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t)
        zRows[static_cast<size_t>(t)] = Z + static_cast<size_t>(t) * k;
    QVector<double> *q = Q.data();
    constexpr int BlockRows = 16;
    constexpr int Depth = 256;
    const int blocks = (n + BlockRows - 1) / BlockRows;
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const double *const *R = zRows.data();
    parallelItems(blocks, n < ParallelFrom ? 1 : threads, [=](int, int block) {
        const int r0 = block * BlockRows;
        const int rows = std::min(BlockRows, n - r0);
        std::vector<double> left(static_cast<size_t>(rows) * n);
        std::vector<double> out(static_cast<size_t>(rows) * k, 0.0);
        double *outRows[BlockRows];
        for (int r = 0; r < rows; ++r) {
            std::copy(q[r0 + r].constData(), q[r0 + r].constData() + n,
                left.data() + static_cast<size_t>(r) * n);
            outRows[r] = out.data() + static_cast<size_t>(r) * k;
        }
        for (int t0 = 0; t0 < n; t0 += Depth)
            productAdd(outRows, rows, 0, k, left.data() + t0, n, R + t0, std::min(Depth, n - t0));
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

    void run()
    {
        d_d.resize(d_n);
        d_e.resize(d_n);
        reduce();
        accumulate();
        d_e[0] = 0.0;
    }

private:
    double *row(int i) const
    {
        return d_rows[static_cast<size_t>(i)];
    }

    // p[0..m) = A[0..m)[0..m)·u from the stored lower triangle.
    void symmetricProduct(const double *u, int m, double *p)
    {
        double *const *a = d_rows.data();
        const int tasks = m < ParallelFrom ? 1 : d_threads;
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
        while (i >= 0) {
            const int bottom = std::max(0, i - PanelWidth + 1);
            int steps = 0;
            bool reflected = false;
            for (; i >= bottom; --i, ++steps) {
                double *x = row(i);
                // The panel's earlier updates, on this row only.
                for (int q = 0; q < steps; ++q) {
                    const double *uq = &U[q * sn];
                    const double *wq = &W[q * sn];
                    const double ui = uq[i];
                    const double wi = wq[i];
                    for (int c = 0; c <= i; ++c)
                        x[c] = x[c] - (ui * wq[c] + wi * uq[c]);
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
                    const double a1 = wu[static_cast<size_t>(q)];
                    const double a2 = uu[static_cast<size_t>(q)];
                    for (int c = 0; c < i; ++c)
                        ws[c] = ws[c] - (uq[c] * a1 + wq[c] * a2);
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
        double *const *a = d_rows.data();
        const double *L = packed.data();
        const double *const *R = right.data();
        const int blocks = (m + 3) / 4;
        parallelItems(blocks, m < ParallelFrom ? 1 : d_threads, [=](int, int item) {
            const int r = (blocks - 1 - item) * 4;
            const int rows = std::min(4, m - r);
            productSubtract(a + r, rows, 0, r + rows, L + static_cast<size_t>(r) * K, K, R, K);
        });
    }

    // Q = P(n-1)···P(2), reflector i being I - u·uᵀ/h with u = row i [0, i) and h = d_h[i].
    void accumulate()
    {
        const int n = d_n;
        const size_t sn = static_cast<size_t>(n);
        std::vector<double> V(PanelWidth * sn, 0.0);
        std::vector<double> packedV;
        std::vector<double> T(PanelWidth * PanelWidth);
        std::vector<double> gram(PanelWidth * PanelWidth);
        std::vector<double> Y(PanelWidth * sn);
        std::vector<double *> yRows(PanelWidth);
        std::vector<const double *> zRows(PanelWidth);
        for (int s = 0; s < PanelWidth; ++s) {
            yRows[static_cast<size_t>(s)] = &Y[s * sn];
            zRows[static_cast<size_t>(s)] = &Y[s * sn];
        }

        int counted = 0;
        int m = 1; // Q so far fills rows and columns [0, m)
        row(0)[0] = 1.0;
        for (int b0 = 2; b0 < n; b0 += PanelWidth) {
            const int b1 = std::min(n, b0 + PanelWidth);
            const int p = b1 - b0;
            const int m1 = b1 - 1;
            bool any = false;
            for (int s = 0; s < p; ++s) {
                const int i = b0 + s;
                double *v = &V[s * sn];
                const double h = d_h[static_cast<size_t>(i)];
                if (h != 0.0) {
                    std::copy(row(i), row(i) + i, v);
                    any = true;
                } else {
                    std::fill(v, v + i, 0.0);
                }
                std::fill(v + i, v + m1, 0.0);
            }
            extendIdentity(m, m1);
            m = m1;
            if (any)
                applyBlock(b0, p, m1, V, packedV, T, gram, yRows, zRows);
            for (; counted < b1; ++counted)
                addToCounter(d_counter, accumulationWork(counted, n));
        }
        extendIdentity(m, n);
        for (; counted < n; ++counted)
            addToCounter(d_counter, accumulationWork(counted, n));
        for (int i = 0; i < n; ++i)
            d_d[i] = d_diagonal[static_cast<size_t>(i)];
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
    void applyBlock(int b0, int p, int m1, const std::vector<double> &V,
        std::vector<double> &packedV, std::vector<double> &T, std::vector<double> &gram,
        const std::vector<double *> &yRows, const std::vector<const double *> &zRows)
    {
        const size_t sn = static_cast<size_t>(d_n);
        for (int s = 0; s < p; ++s)
            for (int q = 0; q < s; ++q)
                gram[static_cast<size_t>(s * p + q)] = dot(&V[s * sn], &V[q * sn], b0 + q);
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
        packedV.resize(static_cast<size_t>(m1) * static_cast<size_t>(p));
        for (int r = 0; r < m1; ++r)
            for (int s = 0; s < p; ++s)
                packedV[static_cast<size_t>(r) * p + s] = V[s * sn + r];

        double *const *a = d_rows.data();
        double *const *y = yRows.data();
        const double *v = V.data();
        const double *t = T.data();
        const int ldv = d_n;
        // Y = T·(Vᵀ·Q), by column chunks.
        constexpr int Columns = 64;
        constexpr int Depth = 256;
        const int chunks = (m1 + Columns - 1) / Columns;
        const int tasks = m1 < ParallelFrom ? 1 : d_threads;
        parallelItems(chunks, tasks, [=](int, int chunk) {
            const int j0 = chunk * Columns;
            const int j1 = std::min(m1, j0 + Columns);
            for (int s = 0; s < p; ++s)
                std::fill(y[s] + j0, y[s] + j1, 0.0);
            for (int t0 = 0; t0 < m1; t0 += Depth)
                productAdd(y, p, j0, j1, v + t0, ldv, a + t0, std::min(Depth, m1 - t0));
            // T is lower triangular: row s of T·Y needs rows q ≤ s, so go from the last row up.
            double z[Columns];
            for (int s = p - 1; s >= 0; --s) {
                const double *ts = t + static_cast<size_t>(s) * p;
                for (int c = j0; c < j1; ++c) {
                    double sum = 0.0;
                    for (int q = 0; q <= s; ++q)
                        sum += ts[q] * y[q][c];
                    z[c - j0] = sum;
                }
                std::copy(z, z + (j1 - j0), y[s] + j0);
            }
        });
        // Q -= V·Y.
        const double *L = packedV.data();
        const double *const *R = zRows.data();
        const int blocks = (m1 + 3) / 4;
        parallelItems(blocks, tasks, [=](int, int item) {
            const int r = item * 4;
            const int rows = std::min(4, m1 - r);
            productSubtract(a + r, rows, 0, m1, L + static_cast<size_t>(r) * p, p, R, p);
        });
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
};

} // namespace

void tred2_multiThreaded(
    Matrix &A, QVector<double> &d, QVector<double> &e, std::atomic<double> &counter)
{
    counter.store(0.0);
    if (A.isEmpty()) {
        d.clear();
        e.clear();
        return;
    }
    Tridiagonaliser(A, d, e, counter).run();
}

void tred2_multiThreaded(Matrix &A, QVector<double> &d, QVector<double> &e)
{
    std::atomic<double> scratch { 0.0 };
    tred2_multiThreaded(A, d, e, scratch);
}

int eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(
    QVector<double> &d, QVector<double> &e, int k, QVector<double> &eigenvalues, Matrix &Q)
{
    const int n = d.size();
    std::vector<int> isuppz(static_cast<size_t>(2 * std::max(n, 1)), 0);
    std::vector<double> W(static_cast<size_t>(std::max(n, 1)), 0.0);
    std::vector<double> Z(
        static_cast<size_t>(std::max(n, 1)) * static_cast<size_t>(std::max(k, 1)), 0.0);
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
    // Z' row-major, columns reversed to follow the eigenvalues; copied in tiles.
    std::vector<double> zPrime(static_cast<size_t>(n) * static_cast<size_t>(k));
    constexpr int Tile = 32;
    for (int j0 = 0; j0 < n; j0 += Tile)
        for (int c0 = 0; c0 < k; c0 += Tile)
            for (int c = c0; c < std::min(k, c0 + Tile); ++c) {
                const double *column = Z.data() + static_cast<size_t>(k - 1 - c) * n;
                for (int j = j0; j < std::min(n, j0 + Tile); ++j)
                    zPrime[static_cast<size_t>(j) * k + c] = column[j];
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
    tred2_multiThreaded(A, d, e);
    return eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(d, e, A.size(), eigenvalues, A);
}

} // namespace MatrixOperations
