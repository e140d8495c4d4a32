/*
 * Runs the JSON export worker on small datasets and checks the bytes on disk, the log lines and
 * the progress it reports. A typical test builds a dataset with doubleDataset, selects all of it
 * with parametersOver, adjusts single fields and passes the result to run, which returns a
 * RecordedRun to inspect. The distroChart format writes a key file first and then one numbered
 * file per variable, while the grid format writes a single file. Tests for failures and
 * interruption require that old files keep their bytes and that nothing extra stays in the
 * directory.
 */
#include "dataset.h"
#include "exporttojsonfileworkerclass.h"
#include "filesizelimit.h"
#include "jsontext.h"
#include "recordedworkerrun.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <limits>

using Worker = ExportToJSONFileWorkerClass;
using Parameters = ExportToJSONFileWorkerClass::Parameters;
using Pair = QPair<QStringList, QList<int>>;

namespace {

// The worker compares format names exactly: unknownFormatWritesNothing uses this one with a small
// c and gets no files.
const QString distroChart = QStringLiteral("json for distroChart");
const QString dataGrid = QStringLiteral("json for JEasyUI DataGrid");
const QString sixBackslashes(6, QLatin1Char('\\'));

// The marker keeps a missing file from being taken for an empty one, and it shows up in the output
// of a failed comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// A failed QVERIFY marks the test as failed but returns only from this function, so the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file the export writes must be JSON that Qt reads back.
QJsonDocument parsed(const QByteArray &bytes)
{
    // On a parse error the returned document is null and its array empty, so a size check in the
    // caller fails after the warning has shown the bytes.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << error.errorString() << bytes;
    return document;
}

bool isJson(const QByteArray &bytes)
{
    // Gives only the verdict. Repeated keys in an object count as valid here, which gridCells
    // relies on.
    QJsonParseError error;
    QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError;
}

// Rows are variables P, Q, ...; columns are items. values[r][c].
QSharedPointer<BaseDataset> doubleDataset(
    const QStringList &rows, const QStringList &columns, const QVector<QVector<double>> &values)
{
    // Each entry of values becomes one row, so there must be at least as many entries as row
    // names, and each should be as long as columns.
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(columns);
    for (int r = 0; r < rows.count(); ++r)
        dataset->appendVector<double>(rows.at(r), values.at(r), BaseMatrix::row);
    return dataset;
}

// Selects the whole dataset: the variables come from the header along the orientation and the
// items from the other one. With row orientation the rows are the variables. The annotation labels
// and the valid identifiers are left for the test to set.
Parameters parametersOver(const QSharedPointer<BaseDataset> &dataset, const QString &directory,
    const QString &format, BaseMatrix::Orientation orientation = BaseMatrix::row)
{
    Parameters p;
    p.dataset = dataset;
    p.exportDirectory = directory;
    p.exportFormat = format;
    p.orientation = orientation;
    p.variables = dataset->header(orientation).identifiersAndIndexes(false);
    p.items
        = dataset->header(BaseMatrix::switchOrientation(orientation)).identifiersAndIndexes(false);
    return p;
}

// The parameters are taken by value because the worker is given their address. This copy lives
// until runRecorded has returned, whatever the caller does with its own.
RecordedRun run(Parameters parameters, std::function<void(const RecordedRun &)> onProgress = {})
{
    return runRecorded(new Worker(nullptr, &parameters), onProgress);
}

// Lists directories and hidden entries as well, so both a leftover temporary file and a directory
// placed as an obstacle are seen. Sorting by name makes the list comparable.
QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// Qt Test calls initTestCase once before all other slots, and the locale codec it sets stays in
// force for them. Each test that exports uses a temporary directory of its own, so no files pass
// from one test to another.
class TestExportToJSONFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void numbersAreTheStreamsText_data();
    void numbersAreTheStreamsText();
    void layoutOfTheThreeFiles_data();
    void layoutOfTheThreeFiles();
    void labelsAreEscapedAndComeBackExactly_data();
    void labelsAreEscapedAndComeBackExactly();
    void gridCells_data();
    void gridCells();
    void distroChartEntriesFollowTheValidLabels();
    void distroChartWithoutValidLabels();
    void refusedParameters_data();
    void refusedParameters();
    void unknownFormatWritesNothing();
    void unopenableVariableFileStopsThere();
    void unopenableKeyFileWritesNoVariableFile();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void stopKeepsTheOldGrid();
};

