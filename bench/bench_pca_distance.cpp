// The distance-correlation matrix of the principal component analysis: 64 variables × 5,000
// items through createSymmetricMatrix_inplace_multiThreaded with the component analyses'
// distance correlation, on one thread and on every thread, against a plain single-threaded loop
// over the pairs i <= j with the same function, mirrored. Prints reference / ours.
// And the whole worker in covariance mode over 200 variables (columns) x 20,000 items (rows),
// all components, against what NumPy does for np.cov + np.linalg.eigh + the scores: centring,
// OpenBLAS dsyrk, LAPACK dsyevd and dgemm on one contiguous array; at one thread (OpenBLAS
// too) and at all. Prints ours / reference.
#include "benchratioreporter.h"
#include "benchreference.h"
#include "benchworkerrun.h"
#include "componentanalysisfunctions.h"
#include "dataset.h"
#include "lapack.h"
#include "matrixoperations.h"
#include "principalcomponentanalysisworkerclass.h"
#include "result.h"

#include <QCoreApplication>

#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

extern "C" {
void dsyevd_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
    double *work, const int *lwork, int *iwork, const int *liwork, int *info, size_t, size_t);
}

namespace {

using Matrix = QVector<QVector<double>>;

const int variables = 64;
const int items = 5000;

// Normal values rounded to one decimal, so every variable holds many ties.
const Matrix &data()
{
    static const Matrix matrix = [] {
        std::mt19937 engine(20201003u);
        std::normal_distribution<double> normal(0.0, 1.0);
        Matrix m(variables, QVector<double>(items));
        for (auto &row : m)
            for (double &v : row)
                v = std::round(normal(engine) * 10.0) / 10.0;
        return m;
    }();
    return matrix;
}

Matrix reference(const Matrix &rows)
{
    const int n = rows.size();
    Matrix s(n, QVector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j)
            s[i][j] = s[j][i]
                = ComponentAnalysisFunctions::componentDistanceCorrelation(rows.at(i), rows.at(j));
    return s;
}

Matrix ours(int threads)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    Matrix m = data();
    std::atomic<double> counter { 0.0 };
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
        m, ComponentAnalysisFunctions::componentDistanceCorrelation, counter);
    return m;
}

bool bitwiseEqual(const Matrix &a, const Matrix &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).size() != b.at(i).size()
            || std::memcmp(a.at(i).constData(), b.at(i).constData(),
                   sizeof(double) * size_t(a.at(i).size()))
                != 0)
            return false;
    return true;
}

template <typename F> void timed(benchmark::State &state, const F &f)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_pcaDistance_reference(benchmark::State &state)
{
    const Matrix &rows = data();
    timed(state, [&rows] { return reference(rows); });
}

void BM_pcaDistance_ours(benchmark::State &state)
{
    data();
    const int threads = int(state.range(0));
    timed(state, [threads] { return ours(threads); });
}

const int pcaVariables = 200;
const int pcaItems = 20000;

// Items as rows, variables as columns, as an expression matrix of probes by samples.
const QSharedPointer<BaseDataset> &pcaDataset()
{
    static const QSharedPointer<BaseDataset> dataset = [] {
        QSharedPointer<BaseDataset> made(new Dataset<double>());
        std::mt19937 engine(62u);
        std::normal_distribution<double> normal(8.0, 2.0);
        QStringList samples;
        for (int c = 0; c < pcaVariables; ++c)
            samples << QStringLiteral("s%1").arg(c);
        made->header(BaseMatrix::column).append(samples);
        QVector<double> values(pcaVariables);
        for (int r = 0; r < pcaItems; ++r) {
            for (double &v : values)
                v = normal(engine);
            made->appendVector<double>(QStringLiteral("p%1").arg(r), values, BaseMatrix::row);
        }
        return made;
    }();
    return dataset;
}

// With stages, the wall-clock time from each progress label to the next, once at one thread.
void runPcaWorker(bool stages = false)
{
    const QSharedPointer<BaseDataset> &dataset = pcaDataset();
    PrincipalComponentAnalysisWorkerClass::Parameters p;
    p.d_dataset = dataset;
    p.d_mode = 0;
    p.d_numberOfComponentsToExtract = pcaVariables;
    p.d_orientation = BaseMatrix::column;
    p.d_selectedVariableIdentifiersAndIndexes
        = dataset->header(BaseMatrix::column).identifiersAndIndexes(false);
    p.d_selectedItemIdentifiersAndIndexes
        = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    // The announced result and tables are freed once the worker thread has ended.
    QList<QObject *> announced;
    runWorkerInThread(new PrincipalComponentAnalysisWorkerClass(nullptr, &p),
        [&announced, stages](BaseWorkerClass *worker) {
            QObject::connect(
                worker, &BaseWorkerClass::resultAvailable, worker,
                [&announced](Result *result) { announced.append(result); }, Qt::DirectConnection);
            QObject::connect(
                worker, &BaseWorkerClass::resultItemAvailable, worker,
                [&announced](BaseResultItem *item) { announced.append(item); },
                Qt::DirectConnection);
            if (!stages)
                return;
            QObject::connect(
                worker, &BaseWorkerClass::startProgress, worker,
                [](int, const QString &label) {
                    static auto last = std::chrono::steady_clock::now();
                    static QString current = QStringLiteral("start");
                    const auto now = std::chrono::steady_clock::now();
                    std::printf("  %8.1f ms  %s\n",
                        std::chrono::duration<double, std::milli>(now - last).count(),
                        qPrintable(current));
                    last = now;
                    current = label;
                },
                Qt::DirectConnection);
        });
    qDeleteAll(announced);
}

