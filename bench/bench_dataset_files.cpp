// Saving and opening a 20000 x 200 double dataset file through the save and open workers,
// against writing and reading the same doubles one by one with QDataStream in the same run.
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

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>

namespace {

constexpr int rows = 20000;
constexpr int columns = 200;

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
        for (int c = 0; c < columns; ++c)
            identifiers << QStringLiteral("s%1").arg(c + 1, 3, 10, QLatin1Char('0'));
        d->header(BaseMatrix::column).append(identifiers);
        const double *v = values().constData();
        for (int r = 0; r < rows; ++r)
            d->appendVector<double>(QStringLiteral("probe_%1").arg(r + 1, 5, 10, QLatin1Char('0')),
                QVector<double>(v + r * columns, v + (r + 1) * columns), BaseMatrix::row);
        d->setName(QStringLiteral("bench"));
        return d;
    }();
    return made;
}

double seconds(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void saveDataset()
{
    SaveDatasetWorkerClass::Parameters parameters { datasetPath(), dataset() };
    SaveDatasetWorkerClass worker(nullptr, &parameters);
    worker.doWork();
}

void saveReference()
{
    QSaveFile file(referencePath());
    file.open(QIODevice::WriteOnly);
    QDataStream out(&file);
    for (double x : values())
        out << x;
    file.commit();
}

void report(benchmark::State &state, double ours, double reference, double bytes)
{
    const double megabytes = bytes / 1e6 * double(state.iterations());
    state.counters["MB_per_s"] = megabytes / ours;
    state.counters["reference_MB_per_s"] = megabytes / reference;
    state.counters["ratio_to_reference"] = ours / reference;
}

void BM_SaveDataset(benchmark::State &state)
{
    dataset();
    double ours = 0.0;
    double reference = 0.0;
    for (auto _ : state) {
        const double t = seconds(saveDataset);
        reference += seconds(saveReference);
        ours += t;
        state.SetIterationTime(t);
    }
    report(state, ours, reference, double(QFileInfo(datasetPath()).size()));
}

void BM_OpenDataset(benchmark::State &state)
{
    saveDataset();
    saveReference();
    QVector<double> target(rows * columns);
    double ours = 0.0;
    double reference = 0.0;
    for (auto _ : state) {
        std::unique_ptr<BaseDataset> opened;
        QString path = datasetPath();
        const double t = seconds([&] {
            OpenDatasetWorkerClass worker(nullptr, &path);
            QObject::connect(&worker, &BaseWorkerClass::datasetAvailable, &worker,
                [&opened](BaseDataset *d) { opened.reset(d); });
            worker.doWork();
        });
        if (!opened || opened->header(BaseMatrix::row).count(false) != rows) {
            state.SkipWithError("dataset file refused");
            break;
        }
        opened.reset();
        reference += seconds([&target] {
            QFile file(referencePath());
            file.open(QIODevice::ReadOnly);
            QDataStream in(&file);
            for (double &x : target)
                in >> x;
        });
        benchmark::DoNotOptimize(target.data());
        ours += t;
        state.SetIterationTime(t);
    }
    report(state, ours, reference, double(QFileInfo(datasetPath()).size()));
}

} // namespace

BENCHMARK(BM_SaveDataset)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_OpenDataset)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The workers hand their objects to the application's thread.
    QCoreApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
