/*
 * Drives a list of identifiers with selection flags through edits and checks that its lookup
 * tables keep step with it. The helper tablesAgree rebuilds the tables from the plain lists, and
 * CHECK_TABLES calls it after edits throughout the tests. Scripted tests compare against results
 * worked out by hand, while seeded random ones compare a bulk operation with the same change made
 * one position at a time. A final test starts from a header read back from a stream.
 */
#include "header.h"

#include <QDataStream>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Recomputes the three lookup tables from the identifier and status lists and compares them
// with what the header stores.
bool tablesAgree(const Header &header, QString *why = nullptr)
{
    const QStringList identifiers = header.identifiers(false);
    const QList<bool> statuses = header.selectionStatuses();
    const QList<int> indexes = header.indexes(false);
    // Stores the reason when the caller wants one and returns false, so each check can end with a
    // single return statement.
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    // Must come first, because the loop below indexes all three lists with the same position.
    if (identifiers.size() != statuses.size() || identifiers.size() != indexes.size())
        return fail(QStringLiteral("list lengths differ"));
    QHash<QString, QList<int>> all, selected;
    QMap<int, QString> selectedIndexes;
    for (int p = 0; p < identifiers.size(); ++p) {
        if (indexes.at(p) != p)
            return fail(QStringLiteral("indexes are not 0..n-1"));
        // Positions are appended in ascending order and QList compares in order, so the header's
        // own lists must be ascending and free of repeats.
        all[identifiers.at(p)].append(p);
        if (statuses.at(p)) {
            // An identifier gets a key here only if at least one of its positions is selected. A
            // header that kept an empty list for a fully deselected identifier would fail the
            // comparison.
            selected[identifiers.at(p)].append(p);
            selectedIndexes.insert(p, identifiers.at(p));
        }
    }
    if (header.identifierToIndexes(false) != all)
        return fail(QStringLiteral("identifier table differs"));
    if (header.identifierToIndexes(true) != selected)
        return fail(QStringLiteral("selected identifier table differs"));
    // QMap iterates by key, so both lists come out in order of position, and the header's pair
    // must use that order too.
    const auto pair = header.identifiersAndIndexes(true);
    if (pair.first != selectedIndexes.values() || pair.second != selectedIndexes.keys())
        return fail(QStringLiteral("selected index map differs"));
    if (header.count(true) != selectedIndexes.size() || header.count(false) != identifiers.size())
        return fail(QStringLiteral("counts differ"));
    return true;
}

// A macro rather than a function, because QVERIFY2 returns from the function it stands in: a
// failure ends the test itself. The do-while makes it one statement and gives every use its own
// why.
#define CHECK_TABLES(header)                                                                       \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(tablesAgree(header, &why), qPrintable(why));                                      \
    } while (false)

} // namespace

// The slots ending in _data fill the table for the slot of the same name without that ending,
// which then runs once per row. The others run once and build their own headers.
class TestHeader : public QObject
{
    Q_OBJECT

private slots:
    void emptyHeader();
    void scriptedEdits();
    void removalsOutsideChangeNothing();
    void renameAndStatusesByIdentifier();
    void bulkStatusesMatchOneByOne_data();
    void bulkStatusesMatchOneByOne();
    void exclusiveSelectMatchesDeselectThenSet_data();
    void exclusiveSelectMatchesDeselectThenSet();
    void randomIdentifiers();
    void readHeaderEditsKeepTablesApart_data();
    void readHeaderEditsKeepTablesApart();
};

void TestHeader::emptyHeader()
{
    // Being const, the header can be used through its const methods only. Looking up the unknown
    // "x" must give empty results.
    const Header header;
    QCOMPARE(header.count(false), 0);
    QCOMPARE(header.count(true), 0);
    QVERIFY(header.identifiers(false).isEmpty());
    QVERIFY(header.indexes("x", false).isEmpty());
    QVERIFY(header.uniqueIdentifiers(false).isEmpty());
    QVERIFY(!header.contains("x"));
    CHECK_TABLES(header);
}

