/*
 * Tests how results and their items are held, named and announced. A Result holds items and
 * signals their coming and going; a ResultList holds results, passes those signals on and adds its
 * own. The tests compare the exact order of signals, lookups by index and UUID, and lifetimes
 * under shared ownership, then the cells and labels of a table item. Each test builds its own
 * objects; only the metatypes registered at the start are shared.
 */
#include "plotresultitem.h"
#include "result.h"
#include "tableresultitem.h"
#include "textresultitem.h"

#include <QPointer>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QString shortId(const QUuid &uuid)
{
    // toString() puts the UUID in braces, so its first digit is at position 1:
    // "{12345678-9abc-..." gives "12345678".
    return uuid.toString().mid(1, 8);
}

// Records every signal of a result list, in order of emission.
class ListLog : public QObject
{
public:
    // Must be built before the changes it is to record. The removal signals carry just a UUID, so
    // their entries show its first eight digits, while those for additions show the name.
    explicit ListLog(ResultList *list)
    {
        connect(list, &ResultList::resultAdded, this,
            [this](QSharedPointer<Result> r) { log << "resultAdded " + r->name(); });
        connect(list, &ResultList::resultRemoved, this,
            [this](QUuid uuid) { log << "resultRemoved " + shortId(uuid); });
        connect(list, &ResultList::resultItemAdded, this,
            [this](QSharedPointer<BaseResultItem> i) { log << "itemAdded " + i->name(); });
        connect(list, &ResultList::resultItemRemoved, this,
            [this](QUuid uuid) { log << "itemRemoved " + shortId(uuid); });
        connect(list, &ResultList::resultItemNameChanged, this, [this](QUuid uuid, QString name) {
            log << "itemNameChanged " + shortId(uuid) + " " + name;
        });
        connect(list, &ResultList::resultNameChanged, this, [this](QUuid uuid, QString name) {
            log << "resultNameChanged " + shortId(uuid) + " " + name;
        });
    }
    QStringList log;
};

} // namespace

class TestResult : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void appendAndRemoveItems();
    void resultListSignals();
    void ownership();
    void tableItem();
    void cellsOfDoubles_data();
    void cellsOfDoubles();
    void kinds();
};

// QSignalSpy keeps a signal's arguments as QVariants, which needs their types registered before
// the spy is made; Qt Test runs this slot ahead of the tests.
void TestResult::initTestCase()
{
    qRegisterMetaType<QSharedPointer<BaseResultItem>>();
    qRegisterMetaType<QSharedPointer<Result>>();
}

void TestResult::appendAndRemoveItems()
{
    Result result(nullptr, "R");
    QSignalSpy added(&result, &Result::resultItemAdded);
    QSignalSpy removed(&result, &Result::resultItemRemoved);
    QList<QUuid> uuids;
    for (const char *name : { "a", "b", "c" }) {
        auto *item = new TextResultItem(nullptr, name);
        uuids << item->universallyUniqueIdentifier();
        result.appendResultItem(item);
    }
    QCOMPARE(added.count(), 3);
    QCOMPARE(result.numberOfResultItems(), 3);
    QCOMPARE(result.baseResultItemAt(0)->name(), QString("a"));
    QCOMPARE(result.baseResultItemAt(uuids.at(2))->name(), QString("c"));
    QVERIFY(result.baseResultItemAt(3).isNull());
    QVERIFY(result.baseResultItemAt(-1).isNull());
    QVERIFY(result.baseResultItemAt(QUuid::createUuid()).isNull());

    // The higher index goes first, so taking out b at 1 does not move a at 0. The signals follow
    // the given order, and c slides from 2 to 0.
    result.removeResultItems(QList<int>({ 1, 0 }));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(0).at(0).value<QUuid>(), uuids.at(1));
    QCOMPARE(removed.at(1).at(0).value<QUuid>(), uuids.at(0));
    QCOMPARE(result.numberOfResultItems(), 1);
    QCOMPARE(result.baseResultItemAt(0)->name(), QString("c"));

    // Removing an unknown UUID is still signalled, with that UUID, though no item goes; a listener
    // must be ready for ids it does not hold.
    const QUuid unknown = QUuid::createUuid();
    result.removeResultItem(unknown);
    QCOMPARE(removed.count(), 3);
    QCOMPARE(removed.at(2).at(0).value<QUuid>(), unknown);
    QCOMPARE(result.numberOfResultItems(), 1);

    QSignalSpy renamed(&result, &Result::nameChanged);
    result.setName("R");
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.at(0).at(1).toString(), QString("R"));
}

