/*
 * Checks the matching of identifiers between datasets: which identifiers are common, at which
 * index each dataset holds them, and which message a failure gives. A helper builds datasets that
 * have only a name and column identifiers, and the tests pass them on together with a list of
 * allowed identifiers, orientations, selected-only flags and annotation labels. Result, success
 * flag and error text are then compared. Tests that expect a project name in the message first
 * attach the datasets to a project.
 */
#include "dataset.h"
#include "project.h"
#include "projectlistauxillaryfunctions.h"

#include <QtTest>

using namespace ProjectListAuxillaryFunctions;

namespace {

constexpr BaseMatrix::Orientation column = BaseMatrix::column;

// Appends the identifiers as given, so duplicates and empty texts can be set up on purpose. The
// dataset belongs to no project until the caller sets one.
QSharedPointer<BaseDataset> columnsOf(const QString &name, const QStringList &identifiers)
{
    auto *dataset = new Dataset<double>;
    dataset->setName(name);
    dataset->appendVectors(identifiers, column);
    return QSharedPointer<BaseDataset>(dataset);
}

} // namespace

class TestMatching : public QObject
{
    Q_OBJECT

private slots:
    void cases_data();
    void cases();
    void alternativeLabels();
    void nothingToMatch();
    void datasetInNoProject();
};

void TestMatching::cases_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("only");
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QList<int>>("firstIndexes");
    QTest::addColumn<QList<int>>("secondIndexes");
    QTest::addColumn<QString>("message");

    // The result follows the order of the first dataset: G1 and G3 are at 0 and 2 there, and at 1
    // and 0 in the second.
    QTest::newRow("common") << QStringList({ "G1", "G2", "G3" }) << QStringList({ "G3", "G1", "G4" })
                            << QStringList() << QStringList({ "G1", "G3" }) << QList<int>({ 0, 2 })
                            << QList<int>({ 1, 0 }) << "";
    // G4 is allowed by the list but absent from the first dataset, so only G3 remains.
    QTest::newRow("listed") << QStringList({ "G1", "G2", "G3" }) << QStringList({ "G3", "G1", "G4" })
                            << QStringList({ "G3", "G4" }) << QStringList({ "G3" })
                            << QList<int>({ 2 }) << QList<int>({ 0 }) << "";
    // G1 occurs twice in the first dataset and also exists in the second, so its index would be
    // ambiguous and the match fails.
    QTest::newRow("duplicate") << QStringList({ "G1", "G2", "G1" }) << QStringList({ "G1" })
                               << QStringList() << QStringList() << QList<int>() << QList<int>()
                               << "detected duplicate identifier \"G1\" in dataset \"P - D1\" with "
                                  "indexes \"0\", \"2\"";
    // G1 is again a duplicate, but the second dataset does not have it. It can never match, so it
    // is no error and G2 is matched.
    QTest::newRow("duplicate no candidate")
            << QStringList({ "G1", "G2", "G1" }) << QStringList({ "G2" }) << QStringList()
            << QStringList({ "G2" }) << QList<int>({ 1 }) << QList<int>({ 0 }) << "";
}

void TestMatching::cases()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, only);
    QFETCH(QStringList, identifiers);
    QFETCH(QList<int>, firstIndexes);
    QFETCH(QList<int>, secondIndexes);
    QFETCH(QString, message);

    // Declared before the datasets, so it is destroyed after them and the address they are given
    // stays valid for their whole life.
    Project project;
    project.setName("P");
    const auto d1 = columnsOf("D1", first);
    const auto d2 = columnsOf("D2", second);
    d1->setParentProject(&project);
    d2->setParentProject(&project);
    bool ok = false;
    // Starts with a text, so the rows that succeed also show that the call clears an old error.
    QString error("x");
    const auto record = matchIdentifiersAndIndexesBetweenDatasets(
            { d1, d2 }, only, column, { false, false }, {}, ok, error);
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(error, message);
    QCOMPARE(record.identifiers, identifiers);
    if (message.isEmpty()) {
        QCOMPARE(record.datasets.size(), 2);
        QCOMPARE(record.indexes.size(), 2);
        QCOMPARE(record.indexes.at(0), firstIndexes);
        QCOMPARE(record.indexes.at(1), secondIndexes);
    } else {
        // A duplicate leaves the whole record empty, unlike a search without common identifiers,
        // which keeps the datasets.
        QVERIFY(record.datasets.isEmpty());
        QVERIFY(record.indexes.isEmpty());
    }
}

