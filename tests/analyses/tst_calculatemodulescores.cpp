/*
 * Tests the module score worker at two levels, on small datasets whose items are A, B and C. The
 * reader tests call one of the three file readers directly on a worker and compare its return
 * value, the modules it holds and its log. The other tests go through runWorker, which runs the
 * whole worker and hands back its log lines, progress, result items and result names. Both levels
 * start from makeDataset and parametersOver, and a test changes single parameter fields before the
 * worker is built.
 */
#include "../io/recordedworkerrun.h"
#include "calculatemodulescoresworkerclass.h"
#include "dataset.h"
#include "result.h"
#include "tableresultitem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using Worker = CalculateModuleScoresWorkerClass;
using Parameters = CalculateModuleScoresWorkerClass::Parameters;
using Pair = QPair<QStringList, QList<int>>;

namespace {

// These texts are data to the worker, which picks its reader by them, so they have to match its
// own spelling exactly. With an unknown text no file is read at all, as the last test shows.
const QString membershipOnly = QStringLiteral("module defined by gene membership only");
const QString memberAndWeight = QStringLiteral("module defined by gene membership and weight");
const QString weightAndMember = QStringLiteral("module defined by weight and gene membership");
// NaN is unequal to itself under ==, so a score expected to be NaN is checked with std::isnan.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// A short write counts as failure too, because the number of bytes written is compared with the
// size. The file is closed when the QFile goes out of scope, so the content is on disk before a
// worker opens the path.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives a marker text, so a failed comparison tells it apart from a
// file that exists but is empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Variables are rows v0, v1, ...; items are columns A, B, C; values[v][item].
QSharedPointer<BaseDataset> makeDataset(const QVector<QVector<double>> &values)
{
    // Each inner vector must hold three values, one per item. For example { { 1, 2, 3 }, { 10, 20,
    // 30 } } gives v0 with A=1, B=2, C=3 and v1 with A=10, B=20, C=30.
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->setName(QStringLiteral("D"));
    dataset->header(BaseMatrix::column).append(QStringList { "A", "B", "C" });
    for (int v = 0; v < values.count(); ++v)
        dataset->appendVector<double>(QStringLiteral("v%1").arg(v), values.at(v), BaseMatrix::row);
    return dataset;
}

// Every variable and item of the dataset is selected, and annotation labels are left unset. Tests
// that need a narrower or faulty selection overwrite the fields afterwards. With the default empty
// export directory the scores come back as a result item instead of a file.
Parameters parametersOver(const QSharedPointer<BaseDataset> &dataset, const QString &file,
    const QString &format, const QString &exportDirectory = QString())
{
    Parameters p;
    p.d_dataset = dataset;
    p.d_fileDefiningModules = file;
    p.d_formatOfFileDefiningModules = format;
    p.d_exportDirectory = exportDirectory;
    p.d_selectedVariableIdentifiersAndIndexes
        = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_selectedItemIdentifiersAndIndexes
        = dataset->header(BaseMatrix::column).identifiersAndIndexes(false);
    return p;
}

// The kept-module line lists its members in no particular order: sorted here on both sides.
QString normalized(QString line)
{
    // Lines without this marker pass through unchanged, so the function can be applied to a whole
    // log.
    const QString marker = QStringLiteral("mapped members (n=");
    const int at = line.indexOf(marker);
    if (at < 0)
        return line;
    // The search starts at the marker, so a "): " earlier in the line cannot be taken for the
    // start of the list. Adding 3 skips those three characters: a line ending in (n=2): "B", "A"
    // is cut just before "B" and comes back ending in "A", "B".
    const int listStart = line.indexOf(QStringLiteral("): "), at) + 3;
    QStringList members = line.mid(listStart).split(QStringLiteral(", "));
    members.sort();
    return line.left(listStart) + members.join(QStringLiteral(", "));
}

// Only the members inside a line are sorted. The lines keep their order, so a test still fails
// when messages arrive in a different sequence.
QStringList normalized(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines)
        result.append(normalized(line));
    return result;
}

