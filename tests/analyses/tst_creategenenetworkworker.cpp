/*
 * Runs the gene network worker on a data set of three components and six probes and checks the
 * files, log lines and progress it leaves behind. A Run prepares a temporary directory with one
 * gene set file and valid parameters; a test changes the parameters, calls start(), and then reads
 * the recorded messages and the output files before the Run goes out of scope. Expected numbers
 * are small enough to derive by hand or come from reference libraries. The kernel density,
 * sorting, output file and JSON text helpers are also called directly, without a run.
 */
#include "creategenenetworkworkerclass.h"
#include "dataset.h"
#include "genesetoutputfile.h"
#include "genesetworkerfixture.h"
#include "jsontext.h"
#include "savefile.h"

#include "io/filesizelimit.h"
#include "io/recordedworkerrun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using Parameters = CreateGeneNetworkWorkerClass::Parameters;
using Element = CreateGeneNetworkWorkerClass::EnrichmentDataElement;
using Change = std::function<void(Parameters &)>;
// QTest::addColumn and QFETCH pass values through QVariant, so a std::function type has to be
// declared to the meta-type system before it can be a column.
Q_DECLARE_METATYPE(Change)

namespace {

// NaN compares unequal to itself, so expectations with this value are tested with std::isnan and
// not with QCOMPARE or a tolerance.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Components c1 (1..6), c2 (6..1) and c3 (1, 1, 2, 2, 3, 3) as rows, probes A..F as columns,
// each with a match key ("symbol") and a name.
QSharedPointer<BaseDataset> makeDataset(
    const QStringList &symbols = { "A", "B", "C", "D", "E", "F" })
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    const QStringList probes { "p1", "p2", "p3", "p4", "p5", "p6" };
    dataset->header(BaseMatrix::column).append(probes);
    dataset->appendVector<double>("c1", QVector<double> { 1, 2, 3, 4, 5, 6 }, BaseMatrix::row);
    dataset->appendVector<double>("c2", QVector<double> { 6, 5, 4, 3, 2, 1 }, BaseMatrix::row);
    dataset->appendVector<double>("c3", QVector<double> { 1, 1, 2, 2, 3, 3 }, BaseMatrix::row);
    Annotations &annotations = dataset->annotations(BaseMatrix::column);
    // The name is the symbol with "n" in front, so a special character in a symbol turns up in
    // both annotations. QStringList::value() gives an empty string past the end, so a shorter
    // symbol list leaves the last probes with an empty symbol.
    for (int i = 0; i < probes.count(); ++i) {
        annotations.appendValue(probes.at(i), QString("symbol"), QVariant(symbols.value(i)));
        annotations.appendValue(probes.at(i), QString("name"), QVariant("n" + symbols.value(i)));
    }
    return dataset;
}

// Owns everything one run needs. The temporary directory is removed together with the object, so
// output has to be read while the Run is alive, and two runs that are compared need two objects,
// which also means two different directory paths.
struct Run
{
    QTemporaryDir directory;
    Parameters parameters;
    RecordedRun recorded;

    Run()
    {
        // The base case is one gene set S1 with members A, B and C, which leaves D, E and F as
        // non-members, and all three components selected. Tests that need other data overwrite
        // single parameters afterwards.
        setUpGeneSetRun(parameters, makeDataset(), directory, "sets.txt", "S1\td1\tA\tB\tC\n",
            { { "c1", "c2", "c3" }, { 0, 1, 2 } });
        // Mean and Pearson are fixed here because the hand-computed numbers in several tests
        // depend on them.
        parameters.d_distanceMeasurementForGuiltByAssociation = "Pearson";
        parameters.d_testToDefineEnrichmentVector = "Mean";
    }

    // The worker is built from the parameters as they are at this moment, so changes to them
    // belong before the call. The prepare callback gets the worker after construction and before
    // the run, the place to set a seed or a memory budget; onProgress is handed to the recorder
    // and can act while the run is going on. Either may be left empty.
    void start(std::function<void(CreateGeneNetworkWorkerClass *)> prepare = {},
        std::function<void(const RecordedRun &)> onProgress = {})
    {
        auto *worker = new CreateGeneNetworkWorkerClass(nullptr, &parameters);
        if (prepare)
            prepare(worker);
        recorded = runRecorded(worker, onProgress);
    }

    QString path(const QString &name) const
    {
        return directory.filePath(name);
    }
    QByteArray file(const QString &name) const
    {
        return readFile(path(name));
    }
    QStringList errors() const
    {
        return recorded.linesOfType(LogListModel::Error);
    }
};

// Column "column" of the data line whose first field is "key".
double valueOf(const QByteArray &content, const QString &key, int column)
{
    // Fields are counted from 0. In the matrix files field 0 is the match key, field 1 the name
    // and field 2 the value for the first gene set, hence the column 2 in most calls.
    for (const QString &line : QString::fromUtf8(content).split('\n'))
        if (line.section('\t', 0, 0) == key)
            return line.section('\t', column, column).toDouble();
    // A missing key gives NaN, and a comparison such as abs(NaN - x) < 1e-5 is false, so an absent
    // row fails the check instead of passing as 0.
    return notANumber;
}

QStringList column(const QByteArray &content, int column, int skipLines)
{
    QStringList values;
    // Dropping empty parts removes the empty string after the final newline, which would otherwise
    // add an empty value at the end.
    const QStringList lines = QString::fromUtf8(content).split('\n', Qt::SkipEmptyParts);
    for (int i = skipLines; i < lines.count(); ++i)
        values.append(lines.at(i).section('\t', column, column));
    return values;
}