// With this codec a writer relying on the locale would be caught by the non-ASCII label row: µ
// would become one byte instead of two, and α has no ISO-8859-1 code at all.
void TestExportToJSONFile::initTestCase()
{
    // The files are UTF-8 whatever the locale says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
}

void TestExportToJSONFile::numbersAreTheStreamsText_data()
{
    QTest::addColumn<double>("value");
    // Seventeen digits are enough to tell any two doubles apart, so the row names are distinct:
    // 0.1 appears as 0.10000000000000001.
    for (double value : { 1.0, 0.1, 1234567.0, -0.0, 1e-5, 123456.0, 999999.5, 1e21, -2.5e-300,
             4.9e-324, 1.7976931348623157e308, 0.000123456789, 42.0 / 7.0 })
        QTest::newRow(qPrintable(QString::number(value, 'g', 17))) << value;
}

void TestExportToJSONFile::numbersAreTheStreamsText()
{
    QFETCH(double, value);
    // The expected text comes from a stream with default settings, which keeps six significant
    // digits. 1234567 therefore becomes 1.23457e+06, and the export loses the rest.
    QString expected;
    QTextStream stream(&expected);
    stream << value;
    stream.flush();
    QCOMPARE(JsonText::number(value), expected);
}

void TestExportToJSONFile::layoutOfTheThreeFiles_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");

    // The numbers start at 1 and match the prefixes of the variable files: P has the value 1 here,
    // and its data is in 1_variableDistroChart.json.
    QTest::newRow("key file") << distroChart << int(BaseMatrix::row) << "variableLabelToIndex.json"
                              << QByteArray("[\n\t{\n\t\t\"value\":1,\n\t\t\"label\":\"P\"\n\t},\n"
                                            "\t{\n\t\t\"value\":2,\n\t\t\"label\":\"Q\"\n\t}\n]");
    // The item C with the value 7 is absent because only A and B are valid labels. There is no
    // comma after the last entry and no line feed after the bracket.
    QTest::newRow("variable file")
        << distroChart << int(BaseMatrix::row) << "1_variableDistroChart.json"
        << QByteArray("[\n\t{\"value\":1.5,\"label\":\"A\"},\n\t{\"value\":2,\"label\":\"B\"}\n]");
    // With column orientation the variables X and Y become keys, and each dataset row becomes one
    // object. The row names do not appear in the file.
    QTest::newRow("data grid") << dataGrid << int(BaseMatrix::column) << "JEasyUIDataGrid.json"
                               << QByteArray("{\"rows\": [\n\t{\"X\":1,\"Y\":2},\n"
                                             "\t{\"X\":3,\"Y\":4}\n]}");
}

void TestExportToJSONFile::layoutOfTheThreeFiles()
{
    QFETCH(QString, format);
    QFETCH(int, orientation);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSharedPointer<BaseDataset> dataset;
    Parameters p;
    if (orientation == BaseMatrix::row) {
        dataset = doubleDataset({ "P", "Q" }, { "A", "B", "C" }, { { 1.5, 2, 7 }, { 0, 0, 0 } });
        p = parametersOver(dataset, dir.path(), format);
        // No annotation labels are set, so the valid labels are matched against the item
        // identifiers themselves.
        p.annotationIdentifiersForItem = QStringList { "A", "B" };
    } else {
        dataset = doubleDataset({ "1", "2" }, { "X", "Y" }, { { 1, 2 }, { 3, 4 } });
        p = parametersOver(dataset, dir.path(), format, BaseMatrix::column);
    }

    const RecordedRun recorded = run(p);
    QVERIFY(recorded.finished);
    QCOMPARE(recorded.linesOfType(LogListModel::Error), QStringList());
    const QByteArray written = readFile(dir.filePath(file));
    QCOMPARE(written, bytes);
    QVERIFY(isJson(written));
}

