#include "fasticaestimation.h"

#include "baseworkerclass.h"
#include "fasticaelementfunctions.h"
#include "functionsformultithreading.h"
#include "independentcomponentanalysisworkerclass.h"
#include "mathdescriptives.h"
#include "matrixoperations.h"
#include "vectoroperations.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace FastICAEstimation {

Preparation prepare(int m, double p, double mu0, bool stabilizationMode, int code)
{
    Preparation result;
    result.proportion = p * m < 1000.0 ? std::min(1000.0 / m, 1.0) : p;
    result.subsetSize = static_cast<int>(std::floor(result.proportion * m));
    result.stabilization = stabilizationMode || mu0 != 1.0;
    result.startCode = code + (result.proportion != 1.0 ? 2 : 0) + (result.stabilization ? 1 : 0);
    result.finetuneCode = code + 1;
    result.finetuneMu = 0.01 * mu0;
    return result;
}

bool converged(ControlForm form, double epsilon, double minAbsCos)
{
    const double change = 1.0 - minAbsCos;
    return epsilon > (form == ControlForm::pool ? std::abs(change) : change);
}

double controlStepSize(ControlForm form, StepState &state, int i, int maximumIterations,
                       double mu0, double epsilon, double minAbsCos2, int searchTimeConstant,
                       bool stabilization, StepWarning *warning)
{
    if (warning)
        *warning = StepWarning::none;
    if (!stabilization)
        return state.mu;
    double newMu = state.mu;
    if (state.strokeStepSize != 0.0) {
        newMu = state.strokeStepSize;
        const double tolerance = form == ControlForm::pool ? 2.220446049250313e-16 : epsilon;
        if (std::abs(state.strokeStepSize - 1.0) < tolerance && state.activeCode % 2 == 1)
            --state.activeCode;
        state.strokeStepSize = 0.0;
    } else if (epsilon > std::abs(1.0 - minAbsCos2)) {
        // B came back to where it stood two iterations earlier.
        if (warning)
            *warning = StepWarning::stroke;
        state.strokeStepSize = state.mu;
        newMu = state.mu / 2;
        if (state.activeCode % 2 == 0)
            ++state.activeCode;
    } else if (!state.takingLong && i > maximumIterations / 2) {
        if (warning)
            *warning = StepWarning::takingLong;
        state.takingLong = true;
        newMu = state.mu / 2;
        if (state.activeCode % 2 == 0)
            ++state.activeCode;
    }
    if (searchTimeConstant != -1)
        newMu = mu0 / (static_cast<double>(i) / static_cast<double>(searchTimeConstant) + 1.0);
    return newMu;
}

namespace {

using namespace FastICAElementFunctions;

struct Identity
{
    double operator()(double x) const { return x; }
};

// A row-major matrix of doubles in one allocation: an update's temporaries have a row per
// sample, and a QVector per row costs a malloc in a pool task and a free in the calling thread
// for every sample of every iteration. A table over a workspace reuses its storage.
class Table
{
public:
    Table(int rows, int columns) : d_rows(rows), d_columns(columns)
    {
        d_own.resize(size());
        d_values = d_own.data();
    }
    // Over a workspace buffer, whose values are undefined until written.
    Table(UpdateBuffer &storage, int rows, int columns) : d_rows(rows), d_columns(columns)
    {
        d_values = storage.atLeast(size());
    }
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    int rows() const { return d_rows; }
    int columns() const { return d_columns; }
    double *row(int i) { return d_values + static_cast<size_t>(i) * d_columns; }
    const double *row(int i) const { return d_values + static_cast<size_t>(i) * d_columns; }

private:
    size_t size() const
    {
        return static_cast<size_t>(std::max(d_rows, 0)) * static_cast<size_t>(std::max(d_columns, 0));
    }

    std::vector<double> d_own;
    int d_rows;
    int d_columns;
    double *d_values = nullptr;
};

void flatten(const Matrix &M, Table &out)
{
    for (int i = 0; i < M.size(); ++i)
        std::copy_n(M.at(i).constData(), out.columns(), out.row(i));
}

// Adds rows [first, last) of terms into partial, row after row. Four columns at a time keep
// their long double sums in registers; through memory every addition would store and reload
// ten bytes.
void addTermRows(const Table &terms, int first, int last, int columns, long double *partial)
{
    int j = 0;
    for (; j + 4 <= columns; j += 4) {
        long double a0 = partial[j];
        long double a1 = partial[j + 1];
        long double a2 = partial[j + 2];
        long double a3 = partial[j + 3];
        for (int t = first; t < last; ++t) {
            const double *q = terms.row(t) + j;
            a0 += q[0];
            a1 += q[1];
            a2 += q[2];
            a3 += q[3];
        }
        partial[j] = a0;
        partial[j + 1] = a1;
        partial[j + 2] = a2;
        partial[j + 3] = a3;
    }
    for (; j < columns; ++j) {
        long double a = partial[j];
        for (int t = first; t < last; ++t)
            a += terms.row(t)[j];
        partial[j] = a;
    }
}

// Row blocks and column sums in the calling thread: one block, sums in long double over the
// rows in order.
struct CallingThreadExecutor
{
    template<typename BlockBody>
    void forBlocks(int rows, const BlockBody &body) const
    {
        if (rows > 0)
            body(0, rows);
    }

