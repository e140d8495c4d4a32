/*
 * Runs the distance matrix worker from start to finish on small in-memory datasets and compares
 * its log lines, progress, result tables and exported files with values worked out by hand, by
 * reference software or by the single-pair tests. makeDataset and parametersOver prepare the
 * input, runWorker runs it and returns an Outcome, and tableAt picks a table from it. Table rows
 * are the variables of dataset 1 and columns those of dataset 2; the statistics come first and the
 * p-values, if asked for, second. Further tests cover refused parameters, interruption and the
 * warning about pairs that give no number.
 */
#include "../io/recordedworkerrun.h"
#include "calculatedistancematrixworkerclass.h"
#include "dataset.h"
#include "pearsonr.h"
#include "spearmanr.h"
#include "result.h"
#include "tableresultitem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <random>

using Worker = CalculateDistanceMatrixWorkerClass;
using Parameters = CalculateDistanceMatrixWorkerClass::Parameters;
using Pair = QPair<QStringList, QList<int>>;
using Rows = QVector<QVector<double>>;

// The macro specialises a Qt template and so has to stand outside the unnamed namespace. Rows is a
// data column type in the last test.
Q_DECLARE_METATYPE(Rows)

namespace {

// NaN is unequal even to itself, so the checks go through std::isnan or sameValue and never
// through ==.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
// The smallest positive normal double. The range checks use it as lower bound, so a p-value of
// exactly 0 fails them.
const double smallestPValue = 2.2250738585072014e-308;
// Marks an expected p-value that only has to lie in [smallestPValue, 1].
const double inRange = -1.0;

// Variables are rows v0, v1, ...; items are the columns, named by items.
QSharedPointer<BaseDataset> makeDataset(
    const QString &name, const QStringList &items, const Rows &values, const QString &prefix = "v")
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->setName(name);
    // Items are named before the rows are added; each row of values must have one value per item.
    dataset->header(BaseMatrix::column).append(items);
    // Variables are numbered from 0 behind the prefix. Tests that pass "w" for dataset 2 can tell
    // its variables from those of dataset 1 in the table headers.
    for (int v = 0; v < values.count(); ++v)
        dataset->appendVector<double>(prefix + QString::number(v), values.at(v), BaseMatrix::row);
    return dataset;
}

// Selects every item and variable, reading items from the column header and variables from the row
// header, as makeDataset lays them out. The orientations keep their defaults; a test with another
// layout or a partial selection changes the fields afterwards. An empty export directory means
// that results are delivered as tables instead of files.
Parameters parametersOver(const QSharedPointer<BaseDataset> &dataset1,
    const QSharedPointer<BaseDataset> &dataset2, const QString &function = "Pearson",
    bool pValues = false, int permutations = 100, const QString &exportDirectory = QString())
{
    Parameters p;
    p.d_dataset1 = dataset1;
    p.d_dataset2 = dataset2;
    p.d_items1 = dataset1->header(BaseMatrix::column).identifiersAndIndexes(false);
    p.d_variables1 = dataset1->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_items2 = dataset2->header(BaseMatrix::column).identifiersAndIndexes(false);
    p.d_variables2 = dataset2->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_distanceFunction = function;
    p.d_calculatePValues = pValues;
    p.d_numberOfPermutations = permutations;
    p.d_exportDirectory = exportDirectory;
    return p;
}

// Identifiers with indexes 0, 1, ...: lets a selection repeat an identifier.
Pair itemsOf(const QStringList &identifiers)
{
    // Index k is column k, so an identifier that occurs twice still points at two different
    // columns.
    QList<int> indexes;
    for (int i = 0; i < identifiers.count(); ++i)
        indexes.append(i);
    return qMakePair(identifiers, indexes);
}

// What one run leaves behind: the recorded log, progress and tables, and the names of the Result
// objects it announced. Names are kept because the objects themselves are deleted before runWorker
// returns.
struct Outcome
{
    RecordedRun run;
    QStringList results;
};

// The parameters are taken by value because the worker is given their address: the copy lives
// until the run has ended, and the caller can use its own set for a second run, as
// stopSkipsThePairsLeft does.
Outcome runWorker(Parameters p, std::function<void(const RecordedRun &)> onProgress = {})
{
    auto *worker = new Worker(nullptr, &p);
    QList<Result *> results;
    // With a direct connection the lambda runs at once in the thread that emits the signal,
    // without waiting for an event loop. The list is read only after runRecorded has returned.
    QObject::connect(
        worker, &BaseWorkerClass::resultAvailable, worker,
        [&results](Result *result) { results.append(result); }, Qt::DirectConnection);
    Outcome outcome;
    outcome.run = runRecorded(worker, std::move(onProgress));
    // The receiver of resultAvailable takes over the Result here, so it is deleted after its name
    // has been copied.
    for (Result *result : results) {
        outcome.results.append(result->name());
        delete result;
    }
    return outcome;
}

// Gives null both for an index past the end and for an item that is not a table, so callers test
// the pointer before they read cells.
QSharedPointer<TableResultItem> tableAt(const RecordedRun &run, int index)
{
    return run.resultItems.count() <= index
        ? QSharedPointer<TableResultItem>()
        : run.resultItems.at(index).dynamicCast<TableResultItem>();
}

// An expected NaN is met by NaN alone, and a NaN against an expected number fails, as comparisons
// with NaN are false.
bool sameValue(double actual, double expected)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    // The tolerance is absolute up to magnitude 1 and relative above it: 1e-9 for an expected
    // -0.5, 7.5e-7 for an expected 750.
    return std::fabs(actual - expected) <= 1e-9 * std::max(1.0, std::fabs(expected));
}

