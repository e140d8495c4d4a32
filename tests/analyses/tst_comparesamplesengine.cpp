/*
 * Runs the samples comparison engine on small hand-made datasets and checks its tables, log lines,
 * progress entries and exported files. Most cases build a dataset, turn it into worker parameters,
 * let a recorded run carry the worker through all phases and then compare the recorded outcome
 * with reference numbers or with a second run. A tester class instead keeps a worker in the test
 * thread and stops after single phases, so that sample codes and permutation settings can be read
 * or changed between them. The phases build on each other: item assignments come first, then the
 * statistical tests, the meta-analysis and the permutation set-up. Shared constants at the top
 * hold the item layouts, on which the expected counts and p-values in the cases depend.
 */
#include "../io/recordedworkerrun.h"
#include "comparesamplesfixture.h"
#include "comparesamplesnames.h"
#include "comparesamplesworkerclass.h"
#include "descriptivesfixtures.h"
#include "functionsformultithreading.h"
#include "hangguard.h"

#include "basemetaanalysistest.h"
#include "basestatisticaltest.h"
#include "project.h"
#include "tableresultitem.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

using Worker = CompareSamplesWorkerClass;
using Rows = QList<QVariantList>;

// Drives single phases of the engine on a worker that runs in the test thread.
class CompareSamplesEngineTester
{
public:
    // Ends with the item assignments filled and the dataset in the engine state, so the sample
    // codes can be read before a phase has run. The phases themselves are left to the calls below.
    explicit CompareSamplesEngineTester(Worker::Parameters parameters)
        : d_worker(nullptr, &parameters)
    {
        // Connected before the first call on the worker, so warnings of the validation are
        // collected too. The lambda captures this and has no context object, so it runs directly
        // in the emitting thread, here the test thread.
        QObject::connect(&d_worker, &BaseWorkerClass::appendLogItem,
            [this](LogListModel::Type type, const QString &text) {
                if (type == LogListModel::Warning)
                    d_warnings.append(text);
            });
        // The order matters: the validation fills the map of item subsets that sampleCodes() and
        // itemIndexes() read, and the tests need both those assignments and the dataset in
        // d_state.
        d_worker.logParameters();
        d_worker.obtainAndValidateItemSubsets();
        d_state.dataset = d_worker.d_parameters.baseDataset;
    }

    bool performStatisticalTests()
    {
        return d_worker.performStatisticalTests(d_state);
    }

    // The tests, the meta-analysis with item subsets, then the permutation set-up.
    bool setUpPermutations(unsigned int seed)
    {
        // The permutations compare with the observed results, so these have to be in d_state
        // first. A false return tells the caller that a phase gave up and that d_permutations was
        // not set up.
        if (!d_worker.performStatisticalTests(d_state))
            return false;
        // Without a label for item subsets there is nothing to combine, and the meta-analysis is
        // left out rather than run on a single unnamed subset.
        if (!d_worker.d_parameters.annotationLabelDefiningItemSubsets.isEmpty()
            && !d_worker.performMetaAnalysis(d_state))
            return false;
        // Drops the warnings of validation, tests and meta-analysis, so that a case can compare
        // the whole list with the lines of the set-up alone.
        d_warnings.clear();
        // Seeded directly before the set-up, so a random first draw depends on the seed and not on
        // what an earlier phase may have drawn.
        d_worker.setRandomSeed(seed);
        d_worker.setUpPermutations(d_state, d_permutations);
        return true;
    }

    // Warnings since the set-up began.
    const QStringList &warnings() const { return d_warnings; }
    // Read from the worker's parameters after the set-up, which lowers the requested number when
    // fewer arrangements exist: 1000 requested with 10 possible reads 10 here.
    int numberOfPermutations() const { return d_worker.d_parameters.numberOfPermutations; }
    const QVector<bool> &exhaustivePermutation() const
    {
        return d_permutations.exhaustivePermutation;
    }

    // A worker for runRecorded whose generator starts from seed.
    static Worker *seededWorker(Worker::Parameters parameters, unsigned int seed)
    {
        // Goes through the same constructor as an ordinary run and differs only in the fixed seed.
        // The caller gets a bare pointer and hands it on to runRecorded.
        auto *worker = new Worker(nullptr, &parameters);
        worker->setRandomSeed(seed);
        return worker;
    }

    // Gives the worker's own codes by reference, so a change made through it reaches the tests of
    // that item subset once they are reset. A caller that wants the state before a phase has to
    // copy them. The key is an empty string when the comparison has no item subsets.
    QVector<unsigned int> &sampleCodes(const QString &itemSubset)
    {
        return std::get<1>(d_worker.d_itemSubsetIdentifierToItemAssignments[itemSubset]);
    }

    const QList<int> &itemIndexes(const QString &itemSubset)
    {
        return std::get<0>(d_worker.d_itemSubsetIdentifierToItemAssignments[itemSubset]);
    }

    // Variable by item subset, after the phase.
    BaseStatisticalTest &test(int variable, int itemSubset) const
    {
        // The item subset is given by position, 0 for X and 1 for Y, unlike the identifiers used
        // above. Both indexes go through at(), so they must exist, and performStatisticalTests()
        // must have run. The reference is not const because callers reset the test.
        return *d_state.statisticalTests.at(variable).at(itemSubset);
    }

private:
    // Declared first and therefore destroyed last: the tests in d_state work on the sample codes
    // that this worker holds, so they have to go before it does.
    Worker d_worker;
    Worker::EngineState d_state;
    Worker::PermutationState d_permutations;
    QStringList d_warnings;
};