    template<typename BlockBody>
    void forSampleRows(int rows, const BlockBody &body) const
    {
        forBlocks(rows, body);
    }

    // compute(first, last) fills rows [first, last) of its tables and of terms; the result is
    // the column sums of terms. The terms are added while their rows are still in cache.
    template<typename Compute>
    QVector<double> sumsOfRows(int rows, int columns, const Table &terms,
                               const Compute &compute) const
    {
        constexpr int Chunk = 64;
        std::vector<long double> partial(static_cast<size_t>(columns), 0.0L);
        for (int t0 = 0; t0 < rows; t0 += Chunk) {
            const int t1 = std::min(t0 + Chunk, rows);
            compute(t0, t1);
            addTermRows(terms, t0, t1, columns, partial.data());
        }
        QVector<double> result(columns);
        for (int j = 0; j < columns; ++j)
            result[j] = static_cast<double>(partial[static_cast<size_t>(j)]);
        return result;
    }
};

// Pool threads that stay with one update from its first stage to its last. An update runs
// three to four short stages back to back, and waking idle pool threads for each costs about
// as much as a stage's arithmetic; the crew wakes once per update and waits between stages by
// spinning. The calling thread takes work items too, so a crew that never gets a pool thread
// (a busy pool, or a call from inside a pool task) still finishes every stage.
class StageCrew
{
public:
    explicit StageCrew(int helpers)
    {
        // Fewer helpers where no memory is left for one: the calling thread works too.
        try {
            for (int h = 0; h < helpers; ++h)
                d_helpers.run([this]() { help(); });
        } catch (const std::bad_alloc &) {
        }
    }
    ~StageCrew()
    {
        d_quit.store(true);
        d_epoch.fetch_add(1);
        {
            std::lock_guard<std::mutex> lock(d_mutex);
        }
        d_wake.notify_all();
        // A helper no pool thread began runs here, sees the quit and returns at once.
        try {
            d_helpers.wait();
        } catch (...) {
        }
    }
    StageCrew(const StageCrew &) = delete;
    StageCrew &operator=(const StageCrew &) = delete;

    // Calls body(i) for every i in [0, count) and returns when all calls have returned.
    template<typename Body>
    void run(int count, const Body &body)
    {
        if (count <= 0)
            return;
        Stage stage;
        stage.call = [](const void *context, int i) {
            (*static_cast<const Body *>(context))(i);
        };
        stage.context = &body;
        stage.count = count;
        d_current.store(&stage);
        d_epoch.fetch_add(1);
        if (d_sleepers.load() > 0) {
            {
                std::lock_guard<std::mutex> lock(d_mutex);
            }
            d_wake.notify_all();
        }
        work(stage);
        while (stage.finished.load() < count)
            pause();
        // No helper may still be reading the stage once it leaves this frame.
        d_current.store(nullptr);
        while (d_inside.load() > 0)
            pause();
        if (stage.failed.load())
            std::rethrow_exception(stage.error);
    }

private:
    struct Stage
    {
        void (*call)(const void *context, int i) = nullptr;
        const void *context = nullptr;
        int count = 0;
        std::atomic<int> next { 0 };
        std::atomic<int> finished { 0 };
        // The first item to throw: the others are skipped, counted as finished.
        std::atomic<bool> failed { false };
        std::mutex errorMutex;
        std::exception_ptr error;
    };

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    static void work(Stage &stage)
    {
        for (int i = stage.next.fetch_add(1); i < stage.count; i = stage.next.fetch_add(1)) {
            if (!stage.failed.load()) {
                try {
                    stage.call(stage.context, i);
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(stage.errorMutex);
                    if (!stage.failed.load())
                        stage.error = std::current_exception();
                    stage.failed.store(true);
                }
            }
            stage.finished.fetch_add(1);
        }
    }

    void help()
    {
        // About a millisecond of spinning covers the gaps inside an update; longer gaps sleep.
        constexpr int spinsBeforeSleep = 20000;
        unsigned seen = 0;
        for (;;) {
            unsigned epoch = d_epoch.load();
            for (int spin = 0; epoch == seen && spin < spinsBeforeSleep; ++spin) {
                pause();
                epoch = d_epoch.load();
            }
            if (epoch == seen) {
                std::unique_lock<std::mutex> lock(d_mutex);
                d_sleepers.fetch_add(1);
                d_wake.wait(lock, [this, seen]() { return d_epoch.load() != seen; });
                d_sleepers.fetch_sub(1);
                continue;
            }
            seen = epoch;
            if (d_quit.load())
                return;
            // Entering before reading the stage lets run() know when no helper holds it.
            d_inside.fetch_add(1);
            if (Stage *stage = d_current.load())
                work(*stage);
            d_inside.fetch_sub(1);
        }
    }