// A file that cannot be opened gives a marker text, so it cannot be mistaken for an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestCalculateDistanceMatrixWorker : public QObject
{
    Q_OBJECT

private slots:
    void matching_data();
    void matching();
    void measures_data();
    void measures();
    void spearmanNaNInEveryPair();
    void wholeTableMatchesPerPairTests_data();
    void wholeTableMatchesPerPairTests();
    void orientationAndSameDataset();
    void parameterLines_data();
    void parameterLines();
    void exportWritesFilesAndNoResult_data();
    void exportWritesFilesAndNoResult();
    void checks_data();
    void checks();
    void stopDuringDistancesGivesNoTables();
    void stopSkipsThePairsLeft_data();
    void stopSkipsThePairsLeft();
    void pairwiseCompleteDropsIncompletePairs_data();
    void pairwiseCompleteDropsIncompletePairs();
    void notANumberPairsAreCountedInOneWarning_data();
    void notANumberPairsAreCountedInOneWarning();
};

void TestCalculateDistanceMatrixWorker::matching_data()
{
    // The expected log line is written as type, bar, text: "0|" marks the count of matched items
    // in a run that goes on, "2|" a message that ends it.
    QTest::addColumn<QStringList>("items1");
    QTest::addColumn<QStringList>("items2");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("runs");

    QTest::newRow("shared middle") << QStringList { "a", "b", "c", "d" }
                                   << QStringList { "b", "c", "d", "e" }
                                   << "0|number of matched item identifiers : 3" << true;
    // Three matched items are enough and two are not; this row and the one above stand on either
    // side of that limit.
    QTest::newRow("two matched") << QStringList { "a", "b" } << QStringList { "a", "b", "c" }
                                 << "2|number of matched item identifiers is to small : 2" << false;
    QTest::newRow("double in dataset 1")
        << QStringList { "a", "a", "b", "c" } << QStringList { "a", "b", "c" }
        << "2|item identifier \"a\" is encountered 2 times in dataset \"D1\"" << false;
    QTest::newRow("triple in dataset 2")
        << QStringList { "a", "b", "c" } << QStringList { "a", "a", "a", "b", "c" }
        << "2|item identifier \"a\" is encountered 3 times in dataset \"D2\"" << false;
    // The doubled "a" has no partner in dataset 2, so it is no obstacle: b, c and d are matched
    // and the run goes on.
    QTest::newRow("double in dataset 1 only")
        << QStringList { "a", "a", "b", "c", "d" } << QStringList { "b", "c", "d" }
        << "0|number of matched item identifiers : 3" << true;
}

void TestCalculateDistanceMatrixWorker::matching()
{
    QFETCH(QStringList, items1);
    QFETCH(QStringList, items2);
    QFETCH(QString, line);
    QFETCH(bool, runs);

    // Item k of a selection holds value k + 1 in dataset 1; dataset 2 holds 3, 1, 2, 4, 5 so that
    // a wrong matching order changes r.
    QVector<double> values1;
    for (int i = 0; i < items1.count(); ++i)
        values1.append(i + 1);
    // Five values suffice for the longest selection in the data, a, a, a, b, c; mid() cuts them to
    // the number of items.
    const QVector<double> values2Pool { 3, 1, 2, 4, 5 };
    // Headers keep duplicates out, so the columns are named apart and the selection carries the
    // identifiers under test.
    QStringList columns1;
    for (int i = 0; i < items1.count(); ++i)
        columns1.append(QStringLiteral("i%1").arg(i));
    QStringList columns2;
    for (int i = 0; i < items2.count(); ++i)
        columns2.append(QStringLiteral("j%1").arg(i));
    const auto d1 = makeDataset("D1", columns1, Rows { values1 });
    const auto d2 = makeDataset("D2", columns2, Rows { values2Pool.mid(0, items2.count()) });
    Parameters p = parametersOver(d1, d2);
    // Replaces the selections that parametersOver took from the headers. Their indexes 0, 1, ...
    // still fit the columns i0, i1, ... and j0, j1, ...
    p.d_items1 = itemsOf(items1);
    p.d_items2 = itemsOf(items2);

    const Outcome outcome = runWorker(p);
    // A refused run has to finish as well; it just leaves no table.
    QVERIFY(outcome.run.finished);
    // Looks for the line among all others, since a run also logs its parameters.
    QVERIFY2(outcome.run.lines.contains(line), qPrintable(outcome.run.lines.join('\n')));
    QCOMPARE(outcome.run.resultItems.isEmpty(), !runs);
    if (!runs)
        return;
    // Matched b, c, d in dataset 1's order: y = (2, 3, 4) for "shared middle", (3, 4, 5) for the
    // doubled "a"; x = dataset 2's values at b, c, d.
    const auto table = tableAt(outcome.run, 0);
    QVERIFY(table);
    const double r = table->data().at(0).at(0).toDouble();
    // By hand: x = (3, 1, 2) against y = (2, 3, 4) gives r = -1 / (sqrt 2 * sqrt 2) = -0.5;
    // x = (3, 1, 2) (b, c, d of "b c d") against (3, 4, 5) gives the same -0.5.
    QVERIFY2(sameValue(r, -0.5), qPrintable(QString::number(r, 'g', 17)));
}

