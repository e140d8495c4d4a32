/*
 * Drives the compare samples worker through whole runs and checks the log lines, results and
 * progress rows it leaves, plus its count of possible permutations. Most tests build a small
 * annotated fixture, turn it into a parameter record and change what the case needs. The record
 * goes to run(), which starts an observed worker and collects its signals into one Outcome. Log
 * lines and announced results share one ordered list there, so a test can check what came before
 * what. The permutation count is tested apart, by calling the worker's function directly.
 */
#include "../io/recordedworkerrun.h"
#include "comparesamplesfixture.h"
#include "comparesamplesnames.h"
#include "comparesamplesworkerclass.h"

#include "basestatisticaltest.h"
#include "result.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

using Worker = CompareSamplesWorkerClass;
using Edit = std::function<void(Worker::Parameters &)>;
// Lets a std::function travel as test data: addColumn<Edit> and QFETCH need the type known to Qt's
// meta-type system. The macro has to stand at global scope, so it comes before the unnamed
// namespace.
Q_DECLARE_METATYPE(Edit)

namespace {

// Serves as process name and as expected result name. The worker also picks its checks by the
// process name: with the categorical one it asks for category identifiers, with this one it runs
// without them.
const QString title = QStringLiteral("Samples comparison (continuous)");

// Student T over samples A and B of "group", every variable and item of the fixture selected.
Worker::Parameters parametersFor(const CompareSamplesFixture &fixture)
{
    // The record passes the worker's checks as it stands, so a test changes just the fields its
    // case is about. Subset, pair and strata labels stay unset here.
    Worker::Parameters p;
    p.baseDataset = fixture.make();
    p.nameOfProcess = title;
    p.orientation = BaseMatrix::row;
    p.selectedVariableIdentifiersAndIndexes = allOf(fixture.variables);
    p.selectedItemIdentifiersAndIndexes = allOf(fixture.items);
    p.annotationLabelDefiningItemSamples = QStringLiteral("group");
    p.itemSampleIdentifiers = QStringList { "A", "B" };
    p.nameOfStatisticalTest = QStringLiteral("Student T");
    // The prototype must belong to the name set just above. A test that selects another
    // statistical test has to create it anew, as the Bartlett row does.
    p.baseStatisticalTest
        = CompareSamplesNames::createStatisticalTestPrototype(p.nameOfStatisticalTest);
    p.nameOfMetaAnalysisApproach = QStringLiteral("Fisher's method");
    p.falseDiscoveryRate = 5;
    p.confidenceLevel = 80;
    p.numberOfPermutations = 1000;
    return p;
}

// Items i0.. with the given "group", "batch" and "pair" values; an empty list leaves the label out.
CompareSamplesFixture itemsFixture(
    const QStringList &samples, const QStringList &subsets, const QStringList &pairs)
{
    // The lists run parallel to the items, so a non-empty one needs as many entries as samples.
    // Samples A, B with subsets x, y make i0 an A in x and i1 a B in y.
    CompareSamplesFixture fixture;
    fixture.variables = QStringList { "v0" };
    fixture.items = numbered(QStringLiteral("i"), samples.count());
    fixture.itemAnnotations.append({ QStringLiteral("group"), samples });
    if (!subsets.isEmpty())
        fixture.itemAnnotations.append({ QStringLiteral("batch"), subsets });
    if (!pairs.isEmpty())
        fixture.itemAnnotations.append({ QStringLiteral("pair"), pairs });
    return fixture;
}

// Holds what one run leaves behind, so a test can look at it after the worker is gone. It is
// filled from two sides: run() adds the signals and the recorded run, ObservedWorker copies the
// worker's own fields.
struct Outcome
{
    RecordedRun run;
    // Log lines as "<type>|<text>" and the announced results as "result|<name>", in order.
    QStringList events;
    QList<QSharedPointer<Result>> results;
    // Subsets still in the worker's parameters after doWork. A removed subset is gone from here
    // but can keep its entry in assignments.
    QStringList itemSubsetIdentifiers;
    QHash<QString, Worker::ItemAssignments> assignments;

