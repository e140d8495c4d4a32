// reset() + pValue() of the two-sample tests after a permutation of the shared codes, against a
// plain single-threaded loop of the same arithmetic without the framework; and Welch's test over
// 20,000 rows of 50 + 50 items against a loop over the rows. The references evaluate Boost's
// tails in double precision, as a strong double-precision reference does. rowTests runs the
// t tests and the tests of equal variances over the same rows on the pool at 1 and 8 threads,
// each against Welch's reference loop; built against two trees, it compares their kernels.
#include "barlettchisquared.h"
#include "benchratioreporter.h"
#include "brownforsythef.h"
#include "ftestf.h"
#include "kolmogorovsmirnovz.h"
#include "levenef.h"
#include "mannwhitneyu.h"
#include "matrixoperations.h"
#include "studentt.h"
#include "vectoroperations.h"
#include "welcht.h"

#include <QThreadPool>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Times the test classes in two settings, each against hand-written loops that compute a
// comparable p-value. In the first, runTest() keeps one test object and overwrites its codes with
// a prepared permutation before each reset() and pValue(), and the references go through the same
// Fixture. In the second, a new test is built for every row of the matrix from rows(), in one
// thread or spread over the pool. main() then pairs the run names, so that each test is reported
// beside its reference.
typedef boost::math::policies::policy<boost::math::policies::promote_double<false>> DoublePolicy;
typedef boost::math::students_t_distribution<double, DoublePolicy> StudentsT;
typedef boost::math::normal_distribution<double, DoublePolicy> Normal;

// Shuffles are prepared in advance to keep them out of the timed loops, which go round this set
// again and again.
const int numberOfPermutations = 64;

// Two samples of equal size with their codes and the prepared shuffles. The seed is fixed, so a
// test and its reference see the same values and the same sequence of permutations.
struct Fixture
{
    QVector<double> values;
    QVector<unsigned int> codes;
    std::vector<QVector<unsigned int>> permutations;

    explicit Fixture(int perSample)
    {
        std::mt19937 generator(12345);
        std::normal_distribution<double> normal(0.0, 1.0);
        for (int i = 0; i < 2 * perSample; ++i) {
            // The second sample is shifted by 0.3. With perSample = 50 the values 0 to 49 carry
            // code 0 and 50 to 99 carry code 1.
            values.append(normal(generator) + (i < perSample ? 0.0 : 0.3));
            codes.append(i < perSample ? 0u : 1u);
        }
        for (int p = 0; p < numberOfPermutations; ++p) {
            QVector<unsigned int> permutation = codes;
            // Shuffling moves the codes but keeps their numbers, so both groups have perSample
            // members in every round.
            std::shuffle(permutation.begin(), permutation.end(), generator);
            permutations.push_back(permutation);
        }
    }

    // Writes into the caller's own, unshared vector, as the permutation test does.
    void apply(int round)
    {
        // Round 64 uses permutation 0 again.
        const QVector<unsigned int> &p = permutations[round % numberOfPermutations];
        std::copy(p.constBegin(), p.constEnd(), codes.data());
    }
};

// The test is built once, outside the timed loop. Each round changes the codes first, then calls
// reset(), and only then asks for the p-value, so that no result of the previous permutation is
// reused.
template<typename Test>
void runTest(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    Test test(fixture.values, fixture.codes);
    int round = 0;
    for (auto _ : state) {
        fixture.apply(round++);
        test.reset();
        benchmark::DoNotOptimize(test.pValue());
    }
}

// Code 0 goes to group0 and any other code to group1, in the order of the values. clear() keeps
// the capacity, so later rounds need no allocation.
void regroup(const QVector<double> &values, const QVector<unsigned int> &codes,
             std::vector<double> &group0, std::vector<double> &group1)
{
    group0.clear();
    group1.clear();
    for (int i = 0; i < values.size(); ++i)
        (codes.at(i) == 0 ? group0 : group1).push_back(values.at(i));
}