// Flattens the parsed modules to one text each, such as "M:A=2,B=0.5", so that a QStringList
// comparison covers identifiers, members, weights and their order. Identifiers and member lists
// are parallel: index m means the same module in both.
QStringList modulesOf(const Worker &worker)
{
    QStringList modules;
    for (int m = 0; m < worker.moduleIdentifiers().count(); ++m) {
        QStringList entries;
        for (const QPair<QString, double> &entry : worker.moduleMembersAndWeights().at(m))
            entries.append(entry.first + QLatin1Char('=') + QString::number(entry.second));
        modules.append(
            worker.moduleIdentifiers().at(m) + QLatin1Char(':') + entries.join(QLatin1Char(',')));
    }
    return modules;
}

// What remains of a run once the worker's Result objects are deleted: the recording and the names
// of the announced results, in order of arrival.
struct Outcome
{
    RecordedRun run;
    QStringList results;
};

// The parameters are taken by value because the worker gets a pointer to them. The copy lives
// until the run is over, and the caller can change its own set and run again.
Outcome runWorker(Parameters p, std::function<void(const RecordedRun &)> onProgress = {})
{
    auto *worker = new Worker(nullptr, &p);
    QList<Result *> results;
    // The direct connection runs the lambda at once in the emitting thread, so no event loop is
    // needed to deliver results. It writes to a local list by reference, which is read only after
    // runRecorded has returned.
    QObject::connect(
        worker, &BaseWorkerClass::resultAvailable, worker,
        [&results](Result *result) { results.append(result); }, Qt::DirectConnection);
    Outcome outcome;
    outcome.run = runRecorded(worker, std::move(onProgress));
    // The receiver has to dispose of the Result objects, so each name is copied out before its
    // object is deleted.
    for (Result *result : results) {
        outcome.results.append(result->name());
        delete result;
    }
    return outcome;
}