void TestCalculateDistanceMatrixWorker::measures_data()
{
    QTest::addColumn<QString>("function");
    // x goes to dataset 2 and y to dataset 1. The pValue column is not read in rows where pValues
    // is false.
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<bool>("pValues");
    QTest::addColumn<double>("statistic");
    QTest::addColumn<double>("pValue");

    const QVector<double> one2five { 1, 2, 3, 4, 5 };
    const QVector<double> one2four { 1, 2, 3, 4 };
    // The numbers 1 to 4 with the middle two exchanged, which keeps the order strong but not
    // perfect.
    const QVector<double> swapped { 1, 3, 2, 4 };
    // reference: scipy 1.10.1 stats.pearsonr / stats.spearmanr (t-based two-sided p).
    QTest::newRow("Pearson") << "Pearson" << one2five << QVector<double> { 2, 4, 5, 4, 5 } << true
                             << 0.7745966692414834 << 0.12402706265755462;
    // The two 7s share rank 3.5, so the ranks of y are 1, 2, 3.5, 5, 3.5. Centred products sum to
    // 8 over squares 10 and 9.5: 8 / sqrt(95) = 0.8208.
    QTest::newRow("Spearman") << "Spearman" << one2five << QVector<double> { 5, 6, 7, 8, 7 }
                              << true << 0.8207826816681233 << 0.08858700531354381;
    // reference: numpy, double-centred distance matrices: dCov^2 = 0.5625, dCor = 0.8320503.
    QTest::newRow("dCov without p") << "Distance covariance" << one2four << swapped << false
                                    << 0.75 << 0.0;
    // The expected covariance is the root, not the square: sqrt(0.5625) = 0.75. Its p-value comes
    // from random permutations, so only its range is checked.
    QTest::newRow("dCov") << "Distance covariance" << one2four << swapped << true << 0.75
                          << inRange;
    QTest::newRow("dCor") << "Distance correlation" << one2four << swapped << true
                          << 0.8320502943378437 << inRange;
    // The covariance grows with the root of the product of both scales: sqrt(1000 * 1000) * 0.75 =
    // 750. A correlation would stay the same.
    QTest::newRow("dCov x1000") << "Distance covariance" << QVector<double> { 1000, 2000, 3000, 4000 }
                                << QVector<double> { 1000, 3000, 2000, 4000 } << true << 750.0
                                << inRange;
    // One NaN among five values makes the plain measure NaN; the pairwise row below drops that
    // item and gets a number.
    QTest::newRow("Pearson with NaN")
        << "Pearson" << QVector<double> { 1, notANumber, 3, 4, 5 }
        << QVector<double> { 2, 4, 5, 4, 5 } << false << notANumber << 0.0;
    // reference: scipy stats.pearsonr((1, 3, 4, 5), (2, 5, 4, 5)).
    QTest::newRow("Pearson pairwise with NaN")
        << "Pearson (pairwise complete method)" << QVector<double> { 1, notANumber, 3, 4, 5 }
        << QVector<double> { 2, 4, 5, 4, 5 } << true << 0.8280786712108252
        << 0.17192132878917477;
    // Without pair removal a NaN gives NaN, as Pearson does; the complete pairs rise together.
    QTest::newRow("Spearman with NaN")
        << "Spearman" << one2five << QVector<double> { 1, notANumber, 3, 4, 5 } << true
        << notANumber << notANumber;
    // Without item 1 both sides are 1, 3, 4, 5, so rho is 1. The p-value is then expected at the
    // smallest value, not at a literal 0.
    QTest::newRow("Spearman pairwise with NaN")
        << "Spearman (pairwise complete method)" << one2five
        << QVector<double> { 1, notANumber, 3, 4, 5 } << true << 1.0 << smallestPValue;
    // A constant variable has distance variance 0, so the correlation would divide by 0 and is
    // NaN.
    QTest::newRow("dCor constant y") << "Distance correlation" << one2four
                                     << QVector<double> { 2, 2, 2, 2 } << true << notANumber
                                     << notANumber;
    // The covariance with a constant is a proper 0, unlike the correlation, but there is still no
    // p-value for it.
    QTest::newRow("dCov constant y") << "Distance covariance" << one2four
                                     << QVector<double> { 2, 2, 2, 2 } << true << 0.0
                                     << notANumber;
}

// Puts a single pair of variables through the whole worker, so each table has one cell, and checks
// titles as well as numbers.
void TestCalculateDistanceMatrixWorker::measures()
{
    QFETCH(QString, function);
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(bool, pValues);
    QFETCH(double, statistic);
    QFETCH(double, pValue);

    QStringList items;
    for (int i = 0; i < x.count(); ++i)
        items.append(QStringLiteral("i%1").arg(i));
    // y is the dataset-1 variable, x the dataset-2 variable.
    const Outcome outcome = runWorker(parametersOver(makeDataset("D1", items, Rows { y }),
        makeDataset("D2", items, Rows { x }, "w"), function, pValues, 100));
    QVERIFY(outcome.run.finished);
    // One Result is announced per run, whether it carries one table or two.
    QCOMPARE(outcome.results, QStringList { "Calculate distance matrix" });
    QCOMPARE(outcome.run.resultItems.count(), pValues ? 2 : 1);

    const auto statistics = tableAt(outcome.run, 0);
    QVERIFY(statistics);
    QCOMPARE(statistics->name(), "Distance - statistics - " + function);
    const double actual = statistics->data().at(0).at(0).toDouble();
    QVERIFY2(sameValue(actual, statistic), qPrintable(QString::number(actual, 'g', 17)));
    if (!pValues)
        return;
    const auto pTable = tableAt(outcome.run, 1);
    QVERIFY(pTable);
    QCOMPARE(pTable->name(), "Distance - p-values - " + function);
    const double p = pTable->data().at(0).at(0).toDouble();
    // The exact comparison is sound: the marker is a constant copied unchanged from the data row,
    // and as a negative number it cannot be a real p-value.
    if (pValue == inRange)
        QVERIFY2(p >= smallestPValue && p <= 1.0, qPrintable(QString::number(p, 'g', 17)));
    else
        QVERIFY2(sameValue(p, pValue), qPrintable(QString::number(p, 'g', 17)));
}

