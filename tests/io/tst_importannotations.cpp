/*
 * Runs the annotation import on small files and checks what it logs, which labels and values it
 * leaves in the dataset, and how often it signals the begin and end of a change. Most tests take a
 * fresh dataset from twoByTwo, fill the parameters with defaults, change the few that matter and
 * hand a new worker to runWorker, whose record they compare. A refusal before the change begins
 * gives no signals; once begun, a change is also ended, and a failed or interrupted import takes
 * its own labels back. The last test goes through ProcessControler instead, to see what a view can
 * read while the signals are handled.
 */
#include "hangguard.h"
#include "importtesthelpers.h"

#include "annotations.h"
#include "basedataset.h"
#include "dataset.h"
#include "header.h"
#include "importannotationsworkerclass.h"
#include "processcontroler.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using Parameters = ImportAnnotationsWorkerClass::Parameters;

namespace {

// A dataset with rows g1, g2 and columns s1, s2.
QSharedPointer<BaseDataset> twoByTwo()
{
    QSharedPointer<BaseDataset> dataset(new Dataset<double>(nullptr));
    // The names matter more than the numbers in this dataset: the tests look up annotations by g1,
    // g2, s1 and s2 and do not read the matrix values.
    dataset->header(BaseMatrix::column)
        .append(QStringList { QStringLiteral("s1"), QStringLiteral("s2") });
    dataset->appendVector<QString>(QStringLiteral("g1"),
        QVector<QString> { QStringLiteral("1"), QStringLiteral("2") }, BaseMatrix::row);
    dataset->appendVector<QString>(QStringLiteral("g2"),
        QVector<QString> { QStringLiteral("3"), QStringLiteral("4") }, BaseMatrix::row);
    return dataset;
}

Parameters defaults(const QSharedPointer<BaseDataset> &dataset, const QString &path)
{
    Parameters p;
    p.dataset = dataset;
    p.orientation = BaseMatrix::row;
    p.pathToFile = path;
    p.lineNumberOfHeader = 1;
    p.lineNumberOfFirstDataLine = 2;
    // With -1 the import reads up to the end of the file, and a run that gets there logs the
    // endOfFile line.
    p.lineNumberOfLastDataLine = -1;
    p.delimiterType = SelectDelimiterBuildingBlockWidget::Tab;
    // These are two characters, a backslash and a t, not a tab character.
    p.delimiter = QStringLiteral("\\t");
    // Column indexes count from 0, unlike the line numbers above. A test with another header can
    // leave the label texts here as they are, as columnAnnotations does.
    p.indexAndLabelOfColumnDefiningRowIdentifiers = { 0, QStringLiteral("id") };
    p.indexAndLabelOfColumnDefiningFirstDataColumn = { 1, QStringLiteral("group") };
    // The distance between the first and second data columns is the step by which annotation
    // columns are picked: from 1 to 2 gives step 1, so the columns from 1 onwards are all read.
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { 2, QStringLiteral("batch") };
    return p;
}

QString value(const QSharedPointer<BaseDataset> &dataset, BaseMatrix::Orientation orientation,
    const char *identifier, const char *label)
{
    const QVariant stored
        = dataset->annotations(orientation).value(QLatin1String(identifier), QLatin1String(label));
    // Keeps an annotation that was never set apart from one stored as an empty text, which comes
    // back as an empty string.
    return stored.isValid() ? stored.toString() : QStringLiteral("<none>");
}

// Only g1 occurs both here and in twoByTwo: g9 is no row of the dataset, and g2 has no line in the
// file.
const QByteArray exampleFile("id\tgroup\tbatch\ng1\tA\t1\ng9\tB\t2\n");
// The number before the bar differs with the outcome: in these tests a run whose lines all start
// with 1 carries on to its end, while a line starting with 2 comes from an import that gave up.
const QString endOfFile = QStringLiteral("1|could not read until last data line requested");
const QString noLineFeed = QStringLiteral(
    "1|the file holds carriage returns but no line feed: its lines end with a carriage return "
    "alone (classic Mac OS line ends), which is not read as a line end, so they were read as one "
    "line; convert the line ends to line feeds (for example tr '\\r' '\\n' < file.txt > "
    "converted.txt, or save the file again with Unix or Windows line ends) and import the "
    "converted file");

} // namespace

