// transpose_inplace_multiThreaded of 8000 × 8000 doubles against memcpy of the same 512 MB
// between two preallocated buffers.
#include "benchreference.h"
#include "matrixoperations.h"

#include <cstring>

// Hands the in-place transpose and the copy to BenchReference::compare() as two callables, with
// the matrix size and thread count taken from the benchmark's arguments. Repeated runs flip the
// same square matrix back and forth.
static void BM_transpose_inplace_multiThreaded(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    BenchReference::setThreads(static_cast<int>(state.range(1)));
    MatrixOperations::Matrix M = BenchReference::randomMatrix(n, n, 4u);
    const size_t bytes = static_cast<size_t>(n) * n * sizeof(double);
    // Filling both buffers touches their pages beforehand, so the copy isn't charged for
    // first-time page faults.
    std::vector<char> from(bytes, 1), to(bytes, 0);
    BenchReference::compare(
            state, []() {}, [&]() { MatrixOperations::transpose_inplace_multiThreaded(M); },
            [&]() { std::memcpy(to.data(), from.data(), bytes); });
    benchmark::DoNotOptimize(to.data());
}
BENCHMARK(BM_transpose_inplace_multiThreaded)
        ->Apply([](benchmark::internal::Benchmark *b) { BenchReference::threadArguments(b, { 8000 }); })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchReference::addContext();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