void TestHeader::scriptedEdits()
{
    // One header is carried through most of the numbered steps, so the expected lists depend on
    // every edit before them. Adding or changing a step shifts the positions used by those that
    // follow.
    Header header;

    // 1: one identifier twice
    header.append("A");
    header.append("A");
    CHECK_TABLES(header);
    QCOMPARE(header.indexes("A", false), QList<int>({ 0, 1 }));
    // Appended identifiers start out selected, so both positions appear in the selected table as
    // well.
    QCOMPARE(header.indexes("A", true), QList<int>({ 0, 1 }));
    QCOMPARE(header.uniqueIdentifiers(false), QSet<QString>({ "A" }));
    QVERIFY(header.contains("A"));

    // 2: deselecting position 0, twice
    header.setSelectionStatus(0, false);
    CHECK_TABLES(header);
    header.setSelectionStatus(0, false);
    CHECK_TABLES(header);
    QCOMPARE(header.indexes(true), QList<int>({ 1 }));
    QCOMPARE(header.count(true), 1);
    QCOMPARE(header.identifiers(true), QStringList({ "A" }));

    // 3: the last selected position of A goes
    header.setSelectionStatus(1, false);
    CHECK_TABLES(header);
    QVERIFY(!header.uniqueIdentifiers(true).contains("A"));
    QVERIFY(header.contains("A"));

    // 4: select is exclusive
    header.append(QStringList({ "b", "c", "d" }));
    CHECK_TABLES(header);
    // The three appended identifiers were selected on arrival, so this call has to clear 3 and 4
    // as well as set 2.
    header.select(2);
    CHECK_TABLES(header);
    QCOMPARE(header.selectionStatuses(), QList<bool>({ false, false, true, false, false }));

    // 5: [A,A,b,c,d] minus {1,3,1}: 3 goes, then 1, then the former 2
    header.selectAll();
    // The repeated 1 is not dropped. The list shrinks to [A,A,b,d], then [A,b,d], and the second 1
    // now meets b, leaving [A,d].
    header.remove(QList<int>({ 1, 3, 1 }));
    CHECK_TABLES(header);
    QCOMPARE(header.identifiers(false), QStringList({ "A", "d" }));
    QCOMPARE(header.indexes(false), QList<int>({ 0, 1 }));

    // 6: insertions inside, before the front and past the end
    header.setSelectionStatus(0, false);
    header.insert(1, QStringList({ "x", "y" }));
    CHECK_TABLES(header);
    // Positions outside the list are clamped: -4 inserts at the front and 99 at the end.
    header.insert(-4, QString("p"));
    header.insert(99, QString("q"));
    CHECK_TABLES(header);
    QCOMPARE(header.identifiers(false), QStringList({ "p", "A", "x", "y", "d", "q" }));
    QCOMPARE(header.selectionStatuses(), QList<bool>({ true, false, true, true, true, true }));

    // 7: replacing x by A
    header.setIdentifier(2, "A");
    CHECK_TABLES(header);
    QCOMPARE(header.indexes("A", false), QList<int>({ 1, 2 }));
    QCOMPARE(header.indexes("A", true), QList<int>({ 2 }));
    QVERIFY(!header.contains("x"));

    // 8: a deferred rebuild
    header.swap(0, 1, false);
    QCOMPARE(header.identifiers(false).mid(0, 2), QStringList({ "A", "p" }));
    QCOMPARE(header.indexes("p", false), QList<int>({ 0 }));
    QVERIFY(!tablesAgree(header));
    header.updateInternalHashesAndMaps();
    CHECK_TABLES(header);
    QCOMPARE(header.indexes("p", false), QList<int>({ 1 }));
    QCOMPARE(header.indexes("A", false), QList<int>({ 0, 2 }));

    // 9: splitting
    Header split;
    split.append(QStringList({ "g_1", "h", "k_2_3" }));
    // A negative part number leaves everything as it is. Part 1, counted from 0, turns "g_1" into
    // "1" and "k_2_3" into "2", while "h" has no separator and is kept.
    split.splitIdentifiers("_", -1, false);
    QCOMPARE(split.identifiers(false), QStringList({ "g_1", "h", "k_2_3" }));
    split.splitIdentifiers("_", 1, false);
    CHECK_TABLES(split);
    QCOMPARE(split.identifiers(false), QStringList({ "1", "h", "2" }));

    // 10: copies detach whole
    Header copy(header);
    QVERIFY(!header.isSelected(0));
    copy.setSelectionStatus(0, true);
    copy.setIdentifier(0, "z");
    CHECK_TABLES(copy);
    CHECK_TABLES(header);
    QCOMPARE(header.identifier(0), QString("A"));
    QVERIFY(!header.isSelected(0));
    QVERIFY(header.indexes("A", true) == QList<int>({ 2 }));
    QVERIFY(!header.contains("z"));
    QVERIFY(copy.contains("z"));

    // 11: position lists
    QVERIFY(header.areIndexesValid({}));
    QVERIFY(!header.areIndexesValid({ header.count(false) }));
    QVERIFY(!header.areIndexesValid({ 0, -1 }));
    QVERIFY(header.areIndexesValid({ 0, header.count(false) - 1 }));
}

