// reset() + pValue() of the k-sample tests after a permutation of the shared codes, against a
// plain single-threaded loop of the same arithmetic without the framework.
#include "barlettchisquared.h"
#include "benchratioreporter.h"
#include "brownforsythef.h"
#include "ftestf.h"
#include "kruskalwallischisquared.h"
#include "levenef.h"
#include "vanderwaerdent.h"
#include "vectoroperations.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>

#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Each benchmark builds a Fixture, then in every round copies one pre-shuffled code vector over
// the current codes and computes a p-value from it. The runTest instances do this through a
// framework test object that lives across all rounds, while the reference functions use local
// arithmetic on regrouped values or rank sums. The framework tests see a new permutation only if
// they refer to the fixture's own code vector and not to a copy. Finally main() pairs the runs by
// their benchmark names, so registrations and name strings have to change together.
const int numberOfPermutations = 64;

// The values stay fixed after construction; only the codes change. A permutation moves codes
// without changing how often each occurs, so every group keeps perGroup values in every round.
struct Fixture
{
    QVector<double> values;
    QVector<unsigned int> codes;
    std::vector<QVector<unsigned int>> permutations;
    int k;

    Fixture(int groups, int perGroup) : k(groups)
    {
        // The constant seed gives a framework test and its reference the same values and
        // permutations when their arguments are equal, so both do the same work.
        std::mt19937 generator(4711);
        std::normal_distribution<double> normal(0.0, 1.0);
        for (int g = 0; g < groups; ++g) {
            for (int i = 0; i < perGroup; ++i) {
                // The means are all 0 but the spread grows with the group: standard deviations
                // 1.0, 1.2 and 1.4 for three groups.
                values.append(normal(generator) * (1.0 + 0.2 * g));
                codes.append(static_cast<unsigned int>(g));
            }
        }
        // Shuffling is done here, ahead of the timed loops, so that a round pays only for copying
        // the codes.
        for (int p = 0; p < numberOfPermutations; ++p) {
            QVector<unsigned int> permutation = codes;
            std::shuffle(permutation.begin(), permutation.end(), generator);
            permutations.push_back(permutation);
        }
    }

    void apply(int round)
    {
        // Rounds beyond the stored permutations start over: round 64 uses permutation 0 again.
        const QVector<unsigned int> &p = permutations[round % numberOfPermutations];
        // Overwrites the elements and leaves the vector object in place, since replacing it would
        // not help a test that was given this one at construction.
        std::copy(p.constBegin(), p.constEnd(), codes.data());
    }

    // Rebuilds the groups from the current codes, which must all be below k. Clearing keeps the
    // capacity of the inner vectors, so later rounds need no new allocations, and callers may
    // overwrite the groups freely.
    void regroup(std::vector<std::vector<double>> &groups) const
    {
        groups.resize(k);
        for (auto &g : groups)
            g.clear();
        for (int i = 0; i < values.size(); ++i)
            groups[codes.at(i)].push_back(values.at(i));
    }
};

// Two passes: the mean first, then the squared deviations. In exact arithmetic s1 is 0; here it
// corrects for the rounding of the mean. For 1, 2, 3 the mean is 2, s2 is 2 and the variance 2 / 2
// = 1. At least two values are needed, or the divisor is 0.
void meanAndVariance(const std::vector<double> &x, double &mean, double &variance)
{
    long double sum = 0.0L;
    for (double v : x)
        sum += v;
    mean = static_cast<double>(sum) / x.size();
    double s1 = 0.0, s2 = 0.0;
    for (double v : x) {
        const double d = v - mean;
        s2 += d * d;
        s1 += d;
    }
    variance = (s2 - s1 * s1 / x.size()) / (x.size() - 1.0);
}

// Takes a copy because it sorts. With an even count the two middle values are averaged: 1, 2, 3, 4
// gives 2.5. The input must not be empty.
double median(std::vector<double> x)
{
    std::sort(x.begin(), x.end());
    const size_t n = x.size();
    return n % 2 ? x[n / 2] : 0.5 * (x[n / 2 - 1] + x[n / 2]);
}

