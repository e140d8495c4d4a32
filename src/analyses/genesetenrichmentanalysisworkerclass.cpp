/*
 * Scores how far a gene set's members stand apart from the other probes/genes in each ranked list,
 * and writes the results as text or JSON. doWork checks the parameters, fetches and ranks the
 * lists, builds null distributions when permutations are asked for, and then handles the gene set
 * databases in turn. A metric takes a list's values with labels, 0 for a member and 1 for another
 * probe/gene. Its result is a z or, with permutations, a statistic held against the null of the
 * same set size. The parallel tasks read data shared through the worker, so a stage must be
 * complete before the next one starts.
 */
#include "genesetenrichmentanalysisworkerclass.h"

#include "basestatisticaltest.h"
#include "comparesamplesnames.h"
#include "fisherexactgsea.h"
#include "genesetoutputfile.h"
#include "jsontext.h"
#include "kolmogorovsmirnovz.h"
#include "logtext.h"
#include "mannwhitneyu.h"
#include "matrixoperations.h"
#include "notanumbertally.h"
#include "studentt.h"
#include "welcht.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

using Element = GeneSetEnrichmentAnalysisWorkerClass::EnrichmentDataElement;

// Makes the code of the transpose for this element type here; doWork uses it to turn its results
// from gene sets by lists into lists by gene sets.
template QVector<QVector<Element>> &MatrixOperations::transpose_inplace_multiThreaded<Element>(
    QVector<QVector<Element>> &);
template QVector<QVector<Element>> &FunctionsForMultiThreading::detachMatrix<Element>(
    QVector<QVector<Element>> &);

namespace {

// The result of empiricalValue when there is nothing to compare. It has to be looked for with
// std::isnan, as NaN is unequal even to itself.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

using LogText::quoted;

QString extension(bool json)
{
    return json ? QStringLiteral(".json") : QStringLiteral(".txt");
}

// Builds the test on the values that are numbers and returns its raw statistic or its z, as the
// second template argument says. Each instance is a plain function, so that rankingMetric can keep
// pointers to them in its tables.
template <template <typename> class Test, bool statistic>
double twoGroupMetric(const QVector<double> &values, const QVector<unsigned int> &labels)
{
    // filterOutNaNs takes its labels by non-const reference, which a const argument cannot bind
    // to. The copy shares its data with the original until one of them is written.
    QVector<unsigned int> copy = labels;
    QPair<QVector<double>, QVector<unsigned int>> kept
        = GeneSetEnrichmentAnalysisWorkerClass::filterOutNaNs(values, copy);
    Test<double> test(kept.first, kept.second);
    return statistic ? test.statistic() : test.zTransformedPValue();
}

// The z of the split at 3.0 when it is the more extreme, else minus the z of the split at -3.0.
// Both statistics are the constant 1, so a permutation null compares this z instead.
double signedFisherZ(FisherExactGSEA<double> &above, FisherExactGSEA<double> &below)
{
    const double a = above.zTransformedPValue();
    const double b = below.zTransformedPValue();
    // With a = 2.5 and b = 1.0 the result is 2.5; with a = 2.0 and b = 3.0 it is -3.0. A tie gives
    // -b, and so does a NaN on either side, since the comparison is then false.
    return std::abs(a) > std::abs(b) ? a : -b;
}

// Serves with and without permutations: it stands in both tables of rankingMetric, as its z takes
// the place of a statistic. RegroupedFisher must keep to the same two splits, or the null would no
// longer match the observed value.
double fisherMetric(const QVector<double> &values, const QVector<unsigned int> &labels)
{
    QVector<unsigned int> copy = labels;
    QPair<QVector<double>, QVector<unsigned int>> kept
        = GeneSetEnrichmentAnalysisWorkerClass::filterOutNaNs(values, copy);
    FisherExactGSEA<double> above(kept.first, kept.second, 3.0);
    FisherExactGSEA<double> below(kept.first, kept.second, -3.0);
    return signedFisherZ(above, below);
}

// One list's statistic over the rounds of a null block. The test is built once on the list's
// values without NaN and only regrouped after each shuffle, as the tests allow for permutations:
// a round then allocates nothing and ranks nothing again, and gives what the metric would give
// for the same labels. A list without NaN reads the shuffled labels themselves; gathering them
// would stream three more arrays per list and round, which is what the threads contend for.
class RegroupedList
{
public:
    // Keeps a reference to labels, so the vector must outlive this object and be shuffled in
    // place. The values are filtered once, here, because NaN places do not change from round to
    // round.
    RegroupedList(const QVector<double> &values, QVector<unsigned int> &labels)
        : d_labels(labels)
        , d_gathers(std::any_of(
              values.cbegin(), values.cend(), [](double v) { return std::isnan(v); }))
    {
        if (!d_gathers) {
            // Shares the caller's data instead of copying it; d_kept and d_keptLabels stay empty
            // in this case.
            d_values = values;
            return;
        }
        // Values {2.0, NaN, 5.0} leave d_values {2.0, 5.0} and d_kept {0, 2}; labels {1, 0, 0} are
        // then gathered as {1, 0}.
        for (int i = 0; i < values.count(); ++i)
            if (!std::isnan(values.at(i))) {
                d_kept.append(i);
                d_values.append(values.at(i));
            }
        d_keptLabels.resize(d_kept.count());
        // The derived class builds its test right after this constructor, and the test reads the
        // labels while it is built, so they must be filled by now.
        gather();
    }
    // A list of prototype's values for other labels, sharing its values and kept places.
    RegroupedList(const RegroupedList &prototype, QVector<unsigned int> &labels)
        : d_values(prototype.d_values)
        , d_labels(labels)
        , d_kept(prototype.d_kept)
        , d_gathers(prototype.d_gathers)
    {
        // The kept places come from the prototype, but the labels are the new block's own and have
        // to be gathered from them.
        if (d_gathers) {
            d_keptLabels.resize(d_kept.count());
            gather();
        }
    }
    virtual ~RegroupedList() = default;

    // The same list's test over labels, for one block; ranks nothing the prototype ranked.
    virtual std::unique_ptr<RegroupedList> regroupedBy(QVector<unsigned int> &labels) const = 0;

    // Gives the statistic for the labels as they stand now. Call it after a shuffle is finished;
    // the kept labels are brought up to date first, since the test sees those and not the full
    // vector.
    double statistic()
    {
        if (d_gathers)
            gather();
        return regroupedStatistic();
    }

protected:
    // Called by statistic() once testLabels() is current. An override has to make its test take
    // the new grouping before it asks for a result.
    virtual double regroupedStatistic() = 0;

    // The labels the tests keep a reference to: the kept values' own, or the shuffled ones.
    QVector<unsigned int> &testLabels() { return d_gathers ? d_keptLabels : d_labels; }

    // The list's values without NaN, in their original order. They stay unchanged over the rounds,
    // which is what lets a test keep its ranks.
    QVector<double> d_values;

private:
    void gather()
    {
        // The pointer is fetched once per round, so that the loop writes without the detach check
        // that QVector's operator[] makes at each element.
        unsigned int *out = d_keptLabels.data();
        for (int k = 0; k < d_kept.count(); ++k)
            out[k] = d_labels.at(d_kept.at(k));
    }