namespace {

const QString studentT = QStringLiteral("Student T");
const QString fishers = QStringLiteral("Fisher's method");

// Variables v0.. (rows, "Symbol" s0..) over items i0.. with "group" and "batch" per item.
QSharedPointer<BaseDataset> dataset(int typeId, const Rows &rows, const QStringList &samples,
    const QStringList &subsets = QStringList())
{
    // The names follow from the sizes alone: variable v0 is the first row and item i0 the first
    // column, so samples and subsets are matched to items by position.
    const QStringList variables = numbered(QStringLiteral("v"), rows.count());
    const QStringList items = numbered(QStringLiteral("i"), samples.count());
    QSharedPointer<BaseDataset> made
        = DescriptivesFixtures::dataset(typeId, rows, variables, items);
    // A null result is passed on unannotated, and a case that tries unusual element types checks
    // for it before it goes on.
    if (!made)
        return made;
    made->setName(QStringLiteral("D"));
    LabelledValues itemAnnotations { { QStringLiteral("group"), samples } };
    // The "batch" annotation exists only when subsets are given. Parameters with item subsets
    // therefore need a dataset made with that argument.
    if (!subsets.isEmpty())
        itemAnnotations.append({ QStringLiteral("batch"), subsets });
    CompareSamplesFixture::annotate(*made, BaseMatrix::column, items, itemAnnotations);
    CompareSamplesFixture::annotate(*made, BaseMatrix::row, variables,
        { { QStringLiteral("Symbol"), numbered(QStringLiteral("s"), rows.count()) } });
    return made;
}

// Samples A and B; item subsets X and Y of "batch" when withItemSubsets.
Worker::Parameters parametersFor(const QSharedPointer<BaseDataset> &dataset, const QString &test,
    const QString &method, bool withItemSubsets, const QStringList &annotationLabels = {})
{
    Worker::Parameters p;
    p.baseDataset = dataset;
    p.nameOfProcess = QStringLiteral("Samples comparison (continuous)");
    p.orientation = BaseMatrix::row;
    // Takes every variable and item of the dataset. A case that wants fewer, such as the single
    // table of X alone, overwrites the selection afterwards.
    p.selectedVariableIdentifiersAndIndexes
        = allOf(dataset->header(BaseMatrix::row).identifiersAndIndexes(false).first);
    p.selectedItemIdentifiersAndIndexes
        = allOf(dataset->header(BaseMatrix::column).identifiersAndIndexes(false).first);
    p.annotationLabelDefiningItemSamples = QStringLiteral("group");
    // The order of the samples fixes their codes, A = 0 and B = 1, and with that the sign of the
    // mean difference: A {1, 2, 3} against B {4, 5, 6} gives 2 - 5 = -3.
    p.itemSampleIdentifiers = QStringList { "A", "B" };
    p.nameOfStatisticalTest = test;
    p.baseStatisticalTest = CompareSamplesNames::createStatisticalTestPrototype(test);
    p.nameOfMetaAnalysisApproach = method;
    if (withItemSubsets) {
        p.annotationLabelDefiningItemSubsets = QStringLiteral("batch");
        p.itemSubsetIdentifiers = QStringList { "X", "Y" };
    }
    p.annotationLabelsDefiningAnnotationValuesForVariables = annotationLabels;
    // These two percentages come back in the label of the decision column, as in "MVP reject H0
    // (FDR 5%, CL 80%, nPerm 10)". They and the number of permutations show up in the tables only
    // after withPermutations() has switched the permutation test on.
    p.falseDiscoveryRate = 5;
    p.confidenceLevel = 80;
    p.numberOfPermutations = 1000;
    return p;
}

// Takes the parameters by value, so one set can serve several runs and be changed between them.
// The callback sees the record as it grows, which lets a case act at a chosen progress entry.
RecordedRun run(Worker::Parameters p, std::function<void(const RecordedRun &)> onProgress = {})
{
    return runRecorded(new Worker(nullptr, &p), onProgress);
}

// Gives null for an index past the end as well as for a result that is not a table. Callers that
// use the pointer directly therefore compare the table names first, so that a missing table fails
// there and is not dereferenced.
QSharedPointer<TableResultItem> table(const RecordedRun &run, int i)
{
    return run.resultItems.value(i).dynamicCast<TableResultItem>();
}

QStringList tableNames(const RecordedRun &run)
{
    QStringList names;
    for (const auto &item : run.resultItems)
        names.append(item->name());
    return names;
}

// Every table as text, cell types included, so that NaN cells compare equal.
QStringList tablesAsText(const RecordedRun &run)
{
    // Each table adds its name, its column labels, its row labels and then one string per row.
    // With one variable that makes four strings per table, which a comparison of parts of the list
    // can count on.
    QStringList text;
    for (int i = 0; i < run.resultItems.count(); ++i) {
        const auto t = table(run, i);
        text << t->name() << t->horizontalHeaderLabels().join(QLatin1Char('\t'))
             << t->verticalHeaderLabels().join(QLatin1Char('\t'));
        for (const QVector<QVariant> &row : t->data()) {
            QStringList cells;
            // The type name in front keeps an integer 3 and a double 3 apart, which the bare text
            // would not. As text, two NaN cells are equal, while as doubles they would not be.
            for (const QVariant &cell : row)
                cells << QString::fromLatin1(cell.typeName()) + QLatin1Char(':') + cell.toString();
            text << cells.join(QLatin1Char('\t'));
        }
    }
    return text;
}

// Every row has one cell per column label.
bool wellFormed(const RecordedRun &run)
{
    // A run without result items passes, since there is nothing to contradict. The cases therefore
    // check the table names or their number as well.
    for (int i = 0; i < run.resultItems.count(); ++i) {
        const auto t = table(run, i);
        if (!t || t->data().count() != t->verticalHeaderLabels().count())
            return false;
        for (const QVector<QVariant> &row : t->data())
            if (row.count() != t->horizontalHeaderLabels().count())
                return false;
    }
    return true;
}

QVariant cell(const QSharedPointer<TableResultItem> &t, int row, const QString &label)
{
    // The label has to match in full, so "Significance (2-tailed)" finds the combined p-value of
    // the meta-analysis and not a column that ends in "X" in quotes. An unknown label or row gives
    // an invalid value that reads as 0, which fails against the nonzero references.
    const int column = t->horizontalHeaderLabels().indexOf(label);
    return column < 0 ? QVariant() : t->data().value(row).value(column);
}

bool close(double actual, double expected)
{
    // The tolerance is relative above 1 and absolute below: 14.44 may be off by about 1.4e-5,
    // while 0.006 may be off by 1e-6. A NaN result fails, because a comparison with NaN is false.
    return std::fabs(actual - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

// Items i0..i5 form X (A A A B B B), i6..i12 form Y (A A A B B B B).
const QStringList xyGroups { "A", "A", "A", "B", "B", "B", "A", "A", "A", "B", "B", "B", "B" };
// Goes with xyGroups item by item. X has six items and Y seven, so the two sample sizes in the
// meta-analysis differ and cannot be mixed up unnoticed.
const QStringList xyBatches { "X", "X", "X", "X", "X", "X", "Y", "Y", "Y", "Y", "Y", "Y", "Y" };

// The permutation case: X = i0..i4 and Y = i5..i9, samples A, B, A, B, A in each.
const QStringList fiveAndFiveGroups { "A", "B", "A", "B", "A", "A", "B", "A", "B", "A" };
// Three A and two B items in each subset allow 5! / (3! 2!) = 10 arrangements, few enough to
// enumerate and to check by hand.
const QStringList fiveAndFive { "X", "X", "X", "X", "X", "Y", "Y", "Y", "Y", "Y" };
// In X the first variable has B = 3 + 4 = 7, which is 2.4 away from the 9.4 expected for two of
// its five values. Five of the ten choices of two items lie further away (sums 12, 13, 14, 5.5 and
// 6.5) and so have smaller p-values: 5 / 10 = 0.5. The second variable has B = 9 + 6.5, the most
// extreme choice, so no round is smaller and the cell reads "<0.1".
const Rows fiveAndFiveRows { { 9, 3, 2.5, 4, 5, 6, 4, 10, 2.5, 1 },
    { 2.5, 9, 1, 6.5, 4, 3, 9, 5, 1.5, 2.5 } };

// The flag is what adds the two permutation columns. The number is only a request, which the
// set-up lowers when fewer arrangements exist.
Worker::Parameters withPermutations(Worker::Parameters p, int numberOfPermutations)
{
    p.performMultivariatePermutationTest = true;
    p.numberOfPermutations = numberOfPermutations;
    return p;
}

// The number in the second pair of brackets is the one in force when the subset is looked at, not
// always the requested one. After X has lowered 1000 to 10, the line for Y with 6 arrangements
// names 10.
QString lowering(const QString &prefix, const QString &possible, int current)
{
    return prefix + QStringLiteral("possible number of permutations (") + possible
        + QStringLiteral(") is smaller than the requested number of permutations (")
        + QString::number(current) + QLatin1Char(')');
}

QString setting(const QString &possible)
{
    return QStringLiteral("setting number of permutations to ") + possible;
}

// The last two cells of every row: the permutation p-value and the decision.
QList<QStringList> permutationCells(const QSharedPointer<TableResultItem> &t)
{
    // Both cells are text, because "<0.1" has no numeric form. A row that is too short or has
    // another cell type empties the whole result, so the comparison in the caller fails instead of
    // passing on the remaining rows.
    QList<QStringList> cells;
    for (const QVector<QVariant> &row : t->data()) {
        const QVariant pValue = row.value(row.count() - 2);
        const QVariant decision = row.value(row.count() - 1);
        if (pValue.userType() != QMetaType::QString || decision.userType() != QMetaType::QString)
            return {};
        cells.append({ pValue.toString(), decision.toString() });
    }
    return cells;
}

// Two variables over X = i0..i5 and Y = i6..i11, samples alternating A, B.
const QStringList alternating { "A", "B", "A", "B", "A", "B", "A", "B", "A", "B", "A", "B" };
// With the alternating samples each subset holds three A and three B items, which leaves every
// test enough items on both sides.
const QStringList sixAndSix { "X", "X", "X", "X", "X", "X", "Y", "Y", "Y", "Y", "Y", "Y" };
const Rows twoVariables { { 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8 },
    { 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4 } };

} // namespace

// Qt Test calls a slot ending in _data to fill a table and then runs the slot of the same name
// once for each row. The slots share no members, so each case builds its own dataset and worker
// and does not depend on the order.
class TestCompareSamplesEngine : public QObject
{
    Q_OBJECT

private slots:
    void numbersMatchTheReference();
    void variablesAsColumnsGiveTheSameTables();
    void columnLabelsFollowTheLayout_data();
    void columnLabelsFollowTheLayout();
    void everyTestAndMethodGivesWellFormedRows_data();
    void everyTestAndMethodGivesWellFormedRows();
    void elementTypesGiveTheTablesOfTheirCounterpart_data();
    void elementTypesGiveTheTablesOfTheirCounterpart();
    void undefinedValuesGiveNaNWithoutError_data();
    void undefinedValuesGiveNaNWithoutError();
    void notANumberResultsAreCountedInOneWarning_data();
    void notANumberResultsAreCountedInOneWarning();
    void testsOfAnItemSubsetShareItsSampleCodes();
    void progressRowsAndStopRequests_data();
    void progressRowsAndStopRequests();
    void tablesBecomeFilesInTheExportDirectory();
    void refusedTableStopsTheLaterTables();
    void itemSubsetIdentifierStaysInsideTheExportDirectory();
    void datasetRemovedDuringTheRunStaysAlive();
    void permutationSetUp_data();
    void permutationSetUp();
    void exhaustivePermutationsMatchTheReference_data();
    void exhaustivePermutationsMatchTheReference();
    void permutationRoundsReachEveryBlockOfVariables();
    void identicalVariablesGetIdenticalPermutationPValues();
    void pairedEnumerationVisitsEveryCombination();
    void noPermutationsGiveNaNCells();
    void stopRequestEndsThePermutationsAtOnce();
    void poolSizeAndBusyPoolGiveIdenticalTables();
    void seededRandomRunsRepeat();
};

void TestCompareSamplesEngine::numbersMatchTheReference()
{
    // X: A {1, 2, 3}, B {4, 5, 6}; Y: A {1, 2, 4}, B {2, 5, 9, 11}.
    const Rows rows { { 1, 2, 3, 4, 5, 6, 1, 2, 4, 2, 5, 9, 11 } };

    // Without a subset label only X's items are selected.
    Worker::Parameters single = parametersFor(
        dataset(QMetaType::Double, rows, xyGroups, xyBatches), studentT, fishers, false);
    // The subset annotation is present in the dataset but not named in the parameters, so it has
    // no effect. Items i0 to i5 are exactly those of X, which makes this single table the
    // counterpart of the first table below.
    single.selectedItemIdentifiersAndIndexes = allOf(numbered(QStringLiteral("i"), 6));
    const RecordedRun one = run(single);
    QVERIFY(one.finished);
    QCOMPARE(tableNames(one), QStringList { studentT });
    const auto t = table(one, 0);
    QCOMPARE(t->verticalHeaderLabels(), QStringList { "v0" });
    // reference: scipy.stats.ttest_ind (equal variances), SciPy 1.10
    QVERIFY(close(cell(t, 0, "Mean difference").toDouble(), -3.0));
    // Both variances are 1, so the standard error is sqrt(1/3 + 1/3) = 0.8165 and t = -3 / 0.8165
    // = -3.674, with 3 + 3 - 2 = 4 degrees of freedom.
    QVERIFY(close(cell(t, 0, "Student T").toDouble(), -3.6742346141747673));
    QVERIFY(close(cell(t, 0, "Degree of freedom").toDouble(), 4.0));
    QVERIFY(close(cell(t, 0, "Significance (2-tailed)").toDouble(), 0.021311641128756727));

    const RecordedRun two = run(parametersFor(
        dataset(QMetaType::Double, rows, xyGroups, xyBatches), studentT, fishers, true));
    QVERIFY(two.finished);
    QCOMPARE(
        tableNames(two), QStringList({ "Item subset - X", "Item subset - Y", "Meta-analysis" }));
    // With one variable a table takes four strings. Positions 1 to 3 are the labels and the row of
    // X, compared without the name, which is "Item subset - X" in one run and the name of the test
    // in the other.
    QCOMPARE(tablesAsText(two).mid(1, 3), tablesAsText(one).mid(1));
    const auto meta = table(two, 2);
    // reference: scipy.stats.ttest_ind per subset; Fisher's chi-squared -2 sum ln(p / 2) with
    // scipy.stats.chi2.sf, SciPy 1.10
    const QVector<QVector<double>> perSubset { { 0.021311641128756727, 3.8485018236943915, 6 },
        { 0.13708456403275168, 1.987157287864448, 7 } };
    const QStringList subsets { "X", "Y" };
    // For each subset the reference holds the p-value, its negative natural logarithm and the
    // number of items. For X this is -ln(0.0213116) = 3.8485 with 6 items. The logarithm takes the
    // whole p-value, while the halving belongs to Fisher's sum alone.
    for (int s = 0; s < 2; ++s) {
        const QString quotedSubset = QStringLiteral(" \"%1\"").arg(subsets.at(s));
        QVERIFY(close(
            cell(meta, 0, "Significance (2-tailed)" + quotedSubset).toDouble(), perSubset[s][0]));
        QVERIFY(close(cell(meta, 0, "-LN( Significance (2-tailed) )" + quotedSubset).toDouble(),
            perSubset[s][1]));
        QVERIFY(close(cell(meta, 0, "Sample size" + quotedSubset).toDouble(), perSubset[s][2]));
    }
    // Fisher's sum is -2 (ln(0.0213116 / 2) + ln(0.1370846 / 2)) = 2 (4.54165 + 2.68030) =
    // 14.4439. Two p-values give 2 x 2 = 4 degrees of freedom, for which the tail is exp(-7.22195)
    // (1 + 7.22195) = 0.0060.
    QVERIFY(close(cell(meta, 0, "Chi-squared").toDouble(), 14.44390694535746));
    QVERIFY(close(cell(meta, 0, "Degree of freedom").toDouble(), 4.0));
    QVERIFY(close(cell(meta, 0, "Significance (2-tailed)").toDouble(), 0.006005103168887567));
    QVERIFY(two.linesOfType(LogListModel::Error).isEmpty());
}

void TestCompareSamplesEngine::variablesAsColumnsGiveTheSameTables()
{
    // The fixture transposed: items i0.. are rows, variables v0, v1 columns.
    Rows transposed;
    // Each item becomes a row of two values, v0 and v1, so the element at (item, variable) here
    // equals the one at (variable, item) in the dataset by rows.
    for (int item = 0; item < alternating.count(); ++item)
        transposed.append({ twoVariables.at(0).at(item), twoVariables.at(1).at(item) });
    const QStringList items = numbered(QStringLiteral("i"), alternating.count());
    const QStringList variables = numbered(QStringLiteral("v"), 2);
    const auto byColumns
        = DescriptivesFixtures::dataset(QMetaType::Double, transposed, items, variables);
    QVERIFY(byColumns);
    byColumns->setName(QStringLiteral("D"));
    CompareSamplesFixture::annotate(*byColumns, BaseMatrix::row, items,
        { { QStringLiteral("group"), alternating }, { QStringLiteral("batch"), sixAndSix } });
    CompareSamplesFixture::annotate(*byColumns, BaseMatrix::column, variables,
        { { QStringLiteral("Symbol"), numbered(QStringLiteral("s"), 2) } });

    const auto byRows = dataset(QMetaType::Double, twoVariables, alternating, sixAndSix);
    Worker::Parameters p = parametersFor(byRows, studentT, fishers, true, { "Symbol" });
    const RecordedRun ofRows = run(p);
    // Only the dataset and the orientation change. The selected identifiers and indexes stay
    // valid, because v0, v1 and i0 to i11 stand in the same order on both axes.
    p.baseDataset = byColumns;
    p.orientation = BaseMatrix::column;
    const RecordedRun ofColumns = run(p);
    QVERIFY(ofRows.finished && ofColumns.finished);
    // Checked before the texts, since two runs without tables would also compare equal.
    QCOMPARE(tableNames(ofColumns).count(), 3);
    QCOMPARE(tablesAsText(ofColumns), tablesAsText(ofRows));
}

void TestCompareSamplesEngine::columnLabelsFollowTheLayout_data()
{
    QTest::addColumn<bool>("withItemSubsets");
    QTest::addColumn<QStringList>("annotationLabels");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QStringList>>("columns");

    // The statistics come sample by sample in the order of the sample identifiers, followed by the
    // columns of the test. The F-test contributes two degrees of freedom and thereby shows that
    // the number of test columns depends on the test.
    const QStringList samples { "Count \"A\"", "Mean \"A\"", "Variance \"A\"", "Count \"B\"",
        "Mean \"B\"", "Variance \"B\"", "F-test F", "Degree of freedom 1", "Degree of freedom 2",
        "Significance (2-tailed)" };
    // Each subset contributes a p-value, its logarithm and a sample size, and the combined result
    // follows. The combined p-value carries the same label as in the test, without a quoted
    // subset.
    const QStringList meta { "Significance (2-tailed) \"X\"",
        "-LN( Significance (2-tailed) ) \"X\"", "Sample size \"X\"",
        "Significance (2-tailed) \"Y\"", "-LN( Significance (2-tailed) ) \"Y\"",
        "Sample size \"Y\"", "Chi-squared", "Degree of freedom", "Significance (2-tailed)" };
    const QStringList symbol { "Symbol" };
    QTest::newRow("item subsets and Symbol")
        << true << symbol << QStringList { "Item subset - X", "Item subset - Y", "Meta-analysis" }
        << QList<QStringList> { symbol + samples, symbol + samples, symbol + meta };
    QTest::newRow("item subsets") << true << QStringList()
                                  << QStringList { "Item subset - X", "Item subset - Y",
                                         "Meta-analysis" }
                                  << QList<QStringList> { samples, samples, meta };
    QTest::newRow("single table and Symbol")
        << false << symbol << QStringList { "F-test F" } << QList<QStringList> { symbol + samples };
    QTest::newRow("single table") << false << QStringList() << QStringList { "F-test F" }
                                  << QList<QStringList> { samples };
}

void TestCompareSamplesEngine::columnLabelsFollowTheLayout()
{
    QFETCH(bool, withItemSubsets);
    QFETCH(QStringList, annotationLabels);
    QFETCH(QStringList, names);
    QFETCH(QList<QStringList>, columns);

    const RecordedRun outcome
        = run(parametersFor(dataset(QMetaType::Double, twoVariables, alternating, sixAndSix),
            QStringLiteral("F-test F"), fishers, withItemSubsets, annotationLabels));
    QVERIFY(outcome.finished);
    QCOMPARE(tableNames(outcome), names);
    for (int i = 0; i < names.count(); ++i) {
        const auto t = table(outcome, i);
        QCOMPARE(t->horizontalHeaderLabels(), columns.at(i));
        QCOMPARE(t->verticalHeaderLabels(), QStringList({ "v0", "v1" }));
        // Annotation values precede all statistics, so the symbol is in column 0. Reading row 1
        // shows that the value belongs to its own variable: v1 has s1, not s0.
        if (!annotationLabels.isEmpty())
            QCOMPARE(t->data().at(1).at(0), QVariant(QStringLiteral("s1")));
    }
    QVERIFY(wellFormed(outcome));
}

void TestCompareSamplesEngine::everyTestAndMethodGivesWellFormedRows_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("oneSubsetLeft");

    // Every test is combined with every method, taken from the name lists, so an addition to
    // either list is covered without a change here.
    for (const QString &test : CompareSamplesNames::statisticalTestNames())
        for (const QString &method : CompareSamplesNames::metaAnalysisApproachNames())
            QTest::addRow("%s, %s", qPrintable(test), qPrintable(method))
                << test << method << false;
    // A meta-analysis over a single remaining subset is a case of its own for each method. One
    // test is enough for it, as the method is what is tried here.
    for (const QString &method : CompareSamplesNames::metaAnalysisApproachNames())
        QTest::addRow("one subset left, %s", qPrintable(method)) << studentT << method << true;
}

void TestCompareSamplesEngine::everyTestAndMethodGivesWellFormedRows()
{
    QFETCH(QString, test);
    QFETCH(QString, method);
    QFETCH(bool, oneSubsetLeft);

    QStringList groups = alternating;
    // Y keeps a single B item and is dropped by the validation.
    if (oneSubsetLeft)
        groups = QStringList { "A", "B", "A", "B", "A", "B", "A", "B", "A", "A", "A", "A" };
    Worker::Parameters p
        = parametersFor(dataset(QMetaType::Double, twoVariables, groups, sixAndSix), test, method,
            true, { "Symbol" });
    const RecordedRun outcome = run(p);
    QVERIFY(outcome.finished);
    // The dropped subset leaves no table, not an empty one, and the meta-analysis still follows
    // with what is left.
    const QStringList names = oneSubsetLeft
        ? QStringList { "Item subset - X", "Meta-analysis" }
        : QStringList { "Item subset - X", "Item subset - Y", "Meta-analysis" };
    QCOMPARE(tableNames(outcome), names);
    QVERIFY(wellFormed(outcome));
    QCOMPARE(outcome.linesOfType(LogListModel::Error), QStringList());
}

void TestCompareSamplesEngine::elementTypesGiveTheTablesOfTheirCounterpart_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("counterpartTypeId");
    QTest::addColumn<Rows>("counterpartRows");

