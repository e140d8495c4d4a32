// matrix1_x_matrix2_multiThreaded against cblas_dgemm on row-major copies of the same matrices.
#include "benchreference.h"
#include "matrixoperations.h"

static void BM_matrix1_x_matrix2_multiThreaded(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    BenchReference::setThreads(static_cast<int>(state.range(1)));
    const auto A = BenchReference::randomMatrix(n, n, 1u);
    const auto B = BenchReference::randomMatrix(n, n, 2u);
    const std::vector<double> a = BenchReference::rowMajor(A);
    const std::vector<double> b = BenchReference::rowMajor(B);
    std::vector<double> c(static_cast<size_t>(n) * n);
    MatrixOperations::Matrix result;
    BenchReference::compare(
            state, [&]() { result = MatrixOperations::Matrix(); },
            [&]() { result = MatrixOperations::matrix1_x_matrix2_multiThreaded(A, B); },
            [&]() {
                cblas_dgemm(BenchReference::RowMajor, BenchReference::NoTrans,
                            BenchReference::NoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0,
                            c.data(), n);
            });
    benchmark::DoNotOptimize(result);
}
BENCHMARK(BM_matrix1_x_matrix2_multiThreaded)
        ->Apply([](benchmark::internal::Benchmark *b) {
            BenchReference::threadArguments(b, { 1000, 2000 });
        })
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
