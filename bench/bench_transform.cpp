// The transform pass "X = X + #a" over a 20,000 x 500 double matrix, by rows and by columns at
// the ideal thread count, against a single-threaded plain loop x += a over the same rows; the
// outlier score against its n x n distance-matrix form; and the score's peak resident growth
// for n = 20,000 against the 3.2 GB that form needs. And "X = Log#a(X)" with a = 2 over a
// 20,000 x 200 matrix by rows, at one thread and at all, against the floor: one thread running
// glibc's vector log2 in place over the same rows (what NumPy's np.log2(X, out=X) does), and
// the pass's own logarithm over those rows in that thread.
#include "benchprocessstatus.h"
#include "benchratioreporter.h"
#include "benchworkerrun.h"

#include "dataset.h"
#include "matrix.h"
#include "transformdatamatrixworkerclass.h"
#include "transformfunction.h"
#include "transformfunctionlist.h"
#include "transformsequenceutils.h"
#include "vectorlogarithms.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// Builds the test matrices once, runs each case over them inside the benchmark library's timing
// loop, and reports the cases beside their references. The matrices behind dataset() and
// logDataset() are function-local statics shared by the cases that use them, so a case that writes
// into one changes what the next case starts from. The addition loop accepts that, while the
// logarithm cases call restoreLogValues() outside the timed part. Cases run in the order of their
// registration near the end, and main() pairs them by their full run names.
const int rows = 20000;
const int columns = 500;

QSharedPointer<BaseDataset> &dataset()
{
    // Only the first call runs the lambda and pays for its ten million random draws. The cases
    // call dataset() before their timing loops, so this cost stays out of the results.
    static QSharedPointer<BaseDataset> shared = [] {
        QSharedPointer<BaseDataset> made(new Dataset<double>());
        std::mt19937 generator(11);
        std::normal_distribution<double> normal(5.0, 2.0);
        QStringList identifiers;
        for (int c = 0; c < columns; ++c)
            identifiers.append(QStringLiteral("c%1").arg(c));
        made->header(BaseMatrix::column).append(identifiers);
        for (int r = 0; r < rows; ++r) {
            QVector<double> values(columns);
            for (double &value : values)
                value = normal(generator);
            made->appendVector<double>(QStringLiteral("r%1").arg(r), values, BaseMatrix::row);
        }
        return made;
    }();
    return shared;
}

// Pairs each index with its own number as text, for n = 3 ("0", "1", "2") with (0, 1, 2). The
// texts are not the r0 or c0 names the dataset was built with.
QPair<QStringList, QList<int>> allIndexes(int n)
{
    QPair<QStringList, QList<int>> pair;
    for (int i = 0; i < n; ++i) {
        pair.first.append(QString::number(i));
        pair.second.append(i);
    }
    return pair;
}

// Sets up one "X = X + 0.5" pass and runs it once per iteration. The thread limit is that of the
// global pool and stays in force afterwards, so each pass sets its own before it starts.
void runPass(benchmark::State &state, BaseMatrix::Orientation orientation, int threads)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    TransformSequenceUtils::TransformFunctionList list;
    // The addend has to be set before func() is called below, since the worker is given only what
    // func() returns.
    list.d_transformFunctions.at(0)->parameterValueChanged(0, QStringLiteral("0.5"));
    TransformDataMatrixWorkerClass::Parameters p;
    p.baseDataset = dataset();
    p.orientation = orientation;
    // By rows there are 20,000 variables of 500 items, by columns 500 variables of 20,000 items.
    // Both cover the same ten million cells, so a difference in time comes from the access pattern
    // and the division of the work, not from its amount.
    p.variablesIdentifiersAndIndexes = allIndexes(orientation == BaseMatrix::row ? rows : columns);
    p.itemsIdentifiersAndIndexes = allIndexes(orientation == BaseMatrix::row ? columns : rows);
    p.transformFunctions = { list.d_transformFunctions.at(0)->func() };
    p.transformFunctionDescriptions = QStringList(QStringLiteral("X = X + 0.5"));
    // Read around the whole loop, because kAvgIterations divides the difference by the number of
    // iterations: 3 s of CPU time over 10 iterations is reported as 300 ms.
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        // Each iteration needs a new worker, and each gets a pointer to the same p. That lives in
        // this stack frame, so a run has to be over before the function returns.
        runWorkerInThread(new TransformDataMatrixWorkerClass(nullptr, &p));
    }
    state.counters["processCpuMs"] = benchmark::Counter(
        1e3 * (processCpuSeconds() - cpuBefore), benchmark::Counter::kAvgIterations);
}