class TestImportAnnotations : public QObject
{
    Q_OBJECT

private slots:
    void example();
    void reimportChangesNothing();
    void discordantValueStays();
    void longValuesAreQuotedInPart();
    void carriageReturnsOnly();
    void caseSensitiveLabelsAndIdentifiers();
    void customDelimiterFollowsTheCaseChoice_data();
    void customDelimiterFollowsTheCaseChoice();
    void countErrorRemovesOnlyThisImportsLabels();
    void refusalsBeforeTheBegin_data();
    void refusalsBeforeTheBegin();
    void pairedSignals_data();
    void pairedSignals();
    void interruptionMidFile();
    void columnAnnotations();
    void beginSignalWaitsForTheGui();

private:
    // Shared by the tests and removed with the test object. Some names, such as a.txt and c.txt,
    // are used by more than one test, so each test writes its file again before it runs the
    // worker.
    QTemporaryDir d_dir;
};

void TestImportAnnotations::example()
{
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    Parameters p = defaults(dataset, writeFixture(d_dir, QStringLiteral("a.txt"), exampleFile));
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    // The unknown identifier g9 is passed over without a line in the log.
    QCOMPARE(run.lines, QStringList { endOfFile });
    QCOMPARE(dataset->annotations(BaseMatrix::row).labels(),
        (QStringList { QStringLiteral("group"), QStringLiteral("batch") }));
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "group"), QStringLiteral("A"));
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "batch"), QStringLiteral("1"));
    // g2 is a row without a line in the file, g9 a line without a row in the dataset; neither gets
    // a value.
    QCOMPARE(value(dataset, BaseMatrix::row, "g2", "group"), QStringLiteral("<none>"));
    QCOMPARE(value(dataset, BaseMatrix::row, "g9", "group"), QStringLiteral("<none>"));
    QCOMPARE(run.begins, 1);
    QCOMPARE(run.ends, 1);
    // twoByTwo sets no name, so the title shows the default one.
    QCOMPARE(run.parameters.first(),
        QStringLiteral("import row annotations for dataset \"New dataset\""));

    // Only the first annotation column without a second one.
    QSharedPointer<BaseDataset> other = twoByTwo();
    p = defaults(other, p.pathToFile);
    // Without a second data column the step is the number of header tokens. Here that is 3, so
    // after column 1 the next would be 4, past the end of the line, and "batch" is not read.
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    QCOMPARE(other->annotations(BaseMatrix::row).labels(), QStringList { QStringLiteral("group") });
}

void TestImportAnnotations::reimportChangesNothing()
{
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    Parameters p = defaults(dataset, writeFixture(d_dir, QStringLiteral("a.txt"), exampleFile));
    runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    // The second run meets the labels and values of the first. Labels already there are reported,
    // but equal values are not discordant, so no line about a value follows.
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    QCOMPARE(run.lines,
        (QStringList {
            QStringLiteral("1|annotation label \"group\" is allready present in row annotations"),
            QStringLiteral("1|annotation label \"batch\" is allready present in row annotations"),
            endOfFile }));
    QCOMPARE(dataset->annotations(BaseMatrix::row).labels(),
        (QStringList { QStringLiteral("group"), QStringLiteral("batch") }));
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "group"), QStringLiteral("A"));
}

void TestImportAnnotations::discordantValueStays()
{
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    // The first line for g1 sets A, the second disagrees with C and is logged, and the third
    // repeats A and passes silently. The last line gives g2 an empty token.
    Parameters p = defaults(dataset,
        writeFixture(d_dir, QStringLiteral("d.txt"), "id\tgroup\ng1\tA\ng1\tC\ng1\tA\ng2\t\n"));
    // This header has two tokens, so the default second data column, index 2, would lie outside
    // it.
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    QCOMPARE(run.lines,
        (QStringList { QStringLiteral("1|discordant annotation value for identifier \"g1\", label "
                                      "\"group\", value to set \"C\", current value \"A\""),
            endOfFile }));
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "group"), QStringLiteral("A"));
    // An empty token is stored as an empty text.
    QCOMPARE(value(dataset, BaseMatrix::row, "g2", "group"), QString());
}

