// Typed matrix kernels against plain references measured in the same run.
#include "matrix.h"
#include "matrixoperations.h"

#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Supplies the rows that all benchmarks here work on: element (r, c) is r * 0.5 + c, so (2, 3)
// holds 4. The transposes use these rows directly and feed each result into the next iteration,
// while fillMatrix() loads them into a Matrix for column removal and row reading. Removal consumes
// its matrix and needs a new one per iteration; the other passes leave their source unchanged.
QVector<QVector<double>> table(int m, int n)
{
    QVector<QVector<double>> rows(m, QVector<double>(n));
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            rows[r][c] = r * 0.5 + c;
    return rows;
}

// Expects an empty matrix: the rows go in at rising indices from 0, each one just behind the last.
void fillMatrix(Matrix<double> &matrix, int m, int n)
{
    const QVector<QVector<double>> rows = table(m, n);
    for (int r = 0; r < m; ++r)
        matrix.insertVector(r, rows.at(r), BaseMatrix::row);
}

void transposeArguments(benchmark::internal::Benchmark *benchmark)
{
    // All three shapes hold 16,777,216 elements, so differences in time come from the shape and
    // not the amount of data.
    benchmark->Args({ 4096, 4096 })->Args({ 8192, 2048 })->Args({ 2048, 8192 });
    // Wall-clock time is used because the main thread's CPU time would leave out work done in pool
    // threads.
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_transposeInPlaceMultiThreaded(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    QVector<QVector<double>> rows = table(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // Works on the previous result, so a non-square table alternates between 8192 x 2048 and
        // 2048 x 8192.
        MatrixOperations::transpose_inplace_multiThreaded(rows);
        benchmark::DoNotOptimize(rows.constData());
    }
}
BENCHMARK(BM_transposeInPlaceMultiThreaded)->Apply(transposeArguments);

// Reference: single-threaded out-of-place transpose into freshly allocated rows.
void BM_transposeReference(benchmark::State &state)
{
    QVector<QVector<double>> rows = table(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // The shape is read anew in each iteration because the swap below exchanges rows and
        // columns.
        const int m = rows.size();
        const int n = rows.at(0).size();
        QVector<QVector<double>> result(n);
        for (int c = 0; c < n; ++c) {
            result[c].resize(m);
            double *out = result[c].data();
            for (int r = 0; r < m; ++r)
                out[r] = rows.at(r).at(c);
        }
        rows.swap(result);
        benchmark::DoNotOptimize(rows.constData());
    }
}
BENCHMARK(BM_transposeReference)->Apply(transposeArguments);

void BM_removeEverySecondColumn(benchmark::State &state)
{
    Matrix<double> original;
    fillMatrix(original, 2000, 4000);
    QList<int> columns;
    for (int c = 0; c < 4000; c += 2)
        columns.append(c);
    for (auto _ : state) {
        // Building the 2000 x 4000 matrix is kept out of the measurement; its destruction at the
        // end of the iteration is not.
        state.PauseTiming();
        Matrix<double> matrix;
        fillMatrix(matrix, 2000, 4000);
        state.ResumeTiming();
        matrix.removeVectors(columns, BaseMatrix::column);
        benchmark::DoNotOptimize(matrix.elements().constData());
    }
}
BENCHMARK(BM_removeEverySecondColumn)->Unit(benchmark::kMillisecond);

// Reference for both row passes: memcpy of the matrix's bytes, row by row.
void BM_memcpyOfMatrix(benchmark::State &state)
{
    const QVector<QVector<double>> rows = table(2000, 4000);
    QVector<QVector<double>> target = table(2000, 4000);
    for (auto _ : state) {
        for (int r = 0; r < rows.size(); ++r)
            std::memcpy(
                target[r].data(), rows.at(r).constData(), rows.at(r).size() * sizeof(double));
        benchmark::DoNotOptimize(target.constData());
        // Makes the copied bytes count as read, so the compiler cannot drop the memcpy calls. One
        // pass moves 64,000,000 bytes.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_memcpyOfMatrix)->Unit(benchmark::kMillisecond);

void BM_vectorOfDoubleEveryRow(benchmark::State &state)
{
    Matrix<double> matrix;
    fillMatrix(matrix, 2000, 4000);
    // Reads through the base class, as code that does not know the element type would.
    const BaseMatrix &base = matrix;
    for (auto _ : state) {
        for (int r = 0; r < 2000; ++r) {
            const QVector<double> row = base.vectorOfDouble(r, BaseMatrix::row);
            benchmark::DoNotOptimize(row.constData());
        }
    }
}
BENCHMARK(BM_vectorOfDoubleEveryRow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