    FunctionsForMultiThreading::TaskGroup d_helpers;
    std::atomic<Stage *> d_current { nullptr };
    std::atomic<unsigned> d_epoch { 0 };
    std::atomic<int> d_inside { 0 };
    std::atomic<int> d_sleepers { 0 };
    std::atomic<bool> d_quit { false };
    std::mutex d_mutex;
    std::condition_variable d_wake;
};

// The same on the global pool, run by a crew. The rows of a matrix of samples go in items of
// some hundred rows, so that a helper that joins late takes fewer of them; the column sums add
// the partials of the blocks of createIndexBlocksForMultiThreading, in the order in which the
// blocks finish.
struct PoolExecutor
{
    StageCrew *crew;
    int threads;

    // The c-row products with the samples: every block streams all samples' rows, so a block
    // of fewer than five rows moves more memory than it computes.
    template<typename BlockBody>
    void forBlocks(int rows, const BlockBody &body) const
    {
        if (rows <= 0)
            return;
        constexpr int MinimumRows = 5;
        const QList<QPair<int, int>> blocks =
                FunctionsForMultiThreading::createIndexBlocksForMultiThreading(
                        rows, std::min(threads, (rows + MinimumRows - 1) / MinimumRows));
        crew->run(blocks.size(), [&blocks, &body](int b) {
            body(blocks.at(b).first, blocks.at(b).second);
        });
    }

    template<typename BlockBody>
    void forSampleRows(int rows, const BlockBody &body) const
    {
        if (rows <= 0)
            return;
        constexpr int MinimumRows = 64;
        const int items = std::max(1, std::min(rows / MinimumRows, 8 * threads));
        crew->run(items, [rows, items, &body](int i) {
            const int first = static_cast<int>(static_cast<qint64>(rows) * i / items);
            const int last = static_cast<int>(static_cast<qint64>(rows) * (i + 1) / items);
            body(first, last);
        });
    }

    template<typename Compute>
    QVector<double> sumsOfRows(int rows, int columns, const Table &terms,
                               const Compute &compute) const
    {
        QVector<double> result(columns, 0.0);
        if (rows <= 0)
            return result;
        forSampleRows(rows, compute);
        double *out = result.data();
        std::mutex mutex;
        const QList<QPair<int, int>> blocks =
                FunctionsForMultiThreading::createIndexBlocksForMultiThreading(rows, threads);
        crew->run(blocks.size(), [&](int b) {
            std::vector<long double> partial(static_cast<size_t>(columns), 0.0L);
            addTermRows(terms, blocks.at(b).first, blocks.at(b).second, columns, partial.data());
            std::lock_guard<std::mutex> lock(mutex);
            for (int j = 0; j < columns; ++j)
                out[j] = static_cast<double>(partial[static_cast<size_t>(j)] + out[j]);
        });
        return result;
    }
};

typedef double v4d __attribute__((vector_size(32)));

// The vector helpers are always inlined: the vector calling convention that GCC warns about
// never applies (to the end of the file, where the templates are instantiated).
#pragma GCC diagnostic ignored "-Wpsabi"
// a·b + c with one rounding, lane by lane: in the kernels compiled for FMA the four lanes become
// one vector instruction, and elsewhere std::fma gives the same bits. The products of the update
// are fused this way throughout; every sum keeps its order.
[[gnu::always_inline]] inline v4d fusedMultiplyAdd(v4d a, v4d b, v4d c)
{
    return v4d { std::fma(a[0], b[0], c[0]), std::fma(a[1], b[1], c[1]), std::fma(a[2], b[2], c[2]),
        std::fma(a[3], b[3], c[3]) };
}

[[gnu::always_inline]] inline v4d broadcast(double x)
{
    return v4d { x, x, x, x };
}

// Columns [j0, j0 + 4·V) of pre(a)·R for two rows a0, a1 of length K, the sums held in 2·V
// vector registers over all k: each element still adds its terms for k ascending from +0.0, each
// term fused with its product, and the two rows share every load of R. With a1 null only a0's
// row is computed.
template<int V, typename Pre>
[[gnu::always_inline]] inline void rowTimesTile(const double *a0, const double *a1, int K,
                                                const Table &R, int j0, double *out0,
                                                double *out1, const Pre &pre)
{
    v4d s0[V];
    v4d s1[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        s0[v] = v4d { 0.0, 0.0, 0.0, 0.0 };
        s1[v] = v4d { 0.0, 0.0, 0.0, 0.0 };
    }
    for (int k = 0; k < K; ++k) {
        const double *r = R.row(k) + j0;
        const v4d x0 = broadcast(pre(a0[k]));
        const v4d x1 = broadcast(a1 ? pre(a1[k]) : 0.0);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            v4d rv;
            std::memcpy(&rv, r + 4 * v, sizeof rv);
            s0[v] = fusedMultiplyAdd(rv, x0, s0[v]);
            s1[v] = fusedMultiplyAdd(rv, x1, s1[v]);
        }
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
        std::memcpy(out0 + j0 + 4 * v, &s0[v], sizeof s0[v]);
        if (a1)
            std::memcpy(out1 + j0 + 4 * v, &s1[v], sizeof s1[v]);
    }
}