    QStringList eventsBut(LogListModel::Type type) const
    {
        QStringList kept;
        // The bar is part of the prefix, so type 1 would not match a line of type 10. Result lines
        // start with "result|" and are therefore kept whatever the type.
        const QString prefix = QString::number(int(type)) + QLatin1Char('|');
        for (const QString &event : events)
            if (!event.startsWith(prefix))
                kept.append(event);
        return kept;
    }
};

// Keeps what doWork leaves behind, before the run deletes the worker.
class ObservedWorker : public Worker
{
public:
    ObservedWorker(Worker::Parameters *parameters, Outcome *outcome)
        : Worker(nullptr, parameters)
        , d_outcome(outcome)
    {
    }

    void doWork() override
    {
        // The base call has to come first, since it shortens the subset list and fills the
        // assignments. The copies are also made when the run stopped at a failed check.
        Worker::doWork();
        d_outcome->itemSubsetIdentifiers = d_parameters.itemSubsetIdentifiers;
        d_outcome->assignments = d_itemSubsetIdentifierToItemAssignments;
    }

private:
    // Not owned. The Outcome has to outlive doWork; run() keeps it on its stack until runRecorded
    // is back.
    Outcome *d_outcome;
};

// Takes the record by value, so the worker gets the address of a separate copy and the caller can
// still compare its own record afterwards. The worker is not deleted here because the run does
// that.
Outcome run(Worker::Parameters parameters)
{
    Outcome outcome;
    auto *worker = new ObservedWorker(&parameters, &outcome);
    // Direct connections call the lambdas in the emitting thread at the moment of the signal. That
    // keeps log lines and results in their true order without an event loop. Both connections must
    // exist before the run starts, or early lines would be lost.
    QObject::connect(
        worker, &BaseWorkerClass::appendLogItem, worker,
        [&outcome](LogListModel::Type type, const QString &text) {
            outcome.events.append(QString::number(int(type)) + QLatin1Char('|') + text);
        },
        Qt::DirectConnection);
    QObject::connect(
        worker, &BaseWorkerClass::resultAvailable, worker,
        [&outcome](Result *result) {
            // The shared pointer takes over the raw pointer, so the result is deleted with the
            // last Outcome that holds it.
            outcome.results.append(QSharedPointer<Result>(result));
            outcome.events.append(QStringLiteral("result|") + result->name());
        },
        Qt::DirectConnection);
    outcome.run = runRecorded(worker);
    return outcome;
}

// The counts appear in the order given, which has to be that of the selected samples. With
// forSubset("x"), A = 3 and B = 3 the line is: 0|for item subset "x": item sample assignment
// summary -> ["A", n = 3] ["B", n = 3]
QString summary(const QString &prefix, const QList<QPair<QString, int>> &counts)
{
    QString text
        = QStringLiteral("0|") + prefix + QStringLiteral("item sample assignment summary ->");
    for (const auto &count : counts)
        text += QStringLiteral(" [\"%1\", n = %2]").arg(count.first).arg(count.second);
    return text;
}

// The minimum of 2 and the test name are fixed in the text, so this helper fits just the cases
// that run Student T.
QString notEnough(const QString &prefix, const QString &sample)
{
    return QStringLiteral("1|") + prefix + QStringLiteral("there are not enough items in sample \"")
        + sample
        + QStringLiteral("\", a minimum of 2 is required for statistical test \"Student T\"");
}

// Expected after each complaint about a subset, so a subset with two complaints gets this line
// twice.
QString removing(const QString &subset)
{
    return QStringLiteral("1|removing item subset \"%1\" for further analysis").arg(subset);
}

// A bare prefix without a type: the caller puts "0|" or "1|" in front of it, as summary and
// notEnough do.
QString forSubset(const QString &subset)
{
    return QStringLiteral("for item subset \"%1\": ").arg(subset);
}

} // namespace