void transformByRows(benchmark::State &state)
{
    runPass(state, BaseMatrix::row, QThread::idealThreadCount());
}

void transformByColumns(benchmark::State &state)
{
    runPass(state, BaseMatrix::column, QThread::idealThreadCount());
}

// With a pool of one thread the CPU time is the work itself, without the cost of threads that
// wait for memory at the same time.
void transformByRowsOneThread(benchmark::State &state)
{
    runPass(state, BaseMatrix::row, 1);
}

void transformByColumnsOneThread(benchmark::State &state)
{
    runPass(state, BaseMatrix::column, 1);
}

// The values grow by 0.5 per iteration and are not put back, which is harmless here because an
// addition costs the same for any ordinary value.
void plainLoop(benchmark::State &state)
{
    // The static cast is checked by nobody at run time; it holds because dataset() creates a
    // Dataset of double.
    auto *matrix = static_cast<Matrix<double> *>(dataset()->baseMatrix());
    matrix->detach();
    const double a = 0.5;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        // The rows of the matrix itself, unshared above, so nothing is copied here.
        QVector<QVector<double>> &elements
            = const_cast<QVector<QVector<double>> &>(matrix->elements());
        for (QVector<double> &row : elements) {
            double *x = row.data();
            for (int i = 0; i < row.size(); ++i)
                x[i] += a;
        }
        // Makes the compiler treat the written rows as read by someone else, so it can't drop the
        // stores or merge iterations.
        benchmark::ClobberMemory();
    }
    state.counters["processCpuMs"] = benchmark::Counter(
        1e3 * (processCpuSeconds() - cpuBefore), benchmark::Counter::kAvgIterations);
}