// Gives a null pointer both when the run produced no item and when the first item is of another
// type. Tests therefore check the pointer before they look into the table.
QSharedPointer<TableResultItem> tableOf(const RecordedRun &run)
{
    return run.resultItems.isEmpty() ? QSharedPointer<TableResultItem>()
                                     : run.resultItems.first().dynamicCast<TableResultItem>();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test itself: it fills the rows for the slot of the same name, which then runs once per
// row.
class TestCalculateModuleScores : public QObject
{
    Q_OBJECT

private slots:
    void readers_data();
    void readers();
    void scores_data();
    void scores();
    void tableStartsWithAnnotationValues();
    void exportDirectoryGetsTheFile();
    void refusedParameters_data();
    void refusedParameters();
    void unreadableFileEndsWithoutTable();
    void stopDuringScoringLeavesNoTable();
    void unknownLayoutReadsNoFile();
};

// The return value and the modules are separate expectations, because a reader that fails halfway
// keeps the modules it had already accepted. The digit before each log text is the numeric value
// of the log type: 1 for a warning, 2 for an error.
void TestCalculateModuleScores::readers_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes"); // empty with missing: no file at all
    QTest::addColumn<bool>("missing");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("modules");
    QTest::addColumn<QStringList>("log"); // "<type>|<text>", %f the file's path

    // arg() replaces only numbered markers, so filling in %1 leaves %f in place until readers()
    // knows the path.
    const QString notEnough = QStringLiteral(
        "2|error at line number %1 in file defining modules \"%f\", not enough tokens read");
    // The count n covers distinct members, while the module itself keeps repeats: for the fields
    // A, A it is 1 although two entries are stored.
    const auto kept = [](const QString &module, int n, const QString &members) {
        return QStringLiteral("0|the score for module \"%1\" will be calculated with the following "
                              "mapped members (n=%2): %3")
            .arg(module)
            .arg(n)
            .arg(members);
    };
    const auto imported
        = [](int n) { return QStringLiteral("0|imported %1 modules from \"%f\"").arg(n); };
    // One warning per module: the count of absent members and the first five of them.
    const auto absent = [](const QString &module, const QString &count, const QString &names) {
        // The count includes every absent field, repeats as well, whereas the names are listed
        // once each. It is passed as text because it brings its own noun and thousands separator,
        // as in "1,200 members".
        return QStringLiteral("1|module \"%1\": %2 not present in data set (%3)")
            .arg(module, count, names);
    };
    // Dropping a module is a warning, not a failure: the reader goes on and returns true, and the
    // module is missing from the imported count.
    const auto dropped = [](const QString &module) {
        return QStringLiteral("1|module \"%1\" has no members that could be mapped to the data set "
                              "and there for omitted from further analysis")
            .arg(module);
    };

    // An identifier with a single further field is refused even though A exists in the dataset.
    // The same rule catches blank lines.
    QTest::newRow("one member") << membershipOnly << QByteArray("M\tA\n") << false << false
                                << QStringList() << QStringList { notEnough.arg(1) };
    // This layout carries no weights, so every member gets weight 1.
    QTest::newRow("two members") << membershipOnly << QByteArray("M\tA\tB\n") << false << true
                                 << QStringList { "M:A=1,B=1" }
                                 << QStringList { kept("M", 2, "\"A\", \"B\""), imported(1) };
    // The repeat is reported but stays in the list, so A counts twice in the score.
    QTest::newRow("duplicate member")
        << membershipOnly << QByteArray("M\tA\tA\n") << false << true << QStringList { "M:A=1,A=1" }
        << QStringList { "1|module \"M\": 1 repeated member added again (\"A\")",
               kept("M", 1, "\"A\""), imported(1) };
    {
        // A line cycling 1,000 times over the three items: 3,000 entries, 2,997 of them repeats,
        // in one warning.
        QByteArray line("M");
        QStringList entries;
        for (int cycle = 0; cycle < 1000; ++cycle) {
            line += "\tA\tB\tC";
            entries << "A=1" << "B=1" << "C=1";
        }
        // The line has no newline at its end, so this row also covers a last line that stops at
        // the end of the file.
        QTest::newRow("line cycling over the items")
            << membershipOnly << line << false << true
            << QStringList { "M:" + entries.join(',') }
            << QStringList { "1|module \"M\": 2,997 repeated members added again (\"A\", \"B\", "
                             "\"C\")",
                   kept("M", 3, "\"A\", \"B\", \"C\""), imported(1) };
    }
    // The fields pair up as (1, A), (2, Z), (3, A), and the 4 is left over. The warnings about the
    // pairs come before the error, and the module is not kept although A was found.
    QTest::newRow("repeats before a left-over field")
        << weightAndMember << QByteArray("M\t1\tA\t2\tZ\t3\tA\t4") << false << false
        << QStringList()
        << QStringList { absent("M", "1 member", "\"Z\""),
               "1|module \"M\": 1 repeated member added again (\"A\")",
               "2|error at line number 1 in file defining modules \"%f\", probably "
               "mismatch between number of member identifiers and weights" };
    QTest::newRow("no member present")
        << membershipOnly << QByteArray("M\tZ\tY\n") << false << true << QStringList()
        << QStringList { absent("M", "2 members", "\"Z\", \"Y\""), dropped("M"), imported(0) };
    {
        // 400 absent names, each three times, around the two items: 1,200 absent members, one
        // warning naming the first five.
        QByteArray line("M\tA");
        for (int round = 0; round < 3; ++round)
            for (int name = 1; name <= 400; ++name)
                line += "\tN" + QByteArray::number(name);
        // B stands behind all the absent names, so finding it among the members shows that the
        // line is read to its end.
        line += "\tB";
        QTest::newRow("many absent members")
            << membershipOnly << line << false << true << QStringList { "M:A=1,B=1" }
            << QStringList { absent("M", "1,200 members",
                                 "\"N1\", \"N2\", \"N3\", \"N4\", \"N5\", \u2026"),
                   kept("M", 2, "\"A\", \"B\""), imported(1) };
    }
    // Of the fields Z, A, Z, A, Y three are absent (Z twice and Y) but only two names are listed.
    // The second A is the one repeat.
    QTest::newRow("absent and repeated members")
        << membershipOnly << QByteArray("M\tZ\tA\tZ\tA\tY") << false << true
        << QStringList { "M:A=1,A=1" }
        << QStringList { absent("M", "3 members", "\"Z\", \"Y\""),
               "1|module \"M\": 1 repeated member added again (\"A\")", kept("M", 1, "\"A\""),
               imported(1) };
    // B has no weight, which rejects the whole module, including the complete pair A and 2.
    QTest::newRow("left-over field")
        << memberAndWeight << QByteArray("M\tA\t2\tB\n") << false << false << QStringList()
        << QStringList { "2|error at line number 1 in file defining modules \"%f\", probably "
                         "mismatch between number of member identifiers and weights" };
    // A weight that cannot be parsed becomes 0 without any log line, and the member stays in the
    // module.
    QTest::newRow("weight not a number")
        << memberAndWeight << QByteArray("M\tA\tx\n") << false << true << QStringList { "M:A=0" }
        << QStringList { kept("M", 1, "\"A\""), imported(1) };
    // Empty fields are skipped rather than counted, so A still pairs with 2.
    QTest::newRow("two tabs in a row")
        << memberAndWeight << QByteArray("M\tA\t\t2\n") << false << true << QStringList { "M:A=2" }
        << QStringList { kept("M", 1, "\"A\""), imported(1) };
    // The carriage return of a Windows line end must not stick to the last field, or B would not
    // be found among the items.
    QTest::newRow("weight first") << weightAndMember << QByteArray("M\t2\tA\t0.5\tB\r\n") << false
                                  << true << QStringList { "M:A=2,B=0.5" }
                                  << QStringList { kept("M", 2, "\"A\", \"B\""), imported(1) };
    // A lone carriage return does not end a line, it is just removed. B and N therefore join to
    // the absent name BN, and C becomes a member of M instead of starting a module N.
    QTest::newRow("carriage returns only") << membershipOnly << QByteArray("M\tA\tB\rN\tC") << false
                                           << true << QStringList { "M:A=1,C=1" }
                                           << QStringList { absent("M", "1 member", "\"BN\""),
                                                  kept("M", 2, "\"A\", \"C\""), imported(1) };
    // No lines means no modules, which counts as a successful read, unlike a blank line inside a
    // file.
    QTest::newRow("empty file") << membershipOnly << QByteArray() << false << true << QStringList()
                                << QStringList { imported(0) };
    QTest::newRow("blank second line")
        << membershipOnly << QByteArray("M\tA\tB\n\nN\tA\tC\n") << false << false
        << QStringList { "M:A=1,B=1" }
        << QStringList { kept("M", 2, "\"A\", \"B\""), notEnough.arg(2) };
    QTest::newRow("missing file") << membershipOnly << QByteArray() << true << false
                                  << QStringList()
                                  << QStringList { "2|could not open file: \"%f\"" };
    // Modules are not merged by identifier. Each line makes its own entry, and both count as
    // imported.
    QTest::newRow("same identifier twice")
        << membershipOnly << QByteArray("M\tA\tB\nM\tC\tA\n") << false << true
        << QStringList { "M:A=1,B=1", "M:C=1,A=1" }
        << QStringList { kept("M", 2, "\"A\", \"B\""), kept("M", 2, "\"A\", \"C\""), imported(2) };
    // There is no header detection. The first line is treated as a module and disappears only
    // because none of its names is an item.
    QTest::newRow("header line") << membershipOnly << QByteArray("module\tgene1\tgene2\nM\tA\tB\n")
                                 << false << true << QStringList { "M:A=1,B=1" }
                                 << QStringList {
                                        absent("module", "2 members", "\"gene1\", \"gene2\""),
                                        dropped("module"), kept("M", 2, "\"A\", \"B\""), imported(1)
                                    };
}