// The second column holds the label as it stands in the file, quotes and escapes included, and the
// third what a JSON parser makes of it.
void TestExportToJSONFile::labelsAreEscapedAndComeBackExactly_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("inFile");
    QTest::addColumn<QString>("afterParsing");

    // Several labels are joined by a space, three backslashes and a space. Escaping doubles each
    // backslash, so the file holds six and parsing brings back three.
    QTest::newRow("two labels") << QStringList { "A", "B" } << QByteArray(R"("A \\\\\\ B")")
                                << QStringLiteral(R"(A \\\ B)");
    QTest::newRow("backslash") << QStringList { R"(a\b)" } << QByteArray(R"("a\\b")")
                               << QStringLiteral(R"(a\b)");
    // Double quotes are removed from the label, not escaped, so this is the one row where parsing
    // does not return the original character.
    QTest::newRow("double quote") << QStringList { R"(x"y)" } << QByteArray(R"("xy")")
                                  << QStringLiteral("xy");
    // Tab and line feed get their short escapes, while a control character without one is written
    // as four hexadecimal digits.
    QTest::newRow("control characters")
        << QStringList { QStringLiteral("t\tl\nu") + QChar(1) } << QByteArray(R"("t\tl\nu\u0001")")
        << QStringLiteral("t\tl\nu") + QChar(1);
    QTest::newRow("non-ASCII") << QStringList { QStringLiteral("µg α") }
                               << ('"' + QStringLiteral("µg α").toUtf8() + '"')
                               << QStringLiteral("µg α");
}

// The item labels come from annotation values; the valid labels are what the dialog offers.
void TestExportToJSONFile::labelsAreEscapedAndComeBackExactly()
{
    QFETCH(QStringList, values);
    QFETCH(QByteArray, inFile);
    QFETCH(QString, afterParsing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto dataset = doubleDataset({ "P" }, { "i0" }, { { 5 } });
    QStringList labels;
    // All values are attached to the single item i0 under the labels l0, l1 and so on, and the
    // worker joins them in the order of this list.
    for (int i = 0; i < values.count(); ++i) {
        labels.append(QStringLiteral("l%1").arg(i));
        dataset->annotations(BaseMatrix::column)
            .appendValue("i0", labels.last(), QVariant(values.at(i)));
    }
    Parameters p = parametersOver(dataset, dir.path(), distroChart);
    p.annotationLabelsForItem = labels;
    // An item whose label is not among the valid ones is dropped from the file. The worker's own
    // functions build the label, so the test does not repeat their joining rule.
    p.annotationIdentifiersForItem = QStringList { Worker::matchingLabel(
        Worker::labelTexts(*dataset, 0, labels, BaseMatrix::column)) };

    QVERIFY(run(p).finished);
    const QByteArray written = readFile(dir.filePath("1_variableDistroChart.json"));
    // The comma and key before the label and the brace after it pin down both ends, so extra
    // characters around the label would be noticed.
    QVERIFY2(written.contains(",\"label\":" + inFile + '}'), written.constData());
    const QJsonArray entries = parsed(written).array();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).toObject().value("label").toString(), afterParsing);
    QCOMPARE(entries.at(0).toObject().value("value").toDouble(), 5.0);
}

void TestExportToJSONFile::gridCells_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QByteArray>("written");

    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("1.0") << QVariant(1.0) << QByteArray("1");
    QTest::newRow("0.1") << QVariant(0.1) << QByteArray("0.1");
    // Only six significant digits are kept, as in JsonText::number.
    QTest::newRow("1234567") << QVariant(1234567.0) << QByteArray("1.23457e+06");
    // QTextStream drops the sign of a negative zero.
    QTest::newRow("-0.0") << QVariant(-0.0) << QByteArray("0");
    // JSON has no notation for NaN or the infinities, so all three are written as null.
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN())
                         << QByteArray("null");
    QTest::newRow("+inf") << QVariant(infinity) << QByteArray("null");
    QTest::newRow("-inf") << QVariant(-infinity) << QByteArray("null");
    // A bool goes out as a number, not as the JSON word true.
    QTest::newRow("bool true") << QVariant(true) << QByteArray("1");
    // A text that reads as a number is written without quotes. Other texts are quoted, lose their
    // double quotes and get their backslashes doubled.
    QTest::newRow("text 12") << QVariant(QStringLiteral("12")) << QByteArray("12");
    QTest::newRow("text with quote") << QVariant(QStringLiteral(R"(a"b)")) << QByteArray(R"("ab")");
    QTest::newRow("text with backslash")
        << QVariant(QStringLiteral(R"(c:\d)")) << QByteArray(R"("c:\\d")");
}