void TestCalculateDistanceMatrixWorker::spearmanNaNInEveryPair()
{
    // One dataset-1 variable meets every dataset-2 variable: its NaN must reach each pair, not
    // only the first, and a NaN in a dataset-2 variable reaches every row.
    const QStringList items { "a", "b", "c", "d", "e" };
    // v0 carries the NaN, v1 is complete.
    const auto d1 = makeDataset("D1", items,
        Rows { { 1, notANumber, 3, 4, 5 }, { 5, 3, 4, 1, 2 } });
    // w2 carries the other NaN, so column 2 is NaN in both rows while v1 against w0 and w1 stays
    // defined.
    const auto d2 = makeDataset("D2", items,
        Rows { { 1, 2, 3, 4, 5 }, { 2, 1, 4, 3, 5 }, { 1, 2, notANumber, 4, 5 } }, "w");
    const Outcome outcome = runWorker(parametersOver(d1, d2, "Spearman", true));
    QVERIFY(outcome.run.finished);
    const auto statistics = tableAt(outcome.run, 0);
    const auto pTable = tableAt(outcome.run, 1);
    QVERIFY(statistics && pTable);
    // By hand, row v1 = (5, 3, 4, 1, 2) against w0 = ranks 1..5: D = 16+1+1+9+9 = 36,
    // rho = 1 - 6 * 36 / 120 = -0.8; against w1 (2, 1, 4, 3, 5): D = 9+4+0+4+9 = 26, rho = -0.3.
    const Rows expected { { notANumber, notANumber, notANumber }, { -0.8, -0.3, notANumber } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const double value = statistics->data().at(r).at(c).toDouble();
            QVERIFY2(sameValue(value, expected.at(r).at(c)),
                qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(value)));
            // The p-values are compared only for being NaN, which must happen in exactly the cells
            // where the statistic is NaN.
            QCOMPARE(std::isnan(pTable->data().at(r).at(c).toDouble()),
                std::isnan(expected.at(r).at(c)));
        }
}

void TestCalculateDistanceMatrixWorker::wholeTableMatchesPerPairTests_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("pValues");
    QTest::newRow("Pearson") << "Pearson" << false;
    QTest::newRow("Pearson with p") << "Pearson" << true;
    QTest::newRow("Spearman") << "Spearman" << false;
    QTest::newRow("Spearman with p") << "Spearman" << true;
}

// Computes the whole table in one run and then each cell again with the single-pair test classes,
// which serve as the reference. Any shortcut the worker takes over many variables must give the
// same numbers, and NaN in the same cells.
void TestCalculateDistanceMatrixWorker::wholeTableMatchesPerPairTests()
{
    QFETCH(QString, function);
    QFETCH(bool, pValues);

    // Enough variables for several blocks of rows, with the vectors that need care: a constant
    // one, a NaN, an infinity, one collinear with another (|r| = 1 up to rounding), and small
    // integers, which tie, for the ranks.
    const int items = 41;
    // A fixed seed makes the values repeatable, so a failing cell can be found again.
    std::mt19937 generator(61u);
    std::normal_distribution<double> normal(3.0, 2.0);
    std::uniform_int_distribution<int> smallInteger(0, 6);
    // The generator is captured by reference and moves on with each call, so every block of rows
    // gets new values.
    const auto randomRows = [&](int count, bool integers) {
        Rows rows(count, QVector<double>(items));
        for (QVector<double> &row : rows)
            for (double &value : row)
                value = integers ? double(smallInteger(generator)) : normal(generator);
        return rows;
    };
    // 29 rows here and 19 in rows2. The normal rows come first, so the fixed indexes changed
    // below, all under 14, hit those and leave the tied integer rows alone.
    Rows rows1 = randomRows(23, false) + randomRows(6, true);
    Rows rows2 = randomRows(14, false) + randomRows(5, true);
    // Zero variance: no correlation is defined for this row.
    rows1[2] = QVector<double>(items, 0.25);
    rows1[3][7] = notANumber;
    rows2[4][0] = std::numeric_limits<double>::infinity();
    // Row 5 becomes a falling line of w1, so that cell has r = -1, and w6 a scaled copy of v8, so
    // that cell has r = 1. The source rows w1 and v8 are not changed themselves, which keeps both
    // pairs collinear.
    for (int i = 0; i < items; ++i) {
        rows1[5][i] = -2.5 * rows2.at(1).at(i) + 3.0;
        rows2[6][i] = rows1.at(8).at(i) * 1e-3;
    }
    QStringList itemNames;
    for (int i = 0; i < items; ++i)
        itemNames.append(QStringLiteral("i%1").arg(i));
    const Outcome outcome = runWorker(parametersOver(makeDataset("D1", itemNames, rows1),
        makeDataset("D2", itemNames, rows2, "w"), function, pValues));
    QVERIFY(outcome.run.finished);
    const auto statistics = tableAt(outcome.run, 0);
    QVERIFY(statistics);
    const auto pTable = tableAt(outcome.run, 1);
    // The second table must be there exactly when p-values were asked for.
    QCOMPARE(bool(pTable), pValues);

    const bool spearman = function == "Spearman";
    // Counts the cells really compared, so the test cannot pass on a table full of NaN. At least
    // (29 - 3) * (19 - 1) = 468 of the 29 * 19 = 551 cells must be numbers.
    int defined = 0;
    for (int r = 0; r < rows1.count(); ++r) {
        for (int c = 0; c < rows2.count(); ++c) {
            QVector<double> y = rows1.at(r);
            // The variable of dataset 2 is passed first and that of dataset 1 second.
            std::unique_ptr<BaseStatisticalTest> test;
            if (spearman)
                test = std::make_unique<SpearmanR<double>>(rows2.at(c), y, false, 0.0, false);
            else
                test = std::make_unique<PearsonR<double>>(rows2.at(c), y, false);
            const double expected = test->statistic();
            const double actual = statistics->data().at(r).at(c).toDouble();
            const QString where = QStringLiteral("row %1 column %2: %3 against %4")
                                      .arg(r)
                                      .arg(c)
                                      .arg(actual, 0, 'g', 17)
                                      .arg(expected, 0, 'g', 17);
            // NaN has to agree in both directions before the cell is skipped: neither a missing
            // nor a surplus NaN is accepted.
            QCOMPARE(std::isnan(actual), std::isnan(expected));
            if (std::isnan(expected))
                continue;
            ++defined;
            // Purely relative and much tighter than sameValue: an expected 0.3 allows a difference
            // of 3e-13.
            QVERIFY2(std::fabs(actual - expected) <= 1e-12 * std::fabs(expected), qPrintable(where));
            if (!pValues)
                continue;
            const double expectedP = test->pValue();
            const double actualP = pTable->data().at(r).at(c).toDouble();
            // Relative to the p-value itself, so that very small ones are held just as closely:
            // 1e-20 may differ by 1e-32, where an absolute bound would accept anything near 0.
            QVERIFY2(std::fabs(actualP - expectedP) <= 1e-12 * expectedP,
                qPrintable(where + QStringLiteral(", p %1 against %2").arg(actualP).arg(expectedP)));
        }
    }
    // The NaN, infinite and constant vectors take out at most three rows and one column.
    QVERIFY(defined >= (rows1.count() - 3) * (rows2.count() - 1));
}