// pre(a0)·R (and pre(a1)·R) in tiles of sixteen columns, then of four, then one by one.
template<typename Pre>
[[gnu::always_inline]] inline void rowTimesPair(const double *a0, const double *a1, int K,
                                                const Table &R, double *out0, double *out1,
                                                const Pre &pre)
{
    const int q = R.columns();
    int j = 0;
    for (; j + 16 <= q; j += 16)
        rowTimesTile<4>(a0, a1, K, R, j, out0, out1, pre);
    switch ((q - j) / 4) {
    case 3: rowTimesTile<3>(a0, a1, K, R, j, out0, out1, pre); break;
    case 2: rowTimesTile<2>(a0, a1, K, R, j, out0, out1, pre); break;
    case 1: rowTimesTile<1>(a0, a1, K, R, j, out0, out1, pre); break;
    default: break;
    }
    j += (q - j) / 4 * 4;
    for (; j < q; ++j) {
        double s0 = 0.0;
        double s1 = 0.0;
        for (int k = 0; k < K; ++k) {
            s0 = std::fma(R.row(k)[j], pre(a0[k]), s0);
            if (a1)
                s1 = std::fma(R.row(k)[j], pre(a1[k]), s1);
        }
        out0[j] = s0;
        if (a1)
            out1[j] = s1;
    }
}

// out = post(pre(a)·R) for a row a of length K and R of K rows of q, with the row kernel's
// order: every element the sum of its terms for k ascending from +0.0, one rounding per fused
// product and addition, so that both executors give the same bits, with FMA hardware or without.
template<typename Pre, typename Post>
[[gnu::always_inline]] inline void rowTimes(const double *a, int K, const Table &R, double *out,
                                            const Pre &pre, const Post &post)
{
    const int q = R.columns();
    // The first term is added to +0.0 as in the row kernel, which makes a −0.0 product +0.0.
    rowTimesPair(a, nullptr, std::max(K, 0), R, out, nullptr, pre);
    for (int j = 0; j < q; ++j)
        out[j] = post(out[j]);
}

// Rows [first, last) of pre(A)·R into out, A's rows being those of a matrix of samples, two at
// a time.
template<typename Pre>
[[gnu::always_inline]] inline void productRowsBody(const Matrix &A, int first, int last,
                                                   const Table &R, Table &out, const Pre &pre)
{
    const int K = R.rows();
    int t = first;
    for (; t + 2 <= last; t += 2)
        rowTimesPair(A.at(t).constData(), A.at(t + 1).constData(), K, R, out.row(t),
                     out.row(t + 1), pre);
    if (t < last)
        rowTimesPair(A.at(t).constData(), nullptr, K, R, out.row(t), nullptr, pre);
}

template <typename Pre>
__attribute__((target("avx2,fma"))) void productRowsAvx2(
    const Matrix &A, int first, int last, const Table &R, Table &out, const Pre &pre)
{
    productRowsBody(A, first, last, R, out, pre);
}

template<typename Pre>
void productRows(const Matrix &A, int first, int last, const Table &R, Table &out,
                 const Pre &pre)
{
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (avx2)
        productRowsAvx2(A, first, last, R, out, pre);
    else
        productRowsBody(A, first, last, R, out, pre);
}

// Sums rows [a0, a0 + Rows) × columns [j0, j0 + 4·V) of Aᵀ·R over the samples [t0, t1) into
// sums (q columns a row, row 0 being a0), in Rows·V vector registers: each element adds
// A(t, a)·R(t, j) for t ascending, and a stretch of samples ends with one store.
template<int Rows, int V, typename Element>
[[gnu::always_inline]] inline void transposedTile(int t0, int t1, int a0, const Element &A,
                                                  const Table &R, int j0, double *sums, int q)
{
    v4d acc[Rows][V];
#pragma GCC unroll 8
    for (int i = 0; i < Rows; ++i)
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            std::memcpy(&acc[i][v], sums + static_cast<size_t>(i) * q + j0 + 4 * v,
                        sizeof acc[i][v]);
    for (int t = t0; t < t1; ++t) {
        const double *r = R.row(t) + j0;
        v4d rv[V];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            std::memcpy(&rv[v], r + 4 * v, sizeof rv[v]);
#pragma GCC unroll 8
        for (int i = 0; i < Rows; ++i) {
            const v4d x = broadcast(A(t, a0 + i));
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v)
                acc[i][v] = fusedMultiplyAdd(rv[v], x, acc[i][v]);
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < Rows; ++i)
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            std::memcpy(sums + static_cast<size_t>(i) * q + j0 + 4 * v, &acc[i][v],
                        sizeof acc[i][v]);
}