void TestExportToJSONFile::gridCells()
{
    QFETCH(QVariant, cell);
    QFETCH(QByteArray, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSharedPointer<BaseDataset> dataset;
    // The dataset is created with the element type of the cell, so the value reaches the worker as
    // a bool, a text or a double and is not converted beforehand.
    if (cell.userType() == QMetaType::Bool)
        dataset.reset(new Dataset<bool>());
    else if (cell.userType() == QMetaType::QString)
        dataset.reset(new Dataset<QString>());
    else
        dataset.reset(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "v", "w" });
    // The row is added by name only, and its two cells are then filled through the variant
    // interface, which fits all three element types.
    dataset->appendVector("item", BaseMatrix::row);
    dataset->baseMatrix()->setValueAsVariant(0, 0, cell);
    dataset->baseMatrix()->setValueAsVariant(0, 1, cell);
    // Both variables carry the label "same": both keys stay.
    dataset->annotations(BaseMatrix::column)
        .appendValue("v", QStringLiteral("L"), QVariant("same"));
    dataset->annotations(BaseMatrix::column)
        .appendValue("w", QStringLiteral("L"), QVariant("same"));
    // With this label the keys come from the annotation values and not from the identifiers v and
    // w.
    Parameters p = parametersOver(dataset, dir.path(), dataGrid, BaseMatrix::column);
    p.annotationLabelsForVariable = QStringList { "L" };

    QVERIFY(run(p).finished);
    const QByteArray bytes = readFile(dir.filePath("JEasyUIDataGrid.json"));
    QCOMPARE(bytes, "{\"rows\": [\n\t{\"same\":" + written + ",\"same\":" + written + "}\n]}");
    QVERIFY(isJson(bytes));
}

void TestExportToJSONFile::distroChartEntriesFollowTheValidLabels()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Items labelled by "name": C, D, C, E, N, X; N holds NaN, X is not a valid label.
    auto dataset = doubleDataset(
        { "P" }, { "i0", "i1", "i2", "i3", "i4", "i5" }, { { 3, 8, 1, 9, nan, 4 } });
    // Together with the values above this gives C=3, D=8, C=1, E=9, N=NaN and X=4.
    const QStringList names { "C", "D", "C", "E", "N", "X" };
    for (int i = 0; i < names.count(); ++i)
        dataset->annotations(BaseMatrix::column)
            .appendValue(
                QStringLiteral("i%1").arg(i), QStringLiteral("name"), QVariant(names.at(i)));
    Parameters p = parametersOver(dataset, dir.path(), distroChart);
    p.annotationLabelsForItem = QStringList { "name" };
    // E listed twice takes its last place, after C and N.
    p.annotationIdentifiersForItem = QStringList { "E", "D", "C", "N", "E" };

    const RecordedRun recorded = run(p);
    QVERIFY(recorded.finished);
    // The entries follow the valid labels D, C, N, E. Within C the 1 of i2 comes before the 3 of
    // i0. N contributes nothing because its only value is NaN, and X is dropped because it is not
    // a valid label.
    QCOMPARE(readFile(dir.filePath("1_variableDistroChart.json")),
        QByteArray("[\n\t{\"value\":8,\"label\":\"D\"},\n\t{\"value\":1,\"label\":\"C\"},\n"
                   "\t{\"value\":3,\"label\":\"C\"},\n\t{\"value\":9,\"label\":\"E\"}\n]"));
    // There are two passes over the variables, keys first and data second, and each reports its
    // own start, updates and stop. With one variable both ranges end at 1.
    QCOMPARE(recorded.progress,
        QStringList({ "start 0 Constructing searchable keys for variables 0 1", "update 0 1",
            "stop 0", "start 0 Exporting variables 0 1", "update 0 1", "stop 0" }));
}

// An empty list of valid labels is not an error. Every item drops out, each variable still gets
// its file with an empty array, and the key file lists both variables.
void TestExportToJSONFile::distroChartWithoutValidLabels()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto dataset = doubleDataset({ "P", "Q" }, { "A" }, { { 1 }, { 2 } });
    QVERIFY(run(parametersOver(dataset, dir.path(), distroChart)).finished);
    for (const char *file : { "1_variableDistroChart.json", "2_variableDistroChart.json" })
        QCOMPARE(readFile(dir.filePath(file)), QByteArray("[\n\n]"));
    QCOMPARE(parsed(readFile(dir.filePath("variableLabelToIndex.json"))).array().size(), 2);
}

void TestExportToJSONFile::refusedParameters_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("variables");
    QTest::addColumn<bool>("items");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty directory")
        << QString() << true << true << QStringLiteral("no valid export directory : \"\"");
    QTest::newRow("missing directory") << QStringLiteral("/nope") << true << true
                                       << QStringLiteral("no valid export directory : \"/nope\"");
    // The text <tmp> is replaced in the test by the temporary directory, whose path is not known
    // when the rows are built.
    QTest::newRow("no variables") << QStringLiteral("<tmp>") << false << true
                                  << QStringLiteral("no variables selected");
    QTest::newRow("no items") << QStringLiteral("<tmp>") << true << false
                              << QStringLiteral("no items selected");
}