// The rows frame with every row object reduced to {}.
QString rowsLayout(const QByteArray &content)
{
    // The match needs an opening brace with a quote and a closing brace on the same line. The
    // frame's own first line, {"rows": [, has no closing brace and stays, so separators and line
    // breaks can be compared exactly without the row contents.
    return QString::fromUtf8(content).replace(QRegularExpression("\\{\"[^\\n]*\\}"), "{}");
}

} // namespace

// Qt Test calls the private slots as test functions. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row; initTestCase runs once at the start and
// cleanup after each test function or row.
class TestCreateGeneNetworkWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void checksRunInOrder_data();
    void checksRunInOrder();
    void duplicateMatchKeysAreListed();
    void scoresWithMeanAndPearson();
    void writesTabDelimitedFiles();
    void writesJsonFiles();
    void emptyDatabaseGetsHeadersOnly();
    void defaultEnrichmentVectors_data();
    void defaultEnrichmentVectors();
    void associationMeasures_data();
    void associationMeasures();
    void kernelDensityZ_data();
    void kernelDensityZ();
    void sortPutsNaNLast();
    void permutationsBuildOneNullPerSize();
    void memoryEstimateAboveBudgetIsRefused();
    void failedOpenLetsTheRunGoOn();
    void failedWriteKeepsTheEarlierFile();
    void stopWritesNothingFurther();
    void numberAndStringForms();
};

void TestCreateGeneNetworkWorker::initTestCase()
{
    // Registering the type under its name lets Qt carry it as a signal argument through a queued
    // connection, which looks argument types up at run time.
    qRegisterMetaType<LogListModel::Type>("LogListModel::Type");
}

void TestCreateGeneNetworkWorker::cleanup()
{
    // The thread pool is global to the process, and the memory test lowers its limit to 2.
    // Restoring it here also works when a failed check made the test return early.
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

// Most rows break two or more things at once: the one named in the row, and something that a later
// check would refuse. The expected text is that of the earlier check, so swapping two checks in
// the worker makes a row fail.
void TestCreateGeneNetworkWorker::checksRunInOrder_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("error"); // "<E>" stands for the export directory

    QTest::newRow("no directory") << Change([](Parameters &p) {
        p.d_exportDirectory.clear();
        p.d_selectedVariableIdentifiersAndIndexes = {};
    }) << "no valid export directory : \"\"";
    QTest::newRow("directory missing")
        << Change([](Parameters &p) { p.d_exportDirectory += "/missing"; })
        << "no valid export directory : \"<E>/missing\"";
    QTest::newRow("no components") << Change([](Parameters &p) {
        p.d_selectedVariableIdentifiersAndIndexes = {};
        p.d_selectedItemIdentifiersAndIndexes = {};
    }) << "no components selected";
    QTest::newRow("no probes") << Change([](Parameters &p) {
        p.d_selectedItemIdentifiersAndIndexes = {};
        p.d_geneSetFiles.clear();
    }) << "no probes/genes selected";
    QTest::newRow("no files") << Change([](Parameters &p) {
        p.d_geneSetFiles.clear();
        p.d_minimumSizeOfGeneSet = 9;
    }) << "no gene set files selected";
    // Two files are missing, yet one error is expected: the first missing file ends the checking.
    QTest::newRow("file missing") << Change([](Parameters &p) {
        p.d_geneSetFiles.append(p.d_exportDirectory + "/none.txt");
        p.d_geneSetFiles.append(p.d_exportDirectory + "/other.txt");
    }) << "no valid gene set file : \"<E>/none.txt\"";
    QTest::newRow("minimum above maximum")
        << Change([](Parameters &p) {
               // The next row passes this check with a minimum of 3 while 4 is refused here, so
               // the fixture's maximum is 3. The repeated p1 would be the next fault.
               p.d_minimumSizeOfGeneSet = 4;
               p.d_selectedItemIdentifiersAndIndexes.first[1] = "p1";
           })
        << "minimum number of genes in a gene set can not be higher than the maximum number of "
           "genes";
    // Removing the last probe leaves five, fewer than twice the minimum of 3, so the factor 2
    // check would refuse the run too; the duplicate has to be reported first.
    QTest::newRow("duplicate probe identifiers") << Change([](Parameters &p) {
        p.d_selectedItemIdentifiersAndIndexes.first[1] = "p1";
        p.d_minimumSizeOfGeneSet = 3;
        p.d_selectedItemIdentifiersAndIndexes.second.removeLast();
        p.d_selectedItemIdentifiersAndIndexes.first.removeLast();
    }) << "duplicate probe/gene identifiers are not allowed";
    // With a minimum of 2 at least 2 x 2 = 4 probes are needed, and three are selected.
    QTest::newRow("three probes with minimum 2")
        << Change([](Parameters &p) {
               p.d_selectedItemIdentifiersAndIndexes = { { "p1", "p2", "p3" }, { 0, 1, 2 } };
           })
        << "number of probe/gene identifiers should be at least a factor 2 higher than the minimum "
           "number of genes in a gene set";
    // Three probes satisfy the factor 2 rule here, as 2 x 1 = 2, but not the separate lower bound
    // of 4. The cleared searchable keys are the later fault.
    QTest::newRow("three probes with minimum 1") << Change([](Parameters &p) {
        p.d_selectedItemIdentifiersAndIndexes = { { "p1", "p2", "p3" }, { 0, 1, 2 } };
        p.d_minimumSizeOfGeneSet = 1;
        p.d_annotationLabelsDefiningSearchableKeys.clear();
    }) << "number of probe/gene identifiers should be at least 4";
    QTest::newRow("no searchable key") << Change([](Parameters &p) {
        p.d_annotationLabelsDefiningSearchableKeys.clear();
        p.d_annotationLabelUsedToMatch = "none";
    }) << "at least one searchable key needs to be defined";
    QTest::newRow("unknown test") << Change([](Parameters &p) {
        p.d_testToDefineEnrichmentVector = "student t";
        p.d_distanceMeasurementForGuiltByAssociation = "Euclid";
    }) << "unknown test to define enrichment vector for each gene set : \"student t\"";
    QTest::newRow("unknown measure")
        << Change([](Parameters &p) { p.d_distanceMeasurementForGuiltByAssociation = "Euclid"; })
        << "unknown distance measurement for guilt-by-association : \"Euclid\"";
}