    // The labels of all probes/genes, owned by the caller and shuffled between calls of
    // statistic().
    QVector<unsigned int> &d_labels;
    // The labels at the places in d_kept, in the same order as d_values. A test refers to this
    // vector, so it is overwritten and not replaced.
    QVector<unsigned int> d_keptLabels;
    // Positions in the full list of the values that are numbers, ascending.
    QVector<int> d_kept;
    bool d_gathers = false;
};

// Joins the NaN handling of RegroupedList to one test of two groups. The base is complete before
// d_test is built, so d_values and testLabels() are ready for the test's constructor.
template <template <typename> class Test> class RegroupedTest : public RegroupedList
{
public:
    RegroupedTest(const QVector<double> &values, QVector<unsigned int> &labels)
        : RegroupedList(values, labels)
        , d_test(d_values, testLabels())
    {
    }
    // Takes the filtered values and kept places from the prototype, and the test's ranks too where
    // testOf finds that the test allows it.
    RegroupedTest(const RegroupedTest &prototype, QVector<unsigned int> &labels)
        : RegroupedList(prototype, labels)
        , d_test(testOf(prototype))
    {
    }

    std::unique_ptr<RegroupedList> regroupedBy(QVector<unsigned int> &labels) const override
    {
        // Picks the constructor with a prototype and labels, not the copy constructor, so the new
        // object refers to the block's labels and not to the prototype's.
        return std::make_unique<RegroupedTest>(*this, labels);
    }

    // Whether a block's copy takes the prototype's ranks and so builds nothing of its own.
    static constexpr bool sharesItsSetUp
        = std::is_constructible_v<Test<double>, const Test<double> &, QVector<unsigned int> &>;

protected:
    double regroupedStatistic() override
    {
        // The labels have changed in place behind the test's reference. Without the reset it could
        // answer from the grouping of the round before.
        d_test.reset();
        return d_test.statistic();
    }

private:
    // A test that can take another's ranks takes the prototype's; the others build on the values.
    Test<double> testOf(const RegroupedTest &prototype)
    {
        if constexpr (sharesItsSetUp)
            return Test<double>(prototype.d_test, testLabels());
        else
            return Test<double>(d_values, testLabels());
    }

    // Refers to labels held by the base or by the caller. As a member of the derived class it is
    // destroyed before the base's vectors.
    Test<double> d_test;
};

// The counterpart of fisherMetric for the null rounds: two tests over the same values and labels,
// split at 3.0 and -3.0, joined by signedFisherZ.
class RegroupedFisher : public RegroupedList
{
public:
    RegroupedFisher(const QVector<double> &values, QVector<unsigned int> &labels)
        : RegroupedList(values, labels)
        , d_above(d_values, testLabels(), 3.0)
        , d_below(d_values, testLabels(), -3.0)
    {
    }
    // Spares the search for NaN, but builds both tests anew on the values. This is why
    // regroupedForm lists Fisher as not sharing its set-up.
    RegroupedFisher(const RegroupedFisher &prototype, QVector<unsigned int> &labels)
        : RegroupedList(prototype, labels)
        , d_above(d_values, testLabels(), 3.0)
        , d_below(d_values, testLabels(), -3.0)
    {
    }

    std::unique_ptr<RegroupedList> regroupedBy(QVector<unsigned int> &labels) const override
    {
        return std::make_unique<RegroupedFisher>(*this, labels);
    }

protected:
    double regroupedStatistic() override
    {
        // Both tests read the same labels, so both must be reset before their z values are
        // compared.
        d_above.reset();
        d_below.reset();
        return signedFisherZ(d_above, d_below);
    }

private:
    FisherExactGSEA<double> d_above;
    FisherExactGSEA<double> d_below;
};

// Gives the constructors of the different classes one function type, so that a table can hold them
// as RegroupedFactory pointers.
template <typename Regrouped>
std::unique_ptr<RegroupedList> makeRegrouped(
    const QVector<double> &values, QVector<unsigned int> &labels)
{
    return std::make_unique<Regrouped>(values, labels);
}

using RegroupedFactory = std::unique_ptr<RegroupedList> (*)(
    const QVector<double> &values, QVector<unsigned int> &labels);

// An order that std::sort accepts even when NaN occurs: a NaN comes after every number and two NaN
// count as equal. With a plain a > b, NaN would seem equal to all numbers, which breaks the strict
// weak ordering that the sort requires.
bool greaterNaNLast(double a, double b)
{
    // Must come before the test of b: if both are NaN, neither may come first.
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a > b;
}

// Orders by strength whatever the sign, so -3 comes before 2, and puts elements without a value at
// the end.
bool greaterAbsoluteZ(const Element &a, const Element &b)
{
    return greaterNaNLast(std::abs(a.zTransformedPValue), std::abs(b.zTransformedPValue));
}

} // namespace

// What mapInOrder runs for one null block. It reads the worker's d_nullContext, which doWork fills
// before the map starts and leaves alone while it runs.
struct GeneSetEnrichmentAnalysisWorkerClass::NullTask
{
    using result_type = QVector<QVector<double>>;
    GeneSetEnrichmentAnalysisWorkerClass *worker;
    result_type operator()(const NullBlock &block) const
    {
        return GeneSetEnrichmentAnalysisWorkerClass::nullDistribution(worker->d_nullContext, block);
    }
};

// What mapInOrder runs for one gene set of the database it was made for. Several run at once on
// the same worker, so enrichmentOfGeneSet may only read the members they share.
struct GeneSetEnrichmentAnalysisWorkerClass::GeneSetTask
{
    using result_type = QVector<Element>;
    GeneSetEnrichmentAnalysisWorkerClass *worker;
    int dataBaseIndex;
    QString dataBaseDirectory;
    result_type operator()(int geneSetIndex) const
    {
        return worker->enrichmentOfGeneSet(geneSetIndex, dataBaseIndex, dataBaseDirectory);
    }
};