void TestCalculateDistanceMatrixWorker::orientationAndSameDataset()
{
    // Dataset 1 by rows, dataset 2 by columns over the items a to d.
    const auto d1 = makeDataset("D1", { "a", "b", "c", "d" }, Rows { { 1, 2, 3, 4 }, { 4, 3, 2, 1 } });
    auto d2 = QSharedPointer<BaseDataset>(new Dataset<double>());
    d2->setName("D2");
    d2->header(BaseMatrix::column).append(QStringList { "w0", "w1" });
    // One row per item, so the variables are read downwards: w0 = (1, 2, 3, 4) and w1 = (1, 3, 2,
    // 4).
    const Rows byItem { { 1, 1 }, { 2, 3 }, { 3, 2 }, { 4, 4 } };
    const QStringList itemNames { "a", "b", "c", "d" };
    for (int i = 0; i < byItem.count(); ++i)
        d2->appendVector<double>(itemNames.at(i), byItem.at(i), BaseMatrix::row);
    // Starts as d1 against itself and then exchanges everything that describes dataset 2. Dataset,
    // orientation, items and variables must change together: by column, the items come from the
    // row header and the variables from the column header.
    Parameters p = parametersOver(d1, d1);
    p.d_dataset2 = d2;
    p.d_orientationDataset2 = BaseMatrix::column;
    p.d_items2 = d2->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_variables2 = d2->header(BaseMatrix::column).identifiersAndIndexes(false);
    Outcome outcome = runWorker(p);
    auto table = tableAt(outcome.run, 0);
    QVERIFY(table);
    // Dataset 1 labels the rows and dataset 2 the columns, whatever the orientation of either.
    QCOMPARE(table->verticalHeaderLabels(), QStringList({ "v0", "v1" }));
    QCOMPARE(table->horizontalHeaderLabels(), QStringList({ "w0", "w1" }));
    // By hand: r((1,2,3,4), (1,3,2,4)) = 4 / 5.
    const Rows expected { { 1.0, 0.8 }, { -1.0, -0.8 } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            QVERIFY2(sameValue(table->data().at(r).at(c).toDouble(), expected.at(r).at(c)),
                qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));

    // The same dataset twice: symmetric, with 1 on the diagonal.
    const auto d3 = makeDataset(
        "D3", { "a", "b", "c", "d" }, Rows { { 1, 2, 3, 4 }, { 1, 3, 2, 4 }, { 2, 7, 1, 8 } });
    // No orientation is changed here; one dataset simply stands on both sides.
    outcome = runWorker(parametersOver(d3, d3));
    table = tableAt(outcome.run, 0);
    QVERIFY(table);
    // Each variable against itself gives 1, and exchanging the two sides must not change a cell.
    for (int r = 0; r < 3; ++r) {
        QVERIFY(sameValue(table->data().at(r).at(r).toDouble(), 1.0));
        for (int c = 0; c < 3; ++c)
            QVERIFY(sameValue(
                table->data().at(r).at(c).toDouble(), table->data().at(c).at(r).toDouble()));
    }
    // v0 and v1 are the same two vectors as above, so a known off-diagonal value is checked too;
    // symmetry alone would not catch a wrong one.
    QVERIFY(sameValue(table->data().at(0).at(1).toDouble(), 0.8));
}

void TestCalculateDistanceMatrixWorker::parameterLines_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("pValues");
    QTest::addColumn<bool>("withDirectory");
    // The line is expected only if p-values are calculated and the function is a distance measure.
    // The Spearman and Pearson rows with p-values show that p-values alone do not bring it.
    QTest::addColumn<bool>("permutationsLine");

    QTest::newRow("Pearson with p") << "Pearson" << true << false << false;
    QTest::newRow("dCor without p") << "Distance correlation" << false << false << false;
    QTest::newRow("dCor with p") << "Distance correlation" << true << false << true;
    QTest::newRow("dCov pairwise with p, directory")
        << "Distance covariance (pairwise complete method)" << true << true << true;
    QTest::newRow("Spearman pairwise with p, directory")
        << "Spearman (pairwise complete method)" << true << true << false;
}