// Values as long as a line are named by their first 200 characters and their length.
void TestImportAnnotations::longValuesAreQuotedInPart()
{
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    const QByteArray longValue(1000000, 'v');
    Parameters p = defaults(dataset,
        writeFixture(
            d_dir, QStringLiteral("long.txt"), "id\tgroup\ng1\tA\ng1\t" + longValue + "\n"));
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    // Only the long value is cut: 200 characters, an ellipsis and the full length of 1000000. The
    // short current value A is quoted whole, without a length.
    QCOMPARE(run.lines,
        (QStringList { QStringLiteral("1|discordant annotation value for identifier \"g1\", label "
                                      "\"group\", value to set \"")
                + QString(200, QLatin1Char('v')) + QChar(0x2026)
                + QStringLiteral("\" (1000000 characters), current value \"A\""),
            endOfFile }));
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "group"), QStringLiteral("A"));
}

// Classic Mac OS line ends: the header line holds the whole file, and the log says why.
void TestImportAnnotations::carriageReturnsOnly()
{
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    Parameters p = defaults(
        dataset, writeFixture(d_dir, QStringLiteral("cr.txt"), "id\tgroup\tbatch\rg1\tA\t1\r"));
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    // Split at the tabs, the single line gives five tokens, so the column indexes 0, 1 and 2 are
    // valid and the import goes ahead. It then finds no data line and reports the end of the file.
    QCOMPARE(run.lines, (QStringList { noLineFeed, endOfFile }));
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "group"), QStringLiteral("<none>"));

    // Too few tokens then: the warning comes before the refusal.
    QSharedPointer<BaseDataset> other = twoByTwo();
    // This file has no tab, so its only line is a single token and the import is refused before
    // the change begins.
    p = defaults(other, writeFixture(d_dir, QStringLiteral("cr1.txt"), "id\rg1\r"));
    run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    QCOMPARE(run.lines,
        (QStringList { noLineFeed, QStringLiteral("2|header line needs at least two columns") }));
    QCOMPARE(run.begins, 0);
}

void TestImportAnnotations::caseSensitiveLabelsAndIdentifiers()
{
    // Labels and identifiers that differ only in case are different ones when the choice says
    // case-sensitive: both labels are new, and G1 is no row of the dataset.
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    // If case were ignored, "sym" would repeat the label "Sym", and the G1 line would bring a
    // second, different value for g1. The log is therefore expected to hold nothing but the end of
    // the file.
    Parameters p = defaults(dataset,
        writeFixture(d_dir, QStringLiteral("c.txt"), "id\tSym\tsym\ng1\tA\ta\nG1\tB\tb\n"));
    p.indexAndLabelOfColumnDefiningFirstDataColumn = { 1, QStringLiteral("Sym") };
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { 2, QStringLiteral("sym") };
    p.caseSensitivity = Qt::CaseSensitive;
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    QCOMPARE(run.lines, QStringList { endOfFile });
    QCOMPARE(dataset->annotations(BaseMatrix::row).labels(),
        (QStringList { QStringLiteral("Sym"), QStringLiteral("sym") }));
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "Sym"), QStringLiteral("A"));
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "sym"), QStringLiteral("a"));
    QCOMPARE(value(dataset, BaseMatrix::row, "G1", "Sym"), QStringLiteral("<none>"));
}

void TestImportAnnotations::customDelimiterFollowsTheCaseChoice_data()
{
    // The choice travels as an int and is cast back to Qt::CaseSensitivity in the test.
    QTest::addColumn<int>("caseSensitivity");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("group");
    // By hand: "g1xAXb" is g1, AXb when only "x" splits, and g1, A, b when "X" does too; with
    // the one annotation column the column step is the header's two tokens, so A is its value.
    QTest::newRow("case-sensitive")
        << int(Qt::CaseSensitive) << QStringList { endOfFile } << QStringLiteral("AXb");
    QTest::newRow("case-insensitive")
        << int(Qt::CaseInsensitive)
        << QStringList { QStringLiteral("1|the number of tokens read at line 2 is unequal to the "
                                        "2 tokens detected in the header line"),
               endOfFile }
        << QStringLiteral("A");
}