    // No value is negative or large, so the same rows fit every signed and unsigned type below as
    // well as double, and the tables may not differ by so much as a rounding.
    const Rows upTo20 { { 0, 3, 1, 7, 20, 5, 2, 9, 11, 4, 13, 8 },
        { 15, 2, 6, 19, 0, 10, 12, 1, 17, 3, 14, 18 } };
    for (int typeId : { int(QMetaType::Short), int(QMetaType::UShort), int(QMetaType::Int),
             int(QMetaType::UInt), int(QMetaType::LongLong), int(QMetaType::ULongLong) })
        QTest::addRow("%s 0 ... 20", QMetaType::typeName(typeId))
            << typeId << upTo20 << int(QMetaType::Double) << upTo20;

    // Text cells are read as numbers: " 7 " with blanks counts as 7 and "-1" keeps its sign. The
    // counterpart holds the numbers that the text should turn into.
    QTest::newRow("text") << int(QMetaType::QString)
                          << Rows { { "1.5", "2", " 7 ", "3", "4.25", "8", "1", "6", "2.5", "9",
                                        "0", "3" },
                                 { "4", "-1", "2", "2", "7.5", "1", "3", "3", "5", "2", "6", "1" } }
                          << int(QMetaType::Double)
                          << Rows { { 1.5, 2, 7, 3, 4.25, 8, 1, 6, 2.5, 9, 0, 3 },
                                 { 4, -1, 2, 2, 7.5, 1, 3, 3, 5, 2, 6, 1 } };
    // False and true have to count as 0 and 1, which the integer rows spell out.
    QTest::newRow("bool")
        << int(QMetaType::Bool)
        << Rows { { true, false, true, true, false, false, true, false, false, true, true, false },
               { false, false, true, true, true, false, false, true, true, false, true, true } }
        << int(QMetaType::Int)
        << Rows { { 1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0 }, { 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 1, 1 } };
    // The float nearest to 0.1 is 0.10000000149011612 when widened to double, so the counterpart
    // holds that value and not 0.1. The other values have an exact binary form and are the same in
    // both types.
    QTest::newRow("float 0.1f") << int(QMetaType::Float)
                                << Rows { { 0.1f, 2.5f, 0.75f, 4.0f, 3.0f, 1.0f, 2.0f, 0.5f, 6.0f,
                                       1.25f, 3.5f, 2.0f } }
                                << int(QMetaType::Double)
                                << Rows { { 0.10000000149011612, 2.5, 0.75, 4.0, 3.0, 1.0, 2.0, 0.5,
                                       6.0, 1.25, 3.5, 2.0 } };
    // A plain number would enter the variant as an int. The cast keeps the one-byte type, and
    // values such as 200 and 255 show that it is read as an unsigned number: as a signed byte 200
    // would be -56.
    const auto uchar = [](int value) { return QVariant::fromValue((unsigned char)value); };
    QTest::newRow("unsigned char 200")
        << int(QMetaType::UChar)
        << Rows { { uchar(200), uchar(3), uchar(17), uchar(1), uchar(255), uchar(0), uchar(9),
               uchar(200), uchar(4), uchar(60), uchar(2), uchar(100) } }
        << int(QMetaType::Int) << Rows { { 200, 3, 17, 1, 255, 0, 9, 200, 4, 60, 2, 100 } };
    // A double has 53 significant bits, so 2^53 + 1 = 9007199254740993 has no exact form and
    // becomes 9007199254740992. The counterpart holds that rounded value, which fixes the
    // conversion to double as the expected behaviour.
    const qulonglong twoTo53 = 1ULL << 53;
    QTest::newRow("unsigned long long 2^53 + 1")
        << int(QMetaType::ULongLong)
        << Rows { { twoTo53 + 1, 0ULL, 1ULL, 2ULL, twoTo53 + 1, 5ULL, 3ULL, 4ULL, 9ULL, twoTo53 + 1,
               6ULL, 1ULL } }
        << int(QMetaType::Double)
        << Rows { { double(twoTo53), 0, 1, 2, double(twoTo53), 5, 3, 4, 9, double(twoTo53), 6,
               1 } };
}

