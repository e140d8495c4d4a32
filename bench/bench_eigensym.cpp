// eigenSym_multiThreaded against LAPACK dsyevd (JOBZ 'V', divide and conquer, the routine
// behind NumPy's eigh) on the same matrix.
#include "benchreference.h"
#include "matrixoperations.h"

#include <cstddef>

// Times the project's symmetric eigendecomposition and LAPACK's dsyevd on one matrix. The
// benchmark builds the input once, then hands three lambdas to the shared compare helper: one
// restores both inputs, one runs the multithreaded routine, one calls dsyevd. Both routines
// therefore start from the same values.
extern "C" void dsyevd_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda,
    double *w, double *work, const int *lwork, int *iwork, const int *liwork, int *info,
    std::size_t jobz_len, std::size_t uplo_len);

static void BM_eigenSym_multiThreaded(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    BenchReference::setThreads(static_cast<int>(state.range(1)));
    auto S = BenchReference::randomMatrix(n, n, 3u);
    // Mirrors the strict lower triangle onto the upper one, so S[0][1] takes the value of S[1][0]
    // and the diagonal stays as drawn.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            S[j][i] = S[i][j];
    const std::vector<double> original = BenchReference::rowMajor(S); // symmetric: layout free
    MatrixOperations::Matrix A;
    QVector<double> lambda;
    std::vector<double> a;
    std::vector<double> w(n);
    BenchReference::compare(
        state,
        [&]() {
            A = S;
            FunctionsForMultiThreading::detachMatrix(A);
            // dsyevd overwrites its input with the eigenvectors, so without this refill a later
            // run would decompose the previous result.
            a = original;
        },
        [&]() { MatrixOperations::eigenSym_multiThreaded(A, lambda); },
        [&]() {
            const char jobz = 'V', uplo = 'U';
            int info = 0, lwork = -1, liwork = -1, iworkQuery = 0;
            double workQuery = 0.0;
            // With lwork and liwork at -1 LAPACK only reports the workspace sizes it wants. The
            // first arrives as a double, hence the cast below.
            dsyevd_(&jobz, &uplo, &n, a.data(), &n, w.data(), &workQuery, &lwork, &iworkQuery,
                &liwork, &info, 1, 1);
            lwork = static_cast<int>(workQuery);
            liwork = iworkQuery;
            std::vector<double> work(lwork);
            std::vector<int> iwork(liwork);
            dsyevd_(&jobz, &uplo, &n, a.data(), &n, w.data(), work.data(), &lwork, iwork.data(),
                &liwork, &info, 1, 1);
        });
    benchmark::DoNotOptimize(lambda);
}
BENCHMARK(BM_eigenSym_multiThreaded)
    ->Apply([](benchmark::internal::Benchmark *b) { BenchReference::threadArguments(b, { 1000 }); })
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchReference::addContext();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