template<typename Test>
void runTest(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Test test(fixture.values, fixture.codes);
    int round = 0;
    for (auto _ : state) {
        fixture.apply(round++);
        // Comes after apply() and before pValue(), so that the p-value is worked out from the new
        // codes.
        test.reset();
        benchmark::DoNotOptimize(test.pValue());
    }
}

// One-way analysis of variance on values that the caller has already turned into absolute
// deviations. Needs at least two groups, none of them empty, and more values than groups.
double anovaOfDeviations(std::vector<std::vector<double>> &groups, int n)
{
    const int k = groups.size();
    std::vector<double> means(k);
    double within = 0.0, total = 0.0;
    for (int i = 0; i < k; ++i) {
        long double sum = 0.0L;
        for (double z : groups[i])
            sum += z;
        means[i] = static_cast<double>(sum) / groups[i].size();
        double squares = 0.0;
        for (double z : groups[i])
            squares += (z - means[i]) * (z - means[i]);
        within += squares;
        total += static_cast<double>(sum);
    }
    double between = 0.0;
    for (int i = 0; i < k; ++i)
        between += groups[i].size() * (means[i] - total / n) * (means[i] - total / n);
    // With 3 groups and 300 values the factor is 297 / 2 = 148.5, and the F distribution below has
    // 2 and 297 degrees of freedom.
    const double w = double(n - k) / (k - 1) * (between / within);
    // The complement yields the upper tail directly; 1 - cdf would lose the digits of a small
    // p-value.
    return boost::math::cdf(boost::math::complement(boost::math::fisher_f(k - 1, n - k), w));
}

void leveneReference(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<std::vector<double>> groups;
    int round = 0;
    for (auto _ : state) {
        fixture.apply(round++);
        fixture.regroup(groups);
        for (auto &g : groups) {
            double m, v;
            meanAndVariance(g, m, v);
            for (double &x : g)
                x = std::fabs(x - m);
        }
        benchmark::DoNotOptimize(anovaOfDeviations(groups, fixture.values.size()));
    }
}

void brownForsytheReference(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<std::vector<double>> groups;
    int round = 0;
    for (auto _ : state) {
        fixture.apply(round++);
        fixture.regroup(groups);
        for (auto &g : groups) {
            // The centre is fixed before the loop below overwrites the group in place.
            const double m = median(g);
            for (double &x : g)
                x = std::fabs(x - m);
        }
        benchmark::DoNotOptimize(anovaOfDeviations(groups, fixture.values.size()));
    }
}

void bartlettReference(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<std::vector<double>> groups;
    int round = 0;
    for (auto _ : state) {
        fixture.apply(round++);
        fixture.regroup(groups);
        const int k = groups.size();
        double a = 0, b = 0, s = 0;
        for (auto &g : groups) {
            double m, v;
            meanAndVariance(g, m, v);
            // Collects the pooled sum of squares, the weighted logarithms of the variances and the
            // reciprocal degrees of freedom in one pass.
            a += (g.size() - 1.0) * v;
            b += (g.size() - 1.0) * std::log(v);
            s += 1.0 / (g.size() - 1.0);
        }
        const double r = fixture.values.size() - k;
        // For three groups of 100, r is 297 and the divisor is 1 + (3/99 - 1/297) / 6, about
        // 1.0045. Rounding can push the statistic slightly below 0 when the variances are nearly
        // equal, and the distribution accepts no negative value, hence the max.
        const double x = std::max(0.0, (r * std::log(a / r) - b)
                                               / (1 + (s - 1 / r) * (1.0 / (3.0 * (k - 1)))));
        benchmark::DoNotOptimize(
                boost::math::cdf(boost::math::complement(boost::math::chi_squared(k - 1), x)));
    }
}

