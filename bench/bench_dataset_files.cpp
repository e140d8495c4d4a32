// Saving and opening a 20000 x 500 double dataset file through the save and open workers,
// against the physical floor in the same run: fwrite of the same doubles in one block and
// fsync (the save worker's file reaches the disk before it replaces the old one), and fread of
// that file into a buffer whose pages were touched before.
#include "basedataset.h"
#include "dataset.h"
#include "opendatasetworkerclass.h"
#include "savedatasetworkerclass.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include <unistd.h>

namespace {

// Together 10,000,000 values, 80 MB as plain doubles. rows is also the count BM_OpenDataset
// expects to find in the opened file.
constexpr int rows = 20000;
constexpr int columns = 500;

// Created on first use and shared by both files. The directory is removed with its contents when
// the static object is destroyed at program exit.
QTemporaryDir &directory()
{
    static QTemporaryDir dir;
    return dir;
}

QString datasetPath()
{
    return directory().filePath(QStringLiteral("bench.dfile"));
}

QString referencePath()
{
    return directory().filePath(QStringLiteral("reference.bin"));
}

const QVector<double> &values()
{
    static const QVector<double> made = [] {
        std::mt19937_64 engine(20201003);
        std::normal_distribution<double> normal(8.0, 2.0);
        QVector<double> v(rows * columns);
        for (double &x : v)
            x = normal(engine);
        return v;
    }();
    return made;
}

const QSharedPointer<BaseDataset> &dataset()
{
    static const QSharedPointer<BaseDataset> made = [] {
        QSharedPointer<BaseDataset> d(new Dataset<double>());
        QStringList identifiers;
        // Numbers are padded with zeros to a fixed width, so column identifiers run from s001 to
        // s500 and all have the same length.
        for (int c = 0; c < columns; ++c)
            identifiers << QStringLiteral("s%1").arg(c + 1, 3, 10, QLatin1Char('0'));
        d->header(BaseMatrix::column).append(identifiers);
        // Row r copies the values from r * 500 up to, but not including, (r + 1) * 500.
        const double *v = values().constData();
        for (int r = 0; r < rows; ++r)
            d->appendVector<double>(QStringLiteral("probe_%1").arg(r + 1, 5, 10, QLatin1Char('0')),
                QVector<double>(v + r * columns, v + (r + 1) * columns), BaseMatrix::row);
        d->setName(QStringLiteral("bench"));
        return d;
    }();
    return made;
}

// Measures elapsed time, so work done by pool threads counts for as long as f waits for it. The
// steady clock is not moved by changes of the system time.
double seconds(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// doWork is called directly and so runs on the calling thread. The parameters are a local object
// passed by pointer and outlive the worker, which is destroyed first.
void saveDataset()
{
    SaveDatasetWorkerClass::Parameters parameters { datasetPath(), dataset() };
    SaveDatasetWorkerClass worker(nullptr, &parameters);
    worker.doWork();
}

void saveReference()
{
    const QByteArray path = QFile::encodeName(referencePath());
    std::FILE *file = std::fopen(path.constData(), "wb");
    if (!file)
        return;
    std::fwrite(values().constData(), sizeof(double), size_t(values().size()), file);
    // The order matters: fflush hands the buffered bytes to the system, and fsync then waits for
    // the system to write them out. Syncing first would miss what is still in the buffer.
    std::fflush(file);
    fsync(fileno(file));
    std::fclose(file);
}

// ours and reference are sums over all iterations, so the bytes are multiplied by the iteration
// count: 80 MB over 10 iterations in 4 s gives 200 MB/s. Both rates use the size of the dataset
// file, so they differ only by the times.
void report(benchmark::State &state, double ours, double reference, double bytes)
{
    const double megabytes = bytes / 1e6 * double(state.iterations());
    state.counters["MB_per_s"] = megabytes / ours;
    state.counters["reference_MB_per_s"] = megabytes / reference;
    state.counters["ratio_to_reference"] = ours / reference;
}

void BM_SaveDataset(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    // Builds the dataset before the loop, so the first save is not timed for it.
    dataset();
    double ours = 0.0;
    double reference = 0.0;
    for (auto _ : state) {
        // The two saves alternate, so slow changes in the disk's speed touch both sums. Only the
        // worker's time is reported as the iteration's time.
        const double t = seconds(saveDataset);
        reference += seconds(saveReference);
        ours += t;
        state.SetIterationTime(t);
    }
    report(state, ours, reference, double(QFileInfo(datasetPath()).size()));
}

void BM_OpenDataset(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    // Writes both files itself, so this case also works when the save benchmark is filtered out.
    saveDataset();
    saveReference();
    // Made, and so touched, once: the floor pays no page faults.
    QVector<double> target(rows * columns);
    double ours = 0.0;
    double reference = 0.0;
    for (auto _ : state) {
        // Declared outside the timed function, so the dataset outlives the worker and freeing it
        // is not part of the measured time.
        std::unique_ptr<BaseDataset> opened;
        QString path = datasetPath();
        const double t = seconds([&] {
            OpenDatasetWorkerClass worker(nullptr, &path);
            // Sender and receiver are the same object, so a signal emitted on this thread is
            // handled at once, within doWork. The handler takes ownership of the dataset.
            QObject::connect(&worker, &BaseWorkerClass::datasetAvailable, &worker,
                [&opened](BaseDataset *d) { opened.reset(d); });
            worker.doWork();
        });
        // Stops at a missing dataset or one without exactly 20,000 rows, so that a failed open is
        // not reported as a fast one.
        if (!opened || opened->header(BaseMatrix::row).count(false) != rows) {
            state.SkipWithError("dataset file refused");
            break;
        }
        // Frees the dataset before the reference read, so the two do not hold their memory at the
        // same time.
        opened.reset();
        reference += seconds([&target] {
            const QByteArray path = QFile::encodeName(referencePath());
            std::FILE *file = std::fopen(path.constData(), "rb");
            if (!file)
                return;
            benchmark::DoNotOptimize(
                std::fread(target.data(), sizeof(double), size_t(target.size()), file));
            std::fclose(file);
        });
        benchmark::DoNotOptimize(target.data());
        ours += t;
        state.SetIterationTime(t);
    }
    report(state, ours, reference, double(QFileInfo(datasetPath()).size()));
}

} // namespace

// The argument is the pool's thread count: one, and the machine's.
BENCHMARK(BM_SaveDataset)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);
// Runs until the manually reported time adds up to about two seconds, so the number of iterations
// depends on the speed of the open worker and not on the reference.
BENCHMARK(BM_OpenDataset)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

int main(int argc, char **argv)
{
    // Takes the benchmark library's own flags out of argv before QCoreApplication sees the
    // arguments.
    benchmark::Initialize(&argc, argv);
    // The workers hand their objects to the application's thread.
    QCoreApplication application(argc, argv);
    // Each case reports ratio_to_reference: its own time over the floor's in the same
    // iterations.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