// Qt Test runs a slot once per row of the table built by the slot of the same name plus _data. The
// slot without such a partner runs once.
class TestCompareSamplesWorker : public QObject
{
    Q_OBJECT

private slots:
    void failedCheckIsTheOnlyLine_data();
    void failedCheckIsTheOnlyLine();
    void parametersAreLoggedAfterTheResult_data();
    void parametersAreLoggedAfterTheResult();
    void validationLinesRunFromTheLastSubset_data();
    void validationLinesRunFromTheLastSubset();
    void assignmentsKeepRemovedSubsetsAndCodeByPosition();
    void numberOfPossiblePermutations_data();
    void numberOfPossiblePermutations();
};

// Each row spoils a valid record with one edit and names the single error line expected. The
// lambdas are wrapped in Edit because the table checks each value's type against its column, and a
// bare lambda has a type of its own.
void TestCompareSamplesWorker::failedCheckIsTheOnlyLine_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("line");

    QTest::newRow("missing export directory")
        << Edit([](Worker::Parameters &p) { p.exportDirectory = QStringLiteral("/nonexistent/x"); })
        << "no valid export directory : \"/nonexistent/x\"";
    // A record built without a dataset: the parameter echo would read its name.
    QTest::newRow("null dataset") << Edit([](Worker::Parameters &p) { p.baseDataset.reset(); })
                                  << "no dataset selected";
    QTest::newRow("no variables") << Edit([](Worker::Parameters &p) {
        p.selectedVariableIdentifiersAndIndexes = {};
    }) << "no variables selected";
    QTest::newRow("no items") << Edit([](Worker::Parameters &p) {
        p.selectedItemIdentifiersAndIndexes = {};
    }) << "no items selected";
    // Names are matched with their case: "student t" is refused although "Student T" exists.
    QTest::newRow("typed test name without prototype") << Edit([](Worker::Parameters &p) {
        p.nameOfStatisticalTest = QStringLiteral("student t");
        p.baseStatisticalTest.reset();
    }) << "invalid statistical test selected: \"student t\"";
    // The dialog keeps an earlier prototype when a name outside the ten is typed afterwards.
    QTest::newRow("typed test name over a kept prototype") << Edit([](Worker::Parameters &p) {
        p.nameOfStatisticalTest = QStringLiteral("student t");
    }) << "invalid statistical test selected: \"student t\"";
    // The bounds in the message depend on the chosen test: Student T takes exactly two samples,
    // while the row below shows a far higher maximum.
    QTest::newRow("three samples for a two-sample test")
        << Edit([](Worker::Parameters &p) {
               p.itemSampleIdentifiers = QStringList { "A", "B", "C" };
           })
        << "invalid number of sample identifiers selected: 3; statistical test \"Student T\" "
           "requires a minimum of 2 and a maximum of 2";
    // The name in the message comes from the test object and not from nameOfStatisticalTest, so
    // the expected text has to follow the object's own spelling.
    QTest::newRow("one sample, named by the class")
        << Edit([](Worker::Parameters &p) {
               p.nameOfStatisticalTest = QStringLiteral("Bartlett chi-squared");
               p.baseStatisticalTest
                   = CompareSamplesNames::createStatisticalTestPrototype(p.nameOfStatisticalTest);
               p.itemSampleIdentifiers = QStringList { "A" };
           })
        << "invalid number of sample identifiers selected: 1; statistical test \"Barlett "
           "chi-squared\" requires a minimum of 2 and a maximum of 2147483647";
    // Setting the label switches subsets on, and a single identifier is then too few. The next row
    // passes this check with x and y to reach the one for the approach.
    QTest::newRow("one item subset") << Edit([](Worker::Parameters &p) {
        p.annotationLabelDefiningItemSubsets = QStringLiteral("batch");
        p.itemSubsetIdentifiers = QStringList { "x" };
    }) << "minimum of two item subset identifiers need to be selected";
    QTest::newRow("unknown meta-analysis approach") << Edit([](Worker::Parameters &p) {
        p.annotationLabelDefiningItemSubsets = QStringLiteral("batch");
        p.itemSubsetIdentifiers = QStringList { "x", "y" };
        p.nameOfMetaAnalysisApproach = QStringLiteral("x");
    }) << "invalid meta-analysis approach selected: \"x\"";
    QTest::newRow("one stratum") << Edit([](Worker::Parameters &p) {
        p.annotationLabelDefiningStrataIdentifiers = QStringLiteral("batch");
        p.strataIdentifiers = QStringList { "x" };
    }) << "minimum of two strata identifiers need to be selected";
    // Changing the process name is enough here, since the base record selects no categories.
    QTest::newRow("categorical without categories") << Edit([](Worker::Parameters &p) {
        p.nameOfProcess = QStringLiteral("Compare samples (categorical)");
    }) << "no category identifiers selected";
}

