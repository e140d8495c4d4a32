// The Descriptives worker's doWork (mean, standard deviation, median and the count of two
// values, no item subsets) on a 20000 x 200 double dataset, against a plain single-threaded
// loop of the same MathDescriptives calls over the contiguous rows, in the same run; and the
// worker with the functions that square the data, on the pool at 1 and 8 threads, against the
// same reference (built against two trees, it compares their kernels).
#include "benchratioreporter.h"
#include "calculatedescriptivesworkerclass.h"
#include "dataset.h"
#include "mathdescriptives.h"
#include "matrix.h"
#include "result.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// One seeded dataset, built in main before the benchmarks run, is shared by all of them through
// g_dataset. The worker benchmarks go through runWorker, which sets up the parameters once, then
// builds a worker and calls its doWork directly in each iteration while a Receiver counts and
// deletes what is emitted. The reference bypasses the worker, reading the matrix rows and writing
// its numbers into a flat buffer. The reporter is given pairs of benchmark names, so these must
// match the registered ones.
constexpr int numberOfVariables = 20000;
constexpr int numberOfItems = 200;

QSharedPointer<BaseDataset> g_dataset;

QSharedPointer<BaseDataset> makeDataset()
{
    std::mt19937_64 engine(20261215);
    // Small integers, so that the counted values occur.
    std::uniform_int_distribution<int> value(0, 20);
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList items;
    for (int i = 0; i < numberOfItems; ++i)
        items.append(QStringLiteral("s%1").arg(i));
    dataset->header(BaseMatrix::column).append(items);
    QVector<double> row(numberOfItems);
    for (int v = 0; v < numberOfVariables; ++v) {
        // Halving draws of 0 to 20 gives 0 to 10 in steps of 0.5, all exact in a double. A draw of
        // 2 gives 1 and a draw of 5 gives 2.5, so the counted values match exactly, each in about
        // 200 / 21, or 9.5, cells per row.
        for (double &x : row)
            x = value(engine) * 0.5;
        dataset->appendVector<double>(QStringLiteral("g%1").arg(v), row, BaseMatrix::row);
    }
    return dataset;
}

// Deletes what the worker announces, as the overview would take it over.
class Receiver : public QObject
{
public:
    // The direct connections run this inside the emit, so the object is gone when the signal
    // returns. The counter is a plain int and needs emissions that do not overlap.
    void take(QObject *object)
    {
        ++d_received;
        delete object;
    }
    int d_received = 0;
};

void runWorker(benchmark::State &state, const QStringList &descriptives)
{
    CalculateDescriptivesWorkerClass::Parameters p;
    p.baseDataset = g_dataset;
    p.orientation = BaseMatrix::row;
    p.selectedDescriptives = descriptives;
    p.selectedValues = QStringList { "1", "2.5" };
    p.selectedVariableIdentifiersAndIndexes
        = g_dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.selectedItemIdentifiersAndIndexes
        = g_dataset->header(BaseMatrix::column).identifiersAndIndexes(false);
    Receiver receiver;
    for (auto _ : state) {
        // The worker gets the address of p, which is declared outside the loop and so outlives
        // each worker.
        CalculateDescriptivesWorkerClass worker(nullptr, &p);
        QObject::connect(
            &worker, &BaseWorkerClass::resultAvailable, &receiver,
            [&receiver](Result *result) { receiver.take(result); }, Qt::DirectConnection);
        QObject::connect(
            &worker, &BaseWorkerClass::resultItemAvailable, &receiver,
            [&receiver](BaseResultItem *item) { receiver.take(item); }, Qt::DirectConnection);
        worker.doWork();
    }
    // Each iteration must announce one Result and one result item: 10 iterations give 20.
    if (receiver.d_received != 2 * int(state.iterations()))
        state.SkipWithError("the worker announced no table");
}

void BM_DescriptivesWorker(benchmark::State &state)
{
    runWorker(state, QStringList { "mean", "standard deviation", "median", "count" });
}

void BM_DescriptivesOfSquares(benchmark::State &state)
{
    // The limit belongs to the process-wide pool, so it is put back for whatever benchmark runs
    // next.
    const int saved = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(static_cast<int>(state.range(0)));
    runWorker(state,
        QStringList { "variance", "standard deviation", "coefficient of variation",
            "sum of squared values", "mean of squared values" });
    QThreadPool::globalInstance()->setMaxThreadCount(saved);
}

void BM_Reference(benchmark::State &state)
{
    // This unchecked downcast holds only because makeDataset creates a Dataset<double>.
    const auto *matrix = static_cast<const Matrix<double> *>(
        static_cast<const BaseDataset &>(*g_dataset).baseMatrix());
    const QVector<QVector<double>> &rows = matrix->elements();
    const QVector<double> selected { 1.0, 2.5 };
    std::vector<double> out(4 * size_t(numberOfVariables) + 2);
    for (auto _ : state) {
        size_t k = 0;
        for (const QVector<double> &row : rows) {
            out[k++] = MathDescriptives::mean(row);
            out[k++] = MathDescriptives::standardDeviation(row);
            out[k++] = MathDescriptives::median(row);
            const QVector<unsigned long long> counts = MathDescriptives::counts(row, selected);
            out[k++] = double(counts.at(0) + counts.at(1));
        }
        // Together with the clobber, this keeps the compiler from dropping the stores into out.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DescriptivesWorker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond);
// Wall-clock time includes the wait for pool threads, which the main thread's processor time would
// miss. It also adds the "/real_time" suffix used in main's pairs.
BENCHMARK(BM_DescriptivesOfSquares)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    g_dataset = makeDataset();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter(std::vector<std::pair<std::string, std::string>> {
        { "BM_DescriptivesWorker", "BM_Reference" },
        { "BM_DescriptivesOfSquares/1/real_time", "BM_Reference" },
        { "BM_DescriptivesOfSquares/8/real_time", "BM_Reference" } });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Frees the dataset while the application object still exists, rather than during static
    // destruction.
    g_dataset.reset();
    return 0;
}
