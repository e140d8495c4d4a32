// Fisher's exact test. The 2x2 p-value of the gene-set enrichment on a gene set of 200 among
// 20,000 genes ([[40, 160], [1960, 17840]]) and on SciPy's large table
// ([[14500, 20000], [30000, 40000]]), against R's fisher.test timed inside R in the same run
// (when Rscript is installed) and against the former summation, which took every hypergeometric
// probability from Boost from scratch. The r x 2 enumeration against its former form, which
// formed each table's ratio product anew. And the enrichment's "Fisher exact" metric over 20,000
// genes, 200 gene sets and 10 ranked lists, with and without its permutation null.
#include "benchenrichmentnull.h"
#include "benchratioreporter.h"
#include "distributions.h"
#include "fisherexact.h"
#include "fisherexactgsea.h"
#include "fisherexacttwobytwo.h"
#include "genesetenrichmentanalysisworkerclass.h"
#include "matrixoperations.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Worker = GeneSetEnrichmentAnalysisWorkerClass;

struct Table
{
    const char *name;
    unsigned int a, b, c, d;
    // R's calls per timing: about a second of R's time.
    int rCalls;
};

const Table tables[] = { { "200 of 20000", 40, 160, 1960, 17840, 2000 },
    { "SciPy's large table", 14500, 20000, 30000, 40000, 30 } };

// The former p-value: one probability from Boost per table with the observed margins.
double formerTwoSidedPValue(unsigned int a, unsigned int b, unsigned int c, unsigned int d)
{
    const unsigned int total = a + b + c + d;
    const unsigned int rowTotal = a + b;
    const unsigned int columnTotal = a + c;
    const double p0 = Distributions::hypergeometricProbability(a, rowTotal, columnTotal, total);
    const double limit = p0 * (1.0 + 1e-7);
    double sum = p0;
    unsigned int k = a;
    unsigned int remaining = d;
    while (k > 0u && remaining > 0u) {
        --k;
        --remaining;
        const double p = Distributions::hypergeometricProbability(k, rowTotal, columnTotal, total);
        if (p <= limit)
            sum += p;
    }
    k = a;
    unsigned int left = std::min(b, c);
    while (left > 0u) {
        ++k;
        --left;
        const double p = Distributions::hypergeometricProbability(k, rowTotal, columnTotal, total);
        if (p <= limit)
            sum += p;
    }
    return sum;
}

void BM_TwoByTwo(benchmark::State &state)
{
    const Table &t = tables[state.range(0)];
    unsigned int a = t.a;
    double p = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        p = FisherExactTwoByTwo::twoSidedPValue(a, t.b, t.c, t.d);
        benchmark::DoNotOptimize(p);
    }
    state.counters["p"] = p;
}

// 355 s for SciPy's table on the machine of the report that asked for the walk: only the small
// table runs.
void BM_TwoByTwoFormer(benchmark::State &state)
{
    const Table &t = tables[state.range(0)];
    double p = 0.0;
    for (auto _ : state) {
        p = formerTwoSidedPValue(t.a, t.b, t.c, t.d);
        benchmark::DoNotOptimize(p);
    }
    state.counters["p"] = p;
}

// The test object as the enrichment uses it: recounting 20,000 values, then the p-value.
void BM_TestObject(benchmark::State &state)
{
    const Table &t = tables[0];
    QVector<double> values;
    QVector<unsigned int> codes;
    const unsigned int counts[2][2] = { { t.a, t.b }, { t.c, t.d } };
    for (unsigned int code = 0; code < 2; ++code)
        for (unsigned int column = 0; column < 2; ++column)
            for (unsigned int i = 0; i < counts[code][column]; ++i) {
                values.append(column == 0 ? 5.0 : 1.0);
                codes.append(code);
            }
    FisherExactGSEA<double> test(values, codes, 3.0);
    for (auto _ : state) {
        test.reset();
        benchmark::DoNotOptimize(test.pValue());
    }
}

// Seconds per fisher.test call, timed by R itself around a loop of calls so that R's start-up
// stays out; 0 without Rscript or when its output does not parse.
double rSecondsPerCall(const Table &t)
{
    const QString rscript = QStandardPaths::findExecutable(QStringLiteral("Rscript"));
    if (rscript.isEmpty())
        return 0.0;
    const QString script
        = QStringLiteral("m <- matrix(c(%1, %2, %3, %4), 2, byrow = TRUE); n <- %5; "
                         "invisible(fisher.test(m)); "
                         "e <- system.time(for (i in 1:n) fisher.test(m))[['elapsed']]; "
                         "cat(sprintf('%.9g\\n', e / n))")
              .arg(t.a)
              .arg(t.b)
              .arg(t.c)
              .arg(t.d)
              .arg(t.rCalls);
    QProcess process;
    process.start(rscript, { QStringLiteral("-e"), script });
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return 0.0;
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok && seconds > 0.0 ? seconds : 0.0;
}

