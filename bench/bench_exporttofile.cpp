// Writing a 20 000 x 200 table of doubles: the tab-delimited writer against plain std::ofstream
// with std::to_chars (shortest round trip, the same text as QVariant::toString).
#include "io/exporttofilefunctions.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <charconv>
#include <fstream>

namespace {

constexpr int numberOfRows = 20000;
constexpr int numberOfColumns = 200;

struct Table
{
    QStringList columnLabels;
    QStringList rowLabels;
    QVector<QVector<double>> values;

    Table()
    {
        QRandomGenerator generator(42);
        for (int c = 0; c < numberOfColumns; ++c)
            columnLabels << QStringLiteral("sample_%1").arg(c);
        values.resize(numberOfRows);
        for (int r = 0; r < numberOfRows; ++r) {
            rowLabels << QStringLiteral("probe_%1").arg(r);
            values[r].resize(numberOfColumns);
            for (double &value : values[r])
                value = generator.generateDouble() * 1000.0 - 500.0;
        }
    }
};

const Table &table()
{
    static const Table instance;
    return instance;
}

void BM_exportToFile_tabDelimited(benchmark::State &state)
{
    const Table &t = table();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.txt"));
    for (auto _ : state) {
        QString errorMessage;
        if (!ExportToFileFunctions::exportToFile_tabDelimited<double>(
                path, t.columnLabels, t.rowLabels, t.values, errorMessage))
            state.SkipWithError("write failed");
    }
}

void BM_reference_ofstream_to_chars(benchmark::State &state)
{
    const Table &t = table();
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("reference.txt")).toStdString();
    std::vector<std::string> columnLabels, rowLabels;
    for (const QString &label : t.columnLabels)
        columnLabels.push_back(label.toStdString());
    for (const QString &label : t.rowLabels)
        rowLabels.push_back(label.toStdString());
    for (auto _ : state) {
        std::ofstream out(path, std::ios::trunc);
        for (const std::string &label : columnLabels)
            out << '\t' << label;
        out << '\n';
        char buffer[64];
        for (int r = 0; r < numberOfRows; ++r) {
            out << rowLabels[r];
            for (int c = 0; c < numberOfColumns; ++c) {
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, t.values[r][c]);
                out << '\t';
                out.write(buffer, result.ptr - buffer);
            }
            out << '\n';
        }
    }
}

} // namespace

BENCHMARK(BM_reference_ofstream_to_chars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_exportToFile_tabDelimited)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