// The pointer must be to a Parameters object: the cast from void * checks nothing.
GeneSetEnrichmentAnalysisWorkerClass::GeneSetEnrichmentAnalysisWorkerClass(
    QObject *parent, void *parameters)
    : GeneSetWorkerBase(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

GeneSetEnrichmentAnalysisWorkerClass::~GeneSetEnrichmentAnalysisWorkerClass() = default;

// The order is part of the contract: rankingMetric uses a name's position as the index into its
// two tables. A test added here needs an entry at the same place in both.
const QStringList &GeneSetEnrichmentAnalysisWorkerClass::testNames()
{
    static const QStringList names { QStringLiteral("Student T"), QStringLiteral("Welch T"),
        QStringLiteral("Mann-Whitney U"), QStringLiteral("Kolmogorov-Smirnov Z"),
        QStringLiteral("Fisher exact") };
    return names;
}

namespace {

// Ties a metric to the class that computes the same statistic over many shuffles, and tells
// whether copies of that class share their prototype's ranks.
struct RegroupedForm
{
    GeneSetEnrichmentAnalysisWorkerClass::RankingMetric metric;
    RegroupedFactory factory;
    bool sharesItsSetUp;
};

// The key is the statistic form of the metric, as the nulls are built with permutations only. The
// z form of the same test therefore finds no entry.
template <template <typename> class Test> RegroupedForm testForm()
{
    return { &twoGroupMetric<Test, true>, &makeRegrouped<RegroupedTest<Test>>,
        RegroupedTest<Test>::sharesItsSetUp };
}

// The regrouped form of a statistic metric of rankingMetric, for the nulls; null for the others.
const RegroupedForm *regroupedForm(GeneSetEnrichmentAnalysisWorkerClass::RankingMetric metric)
{
    static const RegroupedForm forms[] = { testForm<StudentT>(), testForm<WelchT>(),
        testForm<MannWhitneyU>(), testForm<KolmogorovsmirnovZ>(),
        { &fisherMetric, &makeRegrouped<RegroupedFisher>, false } };
    // Metrics are told apart by their function pointers, so a form is found only if it names the
    // same template instance as the table in rankingMetric.
    for (const RegroupedForm &form : forms)
        if (form.metric == metric)
            return &form;
    return nullptr;
}

// A null result is a valid answer: prepareNull then prepares nothing, and nullDistribution calls
// the metric itself in each round.
RegroupedFactory regroupedFactory(GeneSetEnrichmentAnalysisWorkerClass::RankingMetric metric)
{
    const RegroupedForm *form = regroupedForm(metric);
    return form ? form->factory : nullptr;
}

} // namespace

struct GeneSetEnrichmentAnalysisWorkerClass::NullPreparation
{
    // The prototypes' own labels, which they only read while they are built.
    QVector<unsigned int> labels;
    // Declared after labels, so destroyed before them: the prototypes hold references to that
    // vector.
    std::vector<std::unique_ptr<RegroupedList>> lists;
};

// Builds one prototype per list, so that the blocks can copy the filtered values and, where the
// test allows, its ranks instead of working them out again. Returns null for a metric without a
// regrouped form.
std::shared_ptr<const GeneSetEnrichmentAnalysisWorkerClass::NullPreparation>
GeneSetEnrichmentAnalysisWorkerClass::prepareNull(
    const QVector<QVector<double>> &data, RankingMetric metric)
{
    const RegroupedFactory factory = regroupedFactory(metric);
    if (!factory)
        return nullptr;
    auto preparation = std::make_shared<NullPreparation>();
    // The grouping is of no importance here, since each block regroups its copies by its own
    // labels; the vector only has to have the right length. Without lists there is no first row to
    // take the length from.
    preparation->labels.fill(1u, data.isEmpty() ? 0 : data.first().count());
    // Sized before the parallel loop: each index then writes its own slot and the vector never
    // moves, so no lock is needed.
    preparation->lists.resize(data.count());
    NullPreparation *out = preparation.get();
    // The lists are as long as the labels; the tests only read the labels while they are built.
    MatrixOperations::Detail::parallelFor(data.count(),
        [out, &data, factory](int j) { out->lists[j] = factory(data.at(j), out->labels); });
    return preparation;
}

// Returns the z form without permutations, where the metric's result is reported as it is, and the
// statistic form with them, where the result is only compared with a null. An unknown name gives
// null, which checkInputParameters uses to refuse it.
GeneSetEnrichmentAnalysisWorkerClass::RankingMetric
GeneSetEnrichmentAnalysisWorkerClass::rankingMetric(const QString &name, bool performPermutations)
{
    static const RankingMetric zMetrics[] = { &twoGroupMetric<StudentT, false>,
        &twoGroupMetric<WelchT, false>, &twoGroupMetric<MannWhitneyU, false>,
        &twoGroupMetric<KolmogorovsmirnovZ, false>, &fisherMetric };
    static const RankingMetric statisticMetrics[] = { &twoGroupMetric<StudentT, true>,
        &twoGroupMetric<WelchT, true>, &twoGroupMetric<MannWhitneyU, true>,
        &twoGroupMetric<KolmogorovsmirnovZ, true>, &fisherMetric };
    const int index = testNames().indexOf(name);
    if (index < 0)
        return nullptr;
    return performPermutations ? statisticMetrics[index] : zMetrics[index];
}

// Removes the places whose value is NaN from both vectors, so that a label stays with its value:
// values {1.5, NaN, 0.2} with labels {0, 1, 1} become {1.5, 0.2} and {0, 1}. There must be a label
// for each value that is a number.
QPair<QVector<double>, QVector<unsigned int>> GeneSetEnrichmentAnalysisWorkerClass::filterOutNaNs(
    const QVector<double> &values, QVector<unsigned int> &labels)
{
    // Without NaN, the usual case, both are kept as they are: shared, not copied, so that a
    // permutation round allocates no copy of the values per list.
    if (labels.count() == values.count()
        && std::none_of(values.cbegin(), values.cend(), [](double v) { return std::isnan(v); }))
        return { values, labels };
    // Also reached when the lengths differ, even without NaN; labels beyond the last value are
    // then dropped.
    QPair<QVector<double>, QVector<unsigned int>> kept;
    kept.first.reserve(values.count());
    kept.second.reserve(values.count());
    for (int i = 0; i < values.count(); ++i) {
        if (std::isnan(values.at(i)))
            continue;
        kept.first.append(values.at(i));
        kept.second.append(labels.at(i));
    }
    return kept;
}

// Pairs each value with its position in the input before sorting, so that the probe/gene can still
// be found: {0.5, NaN, 2.0} gives (2, 2.0), (0, 0.5). The list is shorter than the input when
// there are NaN.
GeneSetEnrichmentAnalysisWorkerClass::RankedGenesList
GeneSetEnrichmentAnalysisWorkerClass::sortedRankedGenesList(const QVector<double> &values)
{
    RankedGenesList list;
    list.reserve(values.count());
    for (int i = 0; i < values.count(); ++i)
        if (!std::isnan(values.at(i)))
            list.append({ i, values.at(i) });
    // NaN are gone by now, so the plain comparison is a valid order. Equal values come out in no
    // particular order, as std::sort is not stable.
    std::sort(
        list.begin(), list.end(), [](const QPair<int, double> &a, const QPair<int, double> &b) {
            return a.second > b.second;
        });
    return list;
}

// Leaves the row in the form that empiricalValue searches: numbers from large to small, then the
// NaN.
void GeneSetEnrichmentAnalysisWorkerClass::sortDescending(QVector<double> &values)
{
    std::sort(values.begin(), values.end(), greaterNaNLast);
}

void GeneSetEnrichmentAnalysisWorkerClass::sortByDescendingAbsoluteZ(QVector<Element> &elements)
{
    std::sort(elements.begin(), elements.end(), greaterAbsoluteZ);
}

// Sorts pointers, so that the elements themselves keep their place; enrichmentOfGeneSet still
// needs them in list order.
void GeneSetEnrichmentAnalysisWorkerClass::sortByDescendingAbsoluteZ(
    QVector<const Element *> &elements)
{
    std::sort(elements.begin(), elements.end(),
        [](const Element *a, const Element *b) { return greaterAbsoluteZ(*a, *b); });
}

// Returns the share of the null that is weaker than x, so a value near 1 is a strong one. nullRow
// must hold absolute values sorted by sortDescending. For the null 5, 4, 3, 2, 1 and x = 4, three
// values are smaller, which gives 0.6; if smaller is stronger, only the 5 counts, which gives 0.2.
// Values equal to x count as not weaker.
double GeneSetEnrichmentAnalysisWorkerClass::empiricalValue(
    double x, const QVector<double> &nullRow, int numberOfPermutations, bool smallerIsStronger)
{
    if (std::isnan(x) || numberOfPermutations <= 0)
        return notANumber;
    const double a = std::abs(x);
    // The NaN stand at the end of the row, so a binary search finds where the numbers stop. They
    // must stay out of the searches below, because comparisons with them are false.
    const auto numbersEnd = std::partition_point(
        nullRow.cbegin(), nullRow.cend(), [](double v) { return !std::isnan(v); });
    qint64 count;
    if (smallerIsStronger)
        count = std::partition_point(nullRow.cbegin(), numbersEnd, [a](double v) { return v > a; })
            - nullRow.cbegin();
    else
        count = numbersEnd
            - std::partition_point(nullRow.cbegin(), numbersEnd, [a](double v) { return v >= a; });
    // Divides by the rounds asked for and not by the numbers found, so a round that gave NaN
    // lowers the result. An empty row gives 0.
    return double(count) / double(numberOfPermutations);
}

// Splits the rounds of each size into blocks that can run in parallel. With 10 sizes, 1000
// permutations, 4 threads and a minimum of 25, 32 blocks are wanted for 10000 rounds, or 313
// rounds per block. That makes 3 blocks per size, of 334, 333 and 333 rounds.
QVector<GeneSetEnrichmentAnalysisWorkerClass::NullBlock>
GeneSetEnrichmentAnalysisWorkerClass::nullBlocks(const QVector<int> &sizes,
    int numberOfPermutations, int threadCount, int minimumRounds)
{
    // Eight blocks per thread keep the last wave short; the cost of a round hardly depends on
    // the size, so blocks of equal rounds are blocks of equal work.
    const qint64 wanted = 8 * qint64(std::max(1, threadCount));
    // Computed in 64 bits, as sizes times permutations may exceed an int.
    const qint64 work = qint64(sizes.count()) * std::max(0, numberOfPermutations);
    const qint64 roundsPerBlock
        = std::max<qint64>(std::max(1, minimumRounds), (work + wanted - 1) / wanted);
    // Rounded down, so that blocks do not fall below the wanted length, but at least one block per
    // size, however few the rounds.
    const int perSize
        = int(std::max<qint64>(1, std::max(0, numberOfPermutations) / roundsPerBlock));
    QVector<NullBlock> blocks;
    blocks.reserve(sizes.count() * perSize);
    // Blocks of one size stand next to each other, which joinNullBlocks depends on. The remainder
    // of the division goes to the first blocks, one round each, so that the rounds add up to the
    // number asked for.
    for (const int size : sizes)
        for (int b = 0; b < perSize; ++b)
            blocks.append({ size,
                numberOfPermutations / perSize + (b < numberOfPermutations % perSize ? 1 : 0) });
    return blocks;
}

// A block that has to build its tests anew needs more rounds to make up for that cost, so it gets
// at least 100; one that takes over the prototype's ranks gets by with 25. A metric without a
// regrouped form counts as the former.
int GeneSetEnrichmentAnalysisWorkerClass::minimumRoundsPerNullBlock(RankingMetric metric)
{
    const RegroupedForm *form = regroupedForm(metric);
    return form && form->sharesItsSetUp ? 25 : 100;
}

// Draws random gene sets of the block's size by shuffling labels, and collects the absolute
// statistic of each list, one row per list. A block that runs to its end returns sorted rows. It
// runs in several threads at once, so what it changes is local, apart from the generator under its
// mutex and the progress counter.
QVector<QVector<double>> GeneSetEnrichmentAnalysisWorkerClass::nullDistribution(
    const NullContext &context, const NullBlock &block)
{
    const int n = context.numberOfProbes;
    const int lists = context.data->count();
    // As in enrichmentOfGeneSet, 0 marks a member and 1 another probe/gene. A shuffle moves the
    // labels but keeps their numbers, so each round has the same set size.
    QVector<unsigned int> labels(n, 1);
    for (int i = 0; i < block.size && i < n; ++i)
        labels[i] = 0;
    std::mt19937 engine;
    {
        // The generator is shared by all blocks and is locked only for the two draws of a seed.
        // The shuffles then use the block's own engine and do not wait for other threads.
        const std::lock_guard<std::mutex> locker(*context.mutex);
        std::seed_seq seed { (*context.generator)(), (*context.generator)() };
        engine.seed(seed);
    }

    // Built once per block, in its own thread, from the labels as the shuffles leave them; from
    // the shared prototypes when there are some.
    std::vector<std::unique_ptr<RegroupedList>> regrouped;
    // The prototypes are used only if there is one for each list; otherwise the tests are built
    // from the data below.
    if (context.prepared && int(context.prepared->lists.size()) == lists) {
        regrouped.reserve(lists);
        for (int j = 0; j < lists; ++j)
            regrouped.push_back(context.prepared->lists[j]->regroupedBy(labels));
    } else if (const RegroupedFactory factory = regroupedFactory(context.metric)) {
        regrouped.reserve(lists);
        for (int j = 0; j < lists; ++j)
            regrouped.push_back(factory(context.data->at(j), labels));
    }

    QVector<QVector<double>> rows(lists);
    for (QVector<double> &row : rows)
        row.reserve(block.rounds);
    for (int round = 0; round < block.rounds; ++round) {
        // Shuffled in place: the regrouped lists hold a reference to this very vector. One shuffle
        // serves all lists, so a round compares them on the same random set.
        std::shuffle(labels.begin(), labels.end(), engine);
        for (int j = 0; j < lists; ++j) {
            // The list of regrouped tests is empty when the metric has no regrouped form, or when
            // there are no lists, and then this loop does not run.
            const double value = regrouped.empty() ? context.metric(context.data->at(j), labels)
                                                   : regrouped[j]->statistic();
            // Absolute, because empiricalValue compares with the absolute value of the observed
            // statistic.
            rows[j].append(std::abs(value));
            // Asked after each list, so that a stop does not wait for a whole round. The rows
            // returned here are short and unsorted, and must not be joined.
            if (context.thread && context.thread->isInterruptionRequested())
                return rows;
        }
        // Counts rounds, not lists, in line with the maximum that doWork gives to the progress
        // bar.
        if (context.counter)
            addToCounter(*context.counter, 1.0);
    }
    for (QVector<double> &row : rows)
        sortDescending(row);
    return rows;
}

// Puts the rows of the blocks together by gene set size, one row per list. The results must be in
// the order of the blocks, and blocks of one size must be neighbours: a size that came back later
// would replace its earlier entry.
QHash<int, QVector<QVector<double>>> GeneSetEnrichmentAnalysisWorkerClass::joinNullBlocks(
    const QVector<NullBlock> &blocks, const QList<QVector<QVector<double>>> &results)
{
    QHash<int, QVector<QVector<double>>> joined;
    // Guards against a map that delivered fewer results than there are blocks.
    const int count = std::min(blocks.count(), results.count());
    for (int b = 0; b < count;) {
        const int size = blocks.at(b).size;
        QVector<QVector<double>> rows = results.at(b);
        int e = b + 1;
        // Runs on to the first block of another size and appends list by list: blocks of 334, 333
        // and 333 rounds give rows of 1000 values. Sorted pieces put end to end are not sorted as
        // a whole, hence the sort afterwards.
        for (; e < count && blocks.at(e).size == size; ++e)
            for (int j = 0; j < rows.count() && j < results.at(e).count(); ++j)
                rows[j] += results.at(e).at(j);
        // The rows of a single block are sorted already.
        if (e - b > 1)
            for (QVector<double> &row : rows)
                sortDescending(row);
        joined.insert(size, rows);
        b = e;
    }
    return joined;
}

const GeneSetWorkerBase::GeneSetParameters &
GeneSetEnrichmentAnalysisWorkerClass::geneSetParameters() const
{
    return d_parameters;
}

// Called by doWork before it uses any parameter. The first check that fails ends it with false,
// and doWork then quits the thread.
bool GeneSetEnrichmentAnalysisWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;

    if (!checkCommonParameters({ QStringLiteral("no ranked gene lists selected"),
            QStringLiteral("no gene set definitions files selected"),
            QStringLiteral("no valid gene set definition file : ") }))
        return false;

    // d_orientation is that of the ranked lists; the probes/genes lie along the other axis, and
    // the match keys have to be unique there.
    const BaseMatrix::Orientation probeOrientation = BaseMatrix::switchOrientation(p.d_orientation);
    if (!matchKeysAreUnique(*p.d_dataset, p.d_selectedItemIdentifiersAndIndexes.second,
            p.d_annotationLabelUsedToMatch, probeOrientation))
        return false;
    if (p.d_annotationLabelsDefiningSearchableKeys.isEmpty())
        return failCheck(QStringLiteral("At least one annotation label is required to create "
                                        "searchable keys"));
    // The test box is editable: a typed name that names no test is refused here.
    if (!rankingMetric(p.d_testToDefineEnrichment, false))
        return failCheck(QStringLiteral("unknown test to define enrichment : ")
            + quoted(p.d_testToDefineEnrichment));
    return true;
}

