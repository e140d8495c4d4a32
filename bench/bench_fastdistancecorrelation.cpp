// Distance correlation: the O(n log n) method against the O(n^2) definition.
// The definition runs at n = 10^4 only and is scaled by (n / 10^4)^2 to the larger sizes;
// the ratios printed at the end are the figures to quote.

#include "fastdistancecorrelation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

struct Pair
{
    QVector<double> x;
    QVector<double> y;
};

// Random doubles on a grid of n/4 levels: about four copies of each value, so ties occur.
const Pair &inputs(int n)
{
    static std::map<int, Pair> cache;
    auto found = cache.find(n);
    if (found != cache.end())
        return found->second;
    std::mt19937_64 generator(12345u + n);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const double levels = n / 4.0;
    Pair pair;
    pair.x.resize(n);
    pair.y.resize(n);
    for (int i = 0; i < n; ++i) {
        pair.x[i] = std::floor(uniform(generator) * levels) / levels;
        pair.y[i] = std::floor((pair.x[i] + uniform(generator)) * levels) / levels;
    }
    return cache.emplace(n, pair).first->second;
}

// The definition in O(n) memory: one pass over all pairs, row sums on the fly.
double distanceCorrelationByDefinition(const QVector<double> &x, const QVector<double> &y)
{
    const int n = x.size();
    double t1xy = 0, t1xx = 0, t1yy = 0, t2xy = 0, t2xx = 0, t2yy = 0, sumA = 0, sumB = 0;
    for (int i = 0; i < n; ++i) {
        double rowA = 0, rowB = 0, xy = 0, xx = 0, yy = 0;
        const double xi = x[i];
        const double yi = y[i];
        for (int j = 0; j < n; ++j) {
            const double a = std::abs(xi - x[j]);
            const double b = std::abs(yi - y[j]);
            xy += a * b;
            xx += a * a;
            yy += b * b;
            rowA += a;
            rowB += b;
        }
        t1xy += xy;
        t1xx += xx;
        t1yy += yy;
        t2xy += rowA * rowB;
        t2xx += rowA * rowA;
        t2yy += rowB * rowB;
        sumA += rowA;
        sumB += rowB;
    }
    const double m = n;
    const double d1 = m * m, d2 = d1 * m, d3 = d2 * m;
    const double cov = t1xy / d1 - 2 * t2xy / d2 + sumA * sumB / d3;
    const double varX = t1xx / d1 - 2 * t2xx / d2 + sumA * sumA / d3;
    const double varY = t1yy / d1 - 2 * t2yy / d2 + sumB * sumB / d3;
    return std::sqrt(cov / std::sqrt(varX * varY));
}

void BM_fastDistanceCorrelation(benchmark::State &state)
{
    const Pair &pair = inputs(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FastDistanceCorrelation::fastDistanceCorrelation(pair.x, pair.y, false));
}
BENCHMARK(BM_fastDistanceCorrelation)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_definition(benchmark::State &state)
{
    const Pair &pair = inputs(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(distanceCorrelationByDefinition(pair.x, pair.y));
}
BENCHMARK(BM_definition)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the console output and remembers the time of every benchmark, in milliseconds: the
// median over the repetitions when --benchmark_repetitions asks for several, else the one run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "median")
                medians[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

double timeOf(const RatioReporter &reporter, const std::string &name)
{
    const auto median = reporter.medians.find(name);
    if (median != reporter.medians.end())
        return median->second;
    const auto found = reporter.times.find(name);
    return found == reporter.times.end() ? std::nan("") : found->second;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Both methods must agree on the benchmark's own data before their times mean anything.
    const Pair &check = inputs(10000);
    const double fast = FastDistanceCorrelation::fastDistanceCorrelation(check.x, check.y, false);
    const double slow = distanceCorrelationByDefinition(check.x, check.y);
    std::printf("dCor at n = 10^4: fast %.15g, definition %.15g, relative difference %.2e\n", fast,
        slow, std::abs(fast - slow) / std::abs(slow));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double fast4 = timeOf(reporter, "BM_fastDistanceCorrelation/10000/real_time");
    const double fast5 = timeOf(reporter, "BM_fastDistanceCorrelation/100000/real_time");
    const double fast6 = timeOf(reporter, "BM_fastDistanceCorrelation/1000000/real_time");
    const double def4 = timeOf(reporter, "BM_definition/10000/real_time");
    std::printf("\nRatios (target in brackets):\n");
    std::printf("  t_fast(10^6) / t_fast(10^5)          = %8.3f  (<= 15; n log n ~12, n^2 100)\n",
        fast6 / fast5);
    std::printf("  t_fast(10^4) / t_def(10^4)           = %8.5f  (<= 0.05)\n", fast4 / def4);
    std::printf(
        "  t_fast(10^5) / (t_def(10^4) * 100)   = %8.6f  (<= 0.01)\n", fast5 / (def4 * 100.0));
    std::printf(
        "  t_fast(10^6) / (t_def(10^4) * 10^4) = %8.7f  (<= 0.001)\n", fast6 / (def4 * 10000.0));
    return 0;
}