template<int Rows, typename Element>
[[gnu::always_inline]] inline void transposedRows(int t0, int t1, int a0, const Element &A,
                                                  const Table &R, double *sums, int q)
{
    int j = 0;
    for (; j + 8 <= q; j += 8)
        transposedTile<Rows, 2>(t0, t1, a0, A, R, j, sums, q);
    if (j + 4 <= q) {
        transposedTile<Rows, 1>(t0, t1, a0, A, R, j, sums, q);
        j += 4;
    }
    for (; j < q; ++j)
        for (int i = 0; i < Rows; ++i) {
            double s = sums[static_cast<size_t>(i) * q + j];
            for (int t = t0; t < t1; ++t)
                s = std::fma(R.row(t)[j], A(t, a0 + i), s);
            sums[static_cast<size_t>(i) * q + j] = s;
        }
}

// Rows [first, last) of Aᵀ·R for A of n rows (samples) of c, R of n rows of q: out row a sums
// A(t, a)·R(t, ·) over t ascending from +0.0, the row kernel's order for the rows of Aᵀ. The
// samples go in stretches that stay in cache while every tile of the block passes over them.
// The sums grow in the task's own buffer: rows of out share cache lines with other blocks'
// rows, which every sample would move between cores.
template<typename Element>
[[gnu::always_inline]] inline void transposedTimesBody(int first, int last, int n,
                                                       const Element &A, const Table &R,
                                                       Table &out)
{
    constexpr int Stretch = 256;
    const int q = R.columns();
    const int rows = last - first;
    std::vector<double> sums(static_cast<size_t>(rows) * static_cast<size_t>(q), 0.0);
    for (int t0 = 0; t0 < n; t0 += Stretch) {
        const int t1 = std::min(t0 + Stretch, n);
        int a = 0;
        for (; a + 4 <= rows; a += 4)
            transposedRows<4>(t0, t1, first + a, A, R, sums.data() + static_cast<size_t>(a) * q, q);
        double *rest = sums.data() + static_cast<size_t>(a) * q;
        switch (rows - a) {
        case 3: transposedRows<3>(t0, t1, first + a, A, R, rest, q); break;
        case 2: transposedRows<2>(t0, t1, first + a, A, R, rest, q); break;
        case 1: transposedRows<1>(t0, t1, first + a, A, R, rest, q); break;
        default: break;
        }
    }
    for (int a = 0; a < rows; ++a)
        std::copy_n(sums.data() + static_cast<size_t>(a) * q, q, out.row(first + a));
}

template <typename Element>
__attribute__((target("avx2,fma"))) void transposedTimesAvx2(
    int first, int last, int n, const Element &A, const Table &R, Table &out)
{
    transposedTimesBody(first, last, n, A, R, out);
}

template<typename Element>
void transposedTimes(int first, int last, int n, const Element &A, const Table &R, Table &out)
{
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (avx2)
        transposedTimesAvx2(first, last, n, A, R, out);
    else
        transposedTimesBody(first, last, n, A, R, out);
}

// A c × c matrix whose rows the tasks fill through pointers taken before they start.
class SmallResult
{
public:
    SmallResult(int rows, int columns) : d_matrix(rows, QVector<double>(columns))
    {
        d_rows.reserve(rows);
        for (QVector<double> &row : d_matrix)
            d_rows.append(row.data());
    }
    double *row(int i) const { return d_rows.at(i); }
    Matrix take() { return std::move(d_matrix); }

private:
    Matrix d_matrix;
    QVector<double *> d_rows;
};