void TestCreateGeneNetworkWorker::checksRunInOrder()
{
    QFETCH(Change, change);
    QFETCH(QString, error);
    Run run;
    change(run.parameters);
    run.start();
    QVERIFY(run.recorded.finished);
    QCOMPARE(run.recorded.title, QString("create gene network"));
    // Comparing the whole list proves that exactly one error is logged, so checking stops at the
    // first fault.
    QCOMPARE(run.errors(), QStringList { error.replace("<E>", run.directory.path()) });
    // No parameter lines and no new files or directories: a refused run ends before it logs its
    // settings or touches the export directory.
    QVERIFY(run.recorded.linesOfType(LogListModel::Parameter).isEmpty());
    QCOMPARE(QDir(run.directory.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList { "sets.txt" });
}

void TestCreateGeneNetworkWorker::duplicateMatchKeysAreListed()
{
    Run run;
    // Probes p1, p3 and p5 share the key "a". The sixth probe is left out of the selection, and
    // five probes still meet the size checks, so the duplicate keys are what stops the run.
    run.parameters.d_dataset = makeDataset({ "a", "b", "a", "c", "a", "d" });
    run.parameters.d_selectedItemIdentifiersAndIndexes
        = { { "p1", "p2", "p3", "p4", "p5" }, { 0, 1, 2, 3, 4 } };
    run.start();
    // The key is listed once per occurrence with its total count, so three probes with "a" give
    // three equal lines after the heading.
    QCOMPARE(run.errors(),
        (QStringList { "detected duplicate identifiers for annotation label used to match between "
                       "geneset members and components",
            "a -> 3", "a -> 3", "a -> 3" }));
}

void TestCreateGeneNetworkWorker::scoresWithMeanAndPearson()
{
    Run run;
    run.start();
    QVERIFY(run.recorded.finished);
    QCOMPARE(run.errors(), QStringList());

    // Reference r by hand; z = sign(r) * Phi^-1(1 - p / 2) with p = 1 - 2 atan|t| / pi (Student's
    // t, 1 df), computed with Python's statistics.NormalDist.
    const QByteArray z = run.file("1_zTransformedPValues.txt");
    const QByteArray r = run.file("1_associationStatistics.txt");
    const struct
    {
        const char *key;
        double r;
        double z;
    } expected[] = { { "A", 0.944911, 1.247278 }, { "B", 0.993944, 1.811279 },
        { "D", 0.170664, 0.137270 }, { "F", -0.689453, -0.649984 } };
    // Worked for A: r = 0.944911 gives |t| = 0.944911 / sqrt(1 - 0.892857) = 2.8868, p = 0.2123
    // and z = 1.2473. The files hold six significant digits, so values below 10 are rounded by at
    // most 5e-6, which the tolerance of 1e-5 covers.
    for (const auto &e : expected) {
        QVERIFY2(std::abs(valueOf(r, e.key, 2) - e.r) < 1e-5, e.key);
        QVERIFY2(std::abs(valueOf(z, e.key, 2) - e.z) < 1e-5, e.key);
    }
    // A gene is left out of a set it belongs to before it is scored against that set. For A the
    // set shrinks to B and C, hence 2 genes with the assigned flag 1, and the first component's
    // mean is (2 + 3) / 2 = 2.5 instead of 2.
    QCOMPARE(run.file("dataBase_1/predictionsGene_1.txt"),
        QByteArray("Gene set identifier\tGene set description\tNumber of genes in gene set\t"
                   "Allready assigned to gene set\tCorrelation\tZ-score\n"
                   "S1\td1\t2\t1\t0.944911\t1.24728\n"));
    // D is not a member, so nothing is left out: 3 genes, flag 0.
    QCOMPARE(run.file("dataBase_1/predictionsGene_4.txt").split('\n').at(1),
        QByteArray("S1\td1\t3\t0\t0.170664\t0.13727"));
    // |z| decides the order, the sign stays in the file.
    const QByteArray predictions = run.file("dataBase_1/predictionsGeneSet_1.txt");
    // F with z = -0.649984 comes before D with 0.13727; sorting on the signed value would put F
    // last.
    QCOMPARE(column(predictions, 1, 1), (QStringList { "B", "A", "C", "F", "E", "D" }));
    QVERIFY(predictions.contains("F \\\\\\\\\\\\ nF\tF\t0\t-0.689453\t-0.649984\n"));
    // The default vector uses all members, with nobody left out: the means of A, B and C are 2 and
    // 5, and for c3 (1 + 1 + 2) / 3 = 1.33333.
    QCOMPARE(run.file("1_geneSetToDefaultEnrichmentVector.txt"),
        QByteArray(run.parameters.d_geneSetFiles.first().toUtf8() + "\nS1\td1\t2\t5\t1.33333\n"));
}

void TestCreateGeneNetworkWorker::writesTabDelimitedFiles()
{
    Run run;
    run.start();
    const QByteArray sets = run.parameters.d_geneSetFiles.first().toUtf8();
    // Halve the backslashes of the literal to get the file content: six between two searchable
    // keys in this file, but three between identifier and description in geneSetToIndex.txt.
    QCOMPARE(run.file("geneToIndex.txt"),
        QByteArray("A \\\\\\\\\\\\ nA\t1\nB \\\\\\\\\\\\ nB\t2\nC \\\\\\\\\\\\ nC\t3\n"
                   "D \\\\\\\\\\\\ nD\t4\nE \\\\\\\\\\\\ nE\t5\nF \\\\\\\\\\\\ nF\t6\n"));
    // Numbering differs per file. Genes count from 1 in geneToIndex.txt, while databases and gene
    // sets count from 0 in their tab-delimited indexes and from 1 in the JSON ones. The names
    // dataBase_1 and predictionsGene_1 count from 1 in both formats.
    QCOMPARE(run.file("dataBaseToIndex.txt"), sets + "\t0\n");
    QCOMPARE(run.file("dataBase_1/geneSetToIndex.txt"), QByteArray("S1 \\\\\\ d1\t0\n"));
    const QList<QByteArray> matrix = run.file("1_associationStatistics.txt").split('\n');
    QCOMPARE(matrix.mid(0, 5),
        (QList<QByteArray> {
            sets, "nIdentifiers\t2", "nGeneSets\t1", "S1\td1", "A\tnA\t0.944911" }));
    // Four header lines, six gene rows and the empty string that split() yields after the last
    // newline make 11.
    QCOMPARE(matrix.count(), 11);
    QCOMPARE(run.file("dataBase_1/predictionsGeneSet_1.txt").split('\n').first(),
        QByteArray("Gene identifier(s)\tLink identifier\tAllready assigned to gene set\t"
                   "Correlation\tZ-score"));
    for (int g = 1; g <= 6; ++g)
        QVERIFY(QFile::exists(run.path(QString("dataBase_1/predictionsGene_%1.txt").arg(g))));
    QVERIFY(!QFile::exists(run.path("geneToIndex.json")));
}

void TestCreateGeneNetworkWorker::writesJsonFiles()
{
    Run run;
    run.parameters.d_outputFormat = "JSON";
    // The first symbol contains a double quote and a backslash, the two printable characters that
    // JSON requires to be escaped.
    run.parameters.d_dataset = makeDataset({ "a\"b\\c", "B", "C", "D", "E", "F" });
    // A new file is needed because the default one lists "A", which no probe has as its key any
    // more. The second set puts the same special characters in its identifier and description.
    const QString sets
        = writeFile(run.path("json sets.txt"), "S1\td1\ta\"b\\c\tB\tC\nq\"2\\x\td\"2\tD\tE\tF\n");
    run.parameters.d_geneSetFiles = QStringList { sets };
    run.start();
    QCOMPARE(run.errors(), QStringList());

    QCOMPARE(run.file("dataBaseToIndex.json"),
        QByteArray("[\n\t{\n\t\t\"value\":1,\n\t\t\"label\":\"" + sets.toUtf8() + "\"\n\t}\n]"));
    const QStringList jsonFiles { "geneToIndex.json", "dataBaseToIndex.json",
        "dataBase_1/geneSetToIndex.json", "dataBase_1/predictionsGeneSet_1.json",
        "dataBase_1/predictionsGeneSet_2.json", "dataBase_1/predictionsGene_1.json",
        "dataBase_1/predictionsGene_6.json" };
    // Parsing catches broken escaping or a stray comma in any of these files; the comparisons
    // further down check the contents.
    for (const QString &name : jsonFiles) {
        QJsonParseError error;
        QJsonDocument::fromJson(run.file(name), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(name));
    }

    // Searchable keys lose their double quotes; match keys and gene-set texts keep everything.
    const QJsonArray genes = QJsonDocument::fromJson(run.file("geneToIndex.json")).array();
    QCOMPARE(genes.at(0).toObject().value("label").toString(), QString("ab\\c \\\\\\ nab\\c"));
    const QJsonArray geneSets
        = QJsonDocument::fromJson(run.file("dataBase_1/geneSetToIndex.json")).array();
    QCOMPARE(geneSets.at(1).toObject().value("value").toInt(), 2);
    QCOMPARE(geneSets.at(1).toObject().value("label").toString(), QString("q\"2\\x \\\\\\ d\"2"));
    QVERIFY(!QFile::exists(run.path("dataBase_1/geneSetToIndex.txt")));

    const QByteArray perGeneSet = run.file("dataBase_1/predictionsGeneSet_1.json");
    // The separators are pinned byte for byte, since a parser would accept any white space. The
    // break before the comma starts after the second row.
    QCOMPARE(rowsLayout(perGeneSet),
        QString("{\"rows\": [\n\t{},\n\t{}\n,\n\t{}\n,\n\t{}\n,\n\t{}\n,\n\t{}\n]}"));
    const QJsonArray rows = QJsonDocument::fromJson(perGeneSet).object().value("rows").toArray();
    QCOMPARE(rows.count(), 6);
    QVERIFY(
        perGeneSet.contains("{\"id\":\"ab\\\\c \\\\\\\\\\\\ nab\\\\c\",\"linkID\":\"a\\\"b\\\\c\","
                            "\"allreadyAssigned\":1,\"statistic\":0.944911,"
                            "\"zTransformedPValue\":1.24728,\"geneSetIndex\":1,\"geneIndex\":1}"));
    // F has the negative z: the JSON file holds its absolute value.
    QVERIFY(perGeneSet.contains("\"linkID\":\"F\",\"allreadyAssigned\":0,\"statistic\":-0.689453,"
                                "\"zTransformedPValue\":0.649984"));

    const QByteArray perGene = run.file("dataBase_1/predictionsGene_1.json");
    QCOMPARE(rowsLayout(perGene), QString("{\"rows\": [\n\t{},\n\t{}\n]}"));
    const QJsonArray geneRows = QJsonDocument::fromJson(perGene).object().value("rows").toArray();
    QCOMPARE(geneRows.at(0).toObject().value("id").toString(), QString("S1"));
    QCOMPARE(geneRows.at(1).toObject().value("id").toString(), QString("q\"2\\x"));
    QCOMPARE(geneRows.at(1).toObject().value("description").toString(), QString("d\"2"));
    // Gene 1 is not a member of the second set, so the full size 3 is given.
    QCOMPARE(geneRows.at(1).toObject().value("nGenes").toInt(), 3);
}

void TestCreateGeneNetworkWorker::emptyDatabaseGetsHeadersOnly()
{
    for (const bool json : { false, true }) {
        Run run;
        run.parameters.d_outputFormat = json ? "JSON" : "Tab-delimited";
        // Neither Z nor Y matches a probe, so the second database has no gene set at all. That is
        // not an error: its directory, matrices and prediction files are still made.
        run.parameters.d_geneSetFiles.append(writeFile(run.path("empty.txt"), "S9\td\tZ\tY\n"));
        run.start();
        QCOMPARE(run.errors(), QStringList());
        const QByteArray empty = run.parameters.d_geneSetFiles.last().toUtf8();
        QVERIFY(QFileInfo(run.path("dataBase_2")).isDir());
        // The matrix files keep the .txt name and tab-delimited form with JSON output too. Without
        // gene sets the set lines disappear from the header, and each gene row ends after its
        // name.
        QCOMPARE(run.file("2_zTransformedPValues.txt"),
            empty + "\nnIdentifiers\t2\nnGeneSets\t0\nA\tnA\nB\tnB\nC\tnC\nD\tnD\nE\tnE\nF\tnF\n");
        QCOMPARE(run.file("2_geneSetToDefaultEnrichmentVector.txt"), empty + "\n");
        if (json) {
            // An empty list still gets its opening and closing brackets, so the file stays valid
            // JSON.
            QCOMPARE(run.file("dataBase_2/geneSetToIndex.json"), QByteArray("[\n\n]"));
            QCOMPARE(
                run.file("dataBase_2/predictionsGene_1.json"), QByteArray("{\"rows\": [\n\n]}"));
        } else {
            QCOMPARE(run.file("dataBase_2/geneSetToIndex.txt"), QByteArray());
        }
    }
}

void TestCreateGeneNetworkWorker::defaultEnrichmentVectors_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<QVector<double>>("expected");
    // Members A, B, C against D, E, F per component.
    QTest::newRow("Mean") << "Mean" << QVector<double> { 2, 5, 4.0 / 3.0 };
    QTest::newRow("Median") << "Median" << QVector<double> { 2, 5, 1 };
    // reference: scipy.stats.ttest_ind (pooled), z = sign(t) * norm.isf(p / 2), SciPy 1.10
    QTest::newRow("Student T") << "Student T"
                               << QVector<double> { -2.3024174624520075, 2.3024174624520075,
                                      -1.9825237173569634 };
}