void TestCalculateDistanceMatrixWorker::parameterLines()
{
    QFETCH(QString, function);
    QFETCH(bool, pValues);
    QFETCH(bool, withDirectory);
    QFETCH(bool, permutationsLine);

    // Created in both cases but used only if the row asks for a directory; it is deleted with its
    // content at the end of the test.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = withDirectory ? directory.path() : QString();
    const auto d1 = makeDataset("D1", { "a", "b", "c" }, Rows { { 1, 2, 3 }, { 3, 1, 2 } });
    // Three of these four items match dataset 1, in another order. The parameter lines count what
    // is selected, so 4 is expected below and not 3.
    const auto d2 = makeDataset("D2", { "c", "b", "a", "z" }, Rows { { 5, 1, 2, 7 } });
    // 250 differs from the default of parametersOver, so the logged number must come from the
    // parameters.
    Parameters p = parametersOver(d1, d2, function, pValues, 250, path);
    p.d_orientationDataset2 = BaseMatrix::row;
    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);

    // The full list in its order: a line that is missing, added or moved fails the comparison. The
    // two optional lines come last, permutations before directory.
    QStringList expected { "dataset 1: \"D1\"", "orientation dataset 1: row",
        "number of variables selected for dataset 1: 2",
        "number of items selected for dataset 1: 3", "dataset 2: \"D2\"",
        "orientation dataset 2: row", "number of variables selected for dataset 2: 1",
        "number of items selected for dataset 2: 4", "distance function: " + function,
        QStringLiteral("calculate p-values: ") + (pValues ? "enabled" : "disabled") };
    if (permutationsLine)
        expected.append("number of permutations: 250");
    if (withDirectory)
        expected.append("export directory: \"" + path + "\"");
    // Only lines of the parameter type are taken; others, such as the number of matched items, do
    // not disturb the list.
    QCOMPARE(outcome.run.linesOfType(LogListModel::Parameter), expected);
}

void TestCalculateDistanceMatrixWorker::exportWritesFilesAndNoResult_data()
{
    QTest::addColumn<bool>("pValues");
    QTest::newRow("with p-values") << true;
    QTest::newRow("without p-values") << false;
}

// A run with an export directory writes each table to a file and delivers nothing else: no Result
// and no table item may appear.
void TestCalculateDistanceMatrixWorker::exportWritesFilesAndNoResult()
{
    QFETCH(bool, pValues);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const auto d1 = makeDataset("D1", { "a", "b", "c", "d" }, Rows { { 1, 2, 3, 4 } });
    const auto d2 = makeDataset("D2", { "a", "b", "c", "d" }, Rows { { 4, 3, 2, 1 } }, "w");
    const Outcome outcome
        = runWorker(parametersOver(d1, d2, "Pearson", pValues, 100, directory.path()));
    QVERIFY(outcome.run.finished);
    QVERIFY(outcome.results.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());

    // The file name is the title of the table with ".txt" added.
    QStringList expectedFiles { "Distance - statistics - Pearson.txt" };
    // Put in front because the directory listing is sorted by name and "p-values" comes before
    // "statistics".
    if (pValues)
        expectedFiles.prepend("Distance - p-values - Pearson.txt");
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name), expectedFiles);
    // Carriage returns are removed, so either kind of line ending passes, and what follows the
    // second line is not looked at.
    const QList<QByteArray> lines
        = readFile(directory.filePath("Distance - statistics - Pearson.txt"))
              .replace('\r', "")
              .split('\n')
              .mid(0, 2);
    QCOMPARE(lines.count(), 2);
    // The header line starts with a tab because the corner above the row names is empty.
    QCOMPARE(lines.at(0), QByteArray("\tw0"));
    QVERIFY(lines.at(1).startsWith("v0\t"));
    // Skips the three characters "v0" and tab. The two variables run in opposite directions, so r
    // is -1.
    QVERIFY(sameValue(lines.at(1).mid(3).trimmed().toDouble(), -1.0));
}

void TestCalculateDistanceMatrixWorker::checks_data()
{
    // Number of the first check that fails, counted in the order in which the worker makes them;
    // the rows follow that order.
    QTest::addColumn<int>("broken");
    QTest::addColumn<QString>("line");

    QTest::newRow("export directory") << 0 << "no valid export directory : \"/no/such/dir\"";
    QTest::newRow("variables 1") << 1 << "no variables selected for dataset 1";
    QTest::newRow("items 1") << 2 << "no items selected for dataset 1";
    QTest::newRow("variables 2") << 3 << "no variables selected for dataset 2";
    QTest::newRow("items 2") << 4 << "no items selected for dataset 2";
    QTest::newRow("function") << 5 << "unknown distance function : \"Kendall\"";
}

// With broken = 2, for example, the items of dataset 1, both selections of dataset 2 and the
// function are all wrong, while directory and variables 1 are still good; the one line expected is
// "no items selected for dataset 1".
void TestCalculateDistanceMatrixWorker::checks()
{
    QFETCH(int, broken);
    QFETCH(QString, line);

    const auto d1 = makeDataset("D1", { "a", "b", "c" }, Rows { { 1, 2, 3 } });
    Parameters p = parametersOver(d1, d1);
    // Every check from the broken one on fails, so only the first failing one may be logged.
    if (broken <= 0)
        p.d_exportDirectory = "/no/such/dir";
    if (broken <= 1)
        p.d_variables1 = Pair();
    if (broken <= 2)
        p.d_items1 = Pair();
    if (broken <= 3)
        p.d_variables2 = Pair();
    if (broken <= 4)
        p.d_items2 = Pair();
    // Wrong in every row. For broken = 5 it is the only thing wrong, so its message can appear.
    p.d_distanceFunction = "Kendall";

    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    // Compares the complete log, so it also shows that no parameter line is written before all
    // checks have passed.
    QCOMPARE(outcome.run.lines, QStringList { "2|" + line });
    QVERIFY(outcome.results.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());
}

