// Writing a 20 000 x 200 table of doubles: the tab-delimited writer against plain std::ofstream
// with std::to_chars (shortest round trip, the same text as QVariant::toString). And the export
// of a 200 000 x 200 data matrix on show through its worker, snapshot included, against saving
// the same dataset through the save worker, and against the physical floor of its own bytes
// (written in one call and synced); the snapshot's time in the GUI thread is reported with it.
#include "benchratioreporter.h"

#include "dataset.h"
#include "datasetwidget.h"
#include "exporttofilefunctions.h"
#include "exporttotabdelimitedtextfileworkerclass.h"
#include "savedatasetworkerclass.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Times two exports and prints how they compare with their references. A small table held in
// memory goes through the tab-delimited writer and through a plain stream loop. A larger dataset,
// built once and shared, goes through the export worker, the save worker and a raw write of the
// exported bytes. All output lands in temporary directories. The pairs in main refer to the
// benchmarks by their full registered names, so a change to an argument, an iteration count or the
// time mode of a registration has to be repeated there.
constexpr int numberOfRows = 20000;
constexpr int numberOfColumns = 200;

// The fixed seed gives the same labels and values in every run. generateDouble() lies in [0, 1),
// so values fall in [-500, 500): a draw of 0.75 becomes 250.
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

// Built on the first call and kept until exit. Both benchmarks that use it fetch it before their
// timed loop, so building it is not measured and both write identical values.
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
    // Each iteration writes to the same path, so at most one finished table is on disk at a time.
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
    // The labels are converted to std::string ahead of the loop, so the reference is not charged
    // for leaving QString.
    std::vector<std::string> columnLabels, rowLabels;
    for (const QString &label : t.columnLabels)
        columnLabels.push_back(label.toStdString());
    for (const QString &label : t.rowLabels)
        rowLabels.push_back(label.toStdString());
    for (auto _ : state) {
        // The stream lives inside the iteration, so opening, the final flush and closing all count
        // towards the time.
        std::ofstream out(path, std::ios::trunc);
        for (const std::string &label : columnLabels)
            out << '\t' << label;
        out << '\n';
        // The shortest round-trip text of a double takes at most 24 characters, as in
        // -2.2250738585072014e-308, so the conversion fits. to_chars adds no terminating zero,
        // which is why the write below takes its length from result.ptr.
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

constexpr int datasetRows = 200000;

// The lambda runs once, on the first call, and later callers share the one dataset. It holds 40
// million values, 320 MB as plain doubles, so a copy for each benchmark would be costly.
QSharedPointer<BaseDataset> &largeDataset()
{
    static QSharedPointer<BaseDataset> dataset = [] {
        QSharedPointer<BaseDataset> made(new Dataset<double>());
        QRandomGenerator generator(7);
        QStringList identifiers;
        for (int c = 0; c < numberOfColumns; ++c)
            identifiers << QStringLiteral("sample_%1").arg(c);
        made->header(BaseMatrix::column).append(identifiers);
        // One row buffer is refilled for each of the 200 000 rows.
        QVector<double> values(numberOfColumns);
        for (int r = 0; r < datasetRows; ++r) {
            for (double &value : values)
                value = generator.generateDouble() * 1000.0 - 500.0;
            made->appendVector<double>(QStringLiteral("probe_%1").arg(r), values, BaseMatrix::row);
        }
        return made;
    }();
    return dataset;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_exportDataMatrixThroughWorker(benchmark::State &state)
{
    // The setting is global and stays in force after the benchmark ends. This benchmark is
    // registered last, so in registration order the others run before the pool is changed.
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    // The page is built ahead of the loop, so the time to create the widget is not part of the
    // export.
    DatasetWidget page(nullptr, largeDataset());
    QTemporaryDir dir;
    double guiThreadSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ExportToTabDelimitedTextFileWorkerClass::Parameters parameters;
        parameters.pathToFile = dir.filePath(QStringLiteral("matrix.txt"));
        parameters.table
            = ExportToTabDelimitedTextFileWorkerClass::snapshotOfModel(page.currentTableModel());
        // Stops the clock before the worker exists, so this sum covers the path and the snapshot
        // only, while the benchmark's own time also includes doWork().
        guiThreadSeconds += secondsSince(start);
        ExportToTabDelimitedTextFileWorkerClass worker(nullptr, &parameters);
        // Called directly, so the worker's own code runs in this thread and the iteration ends
        // when it returns.
        worker.doWork();
    }
    // kAvgIterations divides the sum by the iteration count: snapshots of 0.3 s and 0.5 s add up
    // to 800 ms and are reported as 400.
    state.counters["guiThreadMs"] = benchmark::Counter(
        1e3 * guiThreadSeconds, benchmark::Counter::kAvgIterations);
}

void BM_saveDatasetThroughWorker(benchmark::State &state)
{
    largeDataset(); // made outside the timed loop
    QTemporaryDir dir;
    for (auto _ : state) {
        SaveDatasetWorkerClass::Parameters parameters { dir.filePath(QStringLiteral("d.dfile")),
            largeDataset() };
        SaveDatasetWorkerClass worker(nullptr, &parameters);
        worker.doWork();
    }
}

// The physical floor of the export: the bytes it writes, already made, written in one call and
// synced to the disk, as the export's file is before it replaces the old one.
void BM_reference_writeExportedBytes(benchmark::State &state)
{
    QTemporaryDir dir;
    // Filled inside the block below, whose end destroys the page, the snapshot and the worker. The
    // timed loop then runs with just these bytes in addition to the shared dataset.
    QByteArray bytes;
    {
        DatasetWidget page(nullptr, largeDataset());
        ExportToTabDelimitedTextFileWorkerClass::Parameters parameters;
        parameters.pathToFile = dir.filePath(QStringLiteral("matrix.txt"));
        parameters.table
            = ExportToTabDelimitedTextFileWorkerClass::snapshotOfModel(page.currentTableModel());
        ExportToTabDelimitedTextFileWorkerClass worker(nullptr, &parameters);
        worker.doWork();
        QFile file(parameters.pathToFile);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("export failed");
            return;
        }
        bytes = file.readAll();
        QFile::remove(parameters.pathToFile);
    }
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("reference.txt")));
    for (auto _ : state) {
        std::FILE *file = std::fopen(path.constData(), "wb");
        if (!file) {
            state.SkipWithError("reference file did not open");
            break;
        }
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
        // The order matters: fflush hands the C library's buffer to the kernel and fsync then
        // forces it to the disk. Syncing first could miss bytes still held in the buffer.
        std::fflush(file);
        fsync(fileno(file));
        std::fclose(file);
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

} // namespace