void TestImportAnnotations::customDelimiterFollowsTheCaseChoice()
{
    QFETCH(int, caseSensitivity);
    QFETCH(QStringList, lines);
    QFETCH(QString, group);
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    // The header "idxgroup" has one lower-case x and no upper-case one, so it splits into id and
    // group under both choices. Only the data line splits differently.
    Parameters p
        = defaults(dataset, writeFixture(d_dir, QStringLiteral("x.txt"), "idxgroup\ng1xAXb\n"));
    p.delimiterType = SelectDelimiterBuildingBlockWidget::Custum;
    p.delimiter = QStringLiteral("x");
    p.caseSensitivity = Qt::CaseSensitivity(caseSensitivity);
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    // Three tokens against a header of two only cause a warning. Columns are taken from 1 in steps
    // of 2, so the line still yields one annotation value for the one label, and the import
    // continues.
    QCOMPARE(run.lines, lines);
    QCOMPARE(
        dataset->annotations(BaseMatrix::row).labels(), QStringList { QStringLiteral("group") });
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "group"), group);
    QCOMPARE(run.begins, 1);
    QCOMPARE(run.ends, 1);
}

void TestImportAnnotations::countErrorRemovesOnlyThisImportsLabels()
{
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    // Puts the label "group" in place before the import, so that only "batch" is new to it.
    dataset->annotations(BaseMatrix::row)
        .appendValue<QString>(QStringLiteral("g2"), QStringLiteral("group"), QStringLiteral("old"));
    Parameters p = defaults(dataset,
        writeFixture(d_dir, QStringLiteral("c.txt"), "id\tgroup\tbatch\ng1\tA\t1\ng2\tB\n"));
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    QCOMPARE(run.lines,
        (QStringList {
            QStringLiteral("1|annotation label \"group\" is allready present in row annotations"),
            QStringLiteral("1|the number of tokens read at line 3 is unequal to the 3 tokens "
                           "detected in the header line"),
            QStringLiteral("2|the number of annotation tokens 1 is unequal to the 2 annotation "
                           "labels detected in the header line") }));
    // "batch" came with this import and is taken back; "group" was there before and stays,
    // together with its old value for g2.
    QCOMPARE(
        dataset->annotations(BaseMatrix::row).labels(), QStringList { QStringLiteral("group") });
    QCOMPARE(value(dataset, BaseMatrix::row, "g2", "group"), QStringLiteral("old"));
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "batch"), QStringLiteral("<none>"));
    // The end is signalled after a failure as well, so a view that started a reset at the begin
    // can finish it.
    QCOMPARE(run.begins, 1);
    QCOMPARE(run.ends, 1);
}

void TestImportAnnotations::refusalsBeforeTheBegin_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("missing");
    // An int rather than the enumeration, so that a row can hold a value outside it. Type 1 goes
    // with the tab text in the test, and 0 is the custom delimiter.
    QTest::addColumn<int>("delimiterType");
    QTest::addColumn<int>("rowColumn");
    QTest::addColumn<QString>("error");
    // The error text of this row is not compared: the test builds the expected start itself,
    // because the path and the reason after the arrow vary.
    QTest::newRow("missing file") << QByteArray() << true << 1 << 0 << "could not open file ";
    QTest::newRow("one-token header")
        << QByteArray("id\ng1\n") << false << 1 << 0 << "header line needs at least two columns";
    QTest::newRow("empty file") << QByteArray() << false << 1 << 0
                                << "header line needs at least two columns";
    // The length 10 has to be given, since a plain C string would end at the first zero byte.
    // Although a tab byte is among the ten, the header is still expected to count as fewer than
    // two columns.
    QTest::newRow("UTF-16 header") << QByteArray("i\0d\0\t\0g\0\n\0", 10) << false << 1 << 0
                                   << "header line needs at least two columns";
    // Row identifiers and first data column are both 1 here. The header has three tokens, so it is
    // the clash that makes the indexes invalid, not their range.
    QTest::newRow("invalid indexes") << exampleFile << false << 1 << 1
                                     << "invalid column indexes: row identifiers 1, first data "
                                        "column 1, second data column 2, for 3 header tokens";
    // For any type but 1 the test leaves the delimiter empty, which is what this row needs.
    QTest::newRow("empty custom delimiter")
        << exampleFile << false << 0 << 0 << "custum delimiter is empty";
    QTest::newRow("delimiter type outside the list")
        << exampleFile << false << 7 << 0 << "no valid delimiter type";
}