void TestCalculateModuleScores::readers()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, missing);
    QFETCH(bool, read);
    QFETCH(QStringList, modules);
    QFETCH(QStringList, log);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("modules.txt"));
    if (!missing)
        QVERIFY(writeFile(path, bytes));
    Parameters p = parametersOver(makeDataset({ { 1, 2, 3 } }), path, format);
    Worker worker(nullptr, &p);
    QStringList lines;
    // The reader is called directly in this thread and the lambda runs on each emission, so the
    // list is complete as soon as the reader returns.
    QObject::connect(&worker, &BaseWorkerClass::appendLogItem,
        [&lines](LogListModel::Type type, const QString &text) {
            lines.append(QString::number(int(type)) + QLatin1Char('|') + text);
        });

    bool result = false;
    // The test chooses the reader itself here, so the worker's own choice by format is covered
    // only by the tests that use runWorker.
    if (format == membershipOnly)
        result = worker.readModules_moduleDefinedByGeneMembershipOnly();
    else if (format == memberAndWeight)
        result = worker.readModules_moduleDefinedByGeneMembershipAndWeight();
    else
        result = worker.readModules_moduleDefinedByWeightAndGeneMembership();

    QCOMPARE(result, read);
    QCOMPARE(modulesOf(worker), modules);
    // The temporary directory differs from run to run, so the path can be filled in only now.
    log.replaceInStrings(QStringLiteral("%f"), path);
    QCOMPARE(normalized(lines), normalized(log));
}

