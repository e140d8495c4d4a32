/*
 * Runs the two workers that rewrite row identifiers, one taking the new text from an annotation
 * label and the other from a regular expression, through a single data-driven test. Each data row
 * picks the worker, the indexes it gets and whether it is interrupted right at its start. The test
 * builds a fresh fixture per row, lets the worker run to its end under a recorder, then checks
 * header, annotations, warnings, announced changes and progress lines. Expected values therefore
 * depend on the fixture's row order.
 */
#include "identifiertesthelpers.h"

#include "modifyidentifiersbasedonregexpworkerclass.h"
#include "replaceidentifiersworkerclass.h"

#include <QtTest>

using namespace IdentifierTests;

namespace {

// Rows A, B, C, A, D (C deselected); "sym" and "chr" of A (a, 1), B (b, 2), C (c, none) and
// D (d, 1), and an annotated Z that no row carries.
QSharedPointer<BaseDataset> fixture()
{
    QSharedPointer<BaseDataset> dataset = rowDataset({ "A", "B", "C", "A", "D" });
    // Index 2 is deselected so that pass() can tell a selection that stays with its index from one
    // that is reset or moved.
    dataset->header(BaseMatrix::row).setSelectionStatus(2, false);
    Annotations &annotations = dataset->annotations(BaseMatrix::row);
    const QList<std::tuple<QString, QString, QVariant>> values { { "A", "a", 1 }, { "B", "b", 2 },
        { "C", "c", QVariant() }, { "D", "d", 1 }, { "Z", "z", 9 } };
    for (const auto &[identifier, sym, chr] : values) {
        annotations.appendValue(identifier, QStringLiteral("sym"), sym);
        // C gets no "chr" entry at all instead of a null one, which is why merging B and C into G
        // warns about "sym" only.
        if (!chr.isNull())
            annotations.appendValue(identifier, QStringLiteral("chr"), chr);
    }
    return dataset;
}

} // namespace

class TestIdentifierRewriting : public QObject
{
    Q_OBJECT

private slots:
    void pass_data();
    void pass();
};

void TestIdentifierRewriting::pass_data()
{
    // With replace set, "pattern" holds the annotation label to read new identifiers from, here
    // "sym", and "replacement" is not used.
    QTest::addColumn<bool>("replace"); // else modify
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<bool>("stopAtStart");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("annotations");

    // Z is missing here because a pass that reaches its cleanup drops the annotations of
    // identifiers no row carries. Stopped passes skip the cleanup and expect withZ.
    const QStringList untouched { "A sym=a chr=1", "B sym=b chr=2", "C sym=c", "D sym=d chr=1" };
    const QStringList withZ = QStringList(untouched) << "Z sym=z chr=9";

    // C's sym differs from what B gave G; C has no chr, so that label stays quiet.
    QTest::newRow("two texts become one")
        << false << "^[BC]$"
        << "G" << QList<int> { 0, 1, 2, 4 } << false << QStringList { "A", "G", "G", "A", "D" }
        << QStringList { "discordant annotation value for "
                         "identifier \"G\", label \"sym\", value "
                         "to set \"c\", current value \"b\"" }
        << QStringList { "A sym=a chr=1", "D sym=d chr=1", "G sym=b chr=2" };
    // Index 3 still carries A, so its values stay.
    QTest::newRow("a text still carried elsewhere")
        << false << "A"
        << "Q" << QList<int> { 0 } << false << QStringList { "Q", "B", "C", "A", "D" }
        << QStringList() << (QStringList(untouched) << "Q sym=a chr=1");
    QTest::newRow("no match still cleans up")
        << false << "x"
        << "" << QList<int> { 0, 1, 2, 3, 4 } << false << QStringList { "A", "B", "C", "A", "D" }
        << QStringList() << untouched;
    // With nothing chosen the cleanup still runs, so Z goes here too.
    QTest::newRow("empty selection")
        << false << "A"
        << "Q" << QList<int>() << false << QStringList { "A", "B", "C", "A", "D" } << QStringList()
        << untouched;
    // Replace tests for the stop after carrying the annotations over, modify before.
    QTest::newRow("replace stopped")
        << true << "sym"
        << "" << QList<int> { 0, 1 } << true << QStringList { "a", "B", "C", "A", "D" }
        << QStringList() << (QStringList(withZ) << "a sym=a chr=1");
    // B at index 1 would stay B even without the stop, as "^A$" does not match it; what shows the
    // stop is that Q has no annotations.
    QTest::newRow("modify stopped")
        << false << "^A$"
        << "Q" << QList<int> { 0, 1 } << true << QStringList { "Q", "B", "C", "A", "D" }
        << QStringList() << withZ;
}