void TestExportToJSONFile::refusedParameters()
{
    QFETCH(QString, directory);
    QFETCH(bool, variables);
    QFETCH(bool, items);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (directory == QLatin1String("<tmp>"))
        directory = dir.path();
    Parameters p = parametersOver(doubleDataset({ "P" }, { "A" }, { { 1 } }), directory, dataGrid);
    if (!variables)
        p.variables = Pair();
    if (!items)
        p.items = Pair();

    // The worker is created here and not through run, because the signal must be connected before
    // the run starts.
    auto *worker = new Worker(nullptr, &p);
    int results = 0;
    // A direct connection runs the lambda at the moment of the emission, so the count is complete
    // once the run is over and does not depend on an event loop.
    QObject::connect(
        worker, &BaseWorkerClass::resultAvailable, worker, [&results](Result *) { ++results; },
        Qt::DirectConnection);
    const RecordedRun recorded = runRecorded(worker);
    QVERIFY(recorded.finished);
    // The refusal is the only line in the whole log, as the type number, a bar and the text. No
    // parameter lines come before it.
    QCOMPARE(recorded.lines, QStringList(QString::number(int(LogListModel::Error)) + '|' + error));
    QCOMPARE(results, 0);
    QCOMPARE(filesIn(dir.path()), QStringList());
}

// The format differs from a known one only in the case of one letter. The worker logs its
// parameters and finishes, but reports no error and leaves the directory empty.
void TestExportToJSONFile::unknownFormatWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto dataset = doubleDataset({ "P" }, { "A", "B" }, { { 1, 2 } });
    Parameters p = parametersOver(dataset, dir.path(), QStringLiteral("json for distrochart"));
    p.annotationLabelsForItem = QStringList { "name" };
    p.annotationIdentifiersForItem = QStringList { "x" };

    const RecordedRun recorded = run(p);
    QVERIFY(recorded.finished);
    // The order of the lines counts as well. "New dataset" is the name a dataset has when none was
    // given, as doubleDataset sets none.
    QCOMPARE(recorded.linesOfType(LogListModel::Parameter),
        QStringList(
            { "dataset: \"New dataset\"", "orientation: row", "number of variables selected: 1",
                "number of items selected: 2", "export format: \"json for distrochart\"",
                "annotations labels used for items: \"name\"",
                "annotations identifiers used for items: \"x\"",
                "export directory: \"" + dir.path() + '"' }));
    QCOMPARE(recorded.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestExportToJSONFile::unopenableVariableFileStopsThere()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A directory with the name of the third output file makes opening it fail, while the files
    // before it can still be written.
    QVERIFY(QDir(dir.path()).mkdir("3_variableDistroChart.json"));
    auto dataset = doubleDataset({ "P", "Q", "R", "S" }, { "A" }, { { 1 }, { 2 }, { 3 }, { 4 } });
    Parameters p = parametersOver(dataset, dir.path(), distroChart);
    p.annotationIdentifiersForItem = QStringList { "A" };

    const RecordedRun recorded = run(p);
    QVERIFY(recorded.finished);
    const QStringList errors = recorded.linesOfType(LogListModel::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(dir.filePath("3_variableDistroChart.json")),
        qPrintable(errors.first()));
    // The first two files remain, the third name is the directory made above, and there is no file
    // for S because the export stops at the first failure.
    QCOMPARE(filesIn(dir.path()),
        QStringList({ "1_variableDistroChart.json", "2_variableDistroChart.json",
            "3_variableDistroChart.json", "variableLabelToIndex.json" }));
    QCOMPARE(readFile(dir.filePath("2_variableDistroChart.json")),
        QByteArray("[\n\t{\"value\":2,\"label\":\"A\"}\n]"));
    QCOMPARE(parsed(readFile(dir.filePath("variableLabelToIndex.json"))).array().size(), 4);
    const int exporting = recorded.progress.indexOf("start 0 Exporting variables 0 4");
    QVERIFY(exporting >= 0);
    // After the start of the second pass only the two finished variables are reported. No third
    // update and no stop follow.
    QCOMPARE(recorded.progress.mid(exporting + 1), QStringList({ "update 0 1", "update 0 2" }));
}