// Computes one gene set's value in each ranked list, and writes the members' files and the set's
// own enrichment file on the way. Runs in parallel with other gene sets; file names carry the
// set's index, so the tasks do not write to the same file. The elements are returned in list
// order.
QVector<Element> GeneSetEnrichmentAnalysisWorkerClass::enrichmentOfGeneSet(
    int geneSetIndex, int dataBaseIndex, const QString &dataBaseDirectory)
{
    const QSet<QString> &members = d_geneSetMembers.at(dataBaseIndex).at(geneSetIndex);
    const int nGenes = members.count();
    const bool json = d_parameters.d_outputFormat == QLatin1String("JSON");
    const bool permutations = d_parameters.d_performPermutations;
    QVector<unsigned int> labels(d_identifiers.count(), 1);
    QVector<int> memberIndexes;
    memberIndexes.reserve(nGenes);
    for (const QString &member : members) {
        // value() gives 0 for an unknown key, which is also a valid position, so the members must
        // all be keys of this hash.
        const int index = d_identifierToIndex.value(member);
        labels[index] = 0;
        memberIndexes.append(index);
    }

    QVector<Element> elements;
    elements.reserve(d_data.count());
    QVector<int> places;
    places.reserve(nGenes);
    for (int j = 0; j < d_data.count(); ++j) {
        // The members' places in the sorted list, found through the ranks rather than by testing
        // every probe/gene of the list against the set.
        places.clear();
        for (const int index : qAsConst(memberIndexes)) {
            // Ranks count from 1, and 0 means that the probe/gene has no value in this list. Rank
            // 3 is place 2; a 0 is left out.
            const int rank = d_geneRanks.at(index).at(j);
            if (rank > 0)
                places.append(rank - 1);
        }
        // The members come from a set, in no fixed order; sorted places put them in the file from
        // the top of the list down.
        std::sort(places.begin(), places.end());
        if (json)
            writeGeneSetMembersToFile_json(
                geneSetIndex, j, places, d_sortedRankedGenesLists.at(j), dataBaseDirectory);
        else
            writeGeneSetMembersToFile_tabDelimited(
                geneSetIndex, j, places, d_sortedRankedGenesLists.at(j), dataBaseDirectory);
        // The labels cover all probes/genes; the metric itself drops those without a value in this
        // list.
        const double x = d_metric(d_data.at(j), labels);
        double value = x;
        if (permutations) {
            // The null must be that of the same set size and list. If there is none, value()
            // yields an empty row and the result is 0, unless x is NaN.
            value = empiricalValue(x, d_nullDistributions.value(nGenes).value(j),
                d_parameters.d_numberOfPermutations, d_smallerIsStronger);
            // Fisher's z is signed by its split alone: the value keeps that sign (never -0).
            if (d_signsEmpiricalValue && x < 0.0 && value > 0.0)
                value = -value;
        }
        // With permutations the field zTransformedPValue holds the empirical share and not a z;
        // sorting and writing treat both alike.
        elements.append({ geneSetIndex, j, dataBaseIndex, nGenes, value });
    }

    if (!stopRequested()) {
        // The file wants the strongest first, but the returned elements must stay in list order,
        // as the matrix files and the transpose take the position as the list. The pointers are
        // valid as long as elements is not changed.
        QVector<const Element *> sorted;
        sorted.reserve(elements.count());
        for (const Element &element : elements)
            sorted.append(&element);
        sortByDescendingAbsoluteZ(sorted);
        const QStringList &lists = d_parameters.d_selectedVariableIdentifiersAndIndexes.first;
        if (json)
            writeEnrichmentFromGeneSetPerspectiveToFile_json(
                geneSetIndex, lists, sorted, dataBaseDirectory);
        else
            writeEnrichmentFromGeneSetPerspectiveToFile_tabDelimited(
                geneSetIndex, lists, sorted, dataBaseDirectory);
    }
    return elements;
}

