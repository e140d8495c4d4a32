// The correlation and distance tests against the same arithmetic without the test framework:
// DistanceCorrelation's p-value against 1001 plain distance correlations over pre-shuffled y, and
// Pearson's and Spearman's construction + p-value against a two-pass loop (Spearman: two
// rankings and the sum of squared rank differences) with one Student's t tail. The ratios are
// printed at the end.
#include "statistics/distancecorrelation.h"
#include "statistics/pearsonr.h"
#include "statistics/spearmanr.h"

#include "math/distributions.h"
#include "math/fastdistancecorrelation.h"
#include "math/vectoroperations.h"

#include <benchmark/benchmark.h>

#include <QMap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// The tests and the reference loops share these two sizes. The degrees of freedom n - 2 in the
// references follow from n as well.
constexpr int n = 1000;
constexpr int permutations = 1000;

struct Data
{
    QVector<double> x;
    QVector<double> y;
    QVector<QVector<double>> shuffled;

    Data()
    {
        std::mt19937 generator(7u);
        std::normal_distribution<double> normal;
        for (int i = 0; i < n; ++i) {
            // x is appended first because y is made from x.last(). Rounding to quarters makes the
            // ties: x = 1 with noise 0.3 gives 4 * 1.3 = 5.2, rounded to 5, so y = 1.25.
            x.append(normal(generator));
            // Dependent, with some ties.
            y.append(std::round(4.0 * (x.last() * x.last() + normal(generator))) / 4.0);
        }
        // Each shuffle starts from the previous one, and each stored vector is a reordering of the
        // same y. Doing this in the constructor keeps shuffling out of the reference's time.
        QVector<double> permuted = y;
        for (int p = 0; p < permutations; ++p) {
            std::shuffle(permuted.begin(), permuted.end(), generator);
            shuffled.append(permuted);
        }
    }
};

const Data &data()
{
    // Made on the first call. The benchmarks call data() ahead of their timed loops, so the set-up
    // is not measured.
    static const Data instance;
    return instance;
}

void BM_DistanceCorrelation_pValue(benchmark::State &state)
{
    const Data &d = data();
    QVector<double> y = d.y;
    for (auto _ : state) {
        DistanceCorrelation<double> test(d.x, y, permutations, false);
        benchmark::DoNotOptimize(test.pValue());
    }
}

void BM_reference_distanceCorrelations(benchmark::State &state)
{
    const Data &d = data();
    for (auto _ : state) {
        // One correlation for the observed order and one for each shuffled y. They are summed only
        // so that each result is used.
        double sum = FastDistanceCorrelation::fastDistanceCorrelation(d.x, d.y, false);
        for (const QVector<double> &y : d.shuffled)
            sum += FastDistanceCorrelation::fastDistanceCorrelation(d.x, y, false);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PearsonR(benchmark::State &state)
{
    const Data &d = data();
    QVector<double> y = d.y;
    for (auto _ : state) {
        PearsonR<double> test(d.x, y, false);
        benchmark::DoNotOptimize(test.pValue());
    }
}

void BM_reference_pearson(benchmark::State &state)
{
    const Data &d = data();
    for (auto _ : state) {
        const double *x = d.x.constData();
        const double *y = d.y.constData();
        double sumX = 0.0;
        double sumY = 0.0;
        // The first pass forms the means and the second the sums of squared deviations and
        // products about them.
        for (int i = 0; i < n; ++i) {
            sumX += x[i];
            sumY += y[i];
        }
        const double meanX = sumX / n;
        const double meanY = sumY / n;
        double sxx = 0.0;
        double syy = 0.0;
        double sxy = 0.0;
        for (int i = 0; i < n; ++i) {
            const double dx = x[i] - meanX;
            const double dy = y[i] - meanY;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
        }
        const double r = sxy / std::sqrt(sxx * syy);
        // Turns r into Student's t on n - 2 degrees of freedom: r = 0.6 with n = 1000 gives 0.6 *
        // sqrt(998 / 0.64), about 23.7. The product (1 - r)(1 + r) loses less precision near r = 1
        // or -1 than 1 - r * r.
        const double t = r * std::sqrt((n - 2.0) / ((1.0 - r) * (1.0 + r)));
        benchmark::DoNotOptimize(Distributions::studentTTwoSidedPValue(t, n - 2.0));
    }
}

void BM_SpearmanR(benchmark::State &state)
{
    const Data &d = data();
    for (auto _ : state) {
        // The test ranks the caller's y in place; each round starts from the values.
        QVector<double> y = d.y;
        SpearmanR<double> test(d.x, y, false, 0.0, false);
        benchmark::DoNotOptimize(test.pValue());
    }
}

void BM_reference_spearman(benchmark::State &state)
{
    const Data &d = data();
    for (auto _ : state) {
        // crank replaces the values by their ranks, so it needs copies. They are made inside the
        // timed loop, as BM_SpearmanR also copies its y there.
        QVector<double> x = d.x;
        QVector<double> y = d.y;
        const double tx = VectorOperations::crank(x);
        const double ty = VectorOperations::crank(y);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            const double difference = x.at(i) - y.at(i);
            sum += difference * difference;
        }
        // n cubed less n, begun in double because an int product would overflow from n = 1291 on.
        // Here b is 999,999,000.
        const double b = double(n) * n * n - n;
        // tx and ty correct for ties. Without ties both are 0 and the formula shrinks to 1 - 6 *
        // sum / b: ranks 1, 2, 3 against 1, 3, 2 give sum = 2, b = 24 and r = 0.5.
        const double r = (1.0 - (6.0 / b) * (sum + (tx + ty) / 12.0))
            / std::sqrt((1.0 - tx / b) * (1.0 - ty / b));
        const double t = r * std::sqrt((n - 2.0) / ((1.0 - r) * (1.0 + r)));
        benchmark::DoNotOptimize(Distributions::studentTTwoSidedPValue(t, n - 2.0));
    }
}

// Keeps the time per iteration of every run, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The time is kept in the unit the benchmark was registered with, and a later run of the same
    // name replaces the earlier one. The call to the base class still prints the usual table.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[QString::fromStdString(run.benchmark_name())] = run.GetAdjustedRealTime();
        benchmark::ConsoleReporter::ReportRuns(runs);
    }
    QMap<QString, double> times;
};

} // namespace

// A test and its reference must have the same unit, since the ratio divides their times without
// converting them.
BENCHMARK(BM_reference_distanceCorrelations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistanceCorrelation_pValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_pearson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PearsonR)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_reference_spearman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpearmanR)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A name that did not run, for instance because of a filter, yields 0 from the map and its
    // line is left out. The target is only printed: missing it does not change the exit code.
    const auto ratio = [&reporter](const char *test, const char *reference) {
        const double t = reporter.times.value(QString::fromLatin1(test));
        const double r = reporter.times.value(QString::fromLatin1(reference));
        if (t > 0.0 && r > 0.0)
            std::printf("%-32s %.3f x %s (target %s)\n", test, t / r, reference,
                std::string(test).find("Distance") != std::string::npos ? "<= 1.25" : "<= 1.3");
    };
    ratio("BM_DistanceCorrelation_pValue", "BM_reference_distanceCorrelations");
    ratio("BM_PearsonR", "BM_reference_pearson");
    ratio("BM_SpearmanR", "BM_reference_spearman");
    return 0;
}