void TestCompareSamplesWorker::failedCheckIsTheOnlyLine()
{
    QFETCH(Edit, edit);
    QFETCH(QString, line);

    // The fixture carries "group" and "batch", so an edit can point the subset or strata label at
    // a real annotation.
    Worker::Parameters parameters
        = parametersFor(itemsFixture({ "A", "A", "B", "B" }, { "x", "x", "y", "y" }, {}));
    edit(parameters);
    const Outcome outcome = run(parameters);
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.run.title, parameters.nameOfProcess);
    // Comparing the whole list shows that no parameter line, result or second error came along.
    // The empty progress list shows that the checks end the run before a progress row starts.
    QCOMPARE(outcome.events, QStringList { QStringLiteral("2|") + line });
    QVERIFY(outcome.run.progress.isEmpty());
}

// The rows cover lines that depend on the record: the directory adds one at the end, the fields
// set by hand add four further up.
void TestCompareSamplesWorker::parametersAreLoggedAfterTheResult_data()
{
    QTest::addColumn<bool>("toDirectory");
    QTest::addColumn<bool>("byHand");
    QTest::newRow("result item") << false << false;
    QTest::newRow("export directory") << true << false;
    QTest::newRow("pairs, strata and categories set by hand") << false << true;
}

void TestCompareSamplesWorker::parametersAreLoggedAfterTheResult()
{
    QFETCH(bool, toDirectory);
    QFETCH(bool, byHand);

    // Created for every row but used just by the directory one. It must outlive the run, since the
    // folder is removed with the object.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    CompareSamplesFixture fixture;
    fixture.variables = numbered(QStringLiteral("v"), 3);
    fixture.items = numbered(QStringLiteral("i"), 8);
    // A and B alternate within blocks of four, so x and y each hold two items of both samples and
    // meet the minimum of 2 for Student T.
    fixture.itemAnnotations = { { "group", { "A", "B", "A", "B", "A", "B", "A", "B" } },
        { "batch", { "x", "x", "x", "x", "y", "y", "y", "y" } } };
    Worker::Parameters p = parametersFor(fixture);
    p.annotationLabelDefiningItemSubsets = QStringLiteral("batch");
    p.itemSubsetIdentifiers = QStringList { "x", "y" };
    p.performMultivariatePermutationTest = true;
    p.annotationLabelsDefiningAnnotationValuesForVariables = QStringList { "Symbol" };
    if (toDirectory)
        p.exportDirectory = directory.path();
    // The fixture has no "pair" or "stratum" annotation and the process is the continuous one. The
    // lines are expected all the same, because the log repeats the record's fields whatever the
    // items carry.
    if (byHand) {
        p.annotationLabelDefiningPairedItems = QStringLiteral("pair");
        p.annotationLabelDefiningStrataIdentifiers = QStringLiteral("stratum");
        p.strataIdentifiers = QStringList { "s", "t" };
        p.selectedCategoryIdentifiers = QStringList { "up", "down" };
    }

    const Outcome outcome = run(p);
    QVERIFY(outcome.run.finished);

    // Built in the order in which the worker logs, so optional lines have to be added at their own
    // place and not at the end.
    QStringList expected { "dataset: \"D\"", "orientation: row", "number of variables selected: 3",
        "number of items selected: 8", "annotation label defining item samples: \"group\"",
        "item sample identifiers = \"A\", \"B\"" };
    if (byHand)
        expected << "annotation label defining paired items: \"pair\"";
    expected << "annotation label defining item subsets: \"batch\""
             << "item subset identifiers: \"x\", \"y\"";
    if (byHand)
        expected << "annotation label defining strata identifiers: \"stratum\""
                 << "strata identifiers: \"s\", \"t\""
                 << "selected category identifiers: \"up\", \"down\"";
    expected << "name of statistical test selected: \"Student T\""
             << "multivariate permutation test: false discovery rate = 5%"
             << "multivariate permutation test: confidence interval = 80%"
             << "multivariate permutation test: number of permutations = 1000"
             << "annotation labels defining annotation values for selected variables = \"Symbol\"";
    if (toDirectory)
        expected << QStringLiteral("export directory: \"%1\"").arg(directory.path());

    QCOMPARE(outcome.run.linesOfType(LogListModel::Parameter), expected);
    // With a directory no result is announced, so the order check applies to the other rows alone.
    // There the result is event 0 and the first parameter line, of type 3, is event 1.
    QCOMPARE(outcome.results.count(), toDirectory ? 0 : 1);
    if (!toDirectory) {
        QCOMPARE(outcome.events.first(), QStringLiteral("result|") + title);
        QVERIFY(outcome.events.at(1).startsWith(QLatin1String("3|dataset: ")));
    }
}