void TestHeader::removalsOutsideChangeNothing()
{
    Header header;
    // Removing from an empty header must be harmless, as must positions beyond the end, negative
    // ones and a list made up only of such positions.
    header.remove(0);
    QCOMPARE(header.count(false), 0);
    header.append(QStringList({ "a", "b", "c" }));
    header.remove(5);
    header.remove(-1);
    header.remove(QList<int>({ 4, 4 }));
    CHECK_TABLES(header);
    QCOMPARE(header.identifiers(false), QStringList({ "a", "b", "c" }));
    // 2 goes, the second 2 no longer exists
    header.remove(QList<int>({ 2, 2 }));
    CHECK_TABLES(header);
    QCOMPARE(header.identifiers(false), QStringList({ "a", "b" }));
}

void TestHeader::renameAndStatusesByIdentifier()
{
    Header header;
    header.append(QStringList({ "a", "b", "a", "a" }));
    header.setSelectionStatus(2, false);
    // The last argument limits the renaming to selected positions. The a at position 2 was
    // deselected just before, so it alone keeps its name.
    header.renameIdentifier("a", "c", true);
    CHECK_TABLES(header);
    QCOMPARE(header.identifiers(false), QStringList({ "c", "b", "a", "c" }));
    header.renameIdentifier("b", "b", false);
    QCOMPARE(header.identifiers(false), QStringList({ "c", "b", "a", "c" }));

    // Each name stands for all its positions: c covers 0 and 3, a covers 2, which leaves only b at
    // 1 selected.
    header.setSelectionStatuses(QStringList({ "c", "a" }), false);
    CHECK_TABLES(header);
    QCOMPARE(header.indexes(true), QList<int>({ 1 }));
    header.toggleSelection(3);
    CHECK_TABLES(header);
    QCOMPARE(header.indexes(true), QList<int>({ 1, 3 }));

    // Positions are listed per requested identifier and in the order of the request, not sorted or
    // merged: c gives 0 and 3, b gives 1, and the repeated c gives 0 and 3 again.
    QCOMPARE(
        header.indexesInContinuousList({ "c", "b", "c" }, false), QList<int>({ 0, 3, 1, 0, 3 }));
    // Restricted to selected positions: the c at 3 was toggled on above and goes, the deselected
    // one at 0 stays.
    header.remove(QStringList({ "c" }), true);
    CHECK_TABLES(header);
    QCOMPARE(header.identifiers(false), QStringList({ "c", "b", "a" }));
    header.deselectAll();
    CHECK_TABLES(header);
    QCOMPARE(header.count(true), 0);
}

void TestHeader::bulkStatusesMatchOneByOne_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("selectedPercent");
    QTest::addColumn<bool>("status");

    // Few changes go one by one, many through one pass over all statuses: both from every start.
    QTest::newRow("one into a large selection") << 300 << 1 << 90 << false;
    QTest::newRow("few into nothing selected") << 300 << 3 << 0 << true;
    QTest::newRow("many into nothing selected") << 300 << 150 << 0 << true;
    QTest::newRow("many, half selected, select") << 300 << 200 << 50 << true;
    QTest::newRow("many, half selected, deselect") << 300 << 200 << 50 << false;
    QTest::newRow("every position") << 40 << 40 << 30 << true;
    QTest::newRow("empty list") << 40 << 0 << 30 << true;
    // With a size of 0 the loops that draw random numbers never run, so no position is drawn from
    // an empty range.
    QTest::newRow("empty header") << 0 << 0 << 0 << false;
}