void TestCreateGeneNetworkWorker::defaultEnrichmentVectors()
{
    QFETCH(QString, test);
    QFETCH(QVector<double>, expected);
    Run run;
    run.parameters.d_testToDefineEnrichmentVector = test;
    run.start();
    const QList<QByteArray> line
        = run.file("1_geneSetToDefaultEnrichmentVector.txt").split('\n').at(1).split('\t');
    QCOMPARE(line.count(), 5);
    for (int c = 0; c < 3; ++c)
        QVERIFY2(std::abs(line.at(c + 2).toDouble() - expected.at(c)) < 1e-5, line.at(c + 2));
}

void TestCreateGeneNetworkWorker::associationMeasures_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("d");
    // A (1, 6, 1) against (2.5, 4.5, 1.5); D (4, 3, 2) against (2, 5, 1.33333).
    // reference: scipy.stats.pearsonr and spearmanr, and the biased distance correlation from
    // double-centred distance matrices in numpy (NumPy 1.24, SciPy 1.10)
    QTest::newRow("Pearson") << "Pearson" << 0.9449111825230678 << 0.17066403719657228;
    // Worked for D: the ranks are (3, 2, 1) against (2, 3, 1), the squared differences sum to 2,
    // and 1 - 6 x 2 / (3 x 8) = 0.5. In A's profile the value 1 occurs twice, so that case covers
    // tied ranks.
    QTest::newRow("Spearman") << "Spearman" << 0.8660254037844387 << 0.5;
    QTest::newRow("Distance R") << "Distance R" << 0.9584146563694086 << 0.6757437762476319;
}

