// The multivariate permutation test of the comparison engine against plain single-threaded
// loops in the same run: 20,000 variables x 100 items, Student T, 1000 random rounds, FDR 5 and
// CL 80; once without item subsets (50 + 50 items) and once with two item subsets of 25 + 25
// items combined by Fisher's method. Then Welch T with 200 rounds over 50 + 50 items. The engine
// at one pool thread and at all; the reference forms each round's p-values in a plain loop with
// the double-precision Student t tail.
#include "basemetaanalysistest.h"
#include "basestatisticaltest.h"
#include "benchratioreporter.h"
#include "comparesamplesworkerclass.h"
#include "dataset.h"
#include "distributions.h"
#include "multivariatepermutationtestfunctions.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

namespace MPT = MultivariatePermutationTestFunctions;

// Student and Welch cases share this table of 20,000 rows by 100 items. itemSubsets splits it at a
// literal 50, so numberOfItems must stay at 100 while two subsets are asked for.
constexpr int numberOfVariables = 20000;
constexpr int numberOfItems = 100;
// Both the engine's parameters and referenceRun read these round counts, so a change here alters
// the work on both sides alike.
constexpr int studentRounds = 1000;
constexpr int welchRounds = 200;
constexpr int falseDiscoveryRate = 5;
constexpr int confidenceLevel = 80;
// Given to the engine's setRandomSeed and to the reference's std::mt19937, so both start drawing
// from the same number. The data values come from a separate fixed seed in values().
constexpr unsigned int seed = 20261215;

// Row-major, variable by item: the reference's contiguous array, and the dataset's rows.
const std::vector<double> &values()
{
    // Filled on the first call and kept for the whole run. main makes that call before the
    // benchmarks start, so drawing the two million values falls into no timing.
    static const std::vector<double> array = [] {
        std::mt19937_64 engine(17);
        std::normal_distribution<double> normal;
        // The cast comes first, so the product is formed in size_t and not in int.
        std::vector<double> made(size_t(numberOfVariables) * numberOfItems);
        for (double &value : made)
            value = normal(engine);
        return made;
    }();
    return array;
}

QSharedPointer<BaseDataset> dataset()
{
    // The values are copied out of values(), so the engine and the reference work on equal numbers
    // held in separate memory.
    static const QSharedPointer<BaseDataset> made = [] {
        auto *d = new Dataset<double>();
        QStringList items;
        for (int i = 0; i < numberOfItems; ++i)
            items << QStringLiteral("i%1").arg(i);
        d->header(BaseMatrix::column).append(items);
        // The pointer moves on by one row of 100 values per variable, so variable 3 is read from
        // elements 300 to 399.
        const double *row = values().data();
        for (int v = 0; v < numberOfVariables; ++v, row += numberOfItems)
            d->appendVector<double>(QStringLiteral("v%1").arg(v),
                QVector<double>(row, row + numberOfItems), BaseMatrix::row);
        return QSharedPointer<BaseDataset>(d);
    }();
    return made;
}

// Per item subset, its items; samples alternate A, B along them.
QVector<QVector<int>> itemSubsets(bool withItemSubsets)
{
    // With two subsets i / 50 sends items 0 to 49 to subset 0 and items 50 to 99 to subset 1.
    // Without them all 100 items go to the single list.
    QVector<QVector<int>> subsets(withItemSubsets ? 2 : 1);
    for (int i = 0; i < numberOfItems; ++i)
        subsets[withItemSubsets ? i / 50 : 0].append(i);
    return subsets;
}

// Codes run 0, 1, 0, 1 and so on: 50 items give 25 of each sample and 100 items give 50 of each.
// An odd n would give sample 0 one item more.
QVector<unsigned int> alternatingCodes(int n)
{
    QVector<unsigned int> codes(n);
    for (int i = 0; i < n; ++i)
        codes[i] = static_cast<unsigned int>(i % 2);
    return codes;
}