void TestCalculateModuleScores::scores_data()
{
    QTest::addColumn<QVector<double>>("values"); // at A, B, C
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("reason"); // of the not-a-number warning; empty: no warning

    const double infinity = std::numeric_limits<double>::infinity();
    // By hand: sum of w*x over sum of |w|.
    QTest::newRow("one member, weight 2") << QVector<double> { 5, 0, 0 } << memberAndWeight
                                          << QByteArray("M\tA\t2") << 5.0 << QString();
    // (1*4 + 3*8) / (1 + 3) = 28 / 4 = 7.
    QTest::newRow("weights 1 and 3") << QVector<double> { 4, 8, 0 } << memberAndWeight
                                     << QByteArray("M\tA\t1\tB\t3") << 7.0 << QString();
    // (1*4 - 1*8) / (1 + 1) = -2. The divisor uses absolute weights; with the plain sum it would
    // be 0.
    QTest::newRow("weights 1 and -1") << QVector<double> { 4, 8, 0 } << weightAndMember
                                      << QByteArray("M\t1\tA\t-1\tB") << -2.0 << QString();
    // The divisor is 0 here, and the warning names the weights as the cause rather than the
    // values.
    QTest::newRow("weights 0 and 0")
        << QVector<double> { 4, 8, 0 } << memberAndWeight << QByteArray("M\tA\t0\tB\t0")
        << notANumber << QStringLiteral("all weights 0");
    QTest::newRow("NaN at a member")
        << QVector<double> { 4, notANumber, 0 } << membershipOnly << QByteArray("M\tA\tB")
        << notANumber << QStringLiteral("values not finite");
    // inf + (-inf) is NaN; inf alone is a score, not NaN.
    QTest::newRow("inf and -inf at members")
        << QVector<double> { infinity, -infinity, 0 } << membershipOnly << QByteArray("M\tA\tB")
        << notANumber << QStringLiteral("values not finite");
    // (inf + 1) / 2 is still inf, so a value that is not finite does not by itself lead to a
    // warning.
    QTest::newRow("inf at a member") << QVector<double> { infinity, 1, 0 } << membershipOnly
                                     << QByteArray("M\tA\tB") << infinity << QString();
    // A enters twice: (4 + 4 + 8) / 3 = 16/3. Without the repeat it would be (4 + 8) / 2 = 6.
    QTest::newRow("member listed twice") << QVector<double> { 4, 8, 0 } << membershipOnly
                                         << QByteArray("M\tA\tA\tB") << 16.0 / 3.0 << QString();
}

// One variable and one module give exactly one cell, which is why the expected warning always
// speaks of 1 of 1 pairs.
void TestCalculateModuleScores::scores()
{
    QFETCH(QVector<double>, values);
    QFETCH(QString, format);
    QFETCH(QByteArray, line);
    QFETCH(double, score);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("modules.txt"));
    QVERIFY(writeFile(path, line));
    const Outcome outcome = runWorker(parametersOver(makeDataset({ values }), path, format));
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.results, QStringList("Calculate module scores"));
    const auto table = tableOf(outcome.run);
    QVERIFY(table);
    QCOMPARE(table->name(), QStringLiteral("Module scores"));
    QCOMPARE(table->horizontalHeaderLabels(), QStringList("M"));
    QCOMPARE(table->verticalHeaderLabels(), QStringList("v0"));
    const double actual = table->data().at(0).at(0).toDouble();
    if (std::isnan(score))
        QVERIFY2(std::isnan(actual), qPrintable(QString::number(actual)));
    else
        QCOMPARE(actual, score);

    // Other warnings are left out of the comparison, such as the one about a repeated member in
    // the row that lists A twice. For an empty reason the filtered list must be empty.
    QStringList notANumberLines;
    for (const QString &warning : outcome.run.linesOfType(LogListModel::Warning))
        if (warning.contains(QLatin1String("not a number")))
            notANumberLines.append(warning);
    QCOMPARE(notANumberLines,
        reason.isEmpty() ? QStringList()
                         : QStringList { QStringLiteral("the score is not a number for 1 of 1 "
                                                        "pairs of variable and module (")
                             + reason + QStringLiteral(": 1)") });
}