// Position n in samples, subsets and pairs describes item n, while selectedSamples and
// selectedSubsets are the worker's choice lists. The column lines leaves out parameter lines and
// the first event; remaining is the subset list left in the parameters.
void TestCompareSamplesWorker::validationLinesRunFromTheLastSubset_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QStringList>("selectedSamples");
    QTest::addColumn<QStringList>("subsets");
    QTest::addColumn<QStringList>("selectedSubsets");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("remaining");

    const QStringList ab { "A", "B" };
    const QString studentT = QStringLiteral("Student T");
    const QList<QPair<QString, int>> threeAndThree { { "A", 3 }, { "B", 3 } };

    // Without a subset label all items are checked as one group: the message has no subset prefix,
    // and remaining still holds one entry.
    QTest::newRow("no subset label")
        << studentT << QStringList { "A", "B", "A", "B", "A", "B" } << ab << QStringList()
        << QStringList() << QStringList() << QStringList { summary(QString(), threeAndThree) }
        << QStringList { "" };
    // y holds A twice and B once, so B falls short of 2 and y goes. x is checked second, has three
    // of each and stays.
    QTest::newRow("one item of B in the last subset")
        << studentT << QStringList { "A", "A", "A", "B", "B", "B", "A", "A", "B" } << ab
        << QStringList { "x", "x", "x", "x", "x", "x", "y", "y", "y" } << QStringList { "x", "y" }
        << QStringList()
        << QStringList { notEnough(forSubset("y"), "B"), removing("y"),
               summary(forSubset("x"), threeAndThree) }
        << QStringList { "x" };
    // z has no item in A or in B. The check goes on after the first short sample, so both are
    // reported and the removal line comes twice.
    QTest::newRow("subset carried by no item")
        << studentT << QStringList { "A", "A", "A", "B", "B", "B" } << ab
        << QStringList { "x", "x", "x", "x", "x", "x" } << QStringList { "x", "z" } << QStringList()
        << QStringList { notEnough(forSubset("z"), "A"), removing("z"),
               notEnough(forSubset("z"), "B"), removing("z"),
               summary(forSubset("x"), threeAndThree) }
        << QStringList { "x" };
    // x holds A, A, B and y holds A, B, B, so each is short in a different sample. Once no subset
    // is left, an error of type 2 closes the log.
    QTest::newRow("every subset removed")
        << studentT << QStringList { "A", "A", "B", "A", "B", "B" } << ab
        << QStringList { "x", "x", "x", "y", "y", "y" } << QStringList { "x", "y" } << QStringList()
        << QStringList { notEnough(forSubset("y"), "A"), removing("y"),
               notEnough(forSubset("x"), "B"), removing("x"),
               "2|no more valid data left to perform samples comparision" }
        << QStringList();
    // In x, p1 sits on i0 and i1, both in sample A. p2 is missing in A as well, but the duplicate
    // is the one complaint expected for x.
    QTest::newRow("pair twice in one sample")
        << studentT << QStringList { "A", "A", "B", "B", "A", "B", "A", "B", "A", "B" } << ab
        << QStringList { "x", "x", "x", "x", "y", "y", "y", "y", "y", "y" }
        << QStringList { "x", "y" }
        << QStringList { "p1", "p1", "p1", "p2", "q1", "q1", "q2", "q2", "q3", "q3" }
        << QStringList { summary(forSubset("y"), threeAndThree),
               "0|" + forSubset("y") + "number of paired samples identified is 3",
               "1|" + forSubset("x")
                   + "item pair identifier \"p1\" was detected more than once for item sample "
                     "identifier \"A\"",
               removing("x") }
        << QStringList { "y" };
    // The selection is y, x, so x is checked first: the order follows the selection, not the
    // names. x has B just once, below the minimum of 2, yet the expected line is about the pair,
    // so that check decides before the sample sizes do.
    QTest::newRow("pair missing in a sample")
        << studentT << QStringList { "A", "B", "A", "A", "B", "A", "B" } << ab
        << QStringList { "x", "x", "x", "y", "y", "y", "y" } << QStringList { "y", "x" }
        << QStringList { "p1", "p1", "p2", "q1", "q1", "q2", "q2" }
        << QStringList { "1|" + forSubset("x")
                   + "item pair identifier \"p2\" was not detected for item sample identifier "
                     "\"B\"",
               removing("x"), summary(forSubset("y"), { { "A", 2 }, { "B", 2 } }),
               "0|" + forSubset("y") + "number of paired samples identified is 2" }
        << QStringList { "y" };
    // p2 is carried by C alone: the lowest sample without it is A.
    QTest::newRow("pair missing in two samples")
        << QStringLiteral("Kruskal-Wallis chi-squared") << QStringList { "A", "B", "C", "C" }
        << QStringList { "A", "B", "C" } << QStringList() << QStringList()
        << QStringList { "p1", "p1", "p1", "p2" }
        << QStringList { "1|item pair identifier \"p2\" was not detected for item sample "
                         "identifier \"A\"",
               "2|no more valid data left to perform samples comparision" }
        << QStringList();
    // p2 has its B item before its A item, which is fine: a pair needs one item in each sample, in
    // whatever order.
    QTest::newRow("valid pairs without subset label")
        << studentT << QStringList { "A", "B", "B", "A", "A", "B" } << ab << QStringList()
        << QStringList() << QStringList { "p1", "p1", "p2", "p2", "p3", "p3" }
        << QStringList { summary(QString(), threeAndThree),
               "0|number of paired samples identified is 3" }
        << QStringList { "" };
}