void TestImportAnnotations::refusalsBeforeTheBegin()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, missing);
    QFETCH(int, delimiterType);
    QFETCH(int, rowColumn);
    QFETCH(QString, error);

    QSharedPointer<BaseDataset> dataset = twoByTwo();
    const QString path = missing ? d_dir.filePath(QStringLiteral("missing.txt"))
                                 : writeFixture(d_dir, QStringLiteral("r.txt"), file);
    Parameters p = defaults(dataset, path);
    // The cast lets 7 through to the worker, whose own check has to turn it down.
    p.delimiterType = static_cast<SelectDelimiterBuildingBlockWidget::DelimiterType>(delimiterType);
    p.delimiter = delimiterType == 1 ? QStringLiteral("\\t") : QString();
    p.indexAndLabelOfColumnDefiningRowIdentifiers.first = rowColumn;
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    // Exactly one line: after a refusal nothing else is logged, not even the end of the file.
    QCOMPARE(run.lines.size(), 1);
    if (missing)
        QVERIFY2(run.lines.first().startsWith(
                     QStringLiteral("2|could not open file \"") + path + QStringLiteral("\" -> ")),
            qPrintable(run.lines.first()));
    else
        QCOMPARE(run.lines.first(), QStringLiteral("2|") + error);
    // Neither signal is sent, so views are not made to reset for an import that changes nothing.
    QCOMPARE(run.begins, 0);
    QCOMPARE(run.ends, 0);
    QVERIFY(dataset->annotations(BaseMatrix::row).labels().isEmpty());
}

void TestImportAnnotations::pairedSignals_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("interrupt");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("end of file") << exampleFile << -1 << false
                                 << QStringList { QStringLiteral("group"),
                                        QStringLiteral("batch") };
    QTest::newRow("last line") << exampleFile << 2 << false
                               << QStringList { QStringLiteral("group"), QStringLiteral("batch") };
    // The data line yields one value for two labels, so the import fails after the begin and takes
    // both labels back.
    QTest::newRow("count error") << QByteArray("id\tgroup\tbatch\ng1\tA\n") << -1 << false
                                 << QStringList();
    QTest::newRow("interruption") << exampleFile << -1 << true << QStringList();
}

void TestImportAnnotations::pairedSignals()
{
    QFETCH(QByteArray, file);
    QFETCH(int, last);
    QFETCH(bool, interrupt);
    QFETCH(QStringList, labels);
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    Parameters p = defaults(dataset, writeFixture(d_dir, QStringLiteral("p.txt"), file));
    p.lineNumberOfLastDataLine = last;
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p), interrupt);
    // The four rows end in different ways, yet each must give exactly one begin and one end; a
    // begin without its end would leave a view in the middle of a reset.
    QCOMPARE(run.begins, 1);
    QCOMPARE(run.ends, 1);
    QCOMPARE(dataset->annotations(BaseMatrix::row).labels(), labels);
    // Only a run told where to stop avoids the message about the end of the file.
    if (last == 2)
        QVERIFY(!run.lines.contains(endOfFile));
    // An interruption is no error, so it leaves nothing in the log.
    if (interrupt)
        QCOMPARE(run.lines, QStringList());
}

// Stopped after its first data line, the import takes back its labels and leaves the others.
void TestImportAnnotations::interruptionMidFile()
{
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    // A label from before the import, which the clean-up after the interruption must not touch.
    dataset->annotations(BaseMatrix::row)
        .appendValue<QString>(
            QStringLiteral("g1"), QStringLiteral("origin"), QStringLiteral("lab"));
    Parameters p = defaults(dataset,
        writeFixture(d_dir, QStringLiteral("mid.txt"), "id\tgroup\tbatch\ng1\tA\t1\ng2\tB\t2\n"));
    // Starts at zero and remembers a release, so the wait below succeeds whether the tick comes
    // before it or during it. Both variables are declared ahead of the run because the connected
    // functions refer to them.
    QSemaphore ticked;
    // Atomic because it is set in the thread that emits the begin signal and read here in the test
    // thread.
    std::atomic<bool> tickedInTime { false };
    // The worker holds where its change begins until its own progress tick has asked it to stop;
    // it looks at the request after each data line.
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p), false,
        [&](BaseWorkerClass *worker, QThread *thread) {
            // The direct connection runs the function at once in the emitting thread. The
            // interruption is requested before the release, so it is already in place when the
            // waiting side goes on.
            QObject::connect(
                worker, &BaseWorkerClass::updateProgress, worker,
                [&ticked, thread] {
                    thread->requestInterruption();
                    ticked.release();
                },
                Qt::DirectConnection);
            // Has to be direct as well: a queued call would not hold the worker. The wait is
            // limited to 10000 ms, so a missing tick fails the check below instead of hanging the
            // test.
            QObject::connect(
                worker, &BaseWorkerClass::annotationsBeginChange, worker,
                [&] { tickedInTime = ticked.tryAcquire(1, 10000); }, Qt::DirectConnection);
        });
    // Checked first, because without a tick in time no interruption was requested and the results
    // below would mean nothing.
    QVERIFY(tickedInTime.load());
    QCOMPARE(
        dataset->annotations(BaseMatrix::row).labels(), QStringList { QStringLiteral("origin") });
    QCOMPARE(value(dataset, BaseMatrix::row, "g1", "origin"), QStringLiteral("lab"));
    QCOMPARE(run.begins, 1);
    QCOMPARE(run.ends, 1);
    QCOMPARE(run.lines, QStringList());
    // An interrupted import does not announce its dataset.
    QCOMPARE(run.datasetsAnnounced, 0);
}