void TestResult::resultListSignals()
{
    ResultList list;
    ListLog log(&list);
    QSignalSpy listAdded(&list, &ResultList::resultItemAdded);

    // The items go in before the list knows the result, so the list has to announce them itself,
    // after the result and in their order.
    auto *result = new Result(nullptr, "R");
    QList<QUuid> uuids;
    for (const char *name : { "a", "b", "c" }) {
        auto *item = new TextResultItem(nullptr, name);
        uuids << item->universallyUniqueIdentifier();
        result->appendResultItem(item);
    }
    // Kept as a copy, because the expected removal entries are put together after removeResult(),
    // when the list may have deleted the result.
    const QUuid resultUuid = result->universallyUniqueIdentifier();
    list.appendResult(result);
    QCOMPARE(
        log.log, QStringList({ "resultAdded R", "itemAdded a", "itemAdded b", "itemAdded c" }));
    QCOMPARE(listAdded.count(), 3);
    QCOMPARE(list.numberOfResults(), 1);
    QCOMPARE(list.resultAt(0)->universallyUniqueIdentifier(), resultUuid);

    log.log.clear();
    result->baseResultItemAt(1)->setName("b");
    result->setName("S");
    auto *late = new TextResultItem(nullptr, "d");
    result->appendResultItem(late);
    QCOMPARE(log.log,
        QStringList({ "itemNameChanged " + shortId(uuids.at(1)) + " b",
            "resultNameChanged " + shortId(resultUuid) + " S", "itemAdded d" }));

    log.log.clear();
    result->removeResultItem(late->universallyUniqueIdentifier());
    QCOMPARE(log.log.size(), 1);

    log.log.clear();
    // The items are announced as removed first, in order, and their result last, so a listener can
    // drop the children before the parent.
    list.removeResult(0);
    QCOMPARE(log.log,
        QStringList({ "itemRemoved " + shortId(uuids.at(0)), "itemRemoved " + shortId(uuids.at(1)),
            "itemRemoved " + shortId(uuids.at(2)), "resultRemoved " + shortId(resultUuid) }));
    QCOMPARE(list.numberOfResults(), 0);

    log.log.clear();
    const QUuid unknown = QUuid::createUuid();
    list.removeResult(unknown);
    QCOMPARE(log.log, QStringList({ "resultRemoved " + shortId(unknown) }));

    list.appendResult(new Result(nullptr, "X"));
    list.appendResult(new Result(nullptr, "Y"));
    log.log.clear();
    list.removeAllResults();
    QCOMPARE(log.log.size(), 2);
    QCOMPARE(list.numberOfResults(), 0);
}

void TestResult::ownership()
{
    QObject parent;
    QPointer<TextResultItem> item = new TextResultItem(&parent, "t");
    QPointer<Result> result = new Result(&parent, "R");
    result->appendResultItem(item);
    // Appending detaches the item from its QObject parent; otherwise both the parent and the
    // shared pointer would delete it.
    QVERIFY(item->parent() == nullptr);

    ResultList list;
    list.appendResult(result);
    QVERIFY(result->parent() == nullptr);

    // A second holder keeps the item alive past its removal.
    QSharedPointer<BaseResultItem> holder = result->baseResultItemAt(0);
    list.removeAllResults();
    QVERIFY(result.isNull());
    QVERIFY(!item.isNull());
    holder.clear();
    // The last shared pointer must delete the item at once: no event loop runs between these
    // lines, so a deferred deletion would fail here.
    QVERIFY(item.isNull());
}