// Asks for the stop at the moment the distances begin. After that the run must still finish, but
// log nothing more, deliver no table and never reach the collecting step.
void TestCalculateDistanceMatrixWorker::stopDuringDistancesGivesNoTables()
{
    const auto d1 = makeDataset("D1", { "a", "b", "c", "d" }, Rows { { 1, 2, 3, 4 }, { 2, 1, 4, 3 } });
    // -1 means that the start of the distances has not been seen; it also keeps the callback from
    // asking twice.
    int linesAtStop = -1;
    const Outcome outcome = runWorker(
        parametersOver(d1, d1, "Distance correlation", true, 200), [&linesAtStop](const RecordedRun &run) {
            if (linesAtStop < 0 && run.progress.last().startsWith("start 0 Calculating distances")) {
                linesAtStop = run.lines.count();
                // Interrupts the thread the callback runs in, so this works only because progress
                // is reported on the worker's own thread.
                QThread::currentThread()->requestInterruption();
            }
        });
    QVERIFY(outcome.run.finished);
    // Above 0 means that the callback did fire and that lines had been logged by then; without
    // this the remaining checks could pass on a run that was never interrupted.
    QVERIFY(linesAtStop > 0);
    QCOMPARE(outcome.run.lines.count(), linesAtStop);
    QVERIFY(outcome.run.resultItems.isEmpty());
    for (const QString &entry : outcome.run.progress)
        QVERIFY2(!entry.contains("Collecting distances"), qPrintable(entry));
}

void TestCalculateDistanceMatrixWorker::stopSkipsThePairsLeft_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<bool>("pValues");
    // The permutations make each pair long.
    QTest::newRow("distance correlation with p-values") << "Distance correlation" << true;
    QTest::newRow("distance covariance, pairwise complete, with p-values")
        << "Distance covariance (pairwise complete method)" << true;
}

// 32 × 32 pairs of 60 items. A run stopped as its pairs start costs a fraction of the processor
// time of the whole run, measured in the same test (the pool's threads included): the pairs
// left are skipped, not waited for.
void TestCalculateDistanceMatrixWorker::stopSkipsThePairsLeft()
{
    QFETCH(QString, measure);
    QFETCH(bool, pValues);
    QStringList items;
    for (int i = 0; i < 60; ++i)
        items.append(QStringLiteral("i%1").arg(i));
    // A fixed seed, so the values are the same in each data row and each run of the test.
    QRandomGenerator generator(31);
    Rows values(32, QVector<double>(items.count()));
    for (QVector<double> &row : values)
        for (double &value : row)
            value = generator.generateDouble();
    const auto d1 = makeDataset("D1", items, values);
    // The same dataset on both sides gives 32 * 32 = 1024 pairs, each with 100 permutations.
    const Parameters p = parametersOver(d1, d1, measure, pValues, 100);

    // std::clock counts processor time rather than elapsed time, so waiting does not enter the
    // comparison. The complete run comes first and is the yardstick for the stopped one.
    const std::clock_t wholeStart = std::clock();
    const Outcome whole = runWorker(p);
    const double wholeCost = double(std::clock() - wholeStart);
    QVERIFY(whole.run.finished);
    // Makes sure that the yardstick is a run that really did all its work.
    QCOMPARE(whole.run.resultItems.size(), pValues ? 2 : 1);

    const std::clock_t start = std::clock();
    // Unlike above there is no guard against repeats, as asking again for an interruption changes
    // nothing.
    const Outcome stopped = runWorker(p, [](const RecordedRun &run) {
        if (run.progress.last().startsWith("start 0 Calculating distances"))
            QThread::currentThread()->requestInterruption();
    });
    const double cost = double(std::clock() - start);
    QVERIFY(stopped.run.finished);
    QVERIFY(stopped.run.resultItems.isEmpty());
    // The stopped run must cost less than a quarter: with 800000 ticks for the whole run, less
    // than 200000. A ratio does not depend on the speed of the machine.
    QVERIFY2(cost * 4.0 < wholeCost,
        qPrintable(QStringLiteral("%1 against %2 clock ticks").arg(cost).arg(wholeCost)));
}

void TestCalculateDistanceMatrixWorker::pairwiseCompleteDropsIncompletePairs_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<bool>("pValues");
    QTest::addColumn<double>("statistic");
    QTest::addColumn<double>("pValue");
    // The complete pairs are x = (1, 2, 3, 4) and y = (1, 3, 2, 4). By hand: centred products
    // 2.25 - 0.25 - 0.25 + 2.25 = 4 over squares 5 give r = 0.8; the ranks are the values, so
    // rho = 1 - 6 * 2 / 60 = 0.8; with 2 degrees of freedom the two-sided p is 1 - |r| = 0.2.
    // reference: the double-centred distance matrices of the two, in plain Python:
    // dCov^2 = 0.5625, dCor = 0.8320502943378437.
    for (const bool pValues : { false, true }) {
        // Keeps the row names apart, as each measure appears once without and once with p-values.
        const char *suffix = pValues ? ", p" : "";
        QTest::addRow("Pearson%s", suffix) << "Pearson" << pValues << 0.8 << 0.2;
        QTest::addRow("Spearman%s", suffix) << "Spearman" << pValues << 0.8 << 0.2;
        QTest::addRow("dCov%s", suffix) << "Distance covariance" << pValues << 0.75 << inRange;
        QTest::addRow("dCor%s", suffix)
            << "Distance correlation" << pValues << 0.8320502943378437 << inRange;
    }
}