void TestCompareSamplesWorker::validationLinesRunFromTheLastSubset()
{
    QFETCH(QString, test);
    QFETCH(QStringList, samples);
    QFETCH(QStringList, selectedSamples);
    QFETCH(QStringList, subsets);
    QFETCH(QStringList, selectedSubsets);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, remaining);

    Worker::Parameters p = parametersFor(itemsFixture(samples, subsets, pairs));
    // Test name, prototype and samples are replaced together so that they agree with each other.
    p.nameOfStatisticalTest = test;
    p.baseStatisticalTest = CompareSamplesNames::createStatisticalTestPrototype(test);
    p.itemSampleIdentifiers = selectedSamples;
    // Follows the condition in itemsFixture, so the label is set exactly when the items carry the
    // annotation.
    if (!subsets.isEmpty())
        p.annotationLabelDefiningItemSubsets = QStringLiteral("batch");
    p.itemSubsetIdentifiers = selectedSubsets;
    if (!pairs.isEmpty())
        p.annotationLabelDefiningPairedItems = QStringLiteral("pair");

    const Outcome outcome = run(p);
    QVERIFY(outcome.run.finished);
    // mid(1) drops the announced result, which comes before the log lines when no export directory
    // is set.
    QCOMPARE(outcome.eventsBut(LogListModel::Parameter).mid(1), lines);
    QCOMPARE(outcome.itemSubsetIdentifiers, remaining);

    // Row 0 is closed before the engine, whose rows follow; with nothing left it stays open.
    QStringList progress { "start 0 Obtaining sample annotations 0 0", "stop 0",
        "start 0 Validating item annotations 0 0" };
    if (!remaining.isEmpty())
        progress << "stop 0";
    // With nothing left the whole list is compared, so an engine row that started anyway would
    // fail the test.
    const QStringList seen
        = remaining.isEmpty() ? outcome.run.progress : QStringList(outcome.run.progress.mid(0, 4));
    QCOMPARE(seen, progress);
}