// Rounding to two decimals makes the ties: 1.2345 becomes 1.23, and a few hundred distinct values
// remain for thousands of draws. The fixed seed gives every caller the same list for the same n.
QVector<double> valuesWithTies(int n)
{
    std::mt19937 generator(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    QVector<double> x(n);
    for (double &value : x)
        value = std::round(normal(generator) * 100.0) / 100.0;
    return x;
}

// The score as first formulated, with its n x n matrix of distances.
QVector<double> outlierScoresOfDistanceMatrix(const QVector<double> &x)
{
    // Needs n of at least 2, since d[0][1] is read below. The matrix takes 8 * n * n bytes, 32 MB
    // for n = 2000.
    const int n = x.size();
    QVector<QVector<double>> d(n, QVector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            d[i][j] = std::fabs(x.at(i) - x.at(j));
    // After sorting, the first entry of each row is a zero, the distance of a point to itself.
    // That is why the searches below start at k = 1.
    for (QVector<double> &row : d)
        std::sort(row.begin(), row.end());
    // lo and hi become the smallest and greatest distance between two different points. With ties
    // lo is 0.
    double lo = d[0][1];
    double hi = d[0][n - 1];
    for (int i = 0; i < n; ++i)
        for (int k = 1; k < n; ++k) {
            lo = std::min(lo, d[i][k]);
            hi = std::max(hi, d[i][k]);
        }
    // Radii run from lo to hi in steps of (hi - lo) / n. The values 0, 1, 2, 5 have lo = 1 and hi
    // = 5, so the step is 1 and the radii are 1, 2, 3, 4, 5. The test r > radii.last() ends the
    // loop when the step is zero, as with equal distances throughout, or too small to change the
    // sum.
    QVector<double> radii { lo };
    for (double r = lo + (hi - lo) / n; r <= hi && r > radii.last();
         r = radii.last() + (hi - lo) / n)
        radii.append(r);
    const int m = radii.size();
    QVector<double> scores(n);
    QVector<int> counts(m);
    for (int p = 0; p < n; ++p) {
        // counts[j] is the number of points within radii[j] of point p, itself included. It starts
        // at n, which remains right for radii that no distance exceeds, and it can't be 0 because
        // the point's own distance is 0.
        std::fill(counts.begin(), counts.end(), n);
        // Distances and radii both ascend, so one walk serves all radii: the first k whose
        // distance exceeds radii[j] is the count for it. For the value 0 among 0, 1, 2, 5 the
        // distances 0, 1, 2, 5 give the counts 2, 3, 3, 3, 4.
        int j = 0;
        for (int k = 0; k < n && j < m; ++k)
            while (j < m && d[p][k] > radii[j])
                counts[j++] = k;
        // Each term sets the neighbours at one radius, without the point itself, against the count
        // at the next. In the same example the value 0 gets (1/3 + 2/3 + 2/3 + 2/4) / 5 = 0.43 and
        // the remote value 5 gets (0 + 0 + 1/3 + 2/4) / 5 = 0.17, so outliers score low.
        double sum = 0.0;
        for (int j = 1; j < m; ++j)
            sum += double(counts[j - 1] - 1) / double(counts[j]);
        scores[p] = (1.0 / m) * sum;
    }
    return scores;
}

// The scores replace the values in y, so each iteration starts from a fresh copy of x. That copy
// is timed too, but is linear in n.
void outlierScore(benchmark::State &state)
{
    const QVector<double> x = valuesWithTies(int(state.range(0)));
    for (auto _ : state) {
        QVector<double> y = x;
        TransformSequenceUtils::resolutionBasedOutlierScore(y);
        benchmark::DoNotOptimize(y.data());
    }
}

void outlierScoreOfDistanceMatrix(benchmark::State &state)
{
    const QVector<double> x = valuesWithTies(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(outlierScoresOfDistanceMatrix(x).data());
}

// A high-water mark for the whole process, which never falls again when memory is freed. Linux
// gives it in kilobytes.
long peakResidentKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs first, before the other cases raise the high-water mark.
void outlierScorePeakMemory(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QVector<double> x = valuesWithTies(n);
    // Taken after x exists, so only what the scoring and its copy y add to the peak is counted.
    const long before = peakResidentKilobytes();
    for (auto _ : state) {
        QVector<double> y = x;
        TransformSequenceUtils::resolutionBasedOutlierScore(y);
        benchmark::DoNotOptimize(y.data());
    }
    const double growth = 1024.0 * double(peakResidentKilobytes() - before);
    // Starting with 8.0 makes the product a double; as int, 8 * 20000 * 20000 = 3.2e9 would
    // overflow.
    const double distanceMatrix = 8.0 * n * n;
    state.counters["peakGrowthMB"] = growth / 1e6;
    state.counters["fractionOfDistanceMatrix"] = growth / distanceMatrix;
}

const int logRows = 20000;
const int logColumns = 200;

// Positive values over several decades, as expression levels are before a log transform.
const QVector<QVector<double>> &logValues()
{
    static const QVector<QVector<double>> values = [] {
        std::mt19937 generator(62);
        // The exponent is what is uniform, so the values spread evenly over the decades from 0.001
        // to 100,000. All are positive, as the logarithm needs.
        std::uniform_real_distribution<double> exponent(-3.0, 5.0);
        QVector<QVector<double>> rows(logRows, QVector<double>(logColumns));
        for (QVector<double> &row : rows)
            for (double &value : row)
                value = std::pow(10.0, exponent(generator));
        return rows;
    }();
    return values;
}

QSharedPointer<BaseDataset> &logDataset()
{
    static QSharedPointer<BaseDataset> shared = [] {
        QSharedPointer<BaseDataset> made(new Dataset<double>());
        QStringList identifiers;
        for (int c = 0; c < logColumns; ++c)
            identifiers.append(QStringLiteral("c%1").arg(c));
        made->header(BaseMatrix::column).append(identifiers);
        for (int r = 0; r < logRows; ++r)
            made->appendVector<double>(QStringLiteral("r%1").arg(r), logValues().at(r), BaseMatrix::row);
        return made;
    }();
    return shared;
}

// The matrix's own rows, unshared, put back to the original values between runs.
QVector<QVector<double>> &logMatrixRows()
{
    auto *matrix = static_cast<Matrix<double> *>(logDataset()->baseMatrix());
    matrix->detach();
    return const_cast<QVector<QVector<double>> &>(matrix->elements());
}

// Needed before each run because the logarithm is taken in place: log2(0.001) is about -9.97, and
// a second run over that would give NaN. data() gives a row its own storage if it still shares
// that of logValues(), so the originals are never overwritten.
void restoreLogValues()
{
    QVector<QVector<double>> &rows = logMatrixRows();
    for (int r = 0; r < logRows; ++r)
        std::memcpy(rows[r].data(), logValues().at(r).constData(), sizeof(double) * logColumns);
}

// Takes the thread count from the benchmark's argument and otherwise sets up the pass as runPass()
// does, but with a restore before each iteration.
void logTransformByRows(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    TransformSequenceUtils::TransformFunctionList list;
    list.d_transformFunctions.at(6)->parameterValueChanged(0, QStringLiteral("2"));
    TransformDataMatrixWorkerClass::Parameters p;
    p.baseDataset = logDataset();
    p.orientation = BaseMatrix::row;
    p.variablesIdentifiersAndIndexes = allIndexes(logRows);
    p.itemsIdentifiersAndIndexes = allIndexes(logColumns);
    p.transformFunctions = { list.d_transformFunctions.at(6)->func() };
    p.transformFunctionDescriptions = QStringList(QStringLiteral("X = Log2(X)"));
    // Summed per iteration, unlike in runPass(), since PauseTiming() stops only the library's
    // clocks and the restore would otherwise count here.
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        restoreLogValues();
        state.ResumeTiming();
        const double cpuBefore = processCpuSeconds();
        runWorkerInThread(new TransformDataMatrixWorkerClass(nullptr, &p));
        cpuSeconds += processCpuSeconds() - cpuBefore;
    }
    state.counters["processCpuMs"]
        = benchmark::Counter(1e3 * cpuSeconds, benchmark::Counter::kAvgIterations);
}

} // namespace

extern "C" {
// C linkage keeps these symbol names exactly as written, so the linker finds them in glibc's
// vector math library. They take and return 4 and 8 doubles at once.
__m256d _ZGVdN4v_log2(__m256d x);
__m512d _ZGVeN8v_log2(__m512d x);
}

namespace {

// The attribute allows AVX-512 instructions in this function alone, so it may be called only after
// the processor was found to have them. Loads and stores are the unaligned kind, so x needs no
// special alignment.
__attribute__((target("avx512f"))) void vectorLog2Avx512(double *x, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_pd(x + i, _ZGVeN8v_log2(_mm512_loadu_pd(x + i)));
    // Handles the up to 7 values left over. Rows of 200 leave none, as 25 blocks of 8 cover them;
    // 203 values would leave three.
    for (; i < n; ++i)
        x[i] = std::log2(x[i]);
}

__attribute__((target("avx2"))) void vectorLog2Avx2(double *x, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(x + i, _ZGVdN4v_log2(_mm256_loadu_pd(x + i)));
    for (; i < n; ++i)
        x[i] = std::log2(x[i]);
}

void vectorLog2Floor(benchmark::State &state)
{
    const bool avx512 = __builtin_cpu_supports("avx512f");
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        restoreLogValues();
        state.ResumeTiming();
        const double cpuBefore = processCpuSeconds();
        for (QVector<double> &row : logMatrixRows()) {
            if (avx512)
                vectorLog2Avx512(row.data(), row.size());
            else
                vectorLog2Avx2(row.data(), row.size());
        }
        benchmark::ClobberMemory();
        cpuSeconds += processCpuSeconds() - cpuBefore;
    }
    state.counters["processCpuMs"]
        = benchmark::Counter(1e3 * cpuSeconds, benchmark::Counter::kAvgIterations);
}

// The logarithm alone, as the pass calls it, over the same rows in this thread: the part of the
// pass's ratio that the kernel accounts for.
void logKernelByRows(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        restoreLogValues();
        state.ResumeTiming();
        for (QVector<double> &row : logMatrixRows())
            VectorLogarithms::logOfBase_inplace(row.data(), row.size(), 2.0);
        benchmark::ClobberMemory();
    }
}

} // namespace