void TestCalculateModuleScores::tableStartsWithAnnotationValues()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("modules.txt"));
    QVERIFY(writeFile(path, "M\tA\tB\nZ\tQ\tR\nM\tB\tC\n"));
    auto dataset = makeDataset({ { 1, 2, 3 }, { 10, 20, 30 } });
    Annotations &rows = dataset->annotations(BaseMatrix::row);
    rows.appendValue("v0", QStringLiteral("symbol"), QVariant("S0"));
    // Only v0 gets a chr value. The checks on v1 below look at its symbol and its scores and pass
    // over the chr cell.
    rows.appendValue("v0", QStringLiteral("chr"), QVariant(7));
    rows.appendValue("v1", QStringLiteral("symbol"), QVariant("S1"));

    Parameters p = parametersOver(dataset, path, membershipOnly);
    p.d_annotationLabels = QStringList { "symbol", "chr" };
    const auto table = tableOf(runWorker(p).run);
    QVERIFY(table);
    // Z has no member among the items and is dropped; the two M stay apart.
    QCOMPARE(table->horizontalHeaderLabels(), QStringList({ "symbol", "chr", "M", "M" }));
    QCOMPARE(table->verticalHeaderLabels(), QStringList({ "v0", "v1" }));
    // Annotation values keep their own type, here a text and a number. The scores are (1 + 2) / 2
    // = 1.5 for the first M and (2 + 3) / 2 = 2.5 for the second, so swapped columns would be
    // noticed.
    QCOMPARE(table->data().at(0),
        QVector<QVariant>({ QVariant("S0"), QVariant(7), QVariant(1.5), QVariant(2.5) }));
    QCOMPARE(table->data().at(1).mid(2), QVector<QVariant>({ QVariant(15.0), QVariant(25.0) }));
    QCOMPARE(table->data().at(1).at(0), QVariant("S1"));

    // Without labels the first column is the first module; with no module kept only the
    // annotation columns remain.
    p.d_annotationLabels.clear();
    QCOMPARE(tableOf(runWorker(p).run)->horizontalHeaderLabels(), QStringList({ "M", "M" }));
    // The file is overwritten under the same path, so p stays valid and the next run reads the new
    // content.
    QVERIFY(writeFile(path, "Z\tQ\tR\n"));
    p.d_annotationLabels = QStringList { "symbol" };
    const auto annotationsOnly = tableOf(runWorker(p).run);
    QCOMPARE(annotationsOnly->horizontalHeaderLabels(), QStringList("symbol"));
    QCOMPARE(annotationsOnly->data().at(0), QVector<QVariant>({ QVariant("S0") }));
}

void TestCalculateModuleScores::exportDirectoryGetsTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("modules.txt"));
    QVERIFY(writeFile(path, "M\tA\tB\n"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(out));

    const Outcome outcome = runWorker(
        parametersOver(makeDataset({ { 1, 2, 3 }, { 4, 8, 0 } }), path, membershipOnly, out));
    QVERIFY(outcome.run.finished);
    // With an export directory the scores go to disk only: neither a result nor a table item may
    // appear.
    QVERIFY(outcome.results.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());
    QVERIFY(outcome.run.linesOfType(LogListModel::Parameter)
                .contains("export directory: \"" + out + '"'));
    // The file carries the table's name. Its header row starts with an empty field above the
    // variable names, and the scores are (1 + 2) / 2 = 1.5 and (4 + 8) / 2 = 6.
    QCOMPARE(readFile(QDir(out).filePath(QStringLiteral("Module scores.txt"))),
        QByteArray("\tM\nv0\t1.5\nv1\t6\n"));
}

// Each row breaks one parameter and leaves the others valid, so the expected error can come from
// that one alone.
void TestCalculateModuleScores::refusedParameters_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<Pair>("items");
    QTest::addColumn<bool>("variables");
    QTest::addColumn<QString>("error");

    const Pair all({ "A", "B", "C" }, { 0, 1, 2 });
    QTest::newRow("missing directory") << QStringLiteral("/nope") << all << true
                                       << QStringLiteral("no valid export directory : \"/nope\"");
    QTest::newRow("no variables") << QString() << all << false
                                  << QStringLiteral("no variables selected");
    QTest::newRow("no items") << QString() << Pair() << true << QStringLiteral("no items selected");
    // The third entry repeats A together with its index 0, so names and indexes still agree and
    // only the duplicate is at fault.
    QTest::newRow("same item twice")
        << QString() << Pair({ "A", "B", "A" }, { 0, 1, 0 }) << true
        << QStringLiteral("duplicate item identifiers are not allowed");
}

