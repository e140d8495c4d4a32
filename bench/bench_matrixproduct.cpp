// matrix1_x_matrix2_multiThreaded against cblas_dgemm on row-major copies of the same matrices.
#include "benchreference.h"
#include "matrixoperations.h"

#include <algorithm>
#include <chrono>

// Both benchmarks hand BenchReference::compare() a preparation step, the product under test and a
// cblas_dgemm call on the same operands. Fixed seeds make the operands repeatable, and rowMajor()
// lays them out contiguously because BLAS takes one block with a stride, not separate rows. This
// first benchmark varies size and thread count and replaces its result with an empty matrix in the
// preparation step; the second varies the kernel at one thread and writes into rows that already
// exist. The thread count is set before any product runs.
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
                // The 0.0 before c makes the call overwrite c instead of adding to it, so repeated
                // calls do the same work.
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

// The product kernel at each width this processor runs, at one thread, on the distance matrix
// worker's shape: 2,000 x 500 times 500 x 2,000 in its parts of 128 rows, into rows already
// made, so that only the products are timed; against one-thread cblas_dgemm of the same shape.
// The counter is the kernel's GFLOP/s (two per multiply-add); the second argument, the threads,
// is 1.
static void BM_rowsTimesMatrix_kernelWidth(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0));
    // Leaves before any kernel is selected, so there is nothing to restore on this path.
    if (width >= MatrixOperations::Detail::kernelCount()) {
        state.SkipWithError("no such width on this processor");
        return;
    }
    state.SetLabel(MatrixOperations::Detail::kernelName(width));
    BenchReference::setThreads(1);
    constexpr int rows = 2000;
    constexpr int inner = 500;
    constexpr int columns = 2000;
    constexpr int partRows = 128;
    const auto A = BenchReference::randomMatrix(rows, inner, 3u);
    const auto B = BenchReference::randomMatrix(inner, columns, 4u);
    const std::vector<double> a = BenchReference::rowMajor(A);
    const std::vector<double> bt = BenchReference::rowMajor(B);
    std::vector<double> c(static_cast<size_t>(rows) * columns);
    MatrixOperations::Matrix out(rows, QVector<double>(columns));
    // The selection outlives this function, so the previous kernel is kept and put back after the
    // comparison; otherwise later products would run with this one.
    const int saved = MatrixOperations::Detail::useKernel(width);
    double seconds = 0.0;
    BenchReference::compare(
        state, [] {},
        [&]() {
            const auto start = std::chrono::steady_clock::now();
            // 2,000 rows make 16 parts: fifteen of 128 and a last one from 1920 to 2000 with 80
            // rows, where std::min cuts off the end.
            for (int part = 0; part < rows; part += partRows)
                MatrixOperations::rowsTimesMatrix(
                    A.constData(), part, std::min(rows, part + partRows), B, out.data());
            // Adds up over all calls, as the rate below divides the work of all iterations by this
            // total.
            seconds
                += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        [&]() {
            // The strides are row lengths: 500 for the left operand, 2,000 for the right one and
            // the result.
            cblas_dgemm(BenchReference::RowMajor, BenchReference::NoTrans, BenchReference::NoTrans,
                rows, columns, inner, 1.0, a.data(), inner, bt.data(), columns, 0.0, c.data(),
                columns);
        });
    MatrixOperations::Detail::useKernel(saved);
    // One product is 2 * 2000 * 500 * 2000 = 4e9 operations. Five iterations in 0.5 s in total
    // would give 40. The figure relies on one kernel call per iteration. The double factor keeps
    // the product from overflowing int.
    state.counters["GFLOP/s"]
        = 2.0 * rows * double(inner) * columns * double(state.iterations()) / seconds * 1e-9;
    benchmark::DoNotOptimize(out);
}
// The first argument is a kernel index; one that the processor lacks is reported as skipped.
BENCHMARK(BM_rowsTimesMatrix_kernelWidth)
    ->Args({ 0, 1 })
    ->Args({ 1, 1 })
    ->Args({ 2, 1 })
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchReference::addContext();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
