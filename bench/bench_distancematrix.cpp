// The distance matrix worker against plain single-threaded loops in the same run: "Pearson"
// without p-values over 400 x 400 variables and 2,000 items, and "Distance correlation" with
// 100 permutations over 20 x 20 variables and 1,000 items; each at one pool thread and at all.
// "Pearson" over 2,000 x 2,000 variables and 500 items also runs against the strong reference:
// rows centred and scaled once, then one cblas_dgemm, at the same thread counts, and that
// product written into a new table of cells, by as many threads; and, when python3-numpy is
// installed, against NumPy doing the same work: the cross block of x against y as x_c·y_cᵀ over
// the rows' norms, and np.corrcoef(x) beside the worker on x against itself. np.corrcoef(x, y)
// would be the whole 4,000 x 4,000 matrix of both sets, four times the cross block.
#include "benchnumpy.h"
#include "benchratioreporter.h"
#include "benchreference.h"
#include "benchworkerrun.h"
#include "calculatedistancematrixworkerclass.h"
#include "dataset.h"
#include "fastdistancecorrelation.h"
#include "result.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <thread>
#include <vector>

namespace {

using Rows = QVector<QVector<double>>;

Rows randomRows(int rows, int columns, unsigned seed)
{
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal;
    Rows values(rows, QVector<double>(columns));
    for (QVector<double> &row : values)
        for (double &value : row)
            value = normal(engine);
    return values;
}

QSharedPointer<BaseDataset> datasetOf(const Rows &rows, const QString &prefix)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList items;
    for (int c = 0; c < rows.first().size(); ++c)
        items << QStringLiteral("i%1").arg(c);
    dataset->header(BaseMatrix::column).append(items);
    for (int r = 0; r < rows.size(); ++r)
        dataset->appendVector<double>(prefix + QString::number(r), rows.at(r), BaseMatrix::row);
    return dataset;
}

struct Workload
{
    Rows x;
    Rows y;
    QSharedPointer<BaseDataset> first;
    QSharedPointer<BaseDataset> second;

    Workload(int variables, int items, unsigned seed)
        : x(randomRows(variables, items, seed))
        , y(randomRows(variables, items, seed + 1))
        , first(datasetOf(x, QStringLiteral("x")))
        , second(datasetOf(y, QStringLiteral("y")))
    {
    }
};

const Workload &pearsonWorkload()
{
    static const Workload workload(400, 2000, 7);
    return workload;
}

const Workload &distanceWorkload()
{
    static const Workload workload(20, 1000, 11);
    return workload;
}

const Workload &largePearsonWorkload()
{
    static const Workload workload(2000, 500, 13);
    return workload;
}

void runWorker(const Workload &w, const QString &function, bool pValues, int permutations)
{
    CalculateDistanceMatrixWorkerClass::Parameters p;
    p.d_dataset1 = w.first;
    p.d_dataset2 = w.second;
    p.d_items1 = w.first->header(BaseMatrix::column).identifiersAndIndexes(false);
    p.d_items2 = w.second->header(BaseMatrix::column).identifiersAndIndexes(false);
    p.d_variables1 = w.first->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_variables2 = w.second->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_distanceFunction = function;
    p.d_calculatePValues = pValues;
    p.d_numberOfPermutations = permutations;
    // The announced result and tables are freed here, once the worker thread has ended.
    QList<QObject *> announced;
    runWorkerInThread(
        new CalculateDistanceMatrixWorkerClass(nullptr, &p), [&announced](BaseWorkerClass *worker) {
            QObject::connect(
                worker, &BaseWorkerClass::resultAvailable, worker,
                [&announced](Result *result) { announced.append(result); }, Qt::DirectConnection);
            QObject::connect(
                worker, &BaseWorkerClass::resultItemAvailable, worker,
                [&announced](BaseResultItem *item) { announced.append(item); },
                Qt::DirectConnection);
        });
    qDeleteAll(announced);
}