void BM_RFisherTest(benchmark::State &state)
{
    const Table &t = tables[state.range(0)];
    for (auto _ : state) {
        const double seconds = rSecondsPerCall(t);
        if (seconds <= 0.0) {
            state.SkipWithError("Rscript is not installed or failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// --- r x 2 ---

// The former enumeration: every last-row count tried, every table's ratio product formed anew.
void formerEnumeration(double &p, QVector<unsigned int> &counts, int sum,
    QVector<unsigned int> &margins, double observed, int depth, int rows, double denominator)
{
    const unsigned int remaining = margins[0] - static_cast<unsigned int>(sum);
    const unsigned int rowTotal = margins[depth + 2];
    for (unsigned int i = 0; i <= remaining && i <= rowTotal; ++i) {
        counts[depth] = i;
        if (depth + 1 != rows) {
            formerEnumeration(p, counts, sum + static_cast<int>(i), margins, observed, depth + 1,
                rows, denominator);
        } else if (static_cast<unsigned int>(sum) + i == margins[0]) {
            const double e = FisherExact::getPartialSumm(counts, margins, rows);
            if (e <= observed * (1.0 + 1e-7))
                p += e / denominator;
        }
    }
}

struct RowsTable
{
    QVector<unsigned int> column1;
    QVector<unsigned int> column2;
};

const RowsTable rowsTables[]
    = { { { 12, 5, 9, 3, 8 }, { 4, 11, 6, 10, 7 } }, { { 230, 270 }, { 270, 230 } } };

// The enumeration's arguments as FisherExact prepares them.
struct Enumeration
{
    explicit Enumeration(const RowsTable &t)
        : rows(t.column1.size())
        , counts(t.column1)
        , margins(rows + 2, 0u)
    {
        for (int i = 0; i < rows; ++i) {
            margins[0] += t.column1[i];
            margins[1] += t.column2[i];
            margins[2 + i] = t.column1[i] + t.column2[i];
        }
        observed = FisherExact::getPartialSumm(counts, margins, rows);
        denominator = FisherExact::getDenominator(int(margins[0]), int(margins[1]));
        const unsigned int t1 = margins[0];
        const unsigned int t2 = margins[1];
        margins[0] = 0;
        margins[1] = 0;
        std::sort(margins.begin(), margins.end());
        margins[0] = std::min(t1, t2);
        margins[1] = std::max(t1, t2);
    }
    int rows;
    QVector<unsigned int> counts;
    QVector<unsigned int> margins;
    double observed = 0.0;
    double denominator = 1.0;
};

void BM_Rows(benchmark::State &state)
{
    Enumeration e(rowsTables[state.range(0)]);
    double p = 0.0;
    for (auto _ : state) {
        p = 0.0;
        FisherExact::getNumerator(p, e.counts, 0, e.margins, e.observed, 0, e.rows, e.denominator);
        benchmark::DoNotOptimize(p);
    }
    state.counters["p"] = p;
}

void BM_RowsFormer(benchmark::State &state)
{
    Enumeration e(rowsTables[state.range(0)]);
    double p = 0.0;
    for (auto _ : state) {
        p = 0.0;
        formerEnumeration(p, e.counts, 0, e.margins, e.observed, 0, e.rows, e.denominator);
        benchmark::DoNotOptimize(p);
    }
    state.counters["p"] = p;
}

// --- The enrichment ---

const int genes = 20000;
const int lists = 10;
const int geneSets = 200;

// Normal values of standard deviation 2: about one in eight passes each threshold of 3.
const QVector<QVector<double>> &listData()
{
    static const QVector<QVector<double>> rows = normalRows(lists, genes, 2.0, 4711);
    return rows;
}

// Sets of 10 to 209 members, every size once: the null's worst case.
const QVector<QVector<int>> &setMembers()
{
    static const QVector<QVector<int>> sets = [] {
        std::mt19937 engine(99);
        std::vector<int> order(genes);
        for (int i = 0; i < genes; ++i)
            order[i] = i;
        QVector<QVector<int>> s(geneSets);
        for (int g = 0; g < geneSets; ++g) {
            std::shuffle(order.begin(), order.end(), engine);
            s[g] = QVector<int>(order.begin(), order.begin() + 10 + g);
        }
        return s;
    }();
    return sets;
}

// The metric of every gene set in every list, gene sets spread over the pool as the worker does.
void BM_EnrichmentMetric(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    const Worker::RankingMetric metric
        = Worker::rankingMetric(QStringLiteral("Fisher exact"), false);
    const QVector<QVector<double>> &data = listData();
    const QVector<QVector<int>> &sets = setMembers();
    QVector<double> values(geneSets * lists);
    for (auto _ : state) {
        MatrixOperations::Detail::parallelFor(geneSets, [&](int g) {
            QVector<unsigned int> labels(genes, 1u);
            for (const int member : sets.at(g))
                labels[member] = 0u;
            for (int j = 0; j < lists; ++j)
                values[g * lists + j] = metric(data.at(j), labels);
        });
        benchmark::DoNotOptimize(values.data());
    }
}

// The permutation null over every gene-set size: the worker's own blocks on the pool.
void BM_EnrichmentNull(benchmark::State &state)
{
    const int threads = int(state.range(0));
    const int rounds = int(state.range(1));
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    QVector<int> sizes;
    for (const QVector<int> &set : setMembers())
        sizes.append(set.count());
    EnrichmentNull null(listData(), Worker::rankingMetric(QStringLiteral("Fisher exact"), true),
        genes, rounds, sizes, threads);
    Worker::NullContext &context = null.context;
    const QVector<Worker::NullBlock> &blocks = null.blocks;
    for (auto _ : state) {
        context.prepared = Worker::prepareNull(listData(), context.metric);
        QVector<QVector<QVector<double>>> results(blocks.count());
        MatrixOperations::Detail::parallelFor(blocks.count(),
            [&](int b) { results[b] = Worker::nullDistribution(context, blocks.at(b)); });
        const QHash<int, QVector<QVector<double>>> nulls = Worker::joinNullBlocks(
            blocks, QList<QVector<QVector<double>>>(results.begin(), results.end()));
        benchmark::DoNotOptimize(nulls);
    }
    state.counters["rounds"] = rounds;
}

} // namespace

BENCHMARK(BM_TwoByTwo)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoByTwoFormer)->Arg(0)->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TestObject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RFisherTest)
    ->DenseRange(0, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rows)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowsFormer)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnrichmentMetric)
    ->Arg(1)
    ->Arg(8)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// A round costs the same at every thread count: one thread runs a tenth of the rounds.