void TestCompareSamplesEngine::elementTypesGiveTheTablesOfTheirCounterpart()
{
    QFETCH(int, typeId);
    QFETCH(Rows, rows);
    QFETCH(int, counterpartTypeId);
    QFETCH(Rows, counterpartRows);

    const auto typed = dataset(typeId, rows, alternating, sixAndSix);
    const auto counterpart = dataset(counterpartTypeId, counterpartRows, alternating, sixAndSix);
    QVERIFY(typed && counterpart);
    // One test works on means and variances and the other on ranks, so a wrongly converted value
    // shows up whether it changes the size of a number or only its order.
    for (const QString &test :
        { QStringLiteral("Welch T"), QStringLiteral("Kruskal-Wallis chi-squared") }) {
        const RecordedRun ofType = run(
            parametersFor(typed, test, QStringLiteral("Stouffer's method"), true, { "Symbol" }));
        const RecordedRun ofCounterpart = run(parametersFor(
            counterpart, test, QStringLiteral("Stouffer's method"), true, { "Symbol" }));
        QVERIFY(ofType.finished && ofCounterpart.finished);
        QCOMPARE(tableNames(ofType).count(), 3);
        QCOMPARE(tablesAsText(ofType), tablesAsText(ofCounterpart));
        // The log has to agree too, so the element type may not appear in it or add a warning of
        // its own.
        QCOMPARE(ofType.lines, ofCounterpart.lines);
    }
}

void TestCompareSamplesEngine::undefinedValuesGiveNaNWithoutError_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("method");
    // Whether the test's p-value is undefined in X and in Y.
    QTest::addColumn<bool>("undefinedInX");
    QTest::addColumn<bool>("undefinedInY");

    // "abc" is in X only; Y holds numbers.
    const Rows textWithWord {
        { "abc", "2", "7", "3", "4", "8", "1", "6", "2", "9", "0", "3" },
    };
    // Samples without any spread have a variance of 0, which leaves the mean and variance based
    // tests without a defined statistic in both subsets.
    const Rows allFalse { { false, false, false, false, false, false, false, false, false, false,
        false, false } };
    // Digits are mixed with letters and a blank on purpose: the expected result is undefined in
    // both subsets, so a character is not read as the digit it shows.
    const Rows characters { { QChar('1'), QChar('2'), QChar('a'), QChar(' '), QChar('5'),
        QChar('6'), QChar('7'), QChar('8'), QChar('9'), QChar('0'), QChar('x'), QChar('y') } };
    for (const QString &test : CompareSamplesNames::statisticalTestNames()) {
        // Two equal samples have distribution distance 0, a defined p-value of 1.
        const bool distanceOfConstants = test == QLatin1String("Kolmogorov-Smirnov Z");
        for (const QString &method :
            { fishers, QStringLiteral("Generic inverse method with fixed effect model"),
                QStringLiteral("Generic inverse method with fixed random model") }) {
            QTest::addRow("text abc, %s, %s", qPrintable(test), qPrintable(method))
                << int(QMetaType::QString) << textWithWord << test << method << true << false;
            // The same flag serves X and Y because the row is constant in both. Only the distance
            // test gives a number here, and its cells must not be NaN.
            QTest::addRow("bool all false, %s, %s", qPrintable(test), qPrintable(method))
                << int(QMetaType::Bool) << allFalse << test << method << !distanceOfConstants
                << !distanceOfConstants;
            QTest::addRow("character, %s, %s", qPrintable(test), qPrintable(method))
                << int(QMetaType::QChar) << characters << test << method << true << true;
        }
    }
}

void TestCompareSamplesEngine::undefinedValuesGiveNaNWithoutError()
{
    QFETCH(int, typeId);
    QFETCH(Rows, rows);
    QFETCH(QString, test);
    QFETCH(QString, method);
    QFETCH(bool, undefinedInX);
    QFETCH(bool, undefinedInY);

    const auto made = dataset(typeId, rows, alternating, sixAndSix);
    QVERIFY(made);
    const RecordedRun outcome = run(parametersFor(made, test, method, true, { "Symbol" }));
    QVERIFY(outcome.finished);
    QCOMPARE(tableNames(outcome),
        QStringList({ "Item subset - X", "Item subset - Y", "Meta-analysis" }));
    QVERIFY(wellFormed(outcome));
    QCOMPARE(outcome.linesOfType(LogListModel::Error), QStringList());
    // The p-value is the last test column of every test class.
    QCOMPARE(table(outcome, 0)->horizontalHeaderLabels().last(),
        QStringLiteral("Significance (2-tailed)"));
    // The row has one variable, so its last cell alone decides. The table of Y is checked as well,
    // since an undefined value in X must leave the result of Y a number.
    QCOMPARE(std::isnan(table(outcome, 0)->data().at(0).last().toDouble()), undefinedInX);
    QCOMPARE(std::isnan(table(outcome, 1)->data().at(0).last().toDouble()), undefinedInY);
}