void TestCreateGeneNetworkWorker::associationMeasures()
{
    QFETCH(QString, measure);
    QFETCH(double, a);
    QFETCH(double, d);
    Run run;
    run.parameters.d_distanceMeasurementForGuiltByAssociation = measure;
    run.start();
    const QByteArray statistics = run.file("1_associationStatistics.txt");
    QVERIFY(std::abs(valueOf(statistics, "A", 2) - a) < 1e-5);
    QVERIFY(std::abs(valueOf(statistics, "D", 2) - d) < 1e-5);
    const QByteArray z = run.file("1_zTransformedPValues.txt");
    // A key that is not found also reads as NaN, so this checks that each gene has a row as well
    // as a usable z value.
    for (const char *key : { "A", "B", "C", "D", "E", "F" })
        QVERIFY(!std::isnan(valueOf(z, key, 2)));
}

void TestCreateGeneNetworkWorker::kernelDensityZ_data()
{
    QTest::addColumn<QVector<double>>("nullList");
    QTest::addColumn<double>("statistic");
    QTest::addColumn<bool>("distanceR");
    QTest::addColumn<double>("z");
    // reference: p = mean over s of [Phi((b - s) / h) - Phi((a - s) / h)] over the tail the rule
    // picks, z = sign * sqrt(2) erfcinv(2p), with scipy.stats.norm and scipy.special.erfcinv
    // (SciPy 1.10); Romberg's stopping rule is an estimate, hence the 1e-3 tolerance.
    QTest::newRow("centre") << QVector<double> { -0.1, 0, 0.1 } << 0.0 << false << 0.0;
    // The statistic lies below the null yet z is positive: the sign comes from the statistic, not
    // from the tail. The next row is the mirror case, a negative statistic above its null.
    QTest::newRow("lower tail gives p")
        << QVector<double> { 0.1, 0.2, 0.3 } << 0.05 << false << 1.6133416964711678;
    QTest::newRow("negative") << QVector<double> { -0.5, -0.4, -0.3 } << -0.2 << false
                              << -2.4278680109238557;
    QTest::newRow("distance R upper")
        << QVector<double> { 0.3, 0.35, 0.4 } << 0.45 << true << 2.6696102085607754;
    QTest::newRow("distance R lower")
        << QVector<double> { 0.3, 0.35, 0.4 } << 0.1 << true << 8.2177449693279;
    // The null values are equal, so the null has no spread, and the statistic is far away. The
    // expected z is a finite limit, not infinity, which keeps such a result sortable and
    // printable.
    QTest::newRow("underflow gives the floor")
        << QVector<double> { -0.99, -0.99, -0.99 } << 0.99 << false << 37.5193793471445;
    QTest::newRow("NaN statistic")
        << QVector<double> { -0.1, 0, 0.1 } << notANumber << false << notANumber;
    // One NaN in the null is enough to make the result NaN; it is not skipped.
    QTest::newRow("NaN in the null")
        << QVector<double> { -0.1, notANumber, 0.1 } << 0.2 << false << notANumber;
}