void TestIdentifierRewriting::pass()
{
    QFETCH(bool, replace);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QList<int>, chosen);
    QFETCH(bool, stopAtStart);

    const QSharedPointer<BaseDataset> dataset = fixture();
    const Header &header = dataset->header(BaseMatrix::row);
    BaseWorkerClass *worker;
    QString progressLabel;
    if (replace) {
        ReplaceIdentifiersWorkerClass::Parameters parameters;
        parameters.baseDataset = dataset;
        parameters.annotationLabelDefiningNewIdentifiers = pattern;
        // The helper needs its namespace, since the fetched list named chosen hides it.
        parameters.identifiersAndIndexes = IdentifierTests::chosen(header, chosen);
        worker = new ReplaceIdentifiersWorkerClass(nullptr, &parameters);
        progressLabel = QStringLiteral("Replacing identifiers");
    } else {
        ModifyIdentifiersBasedOnRegExpWorkerClass::Parameters parameters;
        parameters.baseDataset = dataset;
        parameters.regExp = QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp2);
        parameters.stringToReplaceWith = replacement;
        parameters.identifiersAndIndexes = IdentifierTests::chosen(header, chosen);
        worker = new ModifyIdentifiersBasedOnRegExpWorkerClass(nullptr, &parameters);
        progressLabel = QStringLiteral("Modifying identifiers");
    }
    // The direct connection runs the lambda in the thread that emits processStarted, so
    // currentThread() is the worker's running thread and the request is in place before the emit
    // returns.
    if (stopAtStart)
        connect(
            worker, &BaseWorkerClass::processStarted, worker,
            [] { QThread::currentThread()->requestInterruption(); }, Qt::DirectConnection);

    const RecordedRun run = runRecorded(worker);
    QVERIFY(run.finished);
    QTEST(header.identifiers(false), "header");
    QTEST(run.linesOfType(LogListModel::Warning), "warnings");
    QTEST(annotationDump(dataset->annotations(BaseMatrix::row)), "annotations");
    // The expectation is built from the dataset alone, so it takes no account of the chosen
    // indexes or the stop.
    QCOMPARE(run.changes, rewriteBrackets(*dataset, BaseMatrix::row));
    QVERIFY(lookupsAgree(header));
    // Selection stays with the index, whatever text it gets.
    QCOMPARE(header.selectionStatuses(), (QList<bool> { true, true, false, true, true }));

    QVERIFY(!run.progress.isEmpty());
    QCOMPARE(run.progress.first(),
        QStringLiteral("start 0 %1 0 %2").arg(progressLabel).arg(chosen.size()));
    const bool cleanedUp
        = !run.progress.filter(QStringLiteral("Cleaning up annotations")).isEmpty();
    QCOMPARE(cleanedUp, !stopAtStart);
    if (stopAtStart) {
        // The first identifier is rewritten, then the pass ends without closing its row.
        QVERIFY(!run.progress.contains(QStringLiteral("stop 0")));
    } else {
        // Entry 0 is the start line and one entry per chosen index follows: with four chosen, the
        // stop is entry 5.
        QCOMPARE(run.progress.at(chosen.size() + 1), QStringLiteral("stop 0"));
        QCOMPARE(run.progress.last(), QStringLiteral("stop 0"));
    }
}

// No widget is created, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestIdentifierRewriting)
#include "tst_identifierrewriting.moc"
