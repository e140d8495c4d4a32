// Integer matrices read as double and texts converted into int, against plain loops measured
// in the same run.
#include "convertfunctions.h"
#include "matrix.h"

#include <benchmark/benchmark.h>

namespace {

// The table has 4096 x 1024 = 4,194,304 elements, each read once per iteration by the column
// benchmarks.
constexpr int rowCount = 4096;
constexpr int columnCount = 1024;

template <typename T> QVector<QVector<T>> table()
{
    QVector<QVector<T>> rows(rowCount, QVector<T>(columnCount));
    // The values run from -50,000 to 49,999 and so fit both element types. The last cell gives
    // 4095 x 31 + 1023 x 17 = 144,336, which becomes 44,336 and then -5,664.
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            rows[r][c] = T((r * 31 + c * 17) % 100000 - 50000);
    return rows;
}

// The row indexes 0 to 4095 in order. Both column benchmarks go through this list, so they gather
// the same elements in the same order.
QList<int> allRows()
{
    QList<int> rows;
    for (int r = 0; r < rowCount; ++r)
        rows.append(r);
    return rows;
}

template <typename T> void BM_vectorOfDoubleEveryColumn(benchmark::State &state)
{
    const QVector<QVector<T>> rows = table<T>();
    Matrix<T> matrix;
    for (int r = 0; r < rowCount; ++r)
        matrix.insertVectorThatMatchesTypeOfMatrix(r, rows.at(r), BaseMatrix::row);
    const QList<int> items = allRows();
    // Read through the base class, as by a caller that does not know the element type.
    const BaseMatrix &base = matrix;
    for (auto _ : state) {
        for (int c = 0; c < columnCount; ++c) {
            const QVector<double> column = base.vectorOfDouble(c, items, BaseMatrix::column);
            // Marks the result as used, so that the compiler cannot drop the gathering.
            benchmark::DoNotOptimize(column.constData());
        }
    }
}
BENCHMARK_TEMPLATE(BM_vectorOfDoubleEveryColumn, int)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_vectorOfDoubleEveryColumn, long long)->Unit(benchmark::kMillisecond);

// Reference: gathering the same elements into a reserved vector.
template <typename T> void BM_gatherReference(benchmark::State &state)
{
    const QVector<QVector<T>> rows = table<T>();
    const QList<int> items = allRows();
    for (auto _ : state) {
        for (int c = 0; c < columnCount; ++c) {
            // A new vector per column, as in the measured call, so that the allocation counts on
            // both sides.
            QVector<double> column;
            column.reserve(items.size());
            for (int r : items)
                column.append(double(rows.at(r).at(c)));
            benchmark::DoNotOptimize(column.constData());
        }
    }
}
BENCHMARK_TEMPLATE(BM_gatherReference, int)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_gatherReference, long long)->Unit(benchmark::kMillisecond);

QVector<QString> decimalTexts()
{
    QVector<QString> texts;
    texts.reserve(1000000);
    // The long long factor is needed: 999,999 x 7919 is about 7.9 billion, beyond an int. The
    // texts lie between -1000000 and 999999, for instance -992081 for i = 1, so the int
    // conversions below do not overflow.
    for (int i = 0; i < 1000000; ++i)
        texts.append(QString::number((i * 7919LL) % 2000000 - 1000000));
    return texts;
}

void BM_convertVectorIntFromText(benchmark::State &state)
{
    const QVector<QString> texts = decimalTexts();
    for (auto _ : state) {
        // The flag and the error text are passed but not read, since the texts are plain decimals
        // within the range of int.
        bool ok = false;
        QString errors;
        const QVector<int> values = ConvertFunctions::convertVector<int>(texts, &ok, &errors);
        benchmark::DoNotOptimize(values.constData());
    }
}
BENCHMARK(BM_convertVectorIntFromText)->Unit(benchmark::kMillisecond);

// Reference: QString::toLongLong with its flag over the same texts.
void BM_toLongLongReference(benchmark::State &state)
{
    const QVector<QString> texts = decimalTexts();
    for (auto _ : state) {
        QVector<int> values(texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            bool ok = false;
            // The cast loses nothing, because the texts were made to fit an int.
            values[i] = int(texts.at(i).toLongLong(&ok));
        }
        benchmark::DoNotOptimize(values.constData());
    }
}
BENCHMARK(BM_toLongLongReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