void TestImportAnnotations::columnAnnotations()
{
    // s2 is a column of the dataset, while g1 is a row and so must find no match when column
    // annotations are imported.
    const QByteArray file("id\ttissue\ns2\tliver\ng1\tbrain\n");
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    Parameters p = defaults(dataset, writeFixture(d_dir, QStringLiteral("col.txt"), file));
    p.orientation = BaseMatrix::column;
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    WorkerRun run = runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    // The label "tissue" comes from the header of the file: the parameters still carry "group" as
    // the label of column 1.
    QCOMPARE(value(dataset, BaseMatrix::column, "s2", "tissue"), QStringLiteral("liver"));
    QCOMPARE(value(dataset, BaseMatrix::column, "g1", "tissue"), QStringLiteral("<none>"));
    QVERIFY(dataset->annotations(BaseMatrix::row).labels().isEmpty());
    QCOMPARE(run.parameters.first(),
        QStringLiteral("import column annotations for dataset \"New dataset\""));

    // As row annotations the same file finds no identifiers: the label, but no values.
    QSharedPointer<BaseDataset> other = twoByTwo();
    p.dataset = other;
    p.orientation = BaseMatrix::row;
    // Written without the g1 line, because g1 is a row of the dataset and would receive a value in
    // this run.
    p.pathToFile = writeFixture(d_dir, QStringLiteral("col2.txt"), "id\ttissue\ns2\tliver\n");
    runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
    QCOMPARE(
        other->annotations(BaseMatrix::row).labels(), QStringList { QStringLiteral("tissue") });
    QCOMPARE(value(other, BaseMatrix::row, "g1", "tissue"), QStringLiteral("<none>"));
}

// The begin signal holds the worker until the GUI has handled it, so a view resetting there still
// reads the annotations as they were.
void TestImportAnnotations::beginSignalWaitsForTheGui()
{
    QSharedPointer<BaseDataset> dataset = twoByTwo();
    Parameters p = defaults(dataset, writeFixture(d_dir, QStringLiteral("g.txt"), exampleFile));
    ProcessControler controler;
    // The placeholder shows whether the function ran at all: an empty list, the result expected
    // below, would otherwise look the same as a signal that never came.
    QStringList labelsSeenAtBegin { QStringLiteral("<not called>") };
    QStringList labelsSeenAtEnd;
    connect(&controler, &ProcessControler::annotationsBeginChange, this,
        [&] { labelsSeenAtBegin = dataset->annotations(BaseMatrix::row).labels(); });
    connect(&controler, &ProcessControler::annotationsEndChange, this,
        [&] { labelsSeenAtEnd = dataset->annotations(BaseMatrix::row).labels(); });
    controler.startProcess(new ImportAnnotationsWorkerClass(nullptr, &p));
    // Waits while events are processed, which the begin signal depends on: the worker is held
    // until this thread has handled it, so a plain blocking wait would never end.
    QTRY_VERIFY_WITH_TIMEOUT(!controler.processRunning(), HangGuard::ms);
    // No label yet at the begin, both at the end: the labels are added between the two signals,
    // not before the first.
    QCOMPARE(labelsSeenAtBegin, QStringList());
    QCOMPARE(labelsSeenAtEnd, (QStringList { QStringLiteral("group"), QStringLiteral("batch") }));
}

QTEST_MAIN(TestImportAnnotations)
#include "tst_importannotations.moc"