void TestMatching::alternativeLabels()
{
    Project project;
    project.setName("P");
    const auto d1 = columnsOf("D1", { "G1", "G2", "G1" });
    d1->setParentProject(&project);
    // Deselects the first G1. With the selected-only flag set for D1, just the G1 at index 2 is
    // left and the duplicate is gone.
    d1->header(column).setSelectionStatus(0, false);
    const auto d2 = columnsOf("D2", { "G1" });
    d2->setParentProject(&project);
    bool ok = false;
    QString error;
    // Here the orientation is given per dataset; the other calls pass a single one for all of
    // them.
    auto record = matchIdentifiersAndIndexesBetweenDatasets({ d1, d2 }, {}, { column, column },
                                                            { true, false }, {}, ok, error);
    QVERIFY(ok);
    QCOMPARE(record.identifiers, QStringList({ "G1" }));
    // The index counts all items of the dataset, not only the selected ones: it is 2, although G1
    // is the second selected item.
    QCOMPARE(record.indexes.at(0), QList<int>({ 2 }));
    QCOMPARE(record.indexes.at(1), QList<int>({ 0 }));

    // Items 1 and 2 of D1 carry no value under L, so both share the empty text, which D2
    // also has as a key.
    const auto a1 = columnsOf("D1", { "a", "b", "c" });
    a1->setParentProject(&project);
    a1->annotations(column).appendValue("a", "L", QString("X"));
    const auto a2 = columnsOf("D2", { "" });
    a2->setParentProject(&project);
    // One label per dataset: D1 is matched by its values under L, and the empty label makes D2 use
    // its own identifiers.
    record = matchIdentifiersAndIndexesBetweenDatasets({ a1, a2 }, {}, column, { false, false },
                                                       { "L", "" }, ok, error);
    QVERIFY(!ok);
    QCOMPARE(error, QString("detected duplicate identifier \"\" in dataset \"P - D1\" with indexes "
                            "\"1\", \"2\" and with annotation label \"L\" defining alternative "
                            "identifiers"));
    QVERIFY(record.identifiers.isEmpty());

    // Matched by the label alone.
    a2->header(column).setIdentifier(0, "X");
    // D2 now asks for X, so the empty text shared by items 1 and 2 of D1 is no candidate any more
    // and raises no error.
    record = matchIdentifiersAndIndexesBetweenDatasets({ a1, a2 }, {}, column, { false, false },
                                                       { "L", "" }, ok, error);
    QVERIFY(ok);
    QCOMPARE(record.identifiers, QStringList({ "X" }));
    QCOMPARE(record.indexes.at(0), QList<int>({ 0 }));
}

void TestMatching::nothingToMatch()
{
    const auto d1 = columnsOf("D1", { "a", "b" });
    const auto d2 = columnsOf("D2", { "c" });
    // Starts as true, so the failure has to be written by the call.
    bool ok = true;
    QString error;
    auto record = matchIdentifiersAndIndexesBetweenDatasets({ d1, d2 }, {}, column,
                                                            { false, false }, {}, ok, error);
    QVERIFY(!ok);
    QCOMPARE(error, QString("could not detect any matching identifiers"));
    // Without a common identifier the record still names both datasets, each with an empty index
    // list.
    QCOMPARE(record.datasets.size(), 2);
    QCOMPARE(record.indexes, QVector<QList<int>>({ {}, {} }));

    // No datasets at all is a success. ok and error still carry the failure from above, so this
    // also shows that both are reset.
    record = matchIdentifiersAndIndexesBetweenDatasets({}, {}, column, {}, {}, ok, error);
    QVERIFY(ok);
    QVERIFY(error.isEmpty());
    QVERIFY(record.datasets.isEmpty() && record.identifiers.isEmpty() && record.indexes.isEmpty());

    // With one dataset there is nothing to compare against, so every identifier is taken in its
    // own order.
    const auto single = columnsOf("S", { "x", "y", "z" });
    record = matchIdentifiersAndIndexesBetweenDatasets({ single }, {}, column, { false }, {}, ok,
                                                       error);
    QVERIFY(ok);
    QCOMPARE(record.identifiers, QStringList({ "x", "y", "z" }));
    QCOMPARE(record.indexes.at(0), QList<int>({ 0, 1, 2 }));
}

void TestMatching::datasetInNoProject()
{
    const auto d1 = columnsOf("D1", { "G1", "G2", "G1" });
    const auto d2 = columnsOf("D2", { "G1" });
    bool ok = true;
    QString error;
    matchIdentifiersAndIndexesBetweenDatasets({ d1, d2 }, {}, column, { false, false }, {}, ok,
                                              error);
    QVERIFY(!ok);
    // Without a project the name before the dash is empty, but the separator stays, which gives "
    // - D1".
    QCOMPARE(error, QString("detected duplicate identifier \"G1\" in dataset \" - D1\" with "
                            "indexes \"0\", \"2\""));
}

QTEST_GUILESS_MAIN(TestMatching)
#include "tst_matching.moc"