void TestResult::tableItem()
{
    TableResultItem table(nullptr, "T");
    // With no rows there is no place for the two values, so only the label is kept.
    table.appendColumn("first", { 1, 2 });
    QCOMPARE(table.horizontalHeaderLabels(), QStringList({ "first" }));
    QVERIFY(table.data().isEmpty());

    TableResultItem rows(nullptr, "T");
    rows.appendRow("r0", { 1 });
    rows.appendRow({ 2 });
    rows.appendRow("r2", { 3 });
    QCOMPARE(rows.verticalHeaderLabels().size(), 3);
    // A row without a label gets a null one, so labels and rows keep the same indices.
    QVERIFY(rows.verticalHeaderLabels().at(1).isNull());
    rows.appendColumn("c", { "x", "y", "z" });
    rows.appendColumn({ 7, 8, 9 });
    QCOMPARE(rows.horizontalHeaderLabels().size(), 2);
    QVERIFY(rows.horizontalHeaderLabels().at(1).isNull());
    // A column's values spread over the rows by index: "y" and 8, each second in its column, join
    // the row that began with 2.
    const QVector<QVector<QVariant>> expected({ { 1, "x", 7 }, { 2, "y", 8 }, { 3, "z", 9 } });
    QCOMPARE(rows.data(), expected);

    TableResultItem doubles(nullptr, "D");
    doubles.setTableData<double>(
        { "a", "b", "c" }, { "r", "s" }, QVector<QVector<double>>({ { 1, 2, 3 }, { 4, 5, 6.5 } }));
    QCOMPARE(doubles.data().size(), 2);
    for (const QVector<QVariant> &row : doubles.data()) {
        QCOMPARE(row.size(), 3);
        for (const QVariant &cell : row)
            QCOMPARE(cell.userType(), int(QMetaType::Double));
    }
    QCOMPARE(doubles.data().at(1).at(2).toDouble(), 6.5);
    QCOMPARE(doubles.verticalHeaderLabels(), QStringList({ "r", "s" }));
}

void TestResult::cellsOfDoubles_data()
{
    QTest::addColumn<QVector<double>>("row");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("empty") << QVector<double>();
    QTest::newRow("plain") << QVector<double>({ 1.0, -2.5, 1e300 });
    // NaN differs from itself under == and -0.0 equals 0.0, so these values need the byte
    // comparison in cellsOfDoubles(); 4.9e-324 is the smallest positive double.
    QTest::newRow("special") << QVector<double>({ std::nan(""), -0.0, inf, -inf, 4.9e-324 });
}

// The worker-side conversion and the table's own must store the same cells, bit for bit.
void TestResult::cellsOfDoubles()
{
    QFETCH(QVector<double>, row);
    const QVector<QVariant> cells = TableResultItem::cellsOf(row);
    TableResultItem table(nullptr, "T");
    table.setTableData<double>({}, {}, { row });
    QCOMPARE(cells.size(), row.size());
    QCOMPARE(table.data().at(0).size(), row.size());
    for (int c = 0; c < row.size(); ++c) {
        for (const QVariant &cell : { cells.at(c), table.data().at(0).at(c) }) {
            QCOMPARE(cell.userType(), int(QMetaType::Double));
            const double value = cell.toDouble();
            QCOMPARE(std::memcmp(&value, &row.at(c), sizeof value), 0);
        }
    }
}

void TestResult::kinds()
{
    // The numbers are compared as literals, 0 for a table, 1 for a plot and 2 for a text, so a
    // renumbering fails here.
    QCOMPARE(TableResultItem(nullptr, "t").type(), 0);
    // The chart pointer is null because a real QChart needs a QApplication, and this test's main
    // makes just a QCoreApplication.
    PlotResultItem plot(nullptr, "p", QSharedPointer<QtCharts::QChart>());
    QCOMPARE(plot.type(), 1);
    QVERIFY(plot.chart().isNull());
    TextResultItem text(nullptr, "x");
    QCOMPARE(text.type(), 2);
    text.setText("hello");
    QCOMPARE(text.text(), QString("hello"));
    QCOMPARE(BaseResultItem(nullptr, "b").name(), QString("b"));
}

QTEST_GUILESS_MAIN(TestResult)
#include "tst_result.moc"
