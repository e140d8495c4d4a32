#ifndef BENCHREFERENCE_H
#define BENCHREFERENCE_H

// What the kernel benchmarks share: OpenBLAS and LAPACK references declared directly (the
// cblas header's location depends on which OpenBLAS flavour is installed), thread-count setup
// for both sides, and a timer that reports our time and the ratio to the reference.

#include <QThread>
#include <QThreadPool>
#include <QVector>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

extern "C" {
void openblas_set_num_threads(int threads);
char *openblas_get_corename(void);
void cblas_dgemm(int order, int transA, int transB, int m, int n, int k, double alpha,
                 const double *A, int lda, const double *B, int ldb, double beta, double *C, int ldc);
void cblas_dsyrk(int order, int uplo, int trans, int n, int k, double alpha, const double *A,
                 int lda, double beta, double *C, int ldc);
}

namespace BenchReference {

enum { RowMajor = 101, NoTrans = 111, Trans = 112, Upper = 121 };

inline void setThreads(int threads)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    openblas_set_num_threads(threads);
}

inline QVector<QVector<double>> randomMatrix(int rows, int columns, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    QVector<QVector<double>> m(rows, QVector<double>(columns));
    for (auto &row : m)
        for (double &v : row)
            v = u(engine);
    return m;
}

inline std::vector<double> rowMajor(const QVector<QVector<double>> &m)
{
    std::vector<double> out;
    for (const auto &row : m)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

template<typename F>
double seconds(const F &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration prepares (untimed), runs ours and the reference; manual time is ours, and the
// counter "ratio" is ours / reference over the whole run.
template<typename Prepare, typename Ours, typename Reference>
void compare(benchmark::State &state, const Prepare &prepare, const Ours &ours,
             const Reference &reference)
{
    double oursTotal = 0.0;
    double referenceTotal = 0.0;
    for (auto _ : state) {
        prepare();
        const double t = seconds(ours);
        referenceTotal += seconds(reference);
        oursTotal += t;
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = oursTotal / referenceTotal;
    state.counters["threads"] = static_cast<double>(state.range(1));
}

inline void addContext()
{
    benchmark::AddCustomContext("openblas_core", openblas_get_corename());
    benchmark::AddCustomContext("ideal_threads", std::to_string(QThread::idealThreadCount()));
}

inline void threadArguments(benchmark::internal::Benchmark *b, std::initializer_list<int> sizes)
{
    for (int size : sizes)
        for (int threads : { 1, QThread::idealThreadCount() })
            b->Args({ size, threads });
}

} // namespace BenchReference

#endif // BENCHREFERENCE_H
