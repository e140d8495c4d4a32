// eigenSym_multiThreaded against LAPACK dsyevr (JOBZ 'V', RANGE 'A') on the same matrix.
#include "benchreference.h"
#include "lapack.h"
#include "matrixoperations.h"

static void BM_eigenSym_multiThreaded(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    BenchReference::setThreads(static_cast<int>(state.range(1)));
    auto S = BenchReference::randomMatrix(n, n, 3u);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            S[j][i] = S[i][j];
    const std::vector<double> original = BenchReference::rowMajor(S); // symmetric: layout free
    MatrixOperations::Matrix A;
    QVector<double> lambda;
    std::vector<double> a;
    std::vector<double> w(n), z(static_cast<size_t>(n) * n);
    std::vector<int> isuppz(2 * n);
    BenchReference::compare(
            state,
            [&]() {
                A = S;
                FunctionsForMultiThreading::detachMatrix(A);
                a = original;
            },
            [&]() { MatrixOperations::eigenSym_multiThreaded(A, lambda); },
            [&]() {
                const char jobz = 'V', range = 'A', uplo = 'U';
                const double zero = 0.0;
                const int one = 1;
                int m = 0, info = 0, lwork = -1, liwork = -1, iworkQuery = 0;
                double workQuery = 0.0;
                dsyevr_(&jobz, &range, &uplo, &n, a.data(), &n, &zero, &zero, &one, &one, &zero,
                        &m, w.data(), z.data(), &n, isuppz.data(), &workQuery, &lwork, &iworkQuery,
                        &liwork, &info, 1, 1, 1);
                lwork = static_cast<int>(workQuery);
                liwork = iworkQuery;
                std::vector<double> work(lwork);
                std::vector<int> iwork(liwork);
                dsyevr_(&jobz, &range, &uplo, &n, a.data(), &n, &zero, &zero, &one, &one, &zero,
                        &m, w.data(), z.data(), &n, isuppz.data(), work.data(), &lwork,
                        iwork.data(), &liwork, &info, 1, 1, 1);
            });
    benchmark::DoNotOptimize(lambda);
}
BENCHMARK(BM_eigenSym_multiThreaded)
        ->Apply([](benchmark::internal::Benchmark *b) { BenchReference::threadArguments(b, { 1000 }); })
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchReference::addContext();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