// Needs at least two values, because the variance is divided by size - 1. For 1, 2, 6 the mean is
// 3, the squares sum to 4 + 1 + 9 = 14, and the variance is 7.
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
    // In exact arithmetic s1 is zero; subtracting s1 * s1 / size corrects for the rounding error
    // left in the mean.
    variance = (s2 - s1 * s1 / x.size()) / (x.size() - 1.0);
}

void studentReference(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    std::vector<double> group0, group1;
    int round = 0;
    for (auto _ : state) {
        fixture.apply(round++);
        regroup(fixture.values, fixture.codes, group0, group1);
        double m1, v1, m2, v2;
        meanAndVariance(group0, m1, v1);
        meanAndVariance(group1, m2, v2);
        const double n1 = group0.size(), n2 = group1.size();
        // The pooled variance weights each sample's variance by its degrees of freedom. With equal
        // sizes it is their plain average.
        const double sp = ((n2 - 1) * v2 + (n1 - 1) * v1) / (n1 + n2 - 2);
        const double t = (m1 - m2) / std::sqrt((1 / n2 + 1 / n1) * sp);
        // Doubling the lower tail at -|t| gives the two-sided p-value and keeps small ones
        // accurate, where 1 - cdf(|t|) would lose digits.
        const double p =
                2.0 * boost::math::cdf(StudentsT(n1 + n2 - 2), -std::fabs(t));
        benchmark::DoNotOptimize(p);
    }
}

void mannWhitneyReference(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    QVector<double> ranks = fixture.values;
    // Replaces the copied values by their ranks and returns the tie term for the variance. Once is
    // enough, since a permutation moves only the codes and not the ranks.
    const double tieSum = VectorOperations::crank(ranks);
    int round = 0;
    for (auto _ : state) {
        fixture.apply(round++);
        long double rankSum1 = 0.0L;
        int n1 = 0;
        for (int i = 0; i < ranks.size(); ++i) {
            if (fixture.codes.at(i) == 1) {
                rankSum1 += ranks.at(i);
                ++n1;
            }
        }
        const double nA = n1, nB = ranks.size() - n1, n = ranks.size();
        const double r = static_cast<double>(rankSum1);
        // The two U values follow from one rank sum, as all ranks add up to n * (n + 1) / 2. With
        // two values each and ranks 3 and 4 in the sample of code 1, r = 7, uA = 4 + 3 - 7 = 0 and
        // uB = 4 + 3 - 3 = 4; together they make nA * nB.
        const double uA = nA * nB + nA * (nA + 1) / 2 - r;
        const double uB = nA * nB + nB * (nB + 1) / 2 - (n * (n + 1) / 2 - r);
        const double u = std::min(uA, uB);
        // The second term lowers the variance for ties and vanishes without them. In the example
        // the variance is 4 * 5 / 12 = 1.67, so z = -2 / 1.29 = -1.55 and p is about 0.12.
        const double variance =
                nA * nB * (nA + nB + 1) / 12 - nA * nB * tieSum / (12 * (nA + nB) * (nA + nB - 1));
        const double z = (u - nA * nB / 2) / std::sqrt(variance);
        // The complement computes the upper tail directly, without the cancellation of 1 - cdf.
        const double p = 2.0
                * boost::math::cdf(boost::math::complement(Normal(), std::fabs(z)));
        benchmark::DoNotOptimize(p);
    }
}