namespace {

// Why the enrichment values of one database that are not a number came out so: the metric's
// test sees a list's values without NaN, the gene set's members against the other probes/genes.
NotANumberTally notANumberEnrichment(const QVector<QVector<Element>> &results,
    const QVector<QSet<QString>> &members, const QHash<QString, int> &identifierToIndex,
    const QVector<QVector<double>> &data, int minimumPerSample)
{
    NotANumberTally tally;
    for (int s = 0; s < results.count(); ++s) {
        QVector<unsigned int> labels;
        for (const Element &element : results.at(s)) {
            if (!std::isnan(element.zTransformedPValue))
                continue;
            // Built at the first NaN of a gene set and then reused for its other lists, so sets
            // with only numbers cost nothing here.
            if (labels.isEmpty()) {
                labels = QVector<unsigned int>(identifierToIndex.count(), 1);
                for (const QString &member : members.at(s))
                    labels[identifierToIndex.value(member)] = 0;
            }
            // Filtering again shows the samples as the metric's test saw them, which is what the
            // tally judges.
            QVector<unsigned int> copy = labels;
            const QPair<QVector<double>, QVector<unsigned int>> kept
                = GeneSetEnrichmentAnalysisWorkerClass::filterOutNaNs(
                    data.at(element.rankedGenesListIndex), copy);
            tally.add(NotANumberTally::ofSamples(kept.first, kept.second, 2, minimumPerSample));
        }
    }
    return tally;
}

} // namespace