// Must stay the first registration, as the library runs cases in this order. A single iteration
// suffices, since a repeat would hardly raise the peak again.
BENCHMARK(outlierScorePeakMemory)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(outlierScore)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(outlierScoreOfDistanceMatrix)->Arg(2000)->Unit(benchmark::kMillisecond);
// Wall-clock time, because the passes work on other threads, whose CPU time the library's default
// clock for the calling thread would miss. It also adds "/real_time" to the run name, which the
// pairs in main() rely on.
BENCHMARK(plainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(transformByRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(transformByColumns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(transformByRowsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(transformByColumnsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(vectorLog2Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(logKernelByRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(logTransformByRows)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each pair holds a case and its reference by full run name, arguments and suffix included, so
    // a changed registration has to be repeated here. With 8 threads the last case is
    // "logTransformByRows/8/real_time".
    BenchRatioReporter reporter(
        {
            { "transformByRows/real_time", "plainLoop/real_time" },
            { "transformByColumns/real_time", "plainLoop/real_time" },
            { "transformByRowsOneThread/real_time", "plainLoop/real_time" },
            { "transformByColumnsOneThread/real_time", "plainLoop/real_time" },
            { "outlierScore/2000", "outlierScoreOfDistanceMatrix/2000" },
            { "logKernelByRows/real_time", "vectorLog2Floor/real_time" },
            { "logTransformByRows/1/real_time", "vectorLog2Floor/real_time" },
            { "logTransformByRows/" + std::to_string(QThread::idealThreadCount()) + "/real_time",
                "vectorLog2Floor/real_time" },
        },
        true, "processCpuMs");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
