// The pair-function covariance: createSymmetricMatrix_inplace_multiThreaded over 200 centred
// variables of 20,000 items with the covariance pair function, dotProduct / (p - 1), against
// cblas_dsyrk (upper, alpha 1/(p - 1)) on the same data. And the same at one thread against the
// defining loop, one pair at a time through VectorOperations::dotProduct: what advancing several
// pairs' long double sums together gains, with bitwise the same matrix.
#include "benchreference.h"
#include "matrixoperations.h"
#include "vectoroperations.h"

// Arguments are the number of items and the number of threads. Centring happens before the timing
// and both sides get the centred rows, so neither is timed for it.
static void BM_covariance_pairFunction(benchmark::State &state)
{
    const int variables = 200;
    const int items = static_cast<int>(state.range(0));
    BenchReference::setThreads(static_cast<int>(state.range(1)));
    MatrixOperations::Matrix data = BenchReference::randomMatrix(variables, items, 5u);
    for (auto &row : data)
        VectorOperations::centerToMeanOfZero_inplace(row);
    // The same centred values in one contiguous block, the layout cblas_dsyrk reads. It is made
    // once, outside the timed parts.
    const std::vector<double> x = BenchReference::rowMajor(data);
    std::vector<double> c(static_cast<size_t>(variables) * variables);
    const double divisor = items - 1.0;
    const MatrixOperations::CovariancePairFunction covariance;
    MatrixOperations::Matrix M;
    std::atomic<double> counter { 0.0 };
    // The first function restores M from data, because the covariance overwrites its input with
    // the 200 x 200 result.
    BenchReference::compare(
            state, [&]() { M = data; },
            [&]() { MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(M, covariance, counter); },
            [&]() {
                // With row-major, untransposed input the product is X times its transpose, one row
                // and column per variable, and items is the row stride of x. Only the upper
                // triangle of c is written, and beta 0 discards what c held before.
                cblas_dsyrk(BenchReference::RowMajor, BenchReference::Upper, BenchReference::NoTrans,
                            variables, items, 1.0 / divisor, x.data(), items, 0.0, c.data(),
                            variables);
            });
    benchmark::DoNotOptimize(M);
}
BENCHMARK(BM_covariance_pairFunction)
        ->Apply([](benchmark::internal::Benchmark *b) { BenchReference::threadArguments(b, { 20000 }); })
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);

static void BM_covariance_againstOnePairAtATime(benchmark::State &state)
{
    const int variables = 200;
    const int items = static_cast<int>(state.range(0));
    BenchReference::setThreads(1);
    MatrixOperations::Matrix data = BenchReference::randomMatrix(variables, items, 5u);
    for (auto &row : data)
        VectorOperations::centerToMeanOfZero_inplace(row);
    const MatrixOperations::CovariancePairFunction covariance;
    MatrixOperations::Matrix M;
    // Allocated in advance, so the plain loop is timed for its arithmetic and not for memory.
    MatrixOperations::Matrix plain(variables, QVector<double>(variables));
    std::atomic<double> counter { 0.0 };
    BenchReference::compare(
        state, [&]() { M = data; },
        [&]() {
            MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(M, covariance, counter);
        },
        [&]() {
            // Visits each pair once, the diagonal included, and writes it to both halves: 200 *
            // 201 / 2 = 20,100 calls of the pair function.
            for (int i = 0; i < variables; ++i)
                for (int j = i; j < variables; ++j)
                    plain[i][j] = plain[j][i] = static_cast<double>(covariance(data[i], data[j]));
        });
    // An exact comparison without tolerance: a difference in the last digit of one element is
    // enough to mark the benchmark as failed.
    if (M != plain)
        state.SkipWithError("the batched covariance differs from the pair-at-a-time one");
    benchmark::DoNotOptimize(M);
}
// The function reads only the first argument and sets one thread itself, so changing the 1 here
// would not change the thread count.
BENCHMARK(BM_covariance_againstOnePairAtATime)
    ->Args({ 20000, 1 })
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