void TestCompareSamplesWorker::assignmentsKeepRemovedSubsetsAndCodeByPosition()
{
    CompareSamplesFixture fixture;
    fixture.variables = QStringList { "v0" };
    fixture.items = numbered(QStringLiteral("i"), 10);
    // x is left with i0, i1, i2 and i8, as i3 is a C. y gets i4, i5 and i6 and holds A just once,
    // which is too few.
    fixture.itemAnnotations = { { "group", { "A", "B", "A", "C", "B", "A", "B", "A", "B", "A" } },
        { "batch", { "x", "x", "x", "x", "y", "y", "y", "z", "x", "x" } } };
    Worker::Parameters p = parametersFor(fixture);
    // B first: B is code 0, A code 1. C and z are not selected, nor is item i9.
    p.itemSampleIdentifiers = QStringList { "B", "A" };
    p.annotationLabelDefiningItemSubsets = QStringLiteral("batch");
    p.itemSubsetIdentifiers = QStringList { "x", "y" };
    p.selectedItemIdentifiersAndIndexes
        = qMakePair(numbered(QStringLiteral("i"), 9), QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 });

    const Outcome outcome = run(p);
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.itemSubsetIdentifiers, QStringList { "x" });
    QCOMPARE(outcome.eventsBut(LogListModel::Parameter).mid(1),
        QStringList({ notEnough(forSubset("y"), "A"), removing("y"),
            summary(forSubset("x"), { { "B", 2 }, { "A", 2 } }) }));

    // y has left the subset list but keeps its assignment, so code that walks this hash also meets
    // removed subsets. The unselected z has no entry.
    QCOMPARE(outcome.assignments.keys().count(), 2);
    const Worker::ItemAssignments x = outcome.assignments.value("x");
    // The first tuple entry holds item indexes, the second the sample codes in step with them: i0
    // is A and gives 1, i1 is B and gives 0, i2 gives 1, i8 gives 0.
    QCOMPARE(std::get<0>(x), QList<int>({ 0, 1, 2, 8 }));
    QCOMPARE(std::get<1>(x), QVector<unsigned int>({ 1, 0, 1, 0 }));
    // This run sets neither a pair nor a strata label, and both further entries stay empty.
    QVERIFY(std::get<2>(x).isEmpty());
    QVERIFY(std::get<3>(x).isEmpty());
    QVERIFY(outcome.assignments.contains("y"));
    const Worker::ItemAssignments y = outcome.assignments.value("y");
    QCOMPARE(std::get<0>(y), QList<int>({ 4, 5, 6 }));
    QCOMPARE(std::get<1>(y), QVector<unsigned int>({ 0, 1, 0 }));
}