BENCHMARK(BM_reference_ofstream_to_chars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_exportToFile_tabDelimited)->Unit(benchmark::kMillisecond);
// Real time is used because CPU time of the main thread would leave out waiting for the disk and
// work done in other threads. It also appends "/real_time" to the name.
BENCHMARK(BM_saveDatasetThroughWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_reference_writeExportedBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
// The argument is the pool's thread count: one, and the machine's.
BENCHMARK(BM_exportDataMatrixThroughWorker)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, since that is when the platform plugin is
    // chosen. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A name is built from the function, its argument, then "/iterations:2" and "/real_time". The
    // first pair has no suffix because its benchmarks set only a unit, which does not enter the
    // name.
    BenchRatioReporter reporter(
        {
            { "BM_exportToFile_tabDelimited", "BM_reference_ofstream_to_chars" },
            { "BM_exportDataMatrixThroughWorker/1/iterations:2/real_time",
                "BM_saveDatasetThroughWorker/iterations:2/real_time" },
            { "BM_exportDataMatrixThroughWorker/" + std::to_string(QThread::idealThreadCount())
                    + "/iterations:2/real_time",
                "BM_saveDatasetThroughWorker/iterations:2/real_time" },
            { "BM_exportDataMatrixThroughWorker/1/iterations:2/real_time",
                "BM_reference_writeExportedBytes/iterations:2/real_time" },
            { "BM_exportDataMatrixThroughWorker/" + std::to_string(QThread::idealThreadCount())
                    + "/iterations:2/real_time",
                "BM_reference_writeExportedBytes/iterations:2/real_time" },
        },
        true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