void TestCreateGeneNetworkWorker::kernelDensityZ()
{
    QFETCH(QVector<double>, nullList);
    QFETCH(double, statistic);
    QFETCH(bool, distanceR);
    QFETCH(double, z);
    const double actual
        = CreateGeneNetworkWorkerClass::kernelDensityZ(statistic, nullList, distanceR);
    if (std::isnan(z)) {
        QVERIFY(std::isnan(actual));
        return;
    }
    QVERIFY2(std::abs(actual - z) < 1e-3, qPrintable(QString::number(actual, 'g', 12)));
}

void TestCreateGeneNetworkWorker::sortPutsNaNLast()
{
    QVector<Element> elements(6);
    // NaN compares false with everything, so a plain comparison of |z| is no valid sort order and
    // the sort needs a rule of its own for it. The values 1.0 and -1.0 tie.
    const double z[] = { notANumber, 1.0, -3.2, notANumber, 2.5, -1.0 };
    for (int i = 0; i < 6; ++i) {
        elements[i].geneSetIndex = i;
        elements[i].zTransformedPValue = z[i];
    }
    CreateGeneNetworkWorkerClass::sortByDescendingAbsoluteZ(elements);
    QCOMPARE(elements.at(0).geneSetIndex, 2);
    QCOMPARE(elements.at(1).geneSetIndex, 4);
    // The order of the tied elements is left open, so their absolute values are checked and not
    // their indexes.
    QCOMPARE(std::abs(elements.at(2).zTransformedPValue), 1.0);
    QCOMPARE(std::abs(elements.at(3).zTransformedPValue), 1.0);
    QVERIFY(std::isnan(elements.at(4).zTransformedPValue));
    QVERIFY(std::isnan(elements.at(5).zTransformedPValue));
}

