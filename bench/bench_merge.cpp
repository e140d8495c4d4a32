// Merge datasets on two 20,000 x 200 double datasets, row orientation, every row matched (the
// second in reverse order), into "double", against a plain loop that gathers the same elements
// in the same order into freshly built rows of the merged shape.
#include "benchratioreporter.h"
#include "benchworkerrun.h"

#include "dataset.h"
#include "matrix.h"
#include "mergedatasetsworkerclass.h"
#include "project.h"

#include <QCoreApplication>

#include <random>

namespace {

const int rows = 20000;
const int columns = 200;

struct Sources
{
    Project project;
    QSharedPointer<BaseDataset> a, b;
};

QSharedPointer<BaseDataset> make(const QString &name, bool reversed, unsigned seed)
{
    QSharedPointer<BaseDataset> made(new Dataset<double>());
    made->setName(name);
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal(5.0, 2.0);
    QStringList identifiers;
    for (int c = 0; c < columns; ++c)
        identifiers.append(name + QString::number(c));
    made->header(BaseMatrix::column).append(identifiers);
    for (int i = 0; i < rows; ++i) {
        const int r = reversed ? rows - 1 - i : i;
        QVector<double> values(columns);
        for (double &value : values)
            value = normal(generator);
        made->appendVector<double>(QStringLiteral("g%1").arg(r), values, BaseMatrix::row);
    }
    return made;
}

Sources &sources()
{
    static Sources *shared = [] {
        auto *s = new Sources;
        s->project.setName(QStringLiteral("P"));
        s->a = make(QStringLiteral("A"), false, 1);
        s->b = make(QStringLiteral("B"), true, 2);
        s->a->setParentProject(&s->project);
        s->b->setParentProject(&s->project);
        return s;
    }();
    return *shared;
}

void mergeWorker(benchmark::State &state)
{
    MergeDatasetsWorkerClass::Parameters p;
    p.baseDatasets = { sources().a, sources().b };
    p.selectedOnly = { false, false };
    p.mergedDatasetDataType = QStringLiteral("double");
    p.orientation = BaseMatrix::row;
    for (auto _ : state) {
        BaseDataset *merged = nullptr;
        runWorkerInThread(
            new MergeDatasetsWorkerClass(nullptr, &p), [&merged](BaseWorkerClass *worker) {
                QObject::connect(
                    worker, &BaseWorkerClass::datasetAvailable, worker,
                    [&merged](BaseDataset *dataset) { merged = dataset; }, Qt::DirectConnection);
            });
        if (!merged || merged->baseMatrix()->count(BaseMatrix::column) != 2 * columns)
            state.SkipWithError("the merge failed");
        delete merged;
    }
}

void plainGather(benchmark::State &state)
{
    const auto *a = static_cast<const Matrix<double> *>(sources().a->baseMatrix());
    const auto *b = static_cast<const Matrix<double> *>(sources().b->baseMatrix());
    for (auto _ : state) {
        // Row g_r of B stands at index rows - 1 - r.
        QVector<QVector<double>> merged(rows);
        for (int r = 0; r < rows; ++r) {
            QVector<double> row(2 * columns);
            const QVector<double> &x = a->elements().at(r);
            const QVector<double> &y = b->elements().at(rows - 1 - r);
            for (int c = 0; c < columns; ++c)
                row[c] = x.at(c);
            for (int c = 0; c < columns; ++c)
                row[columns + c] = y.at(c);
            merged[r] = row;
        }
        benchmark::DoNotOptimize(merged.data());
    }
}

} // namespace

// CPU time of every thread of the process: the worker runs in a thread of its own, and on a busy
// machine the wall-clock time of a new thread says more about the scheduler than about the work.
BENCHMARK(plainGather)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(mergeWorker)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter(
        { { "mergeWorker/process_time", "plainGather/process_time" } }, false);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