void fTestReference(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<std::vector<double>> groups;
    int round = 0;
    for (auto _ : state) {
        fixture.apply(round++);
        fixture.regroup(groups);
        double m0, v0, m1, v1;
        meanAndVariance(groups[0], m0, v0);
        meanAndVariance(groups[1], m1, v1);
        // The larger variance goes on top, so f is at least 1, and the degrees of freedom below
        // must swap along with it. Equal variances take the second branch and give 1.
        const bool first = v0 > v1;
        const double f = first ? v0 / v1 : v1 / v0;
        const double df1 = (first ? groups[0] : groups[1]).size() - 1.0;
        const double df2 = (first ? groups[1] : groups[0]).size() - 1.0;
        benchmark::DoNotOptimize(
                boost::math::cdf(boost::math::complement(boost::math::fisher_f(df1, df2), f)));
    }
}

void kruskalWallisReference(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QVector<double> ranks = fixture.values;
    // The ranks depend on the values alone, which no permutation changes, so ranking and the tie
    // sum are needed once, outside the timed loop.
    const double tieSum = VectorOperations::crank(ranks);
    const double n = ranks.size();
    int round = 0;
    std::vector<long double> sums(fixture.k);
    std::vector<int> sizes(fixture.k);
    for (auto _ : state) {
        fixture.apply(round++);
        // The sums are reused between rounds and would otherwise carry over the previous
        // permutation.
        std::fill(sums.begin(), sums.end(), 0.0L);
        std::fill(sizes.begin(), sizes.end(), 0);
        for (int i = 0; i < ranks.size(); ++i) {
            sums[fixture.codes.at(i)] += ranks.at(i);
            ++sizes[fixture.codes.at(i)];
        }
        double s = 0.0;
        for (int g = 0; g < fixture.k; ++g)
            s += static_cast<double>(sums[g]) * static_cast<double>(sums[g]) / sizes[g];
        // Check with three groups of 100 and no ties: if every rank sum is 15,050, s is 6,795,075,
        // the first term is 903, and subtracting 3 * 301 gives 0. Ties make the divisor smaller
        // than 1.
        const double h = (12.0 / ((n + 1) * n) * s - 3 * (n + 1)) / (1 - tieSum / (n * n * n - n));
        benchmark::DoNotOptimize(boost::math::cdf(
                boost::math::complement(boost::math::chi_squared(fixture.k - 1), std::max(h, 0.0))));
    }
}

} // namespace

BENCHMARK_TEMPLATE(runTest, LeveneF<double>)->Args({ 3, 100 });
BENCHMARK(leveneReference)->Args({ 3, 100 });
BENCHMARK_TEMPLATE(runTest, BrownForsytheF<double>)->Args({ 3, 100 });
BENCHMARK(brownForsytheReference)->Args({ 3, 100 });
BENCHMARK_TEMPLATE(runTest, BarlettChiSquared<double>)->Args({ 3, 100 });
BENCHMARK(bartlettReference)->Args({ 3, 100 });
// Two groups of 150 keep the total at 300 values, as in the other benchmarks.
BENCHMARK_TEMPLATE(runTest, FTestF<double>)->Args({ 2, 150 });
BENCHMARK(fTestReference)->Args({ 2, 150 });
BENCHMARK_TEMPLATE(runTest, KruskalWallisChiSquared<double>)->Args({ 3, 100 });
BENCHMARK(kruskalWallisReference)->Args({ 3, 100 });
BENCHMARK_TEMPLATE(runTest, VanDerWaerdenT<double>)->Args({ 3, 100 });

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Each pair names a run and the run it is measured against, spelled as the benchmark library
    // builds names: function, then arguments. The last pair has no plain loop and uses the
    // Kruskal-Wallis test run instead.
    BenchRatioReporter reporter({
            { "runTest<LeveneF<double>>/3/100", "leveneReference/3/100" },
            { "runTest<BrownForsytheF<double>>/3/100", "brownForsytheReference/3/100" },
            { "runTest<BarlettChiSquared<double>>/3/100", "bartlettReference/3/100" },
            { "runTest<FTestF<double>>/2/150", "fTestReference/2/150" },
            { "runTest<KruskalWallisChiSquared<double>>/3/100", "kruskalWallisReference/3/100" },
            { "runTest<VanDerWaerdenT<double>>/3/100",
              "runTest<KruskalWallisChiSquared<double>>/3/100" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