void TestCreateGeneNetworkWorker::permutationsBuildOneNullPerSize()
{
    Run plain;
    plain.start();
    Run permuted;
    permuted.parameters.d_performPermutations = true;
    // Raising the maximum to 500 must not add work: a null is built for a size that occurs among
    // the gene sets, not for each size up to the maximum.
    permuted.parameters.d_maximumSizeOfGeneSet = 500;
    // A fixed seed makes the random draws, and with them the z values, repeatable.
    permuted.start([](CreateGeneNetworkWorkerClass *worker) { worker->setRandomSeed(7); });
    QVERIFY(permuted.recorded.finished);
    QCOMPARE(permuted.errors(), QStringList());
    // One size (3) times 20 rounds.
    QVERIFY(permuted.recorded.progress.contains(
        "start 0 Constructing empirical null distributions 0 20"));
    QVERIFY(permuted.recorded.linesOfType(LogListModel::Parameter)
                .contains("number of permutation rounds: 20"));
    // The statistics do not depend on the null; the z values do, and stay finite.
    QCOMPARE(permuted.file("1_associationStatistics.txt").split('\n').mid(1),
        plain.file("1_associationStatistics.txt").split('\n').mid(1));
    const QByteArray z = permuted.file("1_zTransformedPValues.txt");
    for (const char *key : { "A", "B", "C", "D", "E", "F" })
        QVERIFY(std::isfinite(valueOf(z, key, 2)));
    QVERIFY(z != plain.file("1_zTransformedPValues.txt"));
}

void TestCreateGeneNetworkWorker::memoryEstimateAboveBudgetIsRefused()
{
    // The estimate counts one buffer per thread, so the limit is fixed to get the same number on
    // every machine.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    Run run;
    run.parameters.d_performPermutations = true;
    run.parameters.d_numberOfPermutations = 100000;
    run.start([](CreateGeneNetworkWorkerClass *worker) { worker->setMemoryBudget(1 << 20); });
    QVERIFY(run.recorded.finished);
    // 3 x 6 component and 6 x 3 profile doubles, twice 6 x 1 elements, 1 size x 100000 rounds
    // x 3 components and 2 threads x 100000 doubles: 4000768 bytes, 3.8 MB rounded up.
    const double bytes
        = 2 * 18 * 8 + 2 * 6 * double(sizeof(Element)) + 100000 * 3 * 8 + 2 * 100000 * 8;
    // The parts are 2 x 18 x 8 = 288 bytes for the matrices, 12 elements, 2400000 bytes for the
    // nulls and 1600000 for the threads. A megabyte is 1048576 bytes here, and 3.8 is rounded up,
    // so the message says 4 MB.
    QCOMPARE(run.errors(),
        QStringList { QString("estimated memory use of %1 MB exceeds the limit of 1 MB; reduce the "
                              "number of permutation rounds, gene sets or probes/genes")
                          .arg(std::ceil(bytes / (1 << 20))) });
    // The refusal comes before the database directory is made and before any data is fetched.
    QVERIFY(!QFileInfo::exists(run.path("dataBase_1")));
    QVERIFY(!run.recorded.progress.join('\n').contains("Fetching data"));

    // Without permutations the same budget holds the run.
    Run small;
    small.start([](CreateGeneNetworkWorkerClass *worker) { worker->setMemoryBudget(1 << 20); });
    QCOMPARE(small.errors(), QStringList());
    QVERIFY(QFileInfo(small.path("dataBase_1")).isDir());
}

void TestCreateGeneNetworkWorker::failedOpenLetsTheRunGoOn()
{
    Run run;
    // A directory with the name of the output file makes opening it for writing fail, without
    // changing permissions.
    QVERIFY(QDir(run.directory.path()).mkdir("geneToIndex.txt"));
    // The reason the file device gives for that name.
    SaveFile probe(run.path("geneToIndex.txt"));
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    QVERIFY(!probe.errorString().isEmpty());
    run.start();
    // The probe supplies the system's own wording, so the expected text does not depend on the
    // platform. Exactly one error is expected, and the later files are written as usual.
    QCOMPARE(run.errors(),
        QStringList { "could not open file \"" + run.path("geneToIndex.txt")
            + "\" : " + probe.errorString() });
    QVERIFY(QFile::exists(run.path("1_zTransformedPValues.txt")));
    QVERIFY(QFile::exists(run.path("dataBase_1/predictionsGeneSet_1.txt")));

    // A database directory that cannot be made: its files fail, and its index ends the run. The
    // reason is the system's for ENOTDIR.
    Run blocked;
    // The same file is listed twice so that a second database would follow; the missing dataBase_2
    // then shows that the run ended at the first one.
    blocked.parameters.d_geneSetFiles.append(blocked.parameters.d_geneSetFiles.first());
    // A regular file in place of the directory makes every path below it fail to open, while files
    // directly in the export directory are not affected.
    writeFile(blocked.path("dataBase_1"), "a regular file");
    blocked.start();
    const QStringList errors = blocked.errors();
    QVERIFY(errors.contains("could not open file \""
        + blocked.path("dataBase_1/predictionsGene_1.txt") + "\" : Not a directory"));
    QCOMPARE(errors.last(),
        QString("could not open file \"" + blocked.path("dataBase_1/geneSetToIndex.txt")
            + "\" : Not a directory"));
    QVERIFY(QFile::exists(blocked.path("1_zTransformedPValues.txt")));
    QVERIFY(!QFileInfo::exists(blocked.path("dataBase_2")));
}