// Runs the whole analysis in the worker's thread. Each exit, early or not, goes through end(). The
// order of the stages matters: the ranks need the data, the nulls and values need the data with
// lists as rows, and the values need the nulls.
void GeneSetEnrichmentAnalysisWorkerClass::doWork()
{
    d_workerThread = QThread::currentThread();
    const Parameters &p = d_parameters;
    // Ends the event loop of the worker's thread. A return alone would leave that loop running.
    const auto end = [] { QThread::currentThread()->quit(); };

    emit processStarted(QStringLiteral("gene set enrichment analysis"));
    if (!checkInputParameters()) {
        end();
        return;
    }

    const auto parameter
        = [this](const QString &text) { emit appendLogItem(LogListModel::Parameter, text); };
    const QList<int> &probeIndexes = p.d_selectedItemIdentifiersAndIndexes.second;
    const QStringList &listIdentifiers = p.d_selectedVariableIdentifiersAndIndexes.first;
    const QList<int> &listIndexes = p.d_selectedVariableIdentifiersAndIndexes.second;
    const int n = probeIndexes.count();
    const int lists = listIndexes.count();
    parameter(QStringLiteral("dataset: ") + quoted(p.d_dataset->name()));
    parameter(QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.d_orientation));
    parameter(QStringLiteral("number of ranked gene lists selected: ") + QString::number(lists));
    parameter(QStringLiteral("number of probes/genes selected: ") + QString::number(n));
    for (const QString &file : p.d_geneSetFiles)
        parameter(
            QStringLiteral("gene set definitions file selected: ") + LogText::quotedPath(file));
    parameter(QStringLiteral("annotation label used to match between members of genesets and the "
                             "ranked gene lists data: ")
        + quoted(p.d_annotationLabelUsedToMatch));
    parameter(QStringLiteral("test to define enrichment: ") + quoted(p.d_testToDefineEnrichment));
    parameter(QStringLiteral("minimum number of genes in a gene set definition: ")
        + QString::number(p.d_minimumSizeOfGeneSet));
    parameter(QStringLiteral("maximum number of genes in a gene set: ")
        + QString::number(p.d_maximumSizeOfGeneSet));
    logPermutationAndOutputParameters();

    const bool json = p.d_outputFormat == QLatin1String("JSON");
    if (!setUpGeneSets(QStringLiteral("Importing gene set definitions files"),
            [](GeneSetIndexFileWriter &index, const QString &file, int f) {
                // The label is the file name up to its first dot: "/data/sets.v2.gmt" gives
                // "sets". The number beside it counts from 1, as in the names of the files for
                // that database.
                const QString label = QFileInfo(file).fileName().section(QLatin1Char('.'), 0, 0);
                index.writeEntry(label, f + 1, JsonText::stringLiteral(label), f + 1);
            })) {
        end();
        return;
    }
    const BaseDataset &dataset = *p.d_dataset;

    emit startProgress(
        0, QStringLiteral("Exporting ranked genes list identifier to index"), 0.0, double(lists));
    {
        // A failure to open or commit this index ends the run, here and for the index of each
        // database below.
        GeneSetOutputFile indexFile(this);
        if (!indexFile.open(p.d_exportDirectory
                + QStringLiteral("/rankedGenesListIdentifierToIndex") + extension(json))) {
            end();
            return;
        }
        GeneSetIndexFileWriter index(indexFile.stream(), json);
        for (int j = 0; j < lists; ++j) {
            index.writeEntry(listIdentifiers.at(j), j + 1,
                JsonText::stringLiteral(listIdentifiers.at(j)), j + 1);
            emit updateProgress(0, double(j + 1));
        }
        index.finish();
        if (!indexFile.commit()) {
            end();
            return;
        }
    }
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Fetching data"), 0.0, double(lists));
    const BaseMatrix *matrix = dataset.baseMatrix();
    // One row per ranked list, with the values in the order of the selected probes/genes. That
    // order is the index used for labels, ranks and keys throughout.
    d_data.reserve(lists);
    for (int j = 0; j < lists; ++j) {
        d_data.append(matrix->vectorOfDouble(listIndexes.at(j), probeIndexes, p.d_orientation));
        if (stopRequested()) {
            end();
            return;
        }
        emit updateProgress(0, double(j + 1));
    }
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Sorting ranked genes lists"), 0.0, double(lists));
    // Indexed by probe/gene first, then by list. It starts at 0, the mark for no value, as NaN are
    // missing from the sorted lists and so never get a rank.
    d_geneRanks = QVector<QVector<int>>(n, QVector<int>(lists, 0));
    d_sortedRankedGenesLists.reserve(lists);
    for (int j = 0; j < lists; ++j) {
        if (stopRequested()) {
            end();
            return;
        }
        const RankedGenesList list = sortedRankedGenesList(d_data.at(j));
        if (json)
            writeSortedRankedGenesList_json(j, list, p.d_exportDirectory);
        else
            writeSortedRankedGenesList_tabDelimited(j, list, p.d_exportDirectory);
        d_sortedRankedGenesLists.append(list);
        // For the sorted list (2, 2.0), (0, 0.5) probe/gene 2 gets rank 1, probe/gene 0 gets rank
        // 2, and probe/gene 1 keeps its 0.
        for (int r = 0; r < list.count(); ++r)
            d_geneRanks[list.at(r).first][j] = r + 1;
        emit updateProgress(0, double(j + 1));
    }
    emit stopProgress(0);

    // In place and back again: the data matrix is never held twice.
    emit startProgress(0, QStringLiteral("Exporting gene rank info"), 0.0, double(n));
    MatrixOperations::transpose_inplace(d_data);
    // d_data now has one row per probe/gene, the form in which writeGeneRankInfoToFile reads it.
    for (int i = 0; i < n; ++i) {
        if (json)
            writeGeneRankInfoToFile_json(i, d_data, d_geneRanks, p.d_exportDirectory);
        else
            writeGeneRankInfoToFile_tabDelimited(i, d_data, d_geneRanks, p.d_exportDirectory);
        if (stopRequested()) {
            end();
            return;
        }
        emit updateProgress(0, double(i + 1));
    }
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Transposing"), 0.0, 0.0);
    // From here on the rows are lists again, as prepareNull, the metric and notANumberEnrichment
    // expect.
    MatrixOperations::transpose_inplace(d_data);
    emit stopProgress(0);

    // Set once, ahead of the nulls: the observed values and the null must come from the same
    // metric to be comparable.
    d_metric = rankingMetric(p.d_testToDefineEnrichment, p.d_performPermutations);
    // min(U_A, U_B) shrinks as the groups separate; the other statistics grow.
    d_smallerIsStronger = p.d_testToDefineEnrichment == QLatin1String("Mann-Whitney U");
    // Set for this test because its metric returns a signed z even with permutations, and the
    // empirical value is formed from the absolute one.
    d_signsEmpiricalValue = p.d_testToDefineEnrichment == QLatin1String("Fisher exact");

    if (p.d_performPermutations) {
        // A null depends on a gene set only through its size, so sets of equal size share one.
        d_nullSizes = nullDistributionSizes(d_geneSetMembers, n);
        d_randomGenerator.seed(randomSeed());
        d_progressCounter.store(0.0);
        // The context holds pointers to members of this worker. They must not be transposed,
        // reseeded or replaced while the blocks run.
        d_nullContext.data = &d_data;
        d_nullContext.metric = d_metric;
        d_nullContext.numberOfProbes = n;
        d_nullContext.numberOfPermutations = p.d_numberOfPermutations;
        d_nullContext.generator = &d_randomGenerator;
        d_nullContext.mutex = &d_mutex;
        d_nullContext.counter = &d_progressCounter;
        d_nullContext.thread = d_workerThread;
        // Needs the data in its final orientation and the metric already chosen. The blocks share
        // the prototypes read-only.
        d_nullContext.prepared = prepareNull(d_data, d_metric);
        d_nullBlocks = nullBlocks(d_nullSizes, p.d_numberOfPermutations,
            QThreadPool::globalInstance()->maxThreadCount(), minimumRoundsPerNullBlock(d_metric));
        // Results come in the order of d_nullBlocks, as joinNullBlocks requires. The progress
        // maximum is in rounds: 10 sizes with 1000 permutations make 10000.
        const QVector<QVector<QVector<double>>> blockRows = mapInOrder(d_nullBlocks,
            NullTask { this }, 0, QStringLiteral("Constructing empirical null distributions"),
            &d_progressCounter, double(d_nullSizes.count()) * p.d_numberOfPermutations);
        // Must come before the join, since blocks that were interrupted return rows that are
        // incomplete and unsorted.
        if (stopRequested()) {
            end();
            return;
        }
        d_nullDistributions
            = joinNullBlocks(d_nullBlocks, QList<QVector<QVector<double>>>::fromVector(blockRows));
        // The prototypes served the blocks only; the memory of their values and ranks is given
        // back before the databases are handled.
        d_nullContext.prepared.reset();
    }

    // Fisher exact is no test of the comparison; it needs a value on either side.
    const QSharedPointer<BaseStatisticalTest> prototype
        = CompareSamplesNames::createStatisticalTestPrototype(p.d_testToDefineEnrichment);
    // The smallest number of values on either side for which the test can give a result;
    // notANumberEnrichment uses it to explain missing values.
    const int minimumPerSample = prototype ? prototype->minimumNumberOfItemsPerSample() : 1;
    NotANumberTally notANumberValues;
    qint64 numberOfValues = 0;
    emit startProgress(
        0, QStringLiteral("Processing gene set databases"), 0.0, double(p.d_geneSetFiles.count()));
    for (int d = 0; d < d_geneSetMembers.count(); ++d) {
        const QStringList &identifiers = d_geneSetIdentifiers.at(d);
        const QStringList &descriptions = d_geneSetDescriptions.at(d);
        const QString dataBaseDirectory = makeDataBaseDirectory(d);

        // mapInOrder takes a sequence of inputs, so the gene sets are given as their indexes 0, 1,
        // 2 and so on.
        QVector<int> geneSetIndexes(identifiers.count());
        for (int s = 0; s < geneSetIndexes.count(); ++s)
            geneSetIndexes[s] = s;
        // One row per gene set, one element per ranked list. Both the matrix files and the count
        // of missing values rely on this form, so they come before the transpose.
        QVector<QVector<Element>> results
            = mapInOrder(geneSetIndexes, GeneSetTask { this, d, dataBaseDirectory }, 1,
                QStringLiteral("Calculating enrichment"));
        if (stopRequested()) {
            end();
            return;
        }

        if (json)
            writeMatrixWithZTransformedPValues_json(
                d, results, p.d_exportDirectory, listIdentifiers, identifiers);
        else
            writeMatrixWithZTransformedPValues_tabDelimited(
                d, results, p.d_exportDirectory, listIdentifiers, identifiers, descriptions);

        {
            GeneSetOutputFile indexFile(this);
            if (!indexFile.open(
                    dataBaseDirectory + QStringLiteral("/geneSetToIndex") + extension(json))) {
                end();
                return;
            }
            GeneSetIndexFileWriter index(indexFile.stream(), json);
            for (int s = 0; s < identifiers.count(); ++s)
                writeGeneSetIndexEntry(index, identifiers, descriptions, s);
            index.finish();
            if (!indexFile.commit()) {
                end();
                return;
            }
        }

        // Done before the transpose, because the row index is used to look up the members of the
        // gene set.
        notANumberValues.add(notANumberEnrichment(
            results, d_geneSetMembers.at(d), d_identifierToIndex, d_data, minimumPerSample));
        // One value per pair: 50 gene sets and 3 lists add 150. Widened before the multiplication,
        // so that large databases do not overflow an int.
        numberOfValues += qint64(results.count()) * lists;

        // Without gene sets the transpose has no rows to turn, yet every list gets its file.
        if (results.isEmpty())
            results = QVector<QVector<Element>>(lists);
        else
            MatrixOperations::transpose_inplace_multiThreaded(results);
        // Row j now holds list j's elements over all gene sets, or nothing if the database has
        // none.
        for (int j = 0; j < lists; ++j) {
            if (json)
                writeEnrichmentFromRankedGenesListPerspectiveToFile_json(
                    j, identifiers, descriptions, results.at(j), dataBaseDirectory);
            else
                writeEnrichmentFromRankedGenesListPerspectiveToFile_tabDelimited(
                    j, identifiers, descriptions, results.at(j), dataBaseDirectory);
        }
        emit updateProgress(0, double(d + 1));
    }
    emit stopProgress(0);
    // One warning for all databases together, measured against the number of all pairs.
    if (notANumberValues.count() > 0)
        emit appendLogItem(LogListModel::Warning,
            notANumberValues.warning(QStringLiteral("enrichment value"), numberOfValues,
                QStringLiteral("pairs of gene set and ranked gene list")));
    end();
}