void kolmogorovSmirnovReference(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    std::vector<double> a, b;
    int round = 0;
    for (auto _ : state) {
        fixture.apply(round++);
        regroup(fixture.values, fixture.codes, a, b);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        const int n0 = a.size(), n1 = b.size();
        double d = 0.0;
        int i = 0, j = 0;
        // Walks both sorted samples together and compares their distribution functions after each
        // distinct value. It may stop when one sample is used up, because that one's function is
        // then 1 and the gap can only shrink.
        while (i < n0 && j < n1) {
            const double x = std::min(a[i], b[j]);
            // Both samples step past every value equal to x before the gap is taken, so ties don't
            // produce a false one. For 1, 2 against 2, 3 the gaps are 0.5 after 1 and 0.5 after 2,
            // so d = 0.5.
            while (i < n0 && a[i] == x)
                ++i;
            while (j < n1 && b[j] == x)
                ++j;
            d = std::max(d, std::fabs(double(j) / n1 - double(i) / n0));
        }
        // The conversion to double comes before the product, so large samples can't overflow an
        // int.
        const double z = std::sqrt(double(n0) * n1 / (n0 + n1)) * d;
        // Sums the alternating Kolmogorov series, f switching between 2 and -2. It ends when a
        // term is tiny beside the previous one or the sum: for z = 1 the terms 0.27067, -0.00067,
        // 3e-8 and -2.5e-14 end it at k = 4 with p = 0.27. For z = 0 the terms never shrink, so p
        // keeps its initial 1.
        double sum = 0.0, f = 2.0, previous = 0.0, p = 1.0;
        for (int k = 1; k <= 100; ++k) {
            const double term = f * std::exp(-2.0 * k * k * z * z);
            sum += term;
            if (std::fabs(term) <= 1e-6 * previous || std::fabs(term) <= 1e-16 * sum) {
                p = sum;
                break;
            }
            f = -f;
            previous = std::fabs(term);
        }
        benchmark::DoNotOptimize(p);
    }
}

// 20,000 variables of 50 + 50 items, as a matrix of rows, and the codes of the two samples.
struct Rows
{
    static constexpr int variables = 20000;
    static constexpr int perSample = 50;
    QVector<QVector<double>> values;
    QVector<unsigned int> codes;

    Rows()
    {
        std::mt19937 generator(61);
        std::normal_distribution<double> normal(0.0, 1.0);
        // The codes alternate 0, 1, 0, 1, which gives 50 of each, and both samples come from the
        // same distribution.
        for (int i = 0; i < 2 * perSample; ++i)
            codes.append(i % 2);
        values.resize(variables);
        for (QVector<double> &row : values)
            for (int i = 0; i < 2 * perSample; ++i)
                row.append(normal(generator));
    }
};

// The two million draws happen on the first call only. The row cases call this before their timing
// loops and share the one constant object.
const Rows &rows()
{
    static const Rows made;
    return made;
}