// Runs each measure twice on the same data, first in its pairwise complete form, which must match
// the value of the complete items, then in its plain form, which must not.
void TestCalculateDistanceMatrixWorker::pairwiseCompleteDropsIncompletePairs()
{
    QFETCH(QString, measure);
    QFETCH(bool, pValues);
    QFETCH(double, statistic);
    QFETCH(double, pValue);

    // A NaN in each variable, at different items: only items 0, 2, 3 and 5 are complete.
    const QStringList items { "i0", "i1", "i2", "i3", "i4", "i5" };
    // Items 1 and 4 are incomplete, one for each side. The 5 and the 9 standing opposite the NaNs
    // must be dropped with them, leaving 1, 3, 2, 4 against 1, 2, 3, 4.
    const auto d1 = makeDataset("D1", items, Rows { { 1, 5, 3, 2, notANumber, 4 } });
    const auto d2 = makeDataset("D2", items, Rows { { 1, notANumber, 2, 3, 9, 4 } }, "w");
    // Gives the statistic and p-value of one run. QVERIFY contains a plain return and cannot be
    // used in a lambda that returns a value, so a failed run is reported as -42, which no
    // correlation, distance measure or p-value can take.
    const auto valuesOf = [&](const QString &function) {
        const Outcome outcome = runWorker(parametersOver(d1, d2, function, pValues, 100));
        const auto statistics = tableAt(outcome.run, 0);
        const auto pTable = tableAt(outcome.run, 1);
        if (!outcome.run.finished || !statistics || (pValues && !pTable))
            return qMakePair(-42.0, -42.0);
        // Without p-values the second number is a 0 that the caller does not look at.
        return qMakePair(statistics->data().at(0).at(0).toDouble(),
            pValues ? pTable->data().at(0).at(0).toDouble() : 0.0);
    };

    // The data rows hold the bare measure; the suffix makes it the name of the pairwise form.
    const QPair<double, double> pairwise
        = valuesOf(measure + QStringLiteral(" (pairwise complete method)"));
    QVERIFY2(sameValue(pairwise.first, statistic),
        qPrintable(QString::number(pairwise.first, 'g', 17)));
    if (pValues && pValue == inRange)
        QVERIFY2(pairwise.second >= smallestPValue && pairwise.second <= 1.0,
            qPrintable(QString::number(pairwise.second, 'g', 17)));
    else if (pValues)
        QVERIFY2(sameValue(pairwise.second, pValue),
            qPrintable(QString::number(pairwise.second, 'g', 17)));

    // The plain form keeps the incomplete pairs and so gives something else.
    const QPair<double, double> plain = valuesOf(measure);
    // A NaN passes here, since it differs from both numbers. The test for -42 is needed because a
    // failed run would otherwise count as a different result.
    QVERIFY2(plain.first != -42.0 && !sameValue(plain.first, statistic),
        qPrintable(QString::number(plain.first, 'g', 17)));
}

void TestCalculateDistanceMatrixWorker::notANumberPairsAreCountedInOneWarning_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<bool>("pValues");
    QTest::addColumn<Rows>("rows1");
    QTest::addColumn<Rows>("rows2");
    QTest::addColumn<QString>("warning"); // empty: no such line

    // Enters as the logarithm of zero would: not finite, yet not NaN, which is why the forms that
    // drop incomplete pairs may treat it differently.
    const double minusInfinity = -std::numeric_limits<double>::infinity();
    const QString prefix = QStringLiteral("the statistic or p-value is not a number for ");
    const QVector<double> logOfZero { minusInfinity, 2, 3, 4, 5 };
    const QVector<double> ascending { 1, 2, 3, 4, 5 };
    // Zero variance, so a correlation with it is undefined although all its values are finite.
    const QVector<double> constant { 7, 7, 7, 7, 7 };
    // v0 holds -inf and meets both; v1 meets the constant w1.
    QTest::newRow("Pearson, -inf and a constant")
        << "Pearson" << true << Rows { logOfZero, { 5, 3, 4, 1, 2 } }
        << Rows { ascending, constant }
        << prefix + "3 of 4 pairs of variables (values not finite: 2, zero variance: 1)";
    // A warning is due without p-values as well, as the statistic itself is already NaN.
    QTest::newRow("Spearman, a constant")
        << "Spearman" << false << Rows { constant } << Rows { ascending }
        << prefix + "1 of 1 pairs of variables (zero variance: 1)";
    // Two complete pairs leave no degree of freedom for the p-value.
    QTest::newRow("pairwise complete, two pairs left")
        << "Pearson (pairwise complete method)" << true
        << Rows { { notANumber, notANumber, notANumber, 4, 5 } } << Rows { ascending }
        << prefix + "1 of 1 pairs of variables (too few values: 1)";
    // The -inf pair is dropped: four pairs on a line, r = 1.
    QTest::newRow("pairwise complete drops -inf")
        << "Pearson (pairwise complete method)" << true << Rows { logOfZero } << Rows { ascending }
        << QString();
    // With permutations the distance tests drop only the pairs with a NaN.
    QTest::newRow("distance correlation with permutations keeps -inf")
        << "Distance correlation (pairwise complete method)" << true << Rows { logOfZero }
        << Rows { ascending } << prefix + "1 of 1 pairs of variables (values not finite: 1)";
}

// The warning sums up all undefined pairs of a run in one line, with counts by cause. Each pair
// counts once: in the first row v0 against w1 has both an infinity and a constant and is listed as
// not finite, so 2 + 1 make the 3 of 4.
void TestCalculateDistanceMatrixWorker::notANumberPairsAreCountedInOneWarning()
{
    QFETCH(QString, measure);
    QFETCH(bool, pValues);
    QFETCH(Rows, rows1);
    QFETCH(Rows, rows2);
    QFETCH(QString, warning);

    const QStringList items { "a", "b", "c", "d", "e" };
    const Outcome outcome = runWorker(parametersOver(makeDataset("D1", items, rows1),
        makeDataset("D2", items, rows2, "w"), measure, pValues, 100));
    QVERIFY(outcome.run.finished);
    QStringList notANumberLines;
    // Other warnings are let through; only lines about pairs that are not a number are collected.
    for (const QString &line : outcome.run.linesOfType(LogListModel::Warning))
        if (line.contains(QLatin1String("not a number")))
            notANumberLines.append(line);
    // Comparing lists rather than searching for the text also fails on a second such line, and on
    // any such line where none is expected.
    QCOMPARE(notANumberLines, warning.isEmpty() ? QStringList() : QStringList { warning });
    // The tables keep their cells.
    QVERIFY(tableAt(outcome.run, 0));
    // Undefined pairs are warned about but not left out: there is still one row for each variable
    // of dataset 1.
    QCOMPARE(tableAt(outcome.run, 0)->data().count(), rows1.count());
}

QTEST_MAIN(TestCalculateDistanceMatrixWorker)
#include "tst_calculatedistancematrixworker.moc"