void TestCalculateModuleScores::refusedParameters()
{
    QFETCH(QString, directory);
    QFETCH(Pair, items);
    QFETCH(bool, variables);
    QFETCH(QString, error);

    // The modules file does not exist either. If the worker opened it before checking the
    // parameters, a second error would show up in the log.
    Parameters p = parametersOver(
        makeDataset({ { 1, 2, 3 } }), QStringLiteral("/no/such/file"), membershipOnly, directory);
    p.d_selectedItemIdentifiersAndIndexes = items;
    if (!variables)
        p.d_selectedVariableIdentifiersAndIndexes = Pair();
    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    // The whole log is compared, so a refused run must not even list its parameters.
    QCOMPARE(outcome.run.lines, QStringList(QStringLiteral("2|") + error));
    QVERIFY(outcome.results.isEmpty());
}

// Unlike a refused parameter, an unreadable file is noticed after the run has begun: the
// parameters are logged and the result is announced, but no table follows and no progress is
// reported.
void TestCalculateModuleScores::unreadableFileEndsWithoutTable()
{
    const Outcome outcome = runWorker(parametersOver(
        makeDataset({ { 1, 2, 3 } }), QStringLiteral("/no/such/file"), membershipOnly));
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.run.lines,
        QStringList({ "3|dataset: \"D\"", "3|orientation: row", "3|number of variables selected: 1",
            "3|number of items selected: 3", "3|file defining modules: \"/no/such/file\"",
            "3|format of file defining modules: " + membershipOnly,
            "2|could not open file: \"/no/such/file\"" }));
    QCOMPARE(outcome.results, QStringList("Calculate module scores"));
    QVERIFY(outcome.run.resultItems.isEmpty());
    QVERIFY(outcome.run.progress.isEmpty());
}

void TestCalculateModuleScores::stopDuringScoringLeavesNoTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("modules.txt"));
    QVERIFY(writeFile(path, "M\tA\tB\nN\tB\tC\n"));
    const Outcome outcome
        = runWorker(parametersOver(makeDataset({ { 1, 2, 3 }, { 4, 5, 6 } }), path, membershipOnly),
            [](const RecordedRun &soFar) {
                // The request goes to the thread this callback runs in, so it stops the worker
                // only because progress is recorded in the worker's own thread. Waiting for this
                // step places the stop in the middle of the scoring.
                if (soFar.progress.last() == QLatin1String("update 1 1"))
                    QThread::currentThread()->requestInterruption();
            });
    QVERIFY(outcome.run.finished);
    QVERIFY(outcome.run.resultItems.isEmpty());
    // No further progress after the request shows that scoring broke off there. The run still
    // finishes, and stopping is not logged as an error.
    QCOMPARE(outcome.run.progress.last(), QStringLiteral("update 1 1"));
    QCOMPARE(outcome.run.linesOfType(LogListModel::Error), QStringList());
}

// The path does not exist, so the lack of an error proves that no reader tried to open it. The run
// still yields a table, with the annotation column alone, just as when no module is kept.
void TestCalculateModuleScores::unknownLayoutReadsNoFile()
{
    auto dataset = makeDataset({ { 1, 2, 3 } });
    dataset->annotations(BaseMatrix::row)
        .appendValue("v0", QStringLiteral("symbol"), QVariant("S"));
    Parameters p
        = parametersOver(dataset, QStringLiteral("/no/such/file"), QStringLiteral("other"));
    p.d_annotationLabels = QStringList { "symbol" };
    const Outcome outcome = runWorker(p);
    QCOMPARE(outcome.run.linesOfType(LogListModel::Error), QStringList());
    const auto table = tableOf(outcome.run);
    QVERIFY(table);
    QCOMPARE(table->horizontalHeaderLabels(), QStringList("symbol"));
    QCOMPARE(table->data(), QVector<QVector<QVariant>>({ { QVariant("S") } }));
}

// Supplies main() with an application object. The moc output is included below because the class
// with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestCalculateModuleScores)
#include "tst_calculatemodulescores.moc"