namespace {

// The columns that the tab-delimited rank files have in common; the caller writes the heading of
// the first column before it.
const char rankHeaderTail[]
    = "Metric\tRank from top\tPercentile from top\tRank from bottom\tPercentile from bottom\n";

// The row at place p (0-based) of a sorted ranked gene list: the probe/gene's searchable key,
// its value, its rank from the top and percentile, its rank from the bottom and percentile, over
// the whole list.
void writeRankedRow(GeneSetFileText &out, const QStringList &keys,
    const GeneSetEnrichmentAnalysisWorkerClass::RankedGenesList &list, int p)
{
    // A double, so that p / n below is not an integer division. In a list of 4, place 0 has rank 1
    // and percentile 0 from the top, 4 and 1 from the bottom; place 3 has 4 and 0.75 from the top,
    // 1 and 0.25 from the bottom.
    const double n = list.count();
    const QPair<int, double> &entry = list.at(p);
    out << keys.at(entry.first) << '\t' << entry.second << '\t' << p + 1 << '\t' << p / n << '\t'
        << n - p << '\t' << (n - p) / n << '\n';
}

// The same as a JSON row, with the probe/gene's position counted from geneIndexBase.
void writeRankedRow(GeneSetJsonRowsWriter &rows, const QVector<QStringList> &keyValues,
    const GeneSetEnrichmentAnalysisWorkerClass::RankedGenesList &list, int p, int geneIndexBase)
{
    // The counts from the bottom are computed from this double, which is why they are written with
    // number() and the rank from the top with integer().
    const double n = list.count();
    const QPair<int, double> &entry = list.at(p);
    GeneSetJsonRowsWriter::Row row;
    row.jsonString("id", GeneSetWorkerBase::jsonLabel(keyValues.at(entry.first)))
        .number("value", entry.second)
        .integer("rankFromTop", p + 1)
        .number("percentileFromTop", p / n)
        .number("rankFromBottom", n - p)
        .number("percentileFromBottom", (n - p) / n)
        .integer("geneIndex", entry.first + geneIndexBase);
    rows.writeRow(row);
}

} // namespace

// Writes the list in the order given, so it must be sorted already: the place in the list is the
// rank. Returns false if the file cannot be opened or committed.
bool GeneSetEnrichmentAnalysisWorkerClass::writeSortedRankedGenesList_tabDelimited(
    int rankedGenesListIndex, RankedGenesList list, const QString &exportDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(exportDirectory + QStringLiteral("/sortedRankedGeneList_")
            + QString::number(rankedGenesListIndex + 1) + QStringLiteral(".txt")))
        return false;
    GeneSetFileText out;
    out << "Gene identifiers\t" << rankHeaderTail;
    for (int p = 0; p < list.count(); ++p)
        writeRankedRow(out, d_searchableKeys, list, p);
    file.write(out.bytes());
    return file.commit();
}

// Holds the same rows as the tab-delimited form, with the position of the probe/gene added.
bool GeneSetEnrichmentAnalysisWorkerClass::writeSortedRankedGenesList_json(
    int rankedGenesListIndex, RankedGenesList list, const QString &exportDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(exportDirectory + QStringLiteral("/sortedRankedGeneList_")
            + QString::number(rankedGenesListIndex + 1) + QStringLiteral(".json")))
        return false;
    GeneSetJsonRowsWriter rows(file.stream(), GeneSetJsonRowsWriter::CommaAtLineEnd);
    // "geneIndex" counts from 1 here, from 0 in the members files.
    for (int p = 0; p < list.count(); ++p)
        writeRankedRow(rows, d_searchableKeyValues, list, p, 1);
    rows.finish();
    return file.commit();
}

// places are 0-based positions in list, in the order in which the rows are to appear. The ranks
// and percentiles written are those in the whole list, not among the members.
bool GeneSetEnrichmentAnalysisWorkerClass::writeGeneSetMembersToFile_tabDelimited(int geneSetIndex,
    int rankedGenesListIndex, const QVector<int> &places, const RankedGenesList &list,
    const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/geneSet_")
            + QString::number(geneSetIndex + 1) + QStringLiteral("_rankedGenesList_")
            + QString::number(rankedGenesListIndex + 1)
            + QStringLiteral("_geneSetMembersAndValues.txt")))
        return false;
    GeneSetFileText out;
    out << "Gene identifiers\t" << rankHeaderTail;
    for (const int p : places)
        writeRankedRow(out, d_searchableKeys, list, p);
    file.write(out.bytes());
    return file.commit();
}

bool GeneSetEnrichmentAnalysisWorkerClass::writeGeneSetMembersToFile_json(int geneSetIndex,
    int rankedGenesListIndex, const QVector<int> &places, const RankedGenesList &list,
    const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/geneSet_")
            + QString::number(geneSetIndex + 1) + QStringLiteral("_rankedGenesList_")
            + QString::number(rankedGenesListIndex + 1)
            + QStringLiteral("_geneSetMembersAndValues.json")))
        return false;
    GeneSetJsonRowsWriter rows(file.stream(), GeneSetJsonRowsWriter::CommaAtLineEnd);
    // The base of 0 makes "geneIndex" the plain position among the selected probes/genes.
    for (const int p : places)
        writeRankedRow(rows, d_searchableKeyValues, list, p, 0);
    rows.finish();
    return file.commit();
}

namespace {

// The lists in which the probe/gene has a value, largest value first.
QVector<int> listsOfGene(const QVector<double> &values)
{
    QVector<int> lists;
    for (int j = 0; j < values.count(); ++j)
        if (!std::isnan(values.at(j)))
            lists.append(j);
    // Lists without a value were left out above, so the comparison never meets a NaN, which would
    // make the order invalid.
    std::sort(lists.begin(), lists.end(),
        [&values](int a, int b) { return values.at(a) > values.at(b); });
    return lists;
}

} // namespace

// Expects data with one row per probe/gene, so doWork calls it between its two transposes. The
// rows are the lists in which this probe/gene has a value.
bool GeneSetEnrichmentAnalysisWorkerClass::writeGeneRankInfoToFile_tabDelimited(int geneIndex,
    const QVector<QVector<double>> &data, const QVector<QVector<int>> &geneRanks,
    const QString &exportDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(exportDirectory + QStringLiteral("/geneRankInfo_")
            + QString::number(geneIndex + 1) + QStringLiteral(".txt")))
        return false;
    GeneSetFileText out;
    out << "Ranked genes list identifier\t" << rankHeaderTail;
    const QStringList &identifiers = d_parameters.d_selectedVariableIdentifiersAndIndexes.first;
    const QVector<double> &values = data.at(geneIndex);
    // The number of rows of data, which is the number of probes/genes and not of lists. For 4 of
    // them and rank 1 the row reads 1, 0.25, 4, 1.
    const double n = data.count();
    for (const int j : listsOfGene(values)) {
        const double r = geneRanks.at(geneIndex).at(j);
        out << identifiers.at(j) << '\t' << values.at(j) << '\t' << r << '\t' << r / n << '\t'
            << n - r + 1 << '\t' << (n - r + 1) / n << '\n';
    }
    file.write(out.bytes());
    return file.commit();
}

// Needs the same transposed data as the tab-delimited form.
bool GeneSetEnrichmentAnalysisWorkerClass::writeGeneRankInfoToFile_json(int geneIndex,
    const QVector<QVector<double>> &data, const QVector<QVector<int>> &geneRanks,
    const QString &exportDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(exportDirectory + QStringLiteral("/geneRankInfo_")
            + QString::number(geneIndex + 1) + QStringLiteral(".json")))
        return false;
    GeneSetJsonRowsWriter rows(file.stream(), GeneSetJsonRowsWriter::CommaAtLineEnd);
    const QStringList &identifiers = d_parameters.d_selectedVariableIdentifiersAndIndexes.first;
    const QVector<double> &values = data.at(geneIndex);
    const double n = data.count();
    for (const int j : listsOfGene(values)) {
        // At least 1 here, as listsOfGene only returns lists with a value. Held as a double for
        // the divisions below.
        const double r = geneRanks.at(geneIndex).at(j);
        GeneSetJsonRowsWriter::Row row;
        row.string("id", identifiers.at(j))
            .number("value", values.at(j))
            .number("rankFromTop", r)
            .number("percentileFromTop", r / n)
            .number("rankFromBottom", n - r + 1)
            .number("percentileFromBottom", (n - r + 1) / n)
            .integer("rankedGenesListIndex", j + 1);
        rows.writeRow(row);
    }
    rows.finish();
    return file.commit();
}