// The key file is written before any variable file, so its failure must end the export with
// nothing written. The expected reason is taken from a probe on the same path because its wording
// depends on the system.
void TestExportToJSONFile::unopenableKeyFileWritesNoVariableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("variableLabelToIndex.json"));
    Parameters p
        = parametersOver(doubleDataset({ "P" }, { "A" }, { { 1 } }), dir.path(), distroChart);
    // The reason the file device gives for that name.
    SaveFile probe(dir.filePath("variableLabelToIndex.json"));
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    QVERIFY(!probe.errorString().isEmpty());
    const RecordedRun recorded = run(p);
    QVERIFY(recorded.finished);
    QCOMPARE(recorded.linesOfType(LogListModel::Error),
        QStringList("could not open file \"" + dir.filePath("variableLabelToIndex.json")
            + "\" : " + probe.errorString()));
    // The one entry is the directory that blocks the key file.
    QCOMPARE(filesIn(dir.path()), QStringList("variableLabelToIndex.json"));
}

void TestExportToJSONFile::failedWriteKeepsTheOldFile_data()
{
    // The grid is about 60 KB: nothing of it fits, a write stops short inside the stream's first
    // buffer, or after the file's first 16 KiB chunk went out whole.
    QTest::addColumn<int>("limit");
    QTest::newRow("no byte fits") << 0;
    QTest::newRow("stops inside the first buffer") << 1024;
    // 20000 is above 16384, so the first chunk fits and the second finds room for only 3616 bytes.
    QTest::newRow("stops after a whole chunk") << 20000;
}

void TestExportToJSONFile::failedWriteKeepsTheOldFile()
{
    QFETCH(int, limit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("JEasyUIDataGrid.json");
    const QByteArray oldBytes("{\"rows\": []}");
    writeFile(path, oldBytes);
    // A row gives five pairs such as "a":0.125, which makes a line of 54 bytes. 800 lines exceed
    // even the largest limit of 20000 by far.
    QVector<QVector<double>> values(800, QVector<double>(5, 0.125));
    QStringList rows;
    for (int r = 0; r < 800; ++r)
        rows.append(QStringLiteral("r%1").arg(r));
    Parameters p = parametersOver(doubleDataset(rows, { "a", "b", "c", "d", "e" }, values),
        dir.path(), dataGrid, BaseMatrix::column);

    // Declared outside the block so that the limit object is gone before the results are checked.
    RecordedRun recorded;
    {
        // A limit below the grid's size makes its writes fail as a full disk would.
        const FileSizeLimit fileSizeLimit { rlim_t(limit) };
        QVERIFY(fileSizeLimit.isSet());
        recorded = run(p);
    }
    QVERIFY(recorded.finished);
    // The system's reason for EFBIG, whichever write stopped short.
    QCOMPARE(recorded.linesOfType(LogListModel::Error),
        QStringList("could not write file \"" + path
            + "\" : " + QString::fromLocal8Bit(std::strerror(EFBIG))));
    QCOMPARE(readFile(path), oldBytes);
    // The old grid must be the only entry, so no partly written temporary file may stay behind.
    QCOMPARE(filesIn(dir.path()), QStringList("JEasyUIDataGrid.json"));
}

void TestExportToJSONFile::stopKeepsTheOldGrid()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("JEasyUIDataGrid.json");
    const QByteArray oldBytes("{\"rows\": []}");
    writeFile(path, oldBytes);
    Parameters p
        = parametersOver(doubleDataset({ "r0", "r1", "r2" }, { "a" }, { { 1 }, { 2 }, { 3 } }),
            dir.path(), dataGrid, BaseMatrix::column);

    // The second progress range counts items; stop at the first of them.
    const RecordedRun recorded = run(p, [](const RecordedRun &soFar) {
        // The first range can report the same update, so the start line of the second must already
        // be recorded. The callback has to run in the worker's thread, because it interrupts the
        // current one.
        if (soFar.progress.count(QStringLiteral("start 0 Constructing column labels 0 3")) == 1
            && soFar.progress.last() == QLatin1String("update 0 1"))
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(recorded.finished);
    // The worker still signals that it has finished, but after the interruption it reports neither
    // another item nor a stop.
    QCOMPARE(recorded.progress.last(), QStringLiteral("update 0 1"));
    // The old grid survives because the interrupted run never replaces it.
    QCOMPARE(readFile(path), oldBytes);
    QCOMPARE(filesIn(dir.path()), QStringList("JEasyUIDataGrid.json"));
}

// Provides main with an application object. The moc output is included below because the class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestExportToJSONFile)
#include "tst_exporttojsonfile.moc"
