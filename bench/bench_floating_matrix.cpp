// Double matrices: typed reads, transposes, distinct values and text conversion, each against
// a plain reference measured in the same run.
#include "convertfunctions.h"
#include "matrix.h"
#include "matrixoperations.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Row r, column c holds r * 0.25 + c, so row 2 starts 0.5, 1.5, 2.5. The rows begin as implicitly
// shared copies of one vector; the first write to each detaches it, which gives every row a buffer
// of its own.
QVector<QVector<double>> table(int m, int n)
{
    QVector<QVector<double>> rows(m, QVector<double>(n));
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            rows[r][c] = r * 0.25 + c;
    return rows;
}

QList<int> indexes(int n)
{
    QList<int> list;
    for (int i = 0; i < n; ++i)
        list.append(i);
    return list;
}

// An iteration makes 1024 column reads of 4096 values and 4096 row reads of 1024 values, so each
// direction moves 4,194,304 doubles. The gather reference must keep the same sizes and order to
// stay comparable.
void BM_vectorOfDoubleEveryColumnAndRow(benchmark::State &state)
{
    const QVector<QVector<double>> rows = table(4096, 1024);
    Matrix<double> matrix;
    for (int r = 0; r < rows.size(); ++r)
        matrix.insertVectorThatMatchesTypeOfMatrix(r, rows.at(r), BaseMatrix::row);
    // A column read takes row indexes and a row read takes column indexes. Swapping the lists
    // would ask for columns up to 4095 where only 1024 exist.
    const QList<int> rowItems = indexes(4096);
    const QList<int> columnItems = indexes(1024);
    const BaseMatrix &base = matrix;
    for (auto _ : state) {
        // The returned vector is a temporary, so its data pointer is valid only within this one
        // expression.
        for (int c = 0; c < 1024; ++c)
            benchmark::DoNotOptimize(
                base.vectorOfDouble(c, rowItems, BaseMatrix::column).constData());
        for (int r = 0; r < 4096; ++r)
            benchmark::DoNotOptimize(
                base.vectorOfDouble(r, columnItems, BaseMatrix::row).constData());
    }
}
BENCHMARK(BM_vectorOfDoubleEveryColumnAndRow)->Unit(benchmark::kMillisecond);

void BM_gatherReference(benchmark::State &state)
{
    const QVector<QVector<double>> rows = table(4096, 1024);
    const QList<int> rowItems = indexes(4096);
    const QList<int> columnItems = indexes(1024);
    for (auto _ : state) {
        for (int c = 0; c < 1024; ++c) {
            QVector<double> column;
            // Reserving up front keeps regrowth of the vector out of the reference time.
            column.reserve(rowItems.size());
            for (int r : rowItems)
                column.append(rows.at(r).at(c));
            benchmark::DoNotOptimize(column.constData());
        }
        for (int r = 0; r < 4096; ++r) {
            QVector<double> row;
            row.reserve(columnItems.size());
            for (int c : columnItems)
                row.append(rows.at(r).at(c));
            benchmark::DoNotOptimize(row.constData());
        }
    }
}
BENCHMARK(BM_gatherReference)->Unit(benchmark::kMillisecond);

// Both shapes hold 16,777,216 doubles, 128 MiB. Real time is needed because the main thread's CPU
// time would miss work done on pool threads.
void transposeShapes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Args({ 4096, 4096 })
        ->Args({ 2048, 8192 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void BM_transposeWithTwoThreads(benchmark::State &state)
{
    // The limit belongs to the process-wide pool and stays in force for benchmarks that run later.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    QVector<QVector<double>> rows = table(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // Each result is the next iteration's input, so 2048 x 8192 alternates with 8192 x 2048
        // and the time averages both directions.
        MatrixOperations::transpose_inplace_multiThreaded(rows);
        benchmark::DoNotOptimize(rows.constData());
    }
}
BENCHMARK(BM_transposeWithTwoThreads)->Apply(transposeShapes);

void BM_transposeReference(benchmark::State &state)
{
    QVector<QVector<double>> rows = table(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // The sizes are read anew because the swap below exchanges them after each pass.
        const int m = rows.size();
        const int n = rows.at(0).size();
        QVector<QVector<double>> result(n);
        for (int c = 0; c < n; ++c) {
            // The resize comes before the pointer is taken, since it may reallocate the buffer.
            result[c].resize(m);
            double *out = result[c].data();
            for (int r = 0; r < m; ++r)
                out[r] = rows.at(r).at(c);
        }
        rows.swap(result);
        benchmark::DoNotOptimize(rows.constData());
    }
}
BENCHMARK(BM_transposeReference)->Apply(transposeShapes);

// Distinct values of a 1000 x 1000 matrix: range(0) = 1 puts NaN in every second element.
void BM_uniqueValuesOfQString(benchmark::State &state)
{
    Matrix<double> matrix;
    for (int r = 0; r < 1000; ++r) {
        QVector<double> row(1000);
        // The values repeat every five rows: row 5, column 3 gives 5003 % 5000 = 3, as in row 0.
        // That makes 5000 distinct values, each 200 times; with NaN in the odd columns 2500
        // remain. NaN never equals itself, so plain equality cannot merge those elements.
        for (int c = 0; c < 1000; ++c)
            row[c] = (state.range(0) && c % 2) ? std::nan("") : double((r * 1000 + c) % 5000);
        matrix.insertVectorThatMatchesTypeOfMatrix(r, row, BaseMatrix::row);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(matrix.uniqueValuesOfQString().size());
}
BENCHMARK(BM_uniqueValuesOfQString)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

QVector<QString> numberTexts()
{
    QVector<QString> texts;
    texts.reserve(1000000);
    // QString::number keeps six significant digits by default: i = 1 gives "-999.63", while the
    // last value, 368999.63, becomes "369000".
    for (int i = 0; i < 1000000; ++i)
        texts.append(QString::number(i * 0.37 - 1000.0));
    return texts;
}

void BM_convertVectorDoubleFromText(benchmark::State &state)
{
    const QVector<QString> texts = numberTexts();
    for (auto _ : state) {
        // The flag and the error text start fresh in each iteration, so nothing carries over
        // between conversions.
        bool ok = false;
        QString errors;
        benchmark::DoNotOptimize(
            ConvertFunctions::convertVector<double>(texts, &ok, &errors).constData());
    }
}
BENCHMARK(BM_convertVectorDoubleFromText)->Unit(benchmark::kMillisecond);

void BM_toDoubleReference(benchmark::State &state)
{
    const QVector<QString> texts = numberTexts();
    for (auto _ : state) {
        // The result vector is allocated inside the timed loop, so its cost counts towards the
        // reference.
        QVector<double> values(texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            bool ok = false;
            values[i] = texts.at(i).toDouble(&ok);
        }
        benchmark::DoNotOptimize(values.constData());
    }
}
BENCHMARK(BM_toDoubleReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