void TestCreateGeneNetworkWorker::failedWriteKeepsTheEarlierFile()
{
    Run run;
    const QByteArray earlier(200, 'x');
    // The earlier file is written before the limit is set, as its 200 bytes exceed the limit as
    // well.
    writeFile(run.path("geneToIndex.txt"), earlier);
    {
        // Each of the six lines of geneToIndex.txt takes 14 bytes, 84 in total, so a limit of 64
        // lets the file open but not be written in full. The block ends the limit's lifetime
        // before the result is read.
        FileSizeLimit limit(64);
        QVERIFY(limit.isSet());
        auto *worker = new CreateGeneNetworkWorkerClass(nullptr, &run.parameters);
        RecordedRun recorded = runRecorded(worker);
        QVERIFY(recorded.finished);
        const QStringList errors = recorded.linesOfType(LogListModel::Error);
        QVERIFY(!errors.isEmpty());
        QVERIFY2(errors.first().startsWith(
                     "could not write file \"" + run.path("geneToIndex.txt") + "\" : "),
            qPrintable(errors.first()));
    }
    // The old content survives whole, neither cut off nor mixed with new data, because the new
    // text replaces the file only on a successful commit.
    QCOMPARE(run.file("geneToIndex.txt"), earlier);
}

void TestCreateGeneNetworkWorker::stopWritesNothingFurther()
{
    Run run;
    run.start({}, [](const RecordedRun &recorded) {
        // The request goes to the thread that executes this callback. The default vectors are
        // already on disk at this step, while the z matrix, the index and the predictions per gene
        // set come later and must not appear.
        if (recorded.progress.last().startsWith("start 1 Determining guilt-by-association"))
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(run.recorded.finished);
    // A stop is not an error: the run still finishes and logs none.
    QCOMPARE(run.errors(), QStringList());
    QVERIFY(QFile::exists(run.path("1_geneSetToDefaultEnrichmentVector.txt")));
    QVERIFY(!QFile::exists(run.path("1_zTransformedPValues.txt")));
    QVERIFY(!QFile::exists(run.path("dataBase_1/geneSetToIndex.txt")));
    QVERIFY(!QFile::exists(run.path("dataBase_1/predictionsGeneSet_1.txt")));

    Run early;
    early.start({}, [](const RecordedRun &recorded) {
        // Stopping at the first step shows the order of the early output: the database index is
        // already written, the database directory is not yet made.
        if (recorded.progress.last().startsWith("start 0 Fetching data"))
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(early.recorded.finished);
    QVERIFY(!QFileInfo::exists(early.path("dataBase_1")));
    QVERIFY(QFile::exists(early.path("dataBaseToIndex.txt")));
}

void TestCreateGeneNetworkWorker::numberAndStringForms()
{
    QTemporaryDir directory;
    Parameters parameters;
    auto *worker = new CreateGeneNetworkWorkerClass(nullptr, &parameters);
    {
        // The inner block destroys the output file before its content is read and before the
        // worker it refers to is deleted. No run is started here, so the test deletes the worker
        // itself.
        GeneSetOutputFile file(worker);
        QVERIFY(file.open(directory.filePath("numbers.txt")));
        file.stream() << 0.5 << '\t' << 1.234567 << '\t' << 0.00001 << '\t' << 2500000.0 << '\t'
                      << 3.0 << '\t' << notANumber << '\t'
                      << std::numeric_limits<double>::infinity() << '\t' << QString::fromUtf8("é")
                      << '\n';
        QVERIFY(file.commit());
    }
    // Six significant digits with an exponent for very small and large values, "nan" and "inf" as
    // words, and text in UTF-8, where the accented letter takes the two bytes c3 a9.
    QCOMPARE(readFile(directory.filePath("numbers.txt")),
        QByteArray("0.5\t1.23457\t1e-05\t2.5e+06\t3\tnan\tinf\t\xc3\xa9\n"));
    {
        // An abandoned file is never put in place.
        GeneSetOutputFile file(worker);
        QVERIFY(file.open(directory.filePath("abandoned.txt")));
        file.stream() << "x\n";
    }
    QVERIFY(!QFile::exists(directory.filePath("abandoned.txt")));
    delete worker;

    QCOMPARE(JsonText::number(0.5), QString("0.5"));
    QCOMPARE(JsonText::number(1.234567), QString("1.23457"));
    QCOMPARE(JsonText::number(0.00001), QString("1e-05"));
    QCOMPARE(JsonText::number(2500000.0), QString("2.5e+06"));
    // JSON has no literal for NaN or infinity, so both become null; otherwise the number form
    // equals that of the text files.
    QCOMPARE(JsonText::number(notANumber), QString("null"));
    QCOMPARE(JsonText::number(-std::numeric_limits<double>::infinity()), QString("null"));
    const QString text = QString("a\"b\\c\n\t\x01") + QChar(0x1f) + QString::fromUtf8("é");
    QCOMPARE(JsonText::stringLiteral(text),
        QString("\"a\\\"b\\\\c\\n\\t\\u0001\\u001f") + QString::fromUtf8("é\""));
    // The literal is wrapped in an array because QJsonDocument takes an array or object as its top
    // level. Reading it back must give the original text.
    const QByteArray document = "[" + JsonText::stringLiteral(text).toUtf8() + "]";
    QCOMPARE(QJsonDocument::fromJson(document).array().at(0).toString(), text);
}

// Creates a QCoreApplication without a GUI, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCreateGeneNetworkWorker)
#include "tst_creategenenetworkworker.moc"