double pearsonFromCentredSums(const QVector<double> &a, const QVector<double> &b)
{
    const int n = a.size();
    double meanA = 0.0, meanB = 0.0;
    for (int i = 0; i < n; ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= n;
    meanB /= n;
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < n; ++i) {
        const double da = a[i] - meanA;
        const double db = b[i] - meanB;
        ab += da * db;
        aa += da * da;
        bb += db * db;
    }
    return ab / std::sqrt(aa * bb);
}

void BM_reference_pearson(benchmark::State &state)
{
    const Workload &w = pearsonWorkload();
    for (auto _ : state) {
        std::vector<double> r;
        r.reserve(size_t(w.x.size()) * size_t(w.y.size()));
        for (const QVector<double> &a : w.x)
            for (const QVector<double> &b : w.y)
                r.push_back(pearsonFromCentredSums(a, b));
        benchmark::DoNotOptimize(r.data());
    }
}

void BM_distanceMatrix_pearson(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    for (auto _ : state)
        runWorker(pearsonWorkload(), QStringLiteral("Pearson"), false, 0);
}

// What np.corrcoef does for the cross block: centre and scale every row, then one product.
std::vector<double> preparedRows(const Rows &rows)
{
    const int n = rows.first().size();
    std::vector<double> out(size_t(rows.size()) * size_t(n));
    for (int r = 0; r < rows.size(); ++r) {
        const double *v = rows.at(r).constData();
        double mean = 0.0;
        for (int i = 0; i < n; ++i)
            mean += v[i];
        mean /= n;
        double squares = 0.0;
        for (int i = 0; i < n; ++i)
            squares += (v[i] - mean) * (v[i] - mean);
        const double scale = 1.0 / std::sqrt(squares);
        double *o = out.data() + size_t(r) * size_t(n);
        for (int i = 0; i < n; ++i)
            o[i] = (v[i] - mean) * scale;
    }
    return out;
}

void BM_reference_pearsonDgemm(benchmark::State &state)
{
    BenchReference::setThreads(int(state.range(0)));
    const Workload &w = largePearsonWorkload();
    const int n = w.x.first().size();
    std::vector<double> r(size_t(w.x.size()) * size_t(w.y.size()));
    for (auto _ : state) {
        const std::vector<double> a = preparedRows(w.x);
        const std::vector<double> b = preparedRows(w.y);
        cblas_dgemm(BenchReference::RowMajor, BenchReference::NoTrans, BenchReference::Trans,
            w.x.size(), w.y.size(), n, 1.0, a.data(), n, b.data(), n, 0.0, r.data(), w.y.size());
        benchmark::DoNotOptimize(r.data());
    }
}