// Reaches the engine's phases: the tests are made in the constructor, the timing covers the
// set-up, the rounds, the thresholds and the cells.
class PermutationEngine : public CompareSamplesWorkerClass
{
public:
    // The parameters are built by a static function because this call runs before the base class
    // and the members of this class exist.
    PermutationEngine(bool withItemSubsets, bool welch)
        : CompareSamplesWorkerClass(nullptr, parametersFor(withItemSubsets, welch))
    {
        const QVector<QVector<int>> subsets = itemSubsets(withItemSubsets);
        // Subset s is stored under the identifier at the same position, so X gets items 0 to 49
        // and Y items 50 to 99. The lists of subsets and identifiers must therefore have equal
        // length, which holds because both follow withItemSubsets.
        for (int s = 0; s < subsets.size(); ++s) {
            const QVector<int> &items = subsets.at(s);
            d_itemSubsetIdentifierToItemAssignments.insert(
                d_parameters.itemSubsetIdentifiers.at(s),
                ItemAssignments(QList<int>(items.cbegin(), items.cend()),
                    alternatingCodes(items.size()), QVector<unsigned int>(),
                    QVector<unsigned int>()));
        }
        d_state.dataset = d_parameters.baseDataset;
        performStatisticalTests(d_state);
        // The meta-analysis runs only with two subsets, as in referenceRun, and comes after the
        // tests of the single subsets.
        if (withItemSubsets)
            performMetaAnalysis(d_state);
        setRandomSeed(seed);
    }

    // Each call makes a new PermutationState and passes it through set-up, rounds and results in
    // that order. d_state is not reset: it still holds what the constructor and any earlier call
    // left in it.
    void runPermutationTest()
    {
        PermutationState permutations;
        setUpPermutations(d_state, permutations);
        performPermutationRounds(d_state, permutations);
        appendPermutationResults(d_state, permutations);
    }

private:
    static void *parametersFor(bool withItemSubsets, bool welch)
    {
        // Static so that the returned pointer stays valid after the function ends. There is one
        // object for all engines, and each new engine overwrites it.
        static Parameters p;
        // Clears what the previous case set. Without this the annotation label of a case with
        // subsets would stay in place for a later case without them.
        p = Parameters();
        p.baseDataset = dataset();
        p.orientation = BaseMatrix::row;
        p.selectedVariableIdentifiersAndIndexes
            = dataset()->header(BaseMatrix::row).identifiersAndIndexes(false);
        p.selectedItemIdentifiersAndIndexes
            = dataset()->header(BaseMatrix::column).identifiersAndIndexes(false);
        p.itemSampleIdentifiers = QStringList { "A", "B" };
        p.nameOfStatisticalTest = welch ? QStringLiteral("Welch T") : QStringLiteral("Student T");
        p.nameOfMetaAnalysisApproach = QStringLiteral("Fisher's method");
        p.itemSubsetIdentifiers = withItemSubsets ? QStringList { "X", "Y" } : QStringList { "" };
        if (withItemSubsets)
            p.annotationLabelDefiningItemSubsets = QStringLiteral("batch");
        p.performMultivariatePermutationTest = true;
        // Must follow the same choice as numberOfRounds in referenceRun, or the ratio would
        // compare different amounts of work.
        p.numberOfPermutations = welch ? welchRounds : studentRounds;
        p.falseDiscoveryRate = falseDiscoveryRate;
        p.confidenceLevel = confidenceLevel;
        return &p;
    }

    EngineState d_state;
};

// The pooled (or Welch's) two-sample t-test's two-sided p-value of one variable's items under
// the codes, from the sums a 0/1 design product gives.
double tPValue(const double *row, const QVector<int> &items, const unsigned int *codes, bool welch)
{
    // Slot 0 and slot 1 belong to the two samples. The codes index these arrays directly, so they
    // must be 0 or 1.
    double sum[2] = { 0.0, 0.0 };
    double squares[2] = { 0.0, 0.0 };
    int count[2] = { 0, 0 };
    // Codes go by position within the subset, values by item number: in the second subset position
    // 0 has code 0 and reads item 50.
    for (int j = 0; j < items.size(); ++j) {
        const double x = row[items[j]];
        const unsigned int c = codes[j];
        sum[c] += x;
        squares[c] += x * x;
        ++count[c];
    }
    const double mean0 = sum[0] / count[0];
    const double mean1 = sum[1] / count[1];
    // Welch's form keeps a variance of the mean per sample and derives the degrees of freedom from
    // them. Values 1, 3 against 5, 9 give a = 1 and b = 4, so df = 25 / (1 + 16), about 1.47, and
    // t = -5 / sqrt(5), about -2.24. Each sample needs at least two items, since count - 1 is a
    // divisor.
    if (welch) {
        const double a = (squares[0] - sum[0] * mean0) / (count[0] - 1.0) / count[0];
        const double b = (squares[1] - sum[1] * mean1) / (count[1] - 1.0) / count[1];
        const double df = (a + b) * (a + b) / (a * a / (count[0] - 1.0) + b * b / (count[1] - 1.0));
        return Distributions::studentTTwoSidedPValue((mean0 - mean1) / std::sqrt(a + b), df);
    }
    // The pooled form adds both samples' squared deviations, each as the sum of squares less sum
    // times mean. Values 1, 3 against 5, 9 give ss = (10 - 8) + (106 - 98) = 10, df = 2 and t = -5
    // / sqrt(10 / 2 * 1), about -2.24.
    const double ss = squares[0] - sum[0] * mean0 + squares[1] - sum[1] * mean1;
    const double df = count[0] + count[1] - 2.0;
    const double t = (mean0 - mean1) / std::sqrt(ss / df * (1.0 / count[0] + 1.0 / count[1]));
    return Distributions::studentTTwoSidedPValue(t, df);
}