// Empty pair codes ask for the unpaired count, the factorial of all items divided by those of the
// samples. With pair codes the factorials are multiplied pair by pair.
void TestCompareSamplesWorker::numberOfPossiblePermutations_data()
{
    QTest::addColumn<QVector<unsigned int>>("sampleCodes");
    QTest::addColumn<QVector<unsigned int>>("pairCodes");
    QTest::addColumn<double>("expected");

    const auto repeated = [](QVector<unsigned int> pattern, int times) {
        QVector<unsigned int> codes;
        for (int i = 0; i < times; ++i)
            codes += pattern;
        return codes;
    };
    // counted(2, 3) gives 0, 0, 1, 1, 1, the codes of the first row.
    const auto counted = [](int zeros, int ones) {
        return QVector<unsigned int>(zeros, 0) + QVector<unsigned int>(ones, 1);
    };
    // Gives 0, 0, 1, 1 and so on up to 1099, 1099: 2200 codes, in step with { 0, 1 } repeated 1100
    // times.
    QVector<unsigned int> pairs1100;
    for (unsigned int pair = 0; pair < 1100; ++pair)
        pairs1100 << pair << pair;

    // By hand: 5! / (2! 3!) = 10, and 2!^2 = 4 within two pairs.
    QTest::newRow("two samples") << QVector<unsigned int> { 0, 0, 1, 1, 1 }
                                 << QVector<unsigned int>() << 10.0;
    QTest::newRow("two pairs") << QVector<unsigned int> { 0, 1, 0, 1 }
                               << QVector<unsigned int> { 0, 0, 1, 1 } << 4.0;
    // Running double products as described, recomputed in Python 3: 171! overflows while
    // 85! 86! = 6.8e258 does not; 200! and 100! 100! both overflow; 25! / (2! 23!) rounds below
    // 300; 2!^1100 exceeds the double range.
    QTest::newRow("numerator overflows")
        << counted(85, 86) << QVector<unsigned int>() << std::numeric_limits<double>::max();
    // An infinite numerator over an infinite denominator gives NaN. The row above expects the
    // largest finite double and the paired row infinity, so a caller can meet three different
    // answers beyond the range.
    QTest::newRow("both overflow")
        << counted(100, 100) << QVector<unsigned int>() << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("rounded product")
        << counted(2, 23) << QVector<unsigned int>() << 299.99999999999994;
    QTest::newRow("paired beyond range")
        << repeated({ 0, 1 }, 1100) << pairs1100 << std::numeric_limits<double>::infinity();
}

void TestCompareSamplesWorker::numberOfPossiblePermutations()
{
    QFETCH(QVector<unsigned int>, sampleCodes);
    QFETCH(QVector<unsigned int>, pairCodes);
    QFETCH(double, expected);

    // The function is static, so no worker is needed. NaN is unequal even to itself, which is why
    // the row expecting it is tested with isnan.
    const double result = Worker::numberOfPossiblePermutations(sampleCodes, pairCodes);
    // Exact: QCOMPARE on doubles would forgive the last bit.
    const bool same = std::isnan(expected) ? std::isnan(result) : result == expected;
    // 17 significant digits tell any two doubles apart, so a difference in the last bit can be
    // read from the message.
    QVERIFY2(same, qPrintable(QString::number(result, 'g', 17)));
}

// A QCoreApplication is enough, as no widget is created. The .moc include has to follow because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCompareSamplesWorker)
#include "tst_comparesamplesworker.moc"