void TestCompareSamplesEngine::notANumberResultsAreCountedInOneWarning_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("withItemSubsets");
    QTest::addColumn<QString>("warning"); // empty: no such line

    const double minusInfinity = -std::numeric_limits<double>::infinity();
    // The log2 of a zero count in item i0 (sample A, item subset X): its mean is -inf and its
    // variance inf - inf, so t is NaN.
    const QList<QVariant> logOfZero { minusInfinity, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8 };
    // Both samples constant and equal: t = 0 / 0.
    const QList<QVariant> constant { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 };
    // An ordinary row with a defined result in either subset. Mixed in, it raises the total but
    // not the count, so "2 of 3" shows that the line counts affected variables and not all of
    // them.
    const QList<QVariant> plain = twoVariables.at(1);
    const QString prefix = QStringLiteral("the statistic or p-value is not a number for ");

    // The first and third variables hold the infinite value and the second does not, which makes 2
    // of 3 with a single reason in the brackets.
    QTest::newRow("rows with -inf") << Rows { logOfZero, plain,
        logOfZero } << false << prefix + QStringLiteral("2 of 3 variables (values not finite: 2)");
    QTest::newRow("zero variance") << Rows { plain,
        constant } << false << prefix + QStringLiteral("1 of 2 variables (zero variance: 1)");
    QTest::newRow("both reasons") << Rows { constant, logOfZero, plain } << false
                                  << prefix
            + QStringLiteral("2 of 3 variables (values not finite: 1, zero variance: 1)");
    // -inf only in X, the constant row in X and Y: each variable counts once.
    QTest::newRow("item subsets") << Rows { logOfZero, constant, plain } << true
                                  << prefix
            + QStringLiteral("2 of 3 variables in at least one item subset (values not finite: "
                             "1, zero variance: 1)");
    QTest::newRow("every result a number")
        << Rows { plain, twoVariables.at(0) } << true << QString();
}

void TestCompareSamplesEngine::notANumberResultsAreCountedInOneWarning()
{
    QFETCH(Rows, rows);
    QFETCH(bool, withItemSubsets);
    QFETCH(QString, warning);

    const RecordedRun outcome
        = run(parametersFor(dataset(QMetaType::Double, rows, alternating, sixAndSix), studentT,
            fishers, withItemSubsets));
    QVERIFY(outcome.finished);
    QStringList notANumberLines;
    // Only lines about NaN results are kept, so an unrelated warning does not disturb the count,
    // while a second line of this kind would fail the comparison.
    for (const QString &line : outcome.linesOfType(LogListModel::Warning))
        if (line.contains(QLatin1String("not a number")))
            notANumberLines.append(line);
    QCOMPARE(notANumberLines, warning.isEmpty() ? QStringList() : QStringList { warning });
    // The tables keep their NaN cells.
    QCOMPARE(tableNames(outcome).count(), withItemSubsets ? 3 : 1);
    // In each of these cases an affected variable is in row 0 or row 1 of the first table. Either
    // may be the one, so one NaN among the two is enough.
    if (!warning.isEmpty())
        QVERIFY(std::isnan(table(outcome, 0)->data().at(0).last().toDouble())
            || std::isnan(table(outcome, 0)->data().at(1).last().toDouble()));
}

void TestCompareSamplesEngine::testsOfAnItemSubsetShareItsSampleCodes()
{
    const auto made = dataset(QMetaType::Double, twoVariables, alternating, sixAndSix);
    CompareSamplesEngineTester engine(parametersFor(made, studentT, fishers, true));
    QVERIFY(engine.performStatisticalTests());

    // The p-values are taken before the codes change, and the ones of Y serve afterwards as the
    // values that must not move.
    const double before[2][2] = { { engine.test(0, 0).pValue(), engine.test(0, 1).pValue() },
        { engine.test(1, 0).pValue(), engine.test(1, 1).pValue() } };
    // One A and one B item of X change places; the tests of X regroup, Y's stay.
    QVector<unsigned int> &codes = engine.sampleCodes(QStringLiteral("X"));
    QCOMPARE(codes, QVector<unsigned int>({ 0, 1, 0, 1, 0, 1 }));
    // For v0 this turns A {3, 4, 5}, B {1, 1, 9} into A {1, 4, 5}, B {3, 1, 9}, so the mean
    // difference goes from 1/3 to -1. Writing through the reference is the whole change: the tests
    // are not handed new codes.
    std::swap(codes[0], codes[1]);
    // Both tests of X are reset so that they compute again from the changed codes. Y's tests are
    // deliberately left alone.
    engine.test(0, 0).reset();
    engine.test(1, 0).reset();

    for (int v = 0; v < 2; ++v) {
        QVector<double> values;
        for (int item : engine.itemIndexes(QStringLiteral("X")))
            values.append(twoVariables.at(v).at(item).toDouble());
        // A copy, so the fresh test cannot touch the worker's codes. It is declared before the
        // test and so outlives it within the loop body.
        QVector<unsigned int> newCodes = codes;
        const auto fresh = CompareSamplesNames::createStatisticalTest(studentT, values, newCodes);
        // Three things are needed together: the result has changed, it equals that of a test built
        // from scratch on the new codes, and the other subset kept its result exactly.
        QVERIFY(engine.test(v, 0).pValue() != before[v][0]);
        QCOMPARE(engine.test(v, 0).pValue(), fresh->pValue());
        QCOMPARE(engine.test(v, 1).pValue(), before[v][1]);
    }
}

void TestCompareSamplesEngine::progressRowsAndStopRequests_data()
{
    QTest::addColumn<bool>("withItemSubsets");
    // The progress entry at whose first occurrence the stop is requested; empty for none.
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QStringList>("progress");

    // Entries read "start", level, title, minimum and maximum, then "update" with level and value,
    // then "stop" with the level. A range of 0 0 marks a phase without a known number of steps.
    const QStringList worker { "start 0 Obtaining sample annotations 0 0", "stop 0",
        "start 0 Validating item annotations 0 0", "stop 0" };
    // With item subsets the tests run one level below the loop over subsets, hence level 1 here.
    // Without a subset label the same phase reports at level 0.
    const QStringList subset { "start 1 Performing statistical tests 0 3", "update 1 1",
        "update 1 2", "update 1 3", "stop 1" };
    const QStringList meta { "start 0 Performing meta-analysis tests 0 3", "update 0 1",
        "update 0 2", "update 0 3", "stop 0" };
    QTest::newRow("two item subsets, three variables")
        << true << QString()
        << worker + QStringList { "start 0 Processing item subsets 0 2" } + subset
            + QStringList { "update 0 1" } + subset + QStringList { "update 0 2", "stop 0" } + meta;
    QTest::newRow("no item subset label") << false << QString()
                                          << worker
            + QStringList { "start 0 Performing statistical tests 0 3", "update 0 1", "update 0 2",
                  "update 0 3", "stop 0" };
    // After the request no further entry appears, not even the "stop" of the two open levels. The
    // expected list therefore ends at the entry where the request was made.
    QTest::newRow("stop after the first variable of the first item subset")
        << true << QStringLiteral("update 1 1")
        << worker
            + QStringList { "start 0 Processing item subsets 0 2",
                  "start 1 Performing statistical tests 0 3", "update 1 1" };
    // The loop over item subsets also reports "update 0 1", so the entry alone does not say which
    // phase is meant. The suffix " meta" marks the later one and is not part of the entry.
    QTest::newRow("stop after the first variable of the meta-analysis")
        << true << QStringLiteral("update 0 1 meta")
        << worker + QStringList { "start 0 Processing item subsets 0 2" } + subset
            + QStringList { "update 0 1" } + subset + QStringList { "update 0 2", "stop 0" }
            + meta.mid(0, 2);
}

void TestCompareSamplesEngine::progressRowsAndStopRequests()
{
    QFETCH(bool, withItemSubsets);
    QFETCH(QString, stopAt);
    QFETCH(QStringList, progress);

    const Rows rows { { 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8 },
        { 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4 }, { 2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5 } };
    // Cuts off the five characters of the marker to get the entry as it is recorded. For the other
    // cases stopAt is the entry itself.
    const bool inMetaAnalysis = stopAt.endsWith(QLatin1String(" meta"));
    const QString entry = inMetaAnalysis ? stopAt.chopped(5) : stopAt;
    const RecordedRun outcome
        = run(parametersFor(dataset(QMetaType::Double, rows, alternating, sixAndSix), studentT,
                  fishers, withItemSubsets),
            [&](const RecordedRun &r) {
                if (entry.isEmpty() || r.progress.last() != entry)
                    return;
                // Skips the "update 0 1" that comes after the first item subset. Only once the
                // meta-analysis has started does the same text mean its first variable.
                if (inMetaAnalysis
                    && !r.progress.contains(
                        QStringLiteral("start 0 Performing meta-analysis tests 0 3")))
                    return;
                // The request goes to the thread that runs the callback, so it has to be the
                // thread whose interruption flag the engine polls.
                QThread::currentThread()->requestInterruption();
            });
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.progress, progress);
    // A stopped run hands over no table at all, even when the request comes in the meta-analysis
    // and the tests of both subsets are complete.
    QCOMPARE(tableNames(outcome).isEmpty(), !stopAt.isEmpty());
    QCOMPARE(outcome.linesOfType(LogListModel::Error), QStringList());
}

