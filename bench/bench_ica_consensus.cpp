// The consensus of many ICA runs: the connection matrix of 50 runs × 50 components (K = 2,500)
// over 2,500 items, then the greedy clustering, through the pure functions at the ideal thread
// count. The connection matrix is timed against cblas_dsyrk (upper) on the same centred and
// scaled rows at the same thread count; the clustering's time is given as a ratio to the
// connection matrix's. Before the timings, the peak memory of the two steps together is printed
// as a multiple of one K × m matrix of doubles.
#include "benchprocessstatus.h"
#include "benchratioreporter.h"
#include "benchreference.h"
#include "icaconsensus.h"
#include "vectoroperations.h"

#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Rows = QVector<QVector<double>>;

constexpr int Runs = 50;
constexpr int Components = 50;
constexpr int K = Runs * Components;
constexpr int Items = 2500;
constexpr double ClusteringThreshold = 0.9;
constexpr double CredibilityThreshold = 0.5;

int threads()
{
    return QThread::idealThreadCount();
}

// Every run is the 50 base sources in an order of its own, each with a random sign and noise of
// a tenth of its spread, as independent ICA runs of one data set would give them.
Rows stackedComponents()
{
    std::mt19937 engine(34);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::exponential_distribution<double> exponential(1.0);
    std::normal_distribution<double> normal;
    Rows base(Components, QVector<double>(Items));
    for (int c = 0; c < Components; ++c)
        for (double &v : base[c])
            v = c % 2 ? uniform(engine) * 1.7320508075688772
                      : exponential(engine) * (uniform(engine) < 0 ? -1.0 : 1.0) * 0.7071067811865476;
    Rows stacked;
    stacked.reserve(K);
    std::vector<int> order(Components);
    for (int r = 0; r < Runs; ++r) {
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), engine);
        for (int c = 0; c < Components; ++c) {
            const double sign = uniform(engine) < 0 ? -1.0 : 1.0;
            QVector<double> row(Items);
            const QVector<double> &source = base.at(order[size_t(c)]);
            for (int t = 0; t < Items; ++t)
                row[t] = sign * source[t] + 0.1 * normal(engine);
            stacked.append(row);
        }
    }
    return stacked;
}

const Rows &stacked()
{
    static const Rows rows = stackedComponents();
    return rows;
}

// The peak growth of the connection matrix and the clustering over the memory held before them,
// in K × m matrices of doubles; run first, before any benchmark has allocated and freed.
void printPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1) {
        std::printf("peak memory: /proc/self/clear_refs cannot be written, not measured\n");
        return;
    }
    clearRefs.close();
    const double before = statusBytes("VmRSS");
    std::atomic<double> counter { 0.0 };
    int clusters = 0;
    {
        const Rows C = ICAConsensus::connectionMatrix(stacked(), ClusteringThreshold, counter);
        clusters = ICAConsensus::cluster(C, stacked(), Runs, CredibilityThreshold).labels.size();
    }
    const double peak = statusBytes("VmHWM");
    std::printf("consensus of %d components: %d clusters; peak memory over the input: %.3f "
                "K × m matrices (target <= 1.25)\n",
                K, clusters, (peak - before) / (8.0 * K * Items));
}

void BM_connectionMatrix(benchmark::State &state)
{
    BenchReference::setThreads(threads());
    const Rows &input = stacked();
    std::atomic<double> counter { 0.0 };
    for (auto _ : state) {
        Rows C = ICAConsensus::connectionMatrix(input, ClusteringThreshold, counter);
        benchmark::DoNotOptimize(C);
    }
}

// The same products by OpenBLAS: the rows centred and scaled once, outside the timing.
void BM_dsyrk(benchmark::State &state)
{
    BenchReference::setThreads(threads());
    Rows scaled = stacked();
    for (QVector<double> &row : scaled) {
        VectorOperations::centerToMeanOfZero_inplace(row);
        VectorOperations::normalizeVector_inplace(row);
    }
    const std::vector<double> a = BenchReference::rowMajor(scaled);
    scaled = Rows();
    std::vector<double> c(size_t(K) * K);
    for (auto _ : state) {
        cblas_dsyrk(BenchReference::RowMajor, BenchReference::Upper, BenchReference::NoTrans, K,
                    Items, 1.0, a.data(), Items, 0.0, c.data(), K);
        benchmark::DoNotOptimize(c.data());
    }
}

void BM_clustering(benchmark::State &state)
{
    BenchReference::setThreads(threads());
    std::atomic<double> counter { 0.0 };
    const Rows C = ICAConsensus::connectionMatrix(stacked(), ClusteringThreshold, counter);
    for (auto _ : state) {
        ICAConsensus::Consensus consensus =
                ICAConsensus::cluster(C, stacked(), Runs, CredibilityThreshold);
        benchmark::DoNotOptimize(consensus);
    }
}

} // namespace

BENCHMARK(BM_connectionMatrix)->UseRealTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dsyrk)->UseRealTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_clustering)->UseRealTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    stacked();
    BenchReference::setThreads(threads());
    printPeakMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchReference::addContext();
    // Pool threads do the work: wall-clock medians of five repetitions.
    BenchRatioReporter reporter(
            std::vector<std::pair<std::string, std::string>> {
                    { "BM_connectionMatrix/iterations:1/repeats:5/real_time",
                      "BM_dsyrk/iterations:1/repeats:5/real_time" },
                    { "BM_clustering/iterations:1/repeats:5/real_time",
                      "BM_connectionMatrix/iterations:1/repeats:5/real_time" } },
            true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