// Writes the elements in the order received; enrichmentOfGeneSet has sorted them by strength.
// Lists without a value get no row, so the file may have fewer rows than there are lists.
bool GeneSetEnrichmentAnalysisWorkerClass::writeEnrichmentFromGeneSetPerspectiveToFile_tabDelimited(
    int geneSetIndex, const QStringList &rankedGenesListIdentifiers,
    const QVector<const Element *> &elements, const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/enrichmentGeneSet_")
            + QString::number(geneSetIndex + 1) + QStringLiteral(".txt")))
        return false;
    QTextStream &out = file.stream();
    out << "Ranked genes list identifier\tZ-score\n";
    for (const Element *element : elements)
        if (!std::isnan(element->zTransformedPValue))
            out << rankedGenesListIdentifiers.at(element->rankedGenesListIndex) << '\t'
                << element->zTransformedPValue << '\n';
    return file.commit();
}

bool GeneSetEnrichmentAnalysisWorkerClass::writeEnrichmentFromGeneSetPerspectiveToFile_json(
    int geneSetIndex, const QStringList &rankedGenesListIdentifiers,
    const QVector<const Element *> &elements, const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/enrichmentGeneSet_")
            + QString::number(geneSetIndex + 1) + QStringLiteral(".json")))
        return false;
    GeneSetJsonRowsWriter rows(file.stream(), GeneSetJsonRowsWriter::CommaAtLineEnd);
    for (const Element *element : elements) {
        if (std::isnan(element->zTransformedPValue))
            continue;
        // Both indexes are written counting from 1, which matches the numbers in the file names.
        GeneSetJsonRowsWriter::Row row;
        row.string("id", rankedGenesListIdentifiers.at(element->rankedGenesListIndex))
            .number("zTransformedPValue", element->zTransformedPValue)
            .integer("geneSetIndex", element->geneSetIndex + 1)
            .integer("rankedGenesListIndex", element->rankedGenesListIndex + 1);
        rows.writeRow(row);
    }
    rows.finish();
    return file.commit();
}

namespace {

// For the matrix files, where each pair has its cell and cannot be left out as in the other
// enrichment files. A 0 there can thus mean no value as well as no enrichment.
double zeroForNaN(double value)
{
    return std::isnan(value) ? 0.0 : value;
}

} // namespace

bool GeneSetEnrichmentAnalysisWorkerClass::writeMatrixWithZTransformedPValues_tabDelimited(
    int dataBaseIndex, const QVector<QVector<Element>> &results, const QString &exportDirectory,
    const QStringList &rankedGenesListIdentifiers, const QStringList &geneSetIdentifiers,
    const QStringList &geneSetDescriptions)
{
    GeneSetOutputFile file(this);
    if (!file.open(exportDirectory + QLatin1Char('/') + QString::number(dataBaseIndex + 1)
            + QStringLiteral("_zTransformedPValues.txt")))
        return false;
    QTextStream &out = file.stream();
    out << "GeneSet identifier\tGeneSet description";
    for (const QString &identifier : rankedGenesListIdentifiers)
        out << '\t' << identifier;
    out << '\n';
    for (int s = 0; s < geneSetIdentifiers.count(); ++s)
        out << geneSetIdentifiers.at(s) << '\t' << geneSetDescriptions.at(s) << '\n';
    for (int s = 0; s < geneSetIdentifiers.count(); ++s) {
        out << geneSetIdentifiers.at(s) << '\t' << geneSetDescriptions.at(s);
        // The elements are in list order, the order of the column headings. value() gives an empty
        // row for an index beyond the results, where at() would not allow it.
        for (const Element &element : results.value(s))
            out << '\t' << zeroForNaN(element.zTransformedPValue);
        out << '\n';
    }
    return file.commit();
}

// Writes each cell with its row and column, both counted from 0 so that they point into the two
// label arrays. The rows are gene sets and the columns ranked lists, so results must not be
// transposed yet.
bool GeneSetEnrichmentAnalysisWorkerClass::writeMatrixWithZTransformedPValues_json(
    int dataBaseIndex, const QVector<QVector<Element>> &results, const QString &exportDirectory,
    const QStringList &rankedGenesListIdentifiers, const QStringList &geneSetIdentifiers)
{
    GeneSetOutputFile file(this);
    if (!file.open(exportDirectory + QLatin1Char('/') + QString::number(dataBaseIndex + 1)
            + QStringLiteral("_zTransformedPValues.json")))
        return false;
    QTextStream &out = file.stream();
    // Writes the texts and also closes the array; its opening bracket comes from the caller
    // together with the key.
    const auto labels = [&out](const QStringList &texts) {
        out << "\t\t";
        for (int i = 0; i < texts.count(); ++i)
            out << (i == 0 ? "" : ", ") << JsonText::stringLiteral(texts.at(i));
        out << "\n],\n";
    };
    out << "{\n\t\"columnLabels\": [\n";
    labels(rankedGenesListIdentifiers);
    out << "\t\"rowLabels\": [\n";
    labels(geneSetIdentifiers);
    out << "\t\"data\": [";
    // Kept across rows, not reset at each one: the cells form a single flat array, and the comma
    // goes before every cell except the very first.
    bool first = true;
    for (int s = 0; s < results.count(); ++s) {
        for (int j = 0; j < results.at(s).count(); ++j) {
            out << (first ? "" : ",") << "\n\t\t{\"row\":" << s << ",\"column\":" << j
                << ",\"value\":"
                << JsonText::number(zeroForNaN(results.at(s).at(j).zTransformedPValue)) << '}';
            first = false;
        }
    }
    out << "\n\t]\n}";
    return file.commit();
}

// Takes the elements by value, so that sorting them leaves the caller's row as it was. They are
// the elements of one list over the gene sets of a database.
bool GeneSetEnrichmentAnalysisWorkerClass::
    writeEnrichmentFromRankedGenesListPerspectiveToFile_tabDelimited(int rankedGenesListIndex,
        const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions,
        QVector<Element> elements, const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/enrichmentRankedGenesList_")
            + QString::number(rankedGenesListIndex + 1) + QStringLiteral(".txt")))
        return false;
    sortByDescendingAbsoluteZ(elements);
    QTextStream &out = file.stream();
    out << "Gene set identifier\tGene set description\tNumber of genes in gene set\tZ-score\n";
    // After sorting, the position no longer tells the gene set, so the identifier and description
    // are found through the element's own geneSetIndex.
    for (const Element &element : qAsConst(elements))
        if (!std::isnan(element.zTransformedPValue))
            out << geneSetIdentifiers.at(element.geneSetIndex) << '\t'
                << geneSetDescriptions.at(element.geneSetIndex) << '\t' << element.nGenes << '\t'
                << element.zTransformedPValue << '\n';
    return file.commit();
}

bool GeneSetEnrichmentAnalysisWorkerClass::writeEnrichmentFromRankedGenesListPerspectiveToFile_json(
    int rankedGenesListIndex, const QStringList &geneSetIdentifiers,
    const QStringList &geneSetDescriptions, QVector<Element> elements,
    const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/enrichmentRankedGenesList_")
            + QString::number(rankedGenesListIndex + 1) + QStringLiteral(".json")))
        return false;
    // Strongest first; the elements without a value end up last and are skipped below.
    sortByDescendingAbsoluteZ(elements);
    GeneSetJsonRowsWriter rows(file.stream(), GeneSetJsonRowsWriter::CommaAtLineEnd);
    for (const Element &element : qAsConst(elements)) {
        if (std::isnan(element.zTransformedPValue))
            continue;
        GeneSetJsonRowsWriter::Row row;
        // Looked up with the 0-based index that the element carries, while the indexes written
        // further down count from 1.
        row.string("id", geneSetIdentifiers.at(element.geneSetIndex))
            .string("description", geneSetDescriptions.at(element.geneSetIndex))
            .integer("nGenes", element.nGenes)
            .number("zTransformedPValue", element.zTransformedPValue)
            .integer("geneSetIndex", element.geneSetIndex + 1)
            .integer("rankedGenesListIndex", element.rankedGenesListIndex + 1);
        rows.writeRow(row);
    }
    rows.finish();
    return file.commit();
}