void TestCompareSamplesEngine::tablesBecomeFilesInTheExportDirectory()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Worker::Parameters p
        = parametersFor(dataset(QMetaType::Double, twoVariables, alternating, sixAndSix), studentT,
            fishers, true, { "Symbol" });
    p.exportDirectory = directory.path();
    const RecordedRun outcome = run(p);
    QVERIFY(outcome.finished);
    // With an export directory the tables go to files instead, so nothing may arrive as a result
    // item.
    QVERIFY(outcome.resultItems.isEmpty());
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name),
        QStringList({ "Item subset - X.txt", "Item subset - Y.txt", "Meta-analysis.txt" }));

    // The file holds the table that the item would have shown.
    const RecordedRun asItems
        = run(parametersFor(dataset(QMetaType::Double, twoVariables, alternating, sixAndSix),
            studentT, fishers, true, { "Symbol" }));
    QFile file(directory.filePath(QStringLiteral("Meta-analysis.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString firstLine = QString::fromUtf8(file.readLine());
    // The line end would otherwise stay attached to the last label and make the comparison fail.
    if (firstLine.endsWith(QLatin1Char('\n')))
        firstLine.chop(1);
    // The first field of the header line stands above the row labels and has no counterpart in the
    // column labels, so it is skipped.
    QCOMPARE(
        firstLine.split(QLatin1Char('\t')).mid(1), table(asItems, 2)->horizontalHeaderLabels());
    QCOMPARE(outcome.linesOfType(LogListModel::Error), QStringList());
}

void TestCompareSamplesEngine::refusedTableStopsTheLaterTables()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // A directory that already has the name of the second file makes writing that file fail,
    // without a need for special permissions.
    QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("Item subset - Y.txt")));
    Worker::Parameters p = parametersFor(
        dataset(QMetaType::Double, twoVariables, alternating, sixAndSix), studentT, fishers, true);
    p.exportDirectory = directory.path();
    const RecordedRun outcome = run(p);
    QVERIFY(outcome.finished);
    // X comes before the refused table and stays on disk, while the meta-analysis after it is not
    // written. One error is logged for the failure, and the run still reports that it finished.
    QVERIFY(QFileInfo(directory.filePath(QStringLiteral("Item subset - X.txt"))).isFile());
    QVERIFY(!QFileInfo::exists(directory.filePath(QStringLiteral("Meta-analysis.txt"))));
    const QStringList errors = outcome.linesOfType(LogListModel::Error);
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.first().startsWith(QLatin1String("could not ")), qPrintable(errors.first()));
}

void TestCompareSamplesEngine::itemSubsetIdentifierStaysInsideTheExportDirectory()
{
    // Renames X to an identifier with a path separator, which would point into a directory "Item
    // subset - a" if it became part of a file name unchanged.
    QStringList batches = sixAndSix;
    for (int i = 0; i < 6; ++i)
        batches[i] = QStringLiteral("a/b");
    const auto made = dataset(QMetaType::Double, twoVariables, alternating, batches);
    Worker::Parameters p = parametersFor(made, studentT, fishers, true);
    p.itemSubsetIdentifiers = QStringList { "a/b", "Y" };

    const RecordedRun asItems = run(p);
    QVERIFY(asItems.finished);
    // As a result item the table keeps the identifier as it is. Only the file name has the
    // separator replaced, giving "a_b".
    QCOMPARE(tableNames(asItems),
        QStringList({ "Item subset - a/b", "Item subset - Y", "Meta-analysis" }));

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    p.exportDirectory = directory.path();
    const RecordedRun asFiles = run(p);
    QVERIFY(asFiles.finished);
    // Lists directories too, so a subdirectory created from the identifier would show up as an
    // extra entry. The upper case Y sorts before the lower case a.
    QCOMPARE(QDir(directory.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({ "Item subset - Y.txt", "Item subset - a_b.txt", "Meta-analysis.txt" }));
}

void TestCompareSamplesEngine::datasetRemovedDuringTheRunStaysAlive()
{
    CompareSamplesFixture fixture;
    fixture.variables = numbered(QStringLiteral("v"), 2);
    fixture.items = numbered(QStringLiteral("i"), 12);
    for (const QVariantList &row : twoVariables) {
        QVector<double> values;
        for (const QVariant &value : row)
            values.append(value.toDouble());
        fixture.values.append(values);
    }
    fixture.itemAnnotations = { { "group", alternating }, { "batch", sixAndSix } };
    Project project;
    BaseDataset *made = fixture.create();
    // Reads the identifier from the plain pointer after the project has taken the dataset in. From
    // then on the case reaches it through the shared pointer that the project gives out.
    project.appendDataset(made);
    const QUuid uuid = made->universallyUniqueIdentifier();

    Worker::Parameters p = parametersFor(project.baseDatasetAt(uuid), studentT, fishers, true);
    // Watches the dataset without keeping it alive, so the end of the case can tell whether all
    // strong references are gone.
    QWeakPointer<BaseDataset> watched = p.baseDataset;
    auto *worker = new Worker(nullptr, &p);
    // Lets go of this function's own reference, since otherwise the dataset would survive the
    // removal because of the test and not because of the worker.
    p.baseDataset.reset();
    bool removed = false;
    const RecordedRun outcome = runRecorded(worker, [&](const RecordedRun &r) {
        // Removes the dataset at the first phase that starts, so the work that follows runs with
        // the project's reference already gone. The flag keeps later phases from removing it
        // again.
        if (!removed && r.progress.last().startsWith(QLatin1String("start "))) {
            project.removeDataset(uuid);
            removed = true;
        }
    });
    QVERIFY(outcome.finished);
    QVERIFY(removed);
    QCOMPARE(tableNames(outcome),
        QStringList({ "Item subset - X", "Item subset - Y", "Meta-analysis" }));
    QVERIFY(wellFormed(outcome));
    // The worker's and the engine's references were the last ones.
    QVERIFY(watched.isNull());
}

void TestCompareSamplesEngine::permutationSetUp_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("subsets");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<int>("requested");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("numberOfPermutations");
    QTest::addColumn<QVector<bool>>("exhaustive");
    // Per item subset: the first codes, or empty for a random draw that must differ from the
    // observed codes and keep their counts.
    QTest::addColumn<QList<QVector<unsigned int>>>("firstCodes");

    // Three A and two B items have 5! / (3! 2!) = 10 arrangements. Requests above, at and below 10
    // show where the set-up switches between enumerating and drawing.
    const QStringList threeAndTwo { "A", "B", "A", "B", "A" };
    // The enumeration starts from the smallest arrangement in lexicographic order, not from the
    // observed one, so that it can pass through all ten.
    const QVector<unsigned int> sorted { 0, 0, 0, 1, 1 };
    const QString x = QStringLiteral("for item subset \"X\": ");
    const QString y = QStringLiteral("for item subset \"Y\": ");
    QTest::newRow("3 + 2 items, 1000 requested")
        << threeAndTwo << QStringList() << QStringList() << 1000
        << QStringList { lowering(QString(), "10", 1000), setting("10") } << 10
        << QVector<bool> { true } << QList<QVector<unsigned int>> { sorted };
    // A request equal to the number of arrangements is enumerated as well and gives the same two
    // lines, with 10 in both places.
    QTest::newRow("3 + 2 items, 10 requested")
        << threeAndTwo << QStringList() << QStringList() << 10
        << QStringList { lowering(QString(), "10", 10), setting("10") } << 10
        << QVector<bool> { true } << QList<QVector<unsigned int>> { sorted };
    // One below the number of arrangements is drawn at random: no warning, the requested number
    // stays, and the first codes are a shuffle.
    QTest::newRow("3 + 2 items, 9 requested")
        << threeAndTwo << QStringList() << QStringList() << 9 << QStringList() << 9
        << QVector<bool> { false } << QList<QVector<unsigned int>> { {} };
    QTest::newRow("3 + 2 items, none requested")
        << threeAndTwo << QStringList() << QStringList() << 0 << QStringList() << 0
        << QVector<bool> { false } << QList<QVector<unsigned int>> { {} };
    // X (10) lowers to 10, Y (6) to 6: X would see only a prefix of its arrangements, so it is
    // drawn.
    QTest::newRow("X of 10, Y of 6, 1000 requested")
        << (threeAndTwo + QStringList { "B", "A", "A", "B" })
        << QStringList { "X", "X", "X", "X", "X", "Y", "Y", "Y", "Y" } << QStringList() << 1000
        << QStringList { lowering(x, "10", 1000), setting("10"), lowering(y, "6", 10),
               setting("6") }
        << 6 << QVector<bool> { false, true }
        << QList<QVector<unsigned int>> { {}, { 0, 0, 1, 1 } };
    // Within every pair the earlier item takes sample code 0.
    QTest::newRow("2 samples x 3 pairs, 1000 requested")
        << QStringList { "B", "A", "A", "B", "B", "A" } << QStringList()
        << QStringList { "p", "q", "p", "r", "q", "r" } << 1000
        << QStringList { lowering(QString(), "8", 1000), setting("8") } << 8
        << QVector<bool> { true } << QList<QVector<unsigned int>> { { 0, 0, 1, 0, 1, 1 } };
}