// A NumPy script's own best of three in the same run, its BLAS at the benchmark's threads.
void runNumpy(
    benchmark::State &state, const QString &script, std::initializer_list<const Rows *> matrices)
{
    for (auto _ : state) {
        const double seconds = numpySeconds(script, matrices, int(state.range(0)));
        if (seconds < 0.0) {
            state.SkipWithError("python3-numpy not found");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

QString bestOfThree(const QString &setUp, const QString &statement)
{
    return QStringLiteral("import sys, time\n"
                          "import numpy as np\n")
        + setUp
        + QStringLiteral("best = None\n"
                         "for _ in range(3):\n"
                         "    start = time.perf_counter()\n")
        + QStringLiteral("    ") + statement + QStringLiteral("\n")
        + QStringLiteral("    t = time.perf_counter() - start\n"
                         "    best = t if best is None else min(best, t)\n"
                         "print(best)\n");
}

QString readRows(const QString &name, int argument, const Rows &rows)
{
    return QStringLiteral("%1 = np.fromfile(sys.argv[%2], dtype=np.float64).reshape(%3, %4)\n")
        .arg(name)
        .arg(argument)
        .arg(rows.size())
        .arg(rows.first().size());
}

// The worker's table in NumPy: the cross block of x against y, each row centred, the product
// over the outer product of the rows' norms, the same 2,000 x 2,000 coefficients.
void BM_reference_numpyCrossBlock(benchmark::State &state)
{
    const Workload &w = largePearsonWorkload();
    const QString statement = QStringLiteral(
        "xc = x - x.mean(axis=1, keepdims=True); yc = y - y.mean(axis=1, keepdims=True); "
        "r = (xc @ yc.T) / np.outer(np.sqrt((xc * xc).sum(axis=1)), "
        "np.sqrt((yc * yc).sum(axis=1)))");
    runNumpy(state, bestOfThree(readRows("x", 1, w.x) + readRows("y", 2, w.y), statement),
        { &w.x, &w.y });
}

// np.corrcoef(x), the 2,000 x 2,000 matrix of x against itself, beside the worker on x and x.
void BM_reference_numpyCorrcoefSelf(benchmark::State &state)
{
    const Workload &w = largePearsonWorkload();
    runNumpy(
        state, bestOfThree(readRows("x", 1, w.x), QStringLiteral("r = np.corrcoef(x)")), { &w.x });
}

void BM_distanceMatrix_pearsonLarge(benchmark::State &state)
{
    BenchReference::setThreads(int(state.range(0)));
    for (auto _ : state)
        runWorker(largePearsonWorkload(), QStringLiteral("Pearson"), false, 0);
}

// x against itself: the same 2,000 x 2,000 table as np.corrcoef(x).
void BM_distanceMatrix_pearsonLargeSelf(benchmark::State &state)
{
    BenchReference::setThreads(int(state.range(0)));
    static const Workload self = [] {
        Workload w = largePearsonWorkload();
        w.y = w.x;
        w.second = w.first;
        return w;
    }();
    for (auto _ : state)
        runWorker(self, QStringLiteral("Pearson"), false, 0);
}

void BM_reference_distanceCorrelation(benchmark::State &state)
{
    const Workload &w = distanceWorkload();
    std::mt19937 generator(3);
    for (auto _ : state) {
        double sum = 0.0;
        for (const QVector<double> &a : w.x)
            for (const QVector<double> &b : w.y) {
                sum += FastDistanceCorrelation::fastDistanceCorrelation(a, b, false);
                QVector<double> shuffled = b;
                for (int permutation = 0; permutation < 100; ++permutation) {
                    std::shuffle(shuffled.begin(), shuffled.end(), generator);
                    sum += FastDistanceCorrelation::fastDistanceCorrelation(a, shuffled, false);
                }
            }
        benchmark::DoNotOptimize(sum);
    }
}

// The same product, whose coefficients are then written once into a new table of 16-byte
// cells, one allocation a row, as the result view holds them (a QVariant is 16 bytes). On a
// virtual machine whose first touch of a page is slow, that fresh memory is a floor no
// correlation table can go below, and the product alone leaves it out.
void BM_reference_pearsonDgemmIntoNewTable(benchmark::State &state)
{
    BenchReference::setThreads(int(state.range(0)));
    const Workload &w = largePearsonWorkload();
    const int n = w.x.first().size();
    const int rows = w.x.size();
    const int columns = w.y.size();
    std::vector<double> r(size_t(rows) * size_t(columns));
    struct Cell
    {
        double value;
        quint64 type;
    };
    for (auto _ : state) {
        const std::vector<double> a = preparedRows(w.x);
        const std::vector<double> b = preparedRows(w.y);
        cblas_dgemm(BenchReference::RowMajor, BenchReference::NoTrans, BenchReference::Trans,
            rows, columns, n, 1.0, a.data(), n, b.data(), n, 0.0, r.data(), columns);
        std::vector<Cell *> table(static_cast<size_t>(rows));
        const auto writeRows = [&](int first, int step) {
            for (int i = first; i < rows; i += step) {
                Cell *row = static_cast<Cell *>(std::malloc(sizeof(Cell) * size_t(columns)));
                const double *coefficients = r.data() + size_t(i) * size_t(columns);
                for (int j = 0; j < columns; ++j)
                    row[j] = Cell { coefficients[j], 6 };
                table[size_t(i)] = row;
            }
        };
        const int threads = int(state.range(0));
        std::vector<std::thread> writers;
        for (int t = 1; t < threads; ++t)
            writers.emplace_back(writeRows, t, threads);
        writeRows(0, threads);
        for (std::thread &writer : writers)
            writer.join();
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
        for (Cell *row : table)
            std::free(row);
    }
}

void BM_distanceMatrix_distanceCorrelation(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    for (auto _ : state)
        runWorker(distanceWorkload(), QStringLiteral("Distance correlation"), true, 100);
}

} // namespace

BENCHMARK(BM_reference_pearson)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_distanceMatrix_pearson)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_reference_pearsonDgemm)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_reference_pearsonDgemmIntoNewTable)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_reference_numpyCrossBlock)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_reference_numpyCorrcoefSelf)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_distanceMatrix_pearsonLarge)
    ->Arg(1)
    ->Arg(8)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_distanceMatrix_pearsonLargeSelf)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_reference_distanceCorrelation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_distanceMatrix_distanceCorrelation)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    pearsonWorkload();
    largePearsonWorkload();
    distanceWorkload();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string k = std::to_string(QThread::idealThreadCount());
    // The workers run on other threads than the benchmark's own: wall-clock time.
    BenchRatioReporter reporter(
        std::vector<std::pair<std::string, std::string>> {
            { "BM_distanceMatrix_pearson/1/iterations:3", "BM_reference_pearson/iterations:3" },
            { "BM_distanceMatrix_pearson/1/iterations:3",
                "BM_distanceMatrix_pearson/" + k + "/iterations:3" },
            { "BM_distanceMatrix_pearsonLarge/1/iterations:5",
                "BM_reference_pearsonDgemm/1/iterations:5/real_time" },
            { "BM_distanceMatrix_pearsonLarge/" + k + "/iterations:5",
                "BM_reference_pearsonDgemm/1/iterations:5/real_time" },
            { "BM_distanceMatrix_pearsonLarge/" + k + "/iterations:5",
                "BM_reference_pearsonDgemm/" + k + "/iterations:5/real_time" },
            { "BM_distanceMatrix_pearsonLarge/1/iterations:5",
                "BM_reference_pearsonDgemmIntoNewTable/1/iterations:5/real_time" },
            { "BM_distanceMatrix_pearsonLarge/1/iterations:5",
                "BM_reference_numpyCrossBlock/1/iterations:1/manual_time" },
            { "BM_distanceMatrix_pearsonLarge/" + k + "/iterations:5",
                "BM_reference_numpyCrossBlock/" + k + "/iterations:1/manual_time" },
            { "BM_distanceMatrix_pearsonLargeSelf/1/iterations:5",
                "BM_reference_numpyCorrcoefSelf/1/iterations:1/manual_time" },
            { "BM_distanceMatrix_pearsonLargeSelf/" + k + "/iterations:5",
                "BM_reference_numpyCorrcoefSelf/" + k + "/iterations:1/manual_time" },
            { "BM_distanceMatrix_pearsonLarge/" + k + "/iterations:5",
                "BM_reference_pearsonDgemmIntoNewTable/" + k + "/iterations:5/real_time" },
            { "BM_distanceMatrix_distanceCorrelation/1/iterations:1",
                "BM_reference_distanceCorrelation/iterations:1" },
            { "BM_distanceMatrix_distanceCorrelation/1/iterations:1",
                "BM_distanceMatrix_distanceCorrelation/" + k + "/iterations:1" } },
        true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