// The items x variables array NumPy would hold, read once outside the timing.
const std::vector<double> &pcaArray()
{
    static const std::vector<double> array = [] {
        const auto *matrix = static_cast<const BaseDataset &>(*pcaDataset()).baseMatrix();
        std::vector<double> a;
        a.reserve(size_t(pcaItems) * pcaVariables);
        for (int r = 0; r < pcaItems; ++r) {
            const QVector<double> row = matrix->vectorOfDouble(r, BaseMatrix::row);
            a.insert(a.end(), row.begin(), row.end());
        }
        return a;
    }();
    return array;
}

// np.cov (centre, X^T X / (m - 1)), eigh (all pairs) and the scores of the centred items.
double pcaReference()
{
    const int m = pcaItems;
    const int n = pcaVariables;
    std::vector<double> centred = pcaArray();
    std::vector<double> means(static_cast<size_t>(n), 0.0);
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            means[size_t(c)] += centred[size_t(r) * n + size_t(c)];
    for (double &mean : means)
        mean /= m;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            centred[size_t(r) * n + size_t(c)] -= means[size_t(c)];
    std::vector<double> s(size_t(n) * n, 0.0);
    cblas_dsyrk(BenchReference::RowMajor, BenchReference::Upper, BenchReference::Trans, n, m,
        1.0 / (m - 1), centred.data(), n, 0.0, s.data(), n);

    // Row-major upper is column-major lower: hand LAPACK "L". The eigenvectors replace s.
    const char jobz = 'V', uplo = 'L';
    int info = 0, lwork = -1, liwork = -1, iworkSize = 0;
    double workSize = 0.0;
    std::vector<double> w(static_cast<size_t>(n));
    dsyevd_(&jobz, &uplo, &n, s.data(), &n, w.data(), &workSize, &lwork, &iworkSize, &liwork, &info,
        1, 1);
    lwork = int(workSize);
    liwork = iworkSize;
    std::vector<double> work(static_cast<size_t>(lwork));
    std::vector<int> iwork(static_cast<size_t>(liwork));
    dsyevd_(&jobz, &uplo, &n, s.data(), &n, w.data(), work.data(), &lwork, iwork.data(), &liwork,
        &info, 1, 1);

    // Scores: centred (m x n, row-major) times the eigenvectors (columns of s, column-major).
    std::vector<double> scores(size_t(m) * n);
    cblas_dgemm(BenchReference::RowMajor, BenchReference::NoTrans, BenchReference::Trans, m, n, n,
        1.0, centred.data(), n, s.data(), n, 0.0, scores.data(), n);
    return scores[0] + w[0] + double(info);
}

void BM_pcaWorker_covariance(benchmark::State &state)
{
    pcaDataset();
    BenchReference::setThreads(int(state.range(0)));
    timed(state, [] {
        runPcaWorker();
        return 0;
    });
}

void BM_pcaReference_covariance(benchmark::State &state)
{
    pcaArray();
    BenchReference::setThreads(int(state.range(0)));
    timed(state, [] { return pcaReference(); });
}

// The work runs on pool threads, so what counts is the wall-clock (manual) time.
class WallClockRatioReporter : public BenchRatioReporter
{
public:
    using BenchRatioReporter::BenchRatioReporter;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> wallClock = runs;
        for (Run &run : wallClock)
            run.cpu_accumulated_time = run.real_accumulated_time;
        BenchRatioReporter::ReportRuns(wallClock);
    }
};

} // namespace

BENCHMARK(BM_pcaDistance_reference)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pcaDistance_ours)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_pcaReference_covariance)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pcaWorker_covariance)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The worker hands its result and tables to the application's thread.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const Matrix expected = reference(data());
    for (const int threads : { 1, QThread::idealThreadCount() }) {
        if (!bitwiseEqual(ours(threads), expected)) {
            std::fprintf(stderr, "the matrix on %d threads differs from the reference\n", threads);
            return 1;
        }
    }
    std::printf("both matrices are bitwise equal to the reference\n");

    const std::string many = "BM_pcaDistance_ours/" + std::to_string(QThread::idealThreadCount())
        + "/iterations:3/manual_time";
    const std::string all = std::to_string(QThread::idealThreadCount());
    WallClockRatioReporter reporter({
        { "BM_pcaDistance_reference/iterations:3/manual_time",
            "BM_pcaDistance_ours/1/iterations:3/manual_time" },
        { "BM_pcaDistance_reference/iterations:3/manual_time", many },
        { "BM_pcaWorker_covariance/1/iterations:3/manual_time",
            "BM_pcaReference_covariance/1/iterations:3/manual_time" },
        { "BM_pcaWorker_covariance/" + all + "/iterations:3/manual_time",
            "BM_pcaReference_covariance/" + all + "/iterations:3/manual_time" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nthe worker's stages at one thread (up to the last label):\n");
    BenchReference::setThreads(1);
    runPcaWorker(true);
    return 0;
}