// The sixteen updates over flat temporaries, each in as few passes over the samples as its
// values allow: the element functions run in the tasks that compute the rows of Y and leave the
// terms of the column sums, which the executor then adds over its row blocks.
template<typename Ex>
void updateWith(const Ex &ex, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B, double mu,
                UpdateWorkspace &workspace)
{
    const int contrast = code / 10;
    const int form = code % 10;
    if (contrast < 1 || contrast > 4 || form > 3 || code < 10)
        return;
    const double a1 = 1.0;
    const double a2 = 1.0;
    const double n = Zs.isEmpty() ? 0.0 : static_cast<double>(Zs.at(0).size());
    const int samples = ZsT.size();
    const int c = B.size();
    const Identity id;
    const divideBySampleCountFunction divide { n };
    Table oldB(c, c); // B as it stood at the start of the update
    flatten(B, oldB);
    // Calls each(t0, t1) for stretches [t0, t1) of the samples of [first, last) once their rows
    // of pre(Zsᵀ)·B stand in out, so that the element functions run over whole stretches (out's
    // rows lie one after the other) while they are in cache.
    const auto forProductRows = [&](int first, int last, Table &out, const auto &pre,
                                    const auto &each) {
        constexpr int Chunk = 64;
        for (int t0 = first; t0 < last; t0 += Chunk) {
            const int t1 = std::min(t0 + Chunk, last);
            productRows(ZsT, t0, t1, oldB, out, pre);
            each(t0, t1);
        }
    };
    const auto values = [c](int t0, int t1) { return static_cast<qsizetype>(t1 - t0) * c; };

    if ((form & 1) == 0) {
        // B := f(Zs·G, B) row by row, G being g(Zsᵀ·B) and s column sums over the samples.
        Table G(workspace.first, samples, c);
        QVector<double> s;
        // The terms of s, a row per sample, for the column sums.
        Table terms(workspace.third, contrast == 2 || contrast == 3 ? samples : 0, c);
        switch (contrast) {
        case 1:
            ex.forSampleRows(samples, [&](int first, int last) {
                forProductRows(first, last, G, id,
                    [&](int t0, int t1) { cubeFunction::inplace(G.row(t0), values(t0, t1)); });
            });
            break;
        case 2: {
            const hyperbolicTangentFunction h { a1, true };
            const tanhDerivativeFunction derivative;
            s = ex.sumsOfRows(samples, c, terms, [&](int first, int last) {
                forProductRows(first, last, G, scaleByA1Function { a1 }, [&](int t0, int t1) {
                    h.inplace(G.row(t0), values(t0, t1));
                    for (int t = t0; t < t1; ++t) {
                        const double *g = G.row(t);
                        double *q = terms.row(t);
                        for (int j = 0; j < c; ++j)
                            q[j] = derivative(g[j]);
                    }
                });
            });
            break;
        }
        case 3: {
            const gaussianFactorOfSquareFunction factor { a2 };
            const gaussianDerivativeFunction derivative { a2 };
            const squareFunction square;
            s = ex.sumsOfRows(samples, c, terms, [&](int first, int last) {
                forProductRows(first, last, G, id, [&](int t0, int t1) {
                    // The factors e in the terms' rows, then the terms from them.
                    for (int t = t0; t < t1; ++t) {
                        const double *g = G.row(t);
                        double *q = terms.row(t);
                        for (int j = 0; j < c; ++j)
                            q[j] = square(g[j]);
                    }
                    factor.inplace(terms.row(t0), values(t0, t1));
                    for (int t = t0; t < t1; ++t) {
                        double *g = G.row(t);
                        double *q = terms.row(t);
                        for (int j = 0; j < c; ++j) {
                            const double e = q[j];
                            q[j] = derivative(square(g[j]), e);
                            g[j] = g[j] * e;
                        }
                    }
                });
            });
            break;
        }
        default:
            ex.forSampleRows(samples, [&](int first, int last) {
                forProductRows(first, last, G, id, [&](int t0, int t1) {
                    for (int t = t0; t < t1; ++t) {
                        double *g = G.row(t);
                        for (int j = 0; j < c; ++j)
                            g[j] = squareFunction()(g[j]);
                    }
                });
            });
            break;
        }

        SmallResult result(c, c);
        Table T(c, c);
        std::vector<const double *> zsRows(static_cast<size_t>(c));
        for (int a = 0; a < c && a < Zs.size(); ++a)
            zsRows[static_cast<size_t>(a)] = Zs.at(a).constData();
        const auto zs = [&zsRows](int t, int a) { return zsRows[static_cast<size_t>(a)][t]; };
        ex.forBlocks(c, [&](int first, int last) {
            transposedTimes(first, last, samples, zs, G, T);
            for (int i = first; i < last; ++i) {
                const double *p = T.row(i);
                const double *b = oldB.row(i);
                double *out = result.row(i);
                for (int j = 0; j < c; ++j) {
                    switch (contrast) {
                    case 1: out[j] = powerThreeBasicUpdateFunction { n }(p[j], b[j]); break;
                    case 2:
                        out[j] = differenceFunction()(divide(p[j]),
                                                      secondTermFunction { n, a1 }(b[j], s.at(j)));
                        break;
                    case 3:
                        out[j] = differenceFunction()(
                                divide(p[j]), gaussianSecondTermFunction { n }(b[j], s.at(j)));
                        break;
                    default: out[j] = divide(p[j]); break;
                    }
                }
            }
        });
        B = result.take();
        return;
    }

    // Stabilised: B := B + ((mu·B)·(YᵀG − diag β))·diag d with Y = Zsᵀ·B. One pass computes Y,
    // G and the terms of β and s, a row per sample: β's in the first c entries, s's (tanh and
    // Gaussian only) in the next c.
    Table Y(workspace.first, samples, c);
    Table G(workspace.second, samples, c);
    const int sumColumns = contrast == 2 || contrast == 3 ? 2 * c : c;
    Table terms(workspace.third, samples, sumColumns);
    const QVector<double> sums
        = ex.sumsOfRows(samples, sumColumns, terms, [&](int first, int last) {
              forProductRows(first, last, Y, id, [&](int t0, int t1) {
                  const qsizetype count = values(t0, t1);
                  switch (contrast) {
                  case 1:
                      // β's terms fill the terms' rows here: c columns a row.
                      std::copy_n(Y.row(t0), count, G.row(t0));
                      cubeFunction::inplace(G.row(t0), count);
                      std::copy_n(Y.row(t0), count, terms.row(t0));
                      fourthPowerFunction::inplace(terms.row(t0), count);
                      break;
                  case 2: {
                      const hyperbolicTangentFunction h { a1 };
                      std::copy_n(Y.row(t0), count, G.row(t0));
                      h.inplace(G.row(t0), count);
                      for (int t = t0; t < t1; ++t) {
                          const double *y = Y.row(t);
                          const double *g = G.row(t);
                          double *beta = terms.row(t);
                          double *s = beta + c;
                          for (int j = 0; j < c; ++j) {
                              beta[j] = y[j] * g[j];
                              s[j] = tanhDerivativeFunction()(g[j]);
                          }
                      }
                      break;
                  }
                  case 3: {
                      const gaussianFactorFunction factor { a2 };
                      const gaussianDerivativeOfValueFunction derivative { a2 };
                      // The factors e in G's rows, then g = y·e over them.
                      std::copy_n(Y.row(t0), count, G.row(t0));
                      factor.inplace(G.row(t0), count);
                      for (int t = t0; t < t1; ++t) {
                          const double *y = Y.row(t);
                          double *g = G.row(t);
                          double *beta = terms.row(t);
                          double *s = beta + c;
                          for (int j = 0; j < c; ++j) {
                              const double e = g[j];
                              g[j] = y[j] * e;
                              beta[j] = y[j] * g[j];
                              s[j] = derivative(y[j], e);
                          }
                      }
                      break;
                  }
                  default:
                      for (int t = t0; t < t1; ++t) {
                          const double *y = Y.row(t);
                          double *g = G.row(t);
                          double *beta = terms.row(t);
                          for (int j = 0; j < c; ++j) {
                              g[j] = squareFunction()(y[j]);
                              beta[j] = y[j] * g[j];
                          }
                      }
                      break;
                  }
              });
          });
    QVector<double> d(c);
    for (int j = 0; j < c; ++j) {
        const double beta = sums.at(j);
        const double s = sumColumns > c ? sums.at(c + j) : 0.0;
        switch (contrast) {
        case 1: d[j] = powerThreeDenominatorFunction { n }(beta); break;
        case 2: d[j] = 1.0 / (beta - s * a1); break;
        case 3: d[j] = 1.0 / (beta - s); break;
        default: d[j] = 1.0 / beta; break;
        }
    }

    // M = Yᵀ·G − diag β.
    Table M(c, c);
    const auto y = [&Y](int t, int a) { return Y.row(t)[a]; };
    ex.forBlocks(c, [&](int first, int last) {
        transposedTimes(first, last, samples, y, G, M);
        for (int j = first; j < last; ++j)
            M.row(j)[j] = differenceFunction()(M.row(j)[j], sums.at(j));
    });

    // (mu·B)·M, the scaling by d and B += U: c × c work, which the calling thread does in less
    // time than a pool stage takes to hand over.
    SmallResult result(c, c);
    std::vector<double> u(static_cast<size_t>(c));
    for (int i = 0; i < c; ++i) {
        rowTimes(oldB.row(i), c, M, u.data(), scaleByStepSizeFunction { mu }, id);
        const double *b = oldB.row(i);
        double *out = result.row(i);
        for (int j = 0; j < c; ++j)
            out[j] = sumFunction()(u[static_cast<size_t>(j)] * d.at(j), b[j]);
    }
    B = result.take();
}

} // namespace