// The same labellings as the engine (one generator, the redrawn shuffle per subset in order),
// the counts, one sort and one scan per round and subset; with item subsets also Fisher's
// combination, its counts and its scan. Then the quantiles.
void referenceRun(bool withItemSubsets, bool welch)
{
    const int numberOfRounds = welch ? welchRounds : studentRounds;
    const double *array = values().data();
    const QVector<QVector<int>> subsets = itemSubsets(withItemSubsets);
    const int S = subsets.size();
    const int V = numberOfVariables;
    std::mt19937 generator(seed);

    // observedCodes keeps the true labelling for the whole run, while codes holds the labelling of
    // the current round.
    QVector<QVector<unsigned int>> observedCodes;
    QVector<QVector<unsigned int>> codes;
    for (const QVector<int> &items : subsets)
        observedCodes.append(alternatingCodes(items.size()));
    // The assignment shares the buffers. Detaching gives each subset's codes a buffer of its own,
    // so shuffling leaves observedCodes as it was.
    codes = observedCodes;
    for (QVector<unsigned int> &c : codes)
        c.detach();

    // Halves each two-sided p-value, sums the negative logarithms and takes the chi-squared upper
    // tail of twice that sum on 2S degrees of freedom. Two p-values of 0.1 give -2 * 2 * ln(0.05),
    // about 11.98, on 4 degrees of freedom, hence about 0.0175.
    const auto fisher = [S](const double *p) {
        double sum = 0.0;
        for (int s = 0; s < S; ++s)
            sum -= std::log(p[s] * 0.5);
        return Distributions::chiSquaredUpperTail(2.0 * sum, 2.0 * S);
    };

    // Laid out subset after subset: the p-value of variable 3 in subset 1 sits at 20,003. permuted
    // and counts use the same layout.
    std::vector<double> observed(size_t(S) * V);
    for (int s = 0; s < S; ++s)
        for (int v = 0; v < V; ++v)
            observed[size_t(s) * V + v] = tPValue(array + size_t(v) * numberOfItems,
                subsets.at(s), observedCodes.at(s).constData(), welch);
    // A sorted copy, because the rounds also need observed in variable order for the comparison
    // variable by variable.
    QVector<QVector<double>> sortedObserved(S, QVector<double>(V));
    for (int s = 0; s < S; ++s) {
        std::copy(observed.begin() + size_t(s) * V, observed.begin() + size_t(s + 1) * V,
            sortedObserved[s].begin());
        MPT::sortNanLast(sortedObserved[s]);
    }
    // Empty without subsets, so the loop below does nothing and the sort gets an empty vector.
    QVector<double> observedMeta(withItemSubsets ? V : 0);
    std::vector<double> pOfVariable(S);
    for (int v = 0; v < observedMeta.size(); ++v) {
        for (int s = 0; s < S; ++s)
            pOfVariable[s] = observed[size_t(s) * V + v];
        observedMeta[v] = fisher(pOfVariable.data());
    }
    QVector<double> sortedObservedMeta = observedMeta;
    MPT::sortNanLast(sortedObservedMeta);

    // Draws the labelling of the first round. Each round then draws the next one as soon as a
    // subset is done, so 1000 rounds take 1001 draws per subset and the last is not used. All
    // subsets share the generator, so changing the order of these calls changes every later
    // labelling.
    for (int s = 0; s < S; ++s)
        MPT::redrawnShuffle(codes[s], observedCodes.at(s), 1e300, generator);

    std::vector<int> counts(size_t(S) * V, 0);
    std::vector<int> metaCounts(V, 0);
    QVector<QVector<double>> thresholds(S);
    QVector<double> metaThresholds;
    std::vector<double> permuted(size_t(S) * V);
    QVector<double> sorted(V);
    for (int round = 0; round < numberOfRounds; ++round) {
        for (int s = 0; s < S; ++s) {
            double *p = permuted.data() + size_t(s) * V;
            const double *o = observed.data() + size_t(s) * V;
            int *c = counts.data() + size_t(s) * V;
            for (int v = 0; v < V; ++v) {
                p[v] = tPValue(array + size_t(v) * numberOfItems, subsets.at(s),
                    codes.at(s).constData(), welch);
                // Counts the rounds whose p-value is strictly smaller than the observed one: with
                // 0.03 observed, 0.01 counts and 0.03 does not. A NaN on either side compares
                // false and adds nothing.
                if (o[v] > p[v])
                    ++c[v];
            }
            // Sorts a copy, since Fisher's combination below still needs permuted in variable
            // order.
            std::copy(p, p + V, sorted.begin());
            MPT::sortNanLast(sorted);
            thresholds[s].append(
                MPT::roundThreshold(sortedObserved.at(s), sorted, falseDiscoveryRate));
            MPT::redrawnShuffle(codes[s], observedCodes.at(s), 1e300, generator);
        }
        // Runs after the subset loop because it joins the p-values one variable got in all subsets
        // of this round. sorted is used again here: it is filled and compared in variable order
        // first and sorted only afterwards.
        if (withItemSubsets) {
            for (int v = 0; v < V; ++v) {
                for (int s = 0; s < S; ++s)
                    pOfVariable[s] = permuted[size_t(s) * V + v];
                sorted[v] = fisher(pOfVariable.data());
                if (observedMeta[v] > sorted[v])
                    ++metaCounts[v];
            }
            MPT::sortNanLast(sorted);
            metaThresholds.append(
                MPT::roundThreshold(sortedObservedMeta, sorted, falseDiscoveryRate));
        }
    }
    // Adds the thresholds into one number that DoNotOptimize can hold on to, so the compiler
    // cannot drop the work behind them. The sum has no meaning of its own.
    double sum = 0.0;
    for (int s = 0; s < S; ++s)
        sum += MPT::multivariateThreshold(thresholds.at(s), confidenceLevel);
    if (withItemSubsets)
        sum += MPT::multivariateThreshold(metaThresholds, confidenceLevel);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(counts.data());
    benchmark::DoNotOptimize(metaCounts.data());
}