void TestCompareSamplesEngine::permutationSetUp()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, subsets);
    QFETCH(QStringList, pairs);
    QFETCH(int, requested);
    QFETCH(QStringList, warnings);
    QFETCH(int, numberOfPermutations);
    QFETCH(QVector<bool>, exhaustive);
    QFETCH(QList<QVector<unsigned int>>, firstCodes);

    Rows rows { QVariantList() };
    // The checks look at codes, counts and warnings, so the values only have to give the tests
    // something that varies.
    for (int i = 0; i < groups.count(); ++i)
        rows[0].append(double((i * 7) % 5) + 0.5 * i);
    const auto made = dataset(QMetaType::Double, rows, groups, subsets);
    Worker::Parameters p
        = withPermutations(parametersFor(made, studentT, fishers, !subsets.isEmpty()), requested);
    // Adds the pair label only where the case has one. The dataset is shared with the parameters,
    // so an annotation made after them is still seen by the worker.
    if (!pairs.isEmpty()) {
        CompareSamplesFixture::annotate(*made, BaseMatrix::column,
            numbered(QStringLiteral("i"), groups.count()), { { QStringLiteral("pair"), pairs } });
        p.annotationLabelDefiningPairedItems = QStringLiteral("pair");
    }
    const QStringList subsetIdentifiers = subsets.isEmpty() ? QStringList { QString() }
                                                            : QStringList { "X", "Y" };
    // The observed codes are copied here, after the validation and before the set-up, because the
    // set-up overwrites them in place.
    CompareSamplesEngineTester engine(p);
    QList<QVector<unsigned int>> observed;
    for (const QString &subset : subsetIdentifiers)
        observed.append(engine.sampleCodes(subset));

    // The fixed seed makes the draw repeatable. With only ten arrangements a random one could by
    // chance equal the observed codes, and the check for a difference below would then fail from
    // time to time.
    QVERIFY(engine.setUpPermutations(20261215));
    QCOMPARE(engine.warnings(), warnings);
    QCOMPARE(engine.numberOfPermutations(), numberOfPermutations);
    QCOMPARE(engine.exhaustivePermutation(), exhaustive);
    for (int s = 0; s < subsetIdentifiers.count(); ++s) {
        const QVector<unsigned int> codes = engine.sampleCodes(subsetIdentifiers.at(s));
        if (!firstCodes.at(s).isEmpty()) {
            QCOMPARE(codes, firstCodes.at(s));
            continue;
        }
        QVERIFY(codes != observed.at(s));
        // Sorting both lists compares how often each code occurs, so a draw may change which items
        // belong to a sample but not how many.
        QVector<unsigned int> counted = codes;
        QVector<unsigned int> expected = observed.at(s);
        std::sort(counted.begin(), counted.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(counted, expected);
    }
}

void TestCompareSamplesEngine::exhaustivePermutationsMatchTheReference_data()
{
    QTest::addColumn<int>("confidenceLevel");
    QTest::addColumn<QStringList>("thresholdLines");
    QTest::addColumn<QList<QList<QStringList>>>("cells");

    // reference: pooled t-test p-values over the ten arrangements in lexicographic order with
    // mpmath 1.3 (betainc), Fisher's -2 sum ln(p / 2) with the closed chi-squared tail for 4
    // degrees of freedom, the scan a(k) = floor(f k / 100) and quantile type 7, in python 3
    const auto lines = [](const QString &x, const QString &y, const QString &meta) {
        // Keeps the order in which the thresholds are logged: the item subsets in turn, then the
        // meta-analysis.
        return QStringList { "for item subset \"X\": multivariate permutation threshold = " + x,
            "for item subset \"Y\": multivariate permutation threshold = " + y,
            "multivariate permutation threshold for meta-analysis = " + meta };
    };
    // The decision compares the observed p-value with the threshold and not the permutation
    // p-value. The first cell of each pair is therefore the same at all three confidence levels,
    // and only the second changes.
    QTest::newRow("CL 80") << 80 << lines("0.0950166", "0.113805", "0.0652867")
                           << QList<QList<QStringList>> {
                                  { { "0.5", "false" }, { "<0.1", "true" } },
                                  { { "0.5", "false" }, { "0.6", "false" } },
                                  { { "0.7", "false" }, { "<0.1", "true" } } };
    // The smallest round thresholds equal the observed p-values of var2 in X and the
    // meta-analysis.
    QTest::newRow("CL 100") << 100 << lines("0.0365714", "0.059947", "0.0338719")
                            << QList<QList<QStringList>> {
                                   { { "0.5", "false" }, { "<0.1", "true" } },
                                   { { "0.5", "false" }, { "0.6", "false" } },
                                   { { "0.7", "false" }, { "<0.1", "true" } } };
    // The lowest level gives the highest thresholds, 0.910267 for X against 0.0365714 at level
    // 100, so nearly every hypothesis is rejected here. The first variable of the meta-analysis
    // still stays above 0.224535.
    QTest::newRow("CL 0") << 0 << lines("0.910267", "0.824497", "0.224535")
                          << QList<QList<QStringList>> { { { "0.5", "true" }, { "<0.1", "true" } },
                                 { { "0.5", "true" }, { "0.6", "true" } },
                                 { { "0.7", "false" }, { "<0.1", "true" } } };
}

void TestCompareSamplesEngine::exhaustivePermutationsMatchTheReference()
{
    QFETCH(int, confidenceLevel);
    QFETCH(QStringList, thresholdLines);
    QFETCH(QList<QList<QStringList>>, cells);

    Worker::Parameters p = withPermutations(
        parametersFor(dataset(QMetaType::Double, fiveAndFiveRows, fiveAndFiveGroups, fiveAndFive),
            studentT, fishers, true),
        1000);
    p.confidenceLevel = confidenceLevel;
    const RecordedRun outcome = run(p);
    QVERIFY(outcome.finished);
    // X lowers 1000 to 10, and Y with its own 10 is then compared with 10. As both numbers agree,
    // both subsets are enumerated in full.
    QCOMPARE(outcome.linesOfType(LogListModel::Warning),
        QStringList({ lowering("for item subset \"X\": ", "10", 1000), setting("10"),
            lowering("for item subset \"Y\": ", "10", 10), setting("10") }));
    // Two other messages come first in the log and are skipped. Nothing may follow the three
    // thresholds.
    QCOMPARE(outcome.linesOfType(LogListModel::Message).mid(2), thresholdLines);
    QCOMPARE(
        tableNames(outcome), QStringList({ "Item subset - X", "Item subset - Y", "Meta-analysis" }));
    QVERIFY(wellFormed(outcome));
    const QString reject
        = QStringLiteral("MVP reject H0 (FDR 5%, CL %1%, nPerm 10)").arg(confidenceLevel);
    for (int i = 0; i < 3; ++i) {
        const QStringList labels = table(outcome, i)->horizontalHeaderLabels();
        QCOMPARE(labels.mid(labels.count() - 2),
            QStringList({ "Permutation p-value", reject }));
        QCOMPARE(permutationCells(table(outcome, i)), cells.at(i));
    }

    QStringList progress { "start 0 Preparing for permutations 0 0", "stop 0",
        "start 0 Performing permutations 0 10" };
    for (int round = 1; round <= 10; ++round)
        progress.append(QStringLiteral("update 0 %1").arg(round));
    progress.append(QStringLiteral("stop 0"));
    // Compares the end of the record only, as the entries of the earlier phases have a case of
    // their own. The range ends at the lowered number, 10, with one update per round.
    QCOMPARE(outcome.progress.mid(outcome.progress.count() - progress.count()), progress);
}

void TestCompareSamplesEngine::permutationRoundsReachEveryBlockOfVariables()
{
    // The two variables of the enumerated case alternately, past the first two blocks' border.
    const int numberOfVariables = 258;
    Rows rows;
    // Even variables repeat the first row and odd ones the second, so a result written to a wrong
    // place shifts the pattern or leaves a gap.
    for (int v = 0; v < numberOfVariables; ++v)
        rows.append(fiveAndFiveRows.at(v % 2));
    const RecordedRun outcome = run(withPermutations(
        parametersFor(dataset(QMetaType::Double, rows, fiveAndFiveGroups, fiveAndFive), studentT,
            fishers, true),
        1000));
    QVERIFY(outcome.finished);
    QCOMPARE(tableNames(outcome).count(), 3);
    // A variable's permutation p-value depends on its own values only: those of the
    // two-variable reference (X, Y, meta-analysis), by variable.
    const QList<QStringList> expected { { "0.5", "<0.1" }, { "0.5", "0.6" }, { "0.7", "<0.1" } };
    for (int i = 0; i < 3; ++i) {
        const QList<QStringList> cells = permutationCells(table(outcome, i));
        QCOMPARE(cells.count(), numberOfVariables);
        // Only the permutation p-value is compared. The decision is left out, because the
        // threshold depends on all 258 variables and so may differ from the one found with two.
        for (int v = 0; v < numberOfVariables; ++v)
            QVERIFY2(cells.at(v).first() == expected.at(i).at(v % 2),
                qPrintable(QStringLiteral("table %1, variable %2: %3")
                               .arg(i)
                               .arg(v)
                               .arg(cells.at(v).first())));
    }
}

void TestCompareSamplesEngine::identicalVariablesGetIdenticalPermutationPValues()
{
    // Drawn at random (210 arrangements, 20 rounds): copies of one variable share every round.
    Rows rows;
    // Equal rows have to give equal cells wherever they are processed. A block that used other
    // sample codes in some round would stand out among the 300.
    for (int v = 0; v < 300; ++v)
        rows.append(fiveAndFiveRows.first());
    const RecordedRun outcome
        = run(withPermutations(parametersFor(dataset(QMetaType::Double, rows, fiveAndFiveGroups),
                                   studentT, fishers, false),
            20));
    QVERIFY(outcome.finished);
    // The six A and four B items have 10! / (6! 4!) = 210 arrangements, more than the 20
    // requested, so nothing is lowered and no warning is due.
    QVERIFY(outcome.linesOfType(LogListModel::Warning).isEmpty());
    const QList<QStringList> cells = permutationCells(table(outcome, 0));
    QCOMPARE(cells.count(), rows.count());
    for (int v = 1; v < cells.count(); ++v)
        QVERIFY2(cells.at(v).first() == cells.first().first(),
            qPrintable(QStringLiteral("variable %1: %2 against %3")
                           .arg(v)
                           .arg(cells.at(v).first(), cells.first().first())));
}