void TestHeader::bulkStatusesMatchOneByOne()
{
    QFETCH(int, size);
    QFETCH(int, changes);
    QFETCH(int, selectedPercent);
    QFETCH(bool, status);

    // The seed is built from the row's own numbers, 300100 for the first row, so each run repeats
    // the same data and a failure can be reproduced.
    QRandomGenerator random(quint32(size * 1000 + changes * 10 + selectedPercent));
    // With 300 positions the texts are drawn from 76 values, 0 to 75. The added 1 keeps the bound
    // above zero for sizes below four.
    Header bulk;
    // Few distinct texts, so that many positions share one identifier.
    for (int i = 0; i < size; ++i)
        bulk.append(QString::number(random.bounded(size / 4 + 1)));
    // The draw is 0 to 99, so a percentage of 0 selects nothing and 90 selects about nine in ten.
    for (int i = 0; i < size; ++i)
        bulk.setSelectionStatus(i, int(random.bounded(100)) < selectedPercent);
    // Repeats and any order.
    QList<int> indexes;
    for (int i = 0; i < changes; ++i)
        indexes.append(random.bounded(size));
    // Rebuilds the same starting point through single calls, so that any later difference between
    // the headers comes from the status change itself.
    Header oneByOne;
    oneByOne.append(bulk.identifiers(false));
    for (int i = 0; i < size; ++i)
        oneByOne.setSelectionStatus(i, bulk.isSelected(i));

    bulk.setSelectionStatuses(indexes, status);
    for (int index : qAsConst(indexes))
        oneByOne.setSelectionStatus(index, status);
    // The tables are checked against the header's own lists first, then against the reference. The
    // first check alone would miss a bulk call that consistently set the wrong positions.
    CHECK_TABLES(bulk);
    QCOMPARE(bulk.selectionStatuses(), oneByOne.selectionStatuses());
    QVERIFY(bulk.identifierToIndexes(true) == oneByOne.identifierToIndexes(true));
    QCOMPARE(bulk.indexes(true), oneByOne.indexes(true));
    QCOMPARE(bulk.identifiers(true), oneByOne.identifiers(true));
}

void TestHeader::exclusiveSelectMatchesDeselectThenSet_data()
{
    QTest::addColumn<int>("selectedPercent");
    QTest::addColumn<int>("flips");

    // The wanted positions are the current selection with `flips` positions turned over, -1
    // for a fresh random set: few changes go one by one, many through one rebuild.
    QTest::newRow("unchanged") << 50 << 0;
    QTest::newRow("one more or fewer") << 50 << 1;
    QTest::newRow("a few") << 80 << 5;
    QTest::newRow("fresh set") << 50 << -1;
    QTest::newRow("from nothing selected") << 0 << -1;
    QTest::newRow("everything turned over") << 30 << 200;
}

void TestHeader::exclusiveSelectMatchesDeselectThenSet()
{
    QFETCH(int, selectedPercent);
    QFETCH(int, flips);

    const int size = 200;
    // The added 1 keeps the seed from going negative: the row with 0 percent and -1 flips gives
    // exactly 0.
    QRandomGenerator random(quint32(selectedPercent * 1000 + flips + 1));
    Header header;
    for (int i = 0; i < size; ++i)
        header.append(QString::number(random.bounded(size / 4)));
    for (int i = 0; i < size; ++i)
        header.setSelectionStatus(i, int(random.bounded(100)) < selectedPercent);

    // A plain model of the selection to reach. It is worked out apart from the header, which is
    // still in its starting state when select is called.
    QList<bool> wanted = header.selectionStatuses();
    if (flips < 0) {
        for (int i = 0; i < size; ++i)
            wanted[i] = random.bounded(2) == 1;
    } else {
        // 37 and 200 have no common factor, so the positions do not repeat within 200 steps. Five
        // flips touch 0, 37, 74, 111 and 148, and 200 flips turn over every position exactly once.
        for (int i = 0; i < flips; ++i)
            wanted[i * 37 % size] = !wanted.at(i * 37 % size);
    }
    // Repeats and out-of-range positions, which are skipped.
    QList<int> indexes = { -1, size };
    // Collected from the highest position down, so select cannot rely on sorted input, while the
    // resulting tables must still be ascending.
    for (int i = size - 1; i >= 0; --i)
        if (wanted.at(i))
            indexes.append(i);
    if (!indexes.isEmpty())
        indexes.append(indexes.last());

    // The reference takes the long way: a copy is cleared and then set position by position. It is
    // made before select changes the header.
    Header expected(header);
    expected.deselectAll();
    for (int i = 0; i < size; ++i)
        if (wanted.at(i))
            expected.setSelectionStatus(i, true);

    header.select(indexes);
    CHECK_TABLES(header);
    QCOMPARE(header.selectionStatuses(), wanted);
    QVERIFY(header.identifierToIndexes(true) == expected.identifierToIndexes(true));
    QCOMPARE(header.identifiers(true), expected.identifiers(true));
}

