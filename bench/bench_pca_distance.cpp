// The distance-correlation matrix of the principal component analysis: 64 variables × 5,000
// items through createSymmetricMatrix_inplace_multiThreaded with the component analyses'
// distance correlation, on one thread and on every thread, against a plain single-threaded loop
// over the pairs i <= j with the same function, mirrored. Prints reference / ours.
#include "benchratioreporter.h"
#include "componentanalysisfunctions.h"
#include "matrixoperations.h"

#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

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

int main(int argc, char **argv)
{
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
    WallClockRatioReporter reporter({
        { "BM_pcaDistance_reference/iterations:3/manual_time",
            "BM_pcaDistance_ours/1/iterations:3/manual_time" },
        { "BM_pcaDistance_reference/iterations:3/manual_time", many },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