// The row tests as a command runs them: one test per row, built on the shared codes, asked
// for its p-value.
void rowWelchTests(benchmark::State &state)
{
    const Rows &r = rows();
    QVector<unsigned int> codes = r.codes;
    for (auto _ : state) {
        // Adding up the p-values makes every one of them needed, so the compiler can't skip a row.
        double sum = 0.0;
        for (const QVector<double> &row : r.values) {
            WelchT<double> test(row, codes);
            sum += test.pValue();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// What scipy.stats.ttest_ind(equal_var=False, axis=1) does: per row the two samples' means and
// variances, Welch's t and degrees of freedom, and the double-precision t tail.
void rowWelchReference(benchmark::State &state)
{
    const Rows &r = rows();
    const unsigned int *codes = r.codes.constData();
    for (auto _ : state) {
        double sum = 0.0;
        for (const QVector<double> &row : r.values) {
            const double *x = row.constData();
            const int n = row.size();
            // The codes serve directly as indexes into these pairs, so they must be 0 or 1.
            double s[2] = { 0.0, 0.0 };
            double c[2] = { 0.0, 0.0 };
            for (int i = 0; i < n; ++i) {
                s[codes[i]] += x[i];
                c[codes[i]] += 1.0;
            }
            const double m[2] = { s[0] / c[0], s[1] / c[1] };
            double q[2] = { 0.0, 0.0 };
            for (int i = 0; i < n; ++i) {
                const double d = x[i] - m[codes[i]];
                q[codes[i]] += d * d;
            }
            // a and b are the squared standard errors of the two means. For 1, 2, 3 against 2, 4,
            // 6 they are 2 / 2 / 3 = 0.33 and 8 / 2 / 3 = 1.33, so t = -2 / 1.29 = -1.55 with 2.94
            // degrees of freedom, which need not be a whole number.
            const double a = q[0] / (c[0] - 1.0) / c[0];
            const double b = q[1] / (c[1] - 1.0) / c[1];
            const double t = (m[0] - m[1]) / std::sqrt(a + b);
            const double df = (a + b) * (a + b) / (a * a / (c[0] - 1.0) + b * b / (c[1] - 1.0));
            sum += 2.0 * boost::math::cdf(StudentsT(df), -std::fabs(t));
        }
        benchmark::DoNotOptimize(sum);
    }
}

// One test per row, as a command builds them, the rows spread over the pool's threads.
template <typename Test> void rowTests(benchmark::State &state)
{
    // The pool is global, so its limit is saved here and put back at the end; otherwise it would
    // carry over into the cases that follow.
    const int saved = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(static_cast<int>(state.range(0)));
    const Rows &r = rows();
    // The tests only read the codes, so all of them share one vector.
    QVector<unsigned int> codes = r.codes;
    // Sized before the loop so that each row writes to its own slot, and the threads need no lock.
    std::vector<double> pValues(r.values.size());
    for (auto _ : state) {
        MatrixOperations::Detail::parallelFor(r.values.size(), [&](int i) {
            Test test(r.values.at(i), codes);
            pValues[static_cast<size_t>(i)] = test.pValue();
        });
        benchmark::DoNotOptimize(pValues.data());
    }
    QThreadPool::globalInstance()->setMaxThreadCount(saved);
}

// On other threads than the benchmark's: wall-clock time.
void atOneAndEightThreads(benchmark::internal::Benchmark *b)
{
    b->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// The run names contain the template argument as written, for example
// "rowTests<StudentT<double>>/1/real_time". main() puts together the same text, so the two have to
// change together.
BENCHMARK_TEMPLATE(rowTests, StudentT<double>)->Apply(atOneAndEightThreads);
BENCHMARK_TEMPLATE(rowTests, WelchT<double>)->Apply(atOneAndEightThreads);
BENCHMARK_TEMPLATE(rowTests, FTestF<double>)->Apply(atOneAndEightThreads);
BENCHMARK_TEMPLATE(rowTests, LeveneF<double>)->Apply(atOneAndEightThreads);
BENCHMARK_TEMPLATE(rowTests, BrownForsytheF<double>)->Apply(atOneAndEightThreads);
BENCHMARK_TEMPLATE(rowTests, BarlettChiSquared<double>)->Apply(atOneAndEightThreads);
BENCHMARK(rowWelchTests)->Unit(benchmark::kMillisecond);
BENCHMARK(rowWelchReference)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(runTest, StudentT<double>)->Arg(50)->Arg(500);
BENCHMARK_TEMPLATE(runTest, WelchT<double>)->Arg(50)->Arg(500);
BENCHMARK(studentReference)->Arg(50)->Arg(500);
BENCHMARK_TEMPLATE(runTest, MannWhitneyU<double>)->Arg(50)->Arg(500);
BENCHMARK(mannWhitneyReference)->Arg(50)->Arg(500);
BENCHMARK_TEMPLATE(runTest, KolmogorovsmirnovZ<double>)->Arg(50)->Arg(500);
BENCHMARK(kolmogorovSmirnovReference)->Arg(50)->Arg(500);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<std::pair<std::string, std::string>> pairs;
    // Welch's test has no permutation loop of its own and is set against the Student reference,
    // which does similar work per round.
    for (const char *size : { "/50", "/500" }) {
        const std::string s(size);
        pairs.emplace_back("runTest<StudentT<double>>" + s, "studentReference" + s);
        pairs.emplace_back("runTest<WelchT<double>>" + s, "studentReference" + s);
        pairs.emplace_back("runTest<MannWhitneyU<double>>" + s, "mannWhitneyReference" + s);
        pairs.emplace_back("runTest<KolmogorovsmirnovZ<double>>" + s,
                           "kolmogorovSmirnovReference" + s);
    }
    pairs.emplace_back("rowWelchTests", "rowWelchReference");
    // Six tests at two thread counts give twelve pairs, all against the same single-threaded Welch
    // loop.
    for (const char *test :
        { "StudentT", "WelchT", "FTestF", "LeveneF", "BrownForsytheF", "BarlettChiSquared" })
        for (const char *threads : { "/1/real_time", "/8/real_time" })
            pairs.emplace_back(
                std::string("rowTests<") + test + "<double>>" + threads, "rowWelchReference");
    BenchRatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