void TestHeader::randomIdentifiers()
{
    const QString alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const QString identifier = Header::randomIdentifier(10);
    QCOMPARE(identifier.size(), 10);
    for (const QChar c : identifier)
        QVERIFY(alphabet.contains(c));
    // A length of zero or less must yield an empty text.
    QCOMPARE(Header::randomIdentifier(0), QString());
    QCOMPARE(Header::randomIdentifier(-3), QString());
    // The first argument is the length of each identifier and the second the number of them; a
    // number of 0 gives an empty list.
    const QStringList identifiers = Header::randomIdentifiers(10, 3);
    QCOMPARE(identifiers.size(), 3);
    for (const QString &each : identifiers)
        QCOMPARE(each.size(), 10);
    QVERIFY(Header::randomIdentifiers(10, 0).isEmpty());
}

void TestHeader::readHeaderEditsKeepTablesApart_data()
{
    QTest::addColumn<QList<bool>>("statuses");
    // All selected, the read header's two identifier tables are one until an edit.
    QTest::newRow("all selected") << QList<bool> { true, true, true, true };
    QTest::newRow("one deselected") << QList<bool> { true, false, true, true };
}

void TestHeader::readHeaderEditsKeepTablesApart()
{
    QFETCH(QList<bool>, statuses);
    Header written;
    written.append(QStringList { "a", "b", "a", "c" });
    for (int i = 0; i < statuses.size(); ++i)
        written.setSelectionStatus(i, statuses.at(i));
    // The writing stream lives in its own block, so it is gone before a second stream reads the
    // bytes.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << written;
    }
    Header header;
    QDataStream in(bytes);
    in >> header;
    // Confirms that the read neither ran past the end of the data nor met a corrupt value, so the
    // checks below start from a complete header.
    QCOMPARE(in.status(), QDataStream::Ok);
    CHECK_TABLES(header);
    QCOMPARE(header.indexes("a", true), QList<int>({ 0, 2 }));

    // If both tables still shared one list, taking position 2 out of the selected one would also
    // remove it from the full one. The full table must keep {0, 2}.
    header.setSelectionStatus(2, false);
    CHECK_TABLES(header);
    QCOMPARE(header.indexes("a", false), QList<int>({ 0, 2 }));
    QCOMPARE(header.indexes("a", true), QList<int>({ 0 }));
    header.append("b");
    CHECK_TABLES(header);
    QCOMPARE(header.indexes("b", false), QList<int>({ 1, 4 }));
    // Every later position moves down by one: the deselected a goes from 2 to 1 and the second b
    // from 4 to 3. No selected a is left, so that lookup must be empty.
    header.remove(0);
    CHECK_TABLES(header);
    QCOMPARE(header.identifiers(false), QStringList({ "b", "a", "c", "b" }));
    QCOMPARE(header.indexes("a", false), QList<int>({ 1 }));
    QVERIFY(header.indexes("a", true).isEmpty());
    // Position 1 takes the name c but stays deselected, so c is found at 1 and 2 in all and only
    // at 2 among the selected.
    header.setIdentifier(1, "c");
    CHECK_TABLES(header);
    QCOMPARE(header.indexes("c", false), QList<int>({ 1, 2 }));
    QCOMPARE(header.indexes("c", true), QList<int>({ 2 }));
}

// Supplies main() without creating an application object. The .moc include below brings in the
// generated code for the Q_OBJECT class defined in this .cpp file.
QTEST_APPLESS_MAIN(TestHeader)
#include "tst_header.moc"