void update(Executor executor, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B, double mu,
            UpdateWorkspace &workspace)
{
    if (executor == Executor::pool) {
        const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
        StageCrew crew(threads - 1);
        updateWith(PoolExecutor { &crew, threads }, code, Zs, ZsT, B, mu, workspace);
    } else
        updateWith(CallingThreadExecutor(), code, Zs, ZsT, B, mu, workspace);
}

void update(Executor executor, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B, double mu)
{
    UpdateWorkspace workspace;
    update(executor, code, Zs, ZsT, B, mu, workspace);
}

namespace {

bool isUpdateCode(int code)
{
    return code >= 10 && code / 10 <= 4 && code % 10 <= 3;
}

bool isFinite(const Matrix &M)
{
    for (const QVector<double> &row : M)
        for (const double x : row)
            if (!std::isfinite(x))
                return false;
    return true;
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

int decorrelate(Matrix &B)
{
    using namespace MatrixOperations;
    Matrix G = transpose(B);
    createSymmetricMatrix_inplace(G, VectorOperations::dotProduct);
    int info = 0;
    mPower_inplace(G, -0.5, &info);
    matrix1_x_matrix2_inplace(B, G);
    return info;
}

Estimation::Estimation(Context context) : d_context(std::move(context)) { }

void Estimation::startProgress(const QString &label)
{
    emit d_context.worker->startProgress(d_context.progressIndex, label, 0.0, 0.0);
}

void Estimation::stopProgress()
{
    emit d_context.worker->stopProgress(d_context.progressIndex);
}

void Estimation::log(LogListModel::Type type, const QString &text)
{
    emit d_context.worker->appendLogItem(type, text);
}

// Results built on an undefined decomposition would be exported as if valid: the estimation
// ends, and the caller ends the command instead of retrying.
bool Estimation::solverFailed(const char *solver, int info)
{
    if (info == 0)
        return false;
    log(LogListModel::Error,
        QString::fromLatin1(solver) + QStringLiteral(": Algorithm failed with INFO ")
                + QString::number(info));
    if (d_context.solverFailed)
        d_context.solverFailed->store(true);
    stopProgress();
    return true;
}

bool Estimation::run(const Matrix &Z, const Matrix &W, const Matrix &D, Matrix &A, Matrix &S,
                     int contrastCode, int maximumIterations, bool finetuneMode,
                     bool stabilizationMode, double mu0, const double &epsilon, double proportion)
{
    using namespace MatrixOperations;
    const ControlForm form = d_context.form;
    const Executor executor =
            form == ControlForm::pool ? Executor::pool : Executor::callingThread;
    const auto transposed = [executor](const Matrix &M) {
        return executor == Executor::pool ? transpose_multiThreaded(M) : transpose(M);
    };
    const int c = Z.size();
    const int m = Z.isEmpty() ? 0 : Z.at(0).size();
    const Preparation preparation = prepare(m, proportion, mu0, stabilizationMode, contrastCode);
    QList<int> &indexes = d_context.sampleIndexes;

    startProgress(QStringLiteral("Initializing"));
    Matrix B = d_context.sources.initialMatrix(c);
    int info = 0;
    orthogonalizeMatrix_inplace(B, &info);
    if (solverFailed("DGESDD", info))
        return false;
    stopProgress();
    const Matrix zero(c, QVector<double>(c, 0.0));
    Matrix previous = zero;
    Matrix previous2 = zero;
    QElapsedTimer clock;
    clock.start();
    if (maximumIterations <= 0) {
        S = matrix1_x_matrix2(transpose(B), W);
        return true;
    }

    StepState state;
    state.mu = mu0;
    state.activeCode = preparation.startCode;
    bool finetunePending = true;
    double minAbsCos = 0.0;
    Matrix ZT; // Zᵀ, made once when an all-sample code first needs it
    UpdateWorkspace workspace;
    for (int i = 0;; ++i) {
        QString label = QStringLiteral("Iteration ") + QString::number(i + 1);
        if (preparation.stabilization)
            label += QStringLiteral(" - mu: ") + number(state.mu);
        if (i > 0)
            label += QStringLiteral(" - convergence change: ") + number(1.0 - minAbsCos)
                    + QStringLiteral(" - average time per iteration: ")
                    + IndependentComponentAnalysisWorkerClass::secondsToTimeString(
                            static_cast<int>(clock.elapsed() / 1000 / i));
        startProgress(label);

        if (i == maximumIterations - 1) {
            log(LogListModel::Warning, QStringLiteral("no convergence reached"));
            A = matrix1_x_matrix2(D, B);
            S = matrix1_x_matrix2(transpose(B), W);
            stopProgress();
            return false;
        }

        // A B that already broke down numerically runs on to the limit; a solver failure on a
        // finite B ends the estimation.
        const bool finite = isFinite(B);
        info = decorrelate(B);
        if (finite && solverFailed("DSTEGR", info))
            return false;

        const Matrix BT = transpose(B);
        minAbsCos = MathDescriptives::minimumAbsoluteValueOnDiagonalOfSquareMatrix(
                matrix1_x_matrix2(BT, previous));
        const double minAbsCos2 = MathDescriptives::minimumAbsoluteValueOnDiagonalOfSquareMatrix(
                matrix1_x_matrix2(BT, previous2));

        double newMu = state.mu;
        if (converged(form, epsilon, minAbsCos)) {
            if (!(finetunePending && finetuneMode)) {
                log(LogListModel::Message,
                    QStringLiteral("convergence after ") + QString::number(i)
                            + QStringLiteral(" iterations"));
                A = matrix1_x_matrix2(D, B);
                stopProgress();
                S = matrix1_x_matrix2(BT, W);
                return true;
            }
            finetunePending = false;
            previous = zero;
            previous2 = zero;
            newMu = preparation.finetuneMu;
            state.activeCode = preparation.finetuneCode;
        } else {
            StepWarning warning = StepWarning::none;
            newMu = controlStepSize(form, state, i, maximumIterations, mu0, epsilon, minAbsCos2,
                                    d_context.searchTimeConstant, preparation.stabilization,
                                    &warning);
            if (warning == StepWarning::stroke)
                log(LogListModel::Warning,
                    QStringLiteral("stroke! Reducing step size by a factor of two"));
            else if (warning == StepWarning::takingLong)
                log(LogListModel::Warning,
                    QStringLiteral("convergence is taking to long, reducing step size by a "
                                   "factor of two"));
        }

        previous2 = previous;
        previous = B;

        const int code = state.activeCode;
        if (isUpdateCode(code) && code % 10 >= 2) {
            d_context.sources.subsetOrder(indexes);
            const Matrix Zs = subMatrixBasedOnColumnIndexes(Z, indexes.mid(0, preparation.subsetSize));
            update(executor, code, Zs, transposed(Zs), B, newMu, workspace);
        } else if (isUpdateCode(code)) {
            if (ZT.isEmpty() && c > 0)
                ZT = transposed(Z);
            update(executor, code, Z, ZT, B, newMu, workspace);
        }

        stopProgress();
        state.mu = newMu;
        if (d_context.stopRequested && d_context.stopRequested())
            return false;
    }
}

} // namespace FastICAEstimation