void BM_reference_noItemSubsets(benchmark::State &state)
{
    for (auto _ : state)
        referenceRun(false, false);
}

void BM_reference_fishersMethod(benchmark::State &state)
{
    for (auto _ : state)
        referenceRun(true, false);
}

void BM_reference_welch(benchmark::State &state)
{
    for (auto _ : state)
        referenceRun(false, true);
}

void engineRun(bool withItemSubsets, benchmark::State &state, bool welch = false)
{
    // Set before the engine is made, so the observed tests in its constructor run under the same
    // limit. The limit stays in force until the next engine case sets its own.
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    // One iteration: the set-up reads the codes as observed.
    PermutationEngine engine(withItemSubsets, welch);
    for (auto _ : state)
        engine.runPermutationTest();
}

void BM_engine_noItemSubsets(benchmark::State &state)
{
    engineRun(false, state);
}

void BM_engine_fishersMethod(benchmark::State &state)
{
    engineRun(true, state);
}

void BM_engine_welch(benchmark::State &state)
{
    engineRun(false, state, true);
}

} // namespace

// A fixed iteration count adds "/iterations:1" to the name of the run, and main spells out these
// names. Changing it here means changing it there.
BENCHMARK(BM_reference_noItemSubsets)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_engine_noItemSubsets)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_reference_welch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_engine_welch)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_reference_fishersMethod)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_engine_fishersMethod)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Builds both static tables now, so that the first benchmark does not pay for them.
    values();
    dataset();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string k = std::to_string(QThread::idealThreadCount());
    // The pool threads do the engine's work: wall-clock time.
    std::vector<std::pair<std::string, std::string>> pairs;
    // The names must match those the library forms from function, argument and iterations, for
    // example "BM_engine_welch/1/iterations:1" against "BM_reference_welch/iterations:1". Both
    // thread counts of a case are set against the same single-threaded reference.
    for (const std::string name : { "noItemSubsets", "fishersMethod", "welch" }) {
        const std::string reference = "BM_reference_" + name + "/iterations:1";
        for (const std::string &threads : { std::string("1"), k })
            pairs.emplace_back(
                "BM_engine_" + name + "/" + threads + "/iterations:1", reference);
    }
    BenchRatioReporter reporter(pairs, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