BENCHMARK(BM_EnrichmentNull)
    ->Args({ 1, 100 })
    ->Args({ 8, 1000 })
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string r0 = "BM_RFisherTest/0/iterations:1/manual_time";
    const std::string r1 = "BM_RFisherTest/1/iterations:1/manual_time";
    // Each ratio is reference / ours, how many times faster; the pairs share a time unit.
    const std::vector<BenchRatioReporter::Ratio> ratios = {
        { "200 of 20000: R's fisher.test / walk", r0, "BM_TwoByTwo/0", true,
            "target >= 500, and the walk <= 20 us" },
        { "SciPy's table: R's fisher.test / walk", r1, "BM_TwoByTwo/1", true, "the walk <= 10 ms" },
        { "200 of 20000: former Boost sum / walk", "BM_TwoByTwoFormer/0/iterations:3",
            "BM_TwoByTwo/0", false, "the former cost per p-value" },
        { "200 of 20000: walk / test object", "BM_TwoByTwo/0", "BM_TestObject", false,
            "the p-value's share of a recount and p-value" },
        { "5x2, 38689 tables: former / enumeration", "BM_RowsFormer/0", "BM_Rows/0", false,
            "same tables, same p" },
        { "2x2 of 1000, 501 tables: former / enumeration", "BM_RowsFormer/1", "BM_Rows/1", false,
            "same tables, same p" },
        { "metric, 200 sets x 10 lists: 1 thread / 8",
            "BM_EnrichmentMetric/1/iterations:3/real_time",
            "BM_EnrichmentMetric/8/iterations:3/real_time", true, "" },
        { "null of 200 sizes: 1 thread, 100 rounds / 8 threads, 1000 rounds",
            "BM_EnrichmentNull/1/100/iterations:1/real_time",
            "BM_EnrichmentNull/8/1000/iterations:1/real_time", true,
            "0.8 at 8 threads' full use; the goal is 1000 rounds <= 60 s" },
    };
    BenchRatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