void TestCompareSamplesEngine::pairedEnumerationVisitsEveryCombination()
{
    // Pairs (i0, i1), (i2, i3), (i4, i5); observed codes 0, 1, 0, 1, 1, 0.
    const auto made = dataset(QMetaType::Double, Rows { { 7, 1.5, 5, 6, 9, 1 } },
        QStringList { "A", "B", "A", "B", "B", "A" });
    CompareSamplesFixture::annotate(*made, BaseMatrix::column, numbered(QStringLiteral("i"), 6),
        { { QStringLiteral("pair"), { "p", "p", "q", "q", "r", "r" } } });
    // The differences within the pairs are 5.5, -1 and 8. The observed codes give 5.5 - 1 - 8 =
    // -3.5, and the 2^3 = 8 orders give 12.5, 14.5, 3.5 and 1.5, each with both signs. Four of
    // them exceed 3.5 in size, hence 4 / 8 = 0.5.
    Worker::Parameters p = withPermutations(parametersFor(made, studentT, fishers, false), 1000);
    p.annotationLabelDefiningPairedItems = QStringLiteral("pair");
    const RecordedRun outcome = run(p);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.linesOfType(LogListModel::Warning),
        QStringList({ lowering(QString(), "8", 1000), setting("8") }));
    QCOMPARE(tableNames(outcome), QStringList { studentT });
    QCOMPARE(table(outcome, 0)->horizontalHeaderLabels().last(),
        QStringLiteral("MVP reject H0 (FDR 5%, CL 80%, nPerm 8)"));
    // reference: the pooled t-test over the 8 within-pair orders, mpmath 1.3 in python 3: four
    // have a smaller p-value than observed (advancing all pairs in lockstep would give "1").
    QCOMPARE(permutationCells(table(outcome, 0)).value(0).value(0), QStringLiteral("0.5"));
    const QStringList messages = outcome.linesOfType(LogListModel::Message);
    QVERIFY(messages.last().startsWith(QLatin1String("multivariate permutation threshold = ")));
}

void TestCompareSamplesEngine::noPermutationsGiveNaNCells()
{
    const RecordedRun outcome = run(withPermutations(
        parametersFor(dataset(QMetaType::Double, fiveAndFiveRows, fiveAndFiveGroups, fiveAndFive),
            studentT, fishers, true),
        0));
    QVERIFY(outcome.finished);
    QVERIFY(outcome.linesOfType(LogListModel::Warning).isEmpty());
    // The phase still starts and stops, with an empty range and no update between them.
    QCOMPARE(outcome.progress.mid(outcome.progress.count() - 4),
        QStringList({ "start 0 Preparing for permutations 0 0", "stop 0",
            "start 0 Performing permutations 0 0", "stop 0" }));
    QCOMPARE(outcome.linesOfType(LogListModel::Message).mid(2),
        QStringList({ "for item subset \"X\": multivariate permutation threshold = nan",
            "for item subset \"Y\": multivariate permutation threshold = nan",
            "multivariate permutation threshold for meta-analysis = nan" }));
    QCOMPARE(tableNames(outcome).count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(table(outcome, i)->horizontalHeaderLabels().last(),
            QStringLiteral("MVP reject H0 (FDR 5%, CL 80%, nPerm 0)"));
        // Without a round there is nothing to divide by, so the p-value is "nan". A comparison
        // with a NaN threshold is false, so no hypothesis is rejected.
        QCOMPARE(permutationCells(table(outcome, i)),
            QList<QStringList>({ { "nan", "false" }, { "nan", "false" } }));
    }
}

void TestCompareSamplesEngine::stopRequestEndsThePermutationsAtOnce()
{
    const RecordedRun outcome = run(withPermutations(parametersFor(dataset(QMetaType::Double,
                                                                       fiveAndFiveRows,
                                                                       fiveAndFiveGroups,
                                                                       fiveAndFive),
                                                         studentT, fishers, true),
                                        1000),
        [](const RecordedRun &r) {
            // The start entry is required as well, so the request can only fall into the
            // permutation phase, after three of its ten rounds.
            if (r.progress.last() == QLatin1String("update 0 3")
                && r.progress.contains(QStringLiteral("start 0 Performing permutations 0 10")))
                QThread::currentThread()->requestInterruption();
        });
    QVERIFY(outcome.finished);
    // The record ends at the entry where the stop was requested, without a fourth round or a
    // closing "stop 0". Thresholds and tables from the three finished rounds must not appear
    // either.
    QCOMPARE(outcome.progress.mid(outcome.progress.count() - 4),
        QStringList({ "start 0 Performing permutations 0 10", "update 0 1", "update 0 2",
            "update 0 3" }));
    for (const QString &line : outcome.linesOfType(LogListModel::Message))
        QVERIFY2(!line.contains(QLatin1String("threshold")), qPrintable(line));
    QVERIFY(outcome.resultItems.isEmpty());
}

void TestCompareSamplesEngine::poolSizeAndBusyPoolGiveIdenticalTables()
{
    const Worker::Parameters p = withPermutations(
        parametersFor(dataset(QMetaType::Double, fiveAndFiveRows, fiveAndFiveGroups, fiveAndFive),
            studentT, fishers, true),
        1000);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int maximum = pool->maxThreadCount();
    // The global pool is shared by the whole test program, so its size is put back on every way
    // out, including the early return of a failed check.
    const auto restore = qScopeGuard([pool, maximum] { pool->setMaxThreadCount(maximum); });

    pool->setMaxThreadCount(1);
    const RecordedRun oneThread = run(p);
    pool->setMaxThreadCount(8);
    const RecordedRun eightThreads = run(p);
    QVERIFY(oneThread.finished && eightThreads.finished);
    // Makes sure that there are tables to compare, as two empty results would be equal too.
    QCOMPARE(tableNames(oneThread).count(), 3);
    QCOMPARE(tablesAsText(eightThreads), tablesAsText(oneThread));

    // Every pool thread held until the run is over; runRecorded fails the test on its deadline.
    QSemaphore release;
    std::atomic<int> started { 0 };
    FunctionsForMultiThreading::TaskHandOff handOff;
    // Starts as many blocking tasks as the pool has threads, 8 at this point. Each counts itself
    // and then waits for the semaphore, so no pool thread is free for the engine.
    for (int t = 0; t < pool->maxThreadCount(); ++t)
        handOff.run(
            [&release, &started] {
                ++started;
                release.acquire();
            },
            pool);
    // Declared after the semaphore, the counter and the hand-off, and so run before they are
    // destroyed: it frees the tasks, waits for them and collects them while the objects they refer
    // to still exist. Being a guard, it also does this when a check below returns early.
    const auto releasePool = qScopeGuard([&release, &handOff, pool] {
        release.release(pool->maxThreadCount());
        pool->waitForDone();
        handOff.collect();
    });
    // Waits until every task is running. Started earlier, the run could still get hold of a free
    // thread and would not show that it gets by without the pool.
    QTRY_COMPARE_WITH_TIMEOUT(started.load(), pool->maxThreadCount(), HangGuard::ms);
    // Can finish only if the engine does not depend on a pool task being served. The result has to
    // equal the run with one thread, so the division of work may not influence it.
    const RecordedRun busy = run(p);
    QVERIFY(busy.finished);
    QCOMPARE(tablesAsText(busy), tablesAsText(oneThread));
}

void TestCompareSamplesEngine::seededRandomRunsRepeat()
{
    // 3 + 2 items allow 10 labellings; 9 rounds are drawn at random.
    const Worker::Parameters p = withPermutations(
        parametersFor(dataset(QMetaType::Double, Rows { { 9, 3, 2.5, 4, 5 }, { 2.5, 9, 1, 6.5, 4 } },
                          QStringList { "A", "B", "A", "B", "A" }),
            studentT, fishers, false),
        9);
    // Each run gets a new worker with the same seed, so the second cannot continue the random
    // sequence of the first.
    const RecordedRun first = runRecorded(CompareSamplesEngineTester::seededWorker(p, 5489));
    const RecordedRun second = runRecorded(CompareSamplesEngineTester::seededWorker(p, 5489));
    QVERIFY(first.finished && second.finished);
    // Without a warning the nine rounds were really drawn. An enumeration would repeat with any
    // seed and prove nothing here.
    QVERIFY(first.linesOfType(LogListModel::Warning).isEmpty());
    QCOMPARE(tableNames(first), QStringList { studentT });
    QVERIFY(wellFormed(first));
    QCOMPARE(table(first, 0)->horizontalHeaderLabels().last(),
        QStringLiteral("MVP reject H0 (FDR 5%, CL 80%, nPerm 9)"));
    QCOMPARE(tablesAsText(second), tablesAsText(first));
    // The messages hold the permutation threshold, which therefore has to repeat along with the
    // tables.
    QCOMPARE(first.linesOfType(LogListModel::Message), second.linesOfType(LogListModel::Message));
}

// The test class with Q_OBJECT is defined in a source file and not in a header, so the code that
// moc generates for it has to be included here, after the class.
QTEST_MAIN(TestCompareSamplesEngine)
#include "tst_comparesamplesengine.moc"
