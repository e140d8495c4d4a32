// A table item's cells held as rows of QVariant, as a dense matrix of doubles or computed when
// read: every form shows, sorts and exports what the rows of QVariant do.
#include "exporttotabdelimitedtextfileworkerclass.h"
#include "functionsformultithreading.h"
#include "recordedworkerrun.h"
#include "tableresultitem.h"
#include "tableresultitemmodel.h"
#include "tableresultitemwidget.h"

#include "../childprocess.h"
#include "../hangguard.h"
#include "../processlimitchild.h"
#include "../threadcputime.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

using Rows = QVector<QVector<double>>;
using Worker = ExportToTabDelimitedTextFileWorkerClass;
using Storage = TableResultItem::Storage;

Q_DECLARE_METATYPE(Rows)

namespace {

// Cells computed from a formula when read; records the thread that frees it.
class ComputedCells : public TableCellSource
{
public:
    ComputedCells(int rows, int columns, std::function<double(int, int)> cell,
        std::atomic<std::thread::id> *freedIn = nullptr)
        : d_rows(rows)
        , d_columns(columns)
        , d_cell(std::move(cell))
        , d_freedIn(freedIn)
    {
    }
    ~ComputedCells() override
    {
        if (d_freedIn)
            d_freedIn->store(std::this_thread::get_id());
    }
    int rowCount() const override
    {
        return d_rows;
    }
    int columnCount() const override
    {
        return d_columns;
    }
    double value(int row, int column) const override
    {
        return d_cell(row, column);
    }

private:
    int d_rows;
    int d_columns;
    std::function<double(int, int)> d_cell;
    std::atomic<std::thread::id> *d_freedIn;
};

QStringList labels(const QString &stem, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << stem + QString::number(i);
    return list;
}

enum Form { Variants, Doubles, VariantsOfDoubles, Computed };

// The table in one form; Variants is the form every table had before.
QSharedPointer<TableResultItem> itemOf(
    const Rows &values, Form form, const QString &rowStem = QStringLiteral("r"))
{
    auto item = QSharedPointer<TableResultItem>::create(nullptr, QStringLiteral("T"));
    const int columns = values.isEmpty() ? 0 : values.at(0).size();
    const QStringList columnLabels = labels(QStringLiteral("c"), columns);
    const QStringList rowLabels = labels(rowStem, values.size());
    switch (form) {
    case Variants:
        item->appendHorizontalHeaderLabels(columnLabels);
        for (int r = 0; r < values.size(); ++r)
            item->appendRow(rowLabels.at(r), TableResultItem::cellsOf(values.at(r)));
        break;
    case Doubles:
        item->setTableData<double>(columnLabels, rowLabels, values);
        break;
    case VariantsOfDoubles: {
        QVector<QVector<QVariant>> cells;
        for (const QVector<double> &row : values)
            cells << TableResultItem::cellsOf(row);
        item->setTableData<QVariant>(columnLabels, rowLabels, cells);
        break;
    }
    case Computed:
        item->setTableData(columnLabels, rowLabels,
            std::make_shared<const ComputedCells>(
                values.size(), columns, [values](int r, int c) { return values.at(r).at(c); }));
        break;
    }
    return item;
}

bool sameCell(const QVariant &a, const QVariant &b)
{
    if (a.userType() != b.userType())
        return false;
    if (a.userType() != QMetaType::Double)
        return a == b;
    const double x = a.toDouble();
    const double y = b.toDouble();
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// What the page shows: each cell's text as the view's delegate draws it, row by row of the view.
QStringList shownTexts(const QAbstractItemModel &model)
{
    QStyledItemDelegate delegate;
    const QLocale locale;
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) {
        QString line = model.headerData(r, Qt::Vertical).toString();
        for (int c = 0; c < model.columnCount(); ++c)
            line += QLatin1Char('|') + delegate.displayText(model.index(r, c).data(), locale);
        texts << line;
    }
    return texts;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray exportedBy(const QAbstractItemModel *model, const QString &path)
{
    Worker::Parameters parameters;
    parameters.pathToFile = path;
    parameters.table = Worker::snapshotOfModel(model);
    const RecordedRun run = runRecorded(new Worker(nullptr, &parameters));
    if (!run.finished || !run.linesOfType(LogListModel::Error).isEmpty())
        return QByteArray("<failed>");
    return readFile(path);
}

const char withinVariable[] = "CORVALA_TEST_TABLE_WITHIN_BYTES";
// A computed table of 5,000 × 5,000 cells: 200 MB as doubles, twice that as QVariant.
constexpr int wideCells = 5000;
constexpr int childThreads = 4;

double wideCell(int r, int c)
{
    return double((r + 3 * c) % 10);
}

// The child's side: exports the computed table, or with "hold" holds its cells as doubles, while
// the address space may grow by that many bytes only, and says what came of it.
int runWithin(const QStringList &arguments, rlim_t margin)
{
    const QString what = arguments.value(1);
    const QString path = arguments.value(2);
    QThreadPool::globalInstance()->setMaxThreadCount(childThreads);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    {
        // Every pool thread started before the limit, so that their stacks are counted in it.
        QSemaphore started;
        QSemaphore go;
        FunctionsForMultiThreading::TaskHandOff handOff;
        for (int t = 0; t < childThreads; ++t)
            handOff.run([&started, &go] {
                started.release();
                go.acquire();
            });
        started.acquire(childThreads);
        go.release(childThreads);
        QThreadPool::globalInstance()->waitForDone();
        handOff.collect();
    }
    auto item = QSharedPointer<TableResultItem>::create(nullptr, QStringLiteral("wide"));
    item->setTableData(labels(QStringLiteral("c"), wideCells),
        labels(QStringLiteral("r"), wideCells),
        std::make_shared<const ComputedCells>(wideCells, wideCells, wideCell));
    TableResultItemModel model(nullptr, item);
    if (!limitAddressSpaceGrowth(margin))
        return 3;
    QByteArray said;
    try {
        if (what == QLatin1String("hold")) {
            const auto held = std::make_shared<DenseTableCells>(wideCells, wideCells);
            said = QByteArray::number(held->rowCount());
        } else {
            // The snapshot is taken under the limit, as the window takes it when the command
            // starts: one that held the cells in another form would not fit.
            Worker::Parameters parameters;
            parameters.pathToFile = path;
            parameters.table = Worker::snapshotOfModel(&model);
            Worker worker(nullptr, &parameters);
            worker.doWork();
            said = "exported";
        }
    } catch (const std::bad_alloc &) {
        said = "out of memory";
    }
    sayAndExit(said);
}

QString runInChild(const QString &what, const QString &path, rlim_t margin)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One malloc arena: each further one reserves 64 MB of address space.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    return runChildWithin(withinVariable, margin, { what, path }, 300, environment);
}

} // namespace

class TestTableStorage : public QObject
{
    Q_OBJECT

private slots:
    void everyFormShowsSortsAndExportsTheSameCells_data();
    void everyFormShowsSortsAndExportsTheSameCells();
    void numbersKeepTheirShortestTextWhateverTheLabels_data();
    void numbersKeepTheirShortestTextWhateverTheLabels();
    void tableWithTextCellsKeepsItsRows();
    void raggedRowsStayRowsOfQVariant_data();
    void raggedRowsStayRowsOfQVariant();
    void changingATableOfDoublesKeepsItsCells();
    void snapshotKeepsTheCellsOfItsTime();
    void largeTableIsFreedElsewhere_data();
    void largeTableIsFreedElsewhere();
    void everyOneOfManyLargeTablesIsFreedElsewhere();
    void largeTableIsFreedWhereNoThreadStarts();
    void exportOfAComputedTableStreams();
};

void TestTableStorage::everyFormShowsSortsAndExportsTheSameCells_data()
{
    QTest::addColumn<Rows>("values");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("plain numbers") << Rows { { 1, 2.5, -3 }, { 4, 0.1, -0.5 }, { 2, 2.5, 7 } };
    // Where the text turns from decimal to exponent form, both ways.
    QTest::newRow("exponent borders") << Rows { { 1e-4, 1e-5, 100000 }, { 1e6, 1e16, 1e17 },
        { 123456789012345678.0, 1e21, 0.00012345 }, { 1.5e-7, 12345678901234567.0, 1e15 } };
    QTest::newRow("signed zero, subnormal and extremes") << Rows { { -0.0, 0.0, 5e-324 },
        { DBL_MAX, -DBL_MIN, 0.1 + 0.2 }, { -DBL_MAX, 1.0 / 3.0, 2.0 / 3.0 } };
    // Undefined values sort after every number.
    QTest::newRow("undefined values") << Rows { { nan, 1, -inf }, { inf, nan, 2 }, { 0, -1, nan } };
    QTest::newRow("ties and one column") << Rows { { 2 }, { 1 }, { 2 }, { 1 }, { 2 } };
    QTest::newRow("no rows") << Rows {};
}

void TestTableStorage::everyFormShowsSortsAndExportsTheSameCells()
{
    QFETCH(Rows, values);
    const int columns = values.isEmpty() ? 0 : values.at(0).size();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const QSharedPointer<TableResultItem> reference = itemOf(values, Variants);
    QCOMPARE(reference->storage(), Storage::Variants);
    TableResultItemWidget referencePage(nullptr, reference);
    auto *referenceProxy = qobject_cast<QSortFilterProxyModel *>(referencePage.currentTableModel());
    QVERIFY(referenceProxy);

    // Rows of QVariant that all hold doubles become doubles; no rows stay as they are.
    const QPair<Form, Storage> forms[] = { { Doubles, Storage::Doubles },
        { VariantsOfDoubles, values.isEmpty() ? Storage::Variants : Storage::Doubles },
        { Computed, Storage::Computed } };
    for (const auto &form : forms) {
        const QString name = QStringLiteral("form %1").arg(int(form.first));
        const QSharedPointer<TableResultItem> item = itemOf(values, form.first);
        QVERIFY2(item->storage() == form.second, qPrintable(name));
        QCOMPARE(item->rowCount(), reference->rowCount());
        QCOMPARE(item->columnCount(), reference->columnCount());
        for (int r = -1; r <= values.size(); ++r)
            for (int c = -1; c <= columns; ++c)
                QVERIFY2(sameCell(item->cell(r, c), reference->cell(r, c)),
                    qPrintable(QStringLiteral("%1 (%2, %3)").arg(name).arg(r).arg(c)));
        QCOMPARE(item->data().size(), reference->data().size());
        for (int r = 0; r < values.size(); ++r)
            for (int c = 0; c < columns; ++c)
                QVERIFY(sameCell(item->data().at(r).at(c), reference->data().at(r).at(c)));

        TableResultItemWidget page(nullptr, item);
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(page.currentTableModel());
        QVERIFY(proxy);
        QCOMPARE(shownTexts(*proxy), shownTexts(*referenceProxy));
        QCOMPARE(exportedBy(proxy, dir.filePath(name + ".txt")),
            exportedBy(referenceProxy, dir.filePath("reference.txt")));
        for (int c = 0; c < columns; ++c)
            for (const Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
                referenceProxy->sort(c, order);
                proxy->sort(c, order);
                QCOMPARE(shownTexts(*proxy), shownTexts(*referenceProxy));
                QCOMPARE(exportedBy(proxy, dir.filePath(name + ".txt")),
                    exportedBy(referenceProxy, dir.filePath("reference.txt")));
            }
        referenceProxy->sort(-1);

        // The hand-over of an analysis's table to an export directory writes the same file.
        QString error;
        const QString viaSource = dir.filePath(name + " source.txt");
        const QString viaRows = dir.filePath(name + " rows.txt");
        if (!item->cells().doubles())
            continue;
        QVERIFY(ExportToFileFunctions::exportToFile_tabDelimited(viaSource,
            item->horizontalHeaderLabels(), item->verticalHeaderLabels(), *item->cells().doubles(),
            error));
        QVERIFY(ExportToFileFunctions::exportToFile_tabDelimited<QVariant>(viaRows,
            reference->horizontalHeaderLabels(), reference->verticalHeaderLabels(),
            reference->data(), error));
        QCOMPARE(readFile(viaSource), readFile(viaRows));
    }
}

void TestTableStorage::numbersKeepTheirShortestTextWhateverTheLabels_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("rowStem");
    const QPair<Form, const char *> forms[]
        = { { Variants, "rows of QVariant" }, { Doubles, "doubles" },
              { VariantsOfDoubles, "QVariant of doubles" }, { Computed, "computed" } };
    for (const auto &form : forms) {
        QTest::addRow("%s, ASCII row labels", form.second)
            << int(form.first) << QStringLiteral("r");
        // A label that is not ASCII sends its whole block through the text path.
        QTest::addRow("%s, row labels not ASCII", form.second)
            << int(form.first) << QStringLiteral("\u00df");
    }
}

// The text of a double in the file is the shortest that reads back as it, on the path of ASCII
// bytes and on the text path alike.
void TestTableStorage::numbersKeepTheirShortestTextWhateverTheLabels()
{
    QFETCH(int, form);
    QFETCH(QString, rowStem);
    const QSharedPointer<TableResultItem> item = itemOf(
        Rows { { 0.1 + 0.2, 1e-5, 123456789 }, { -0.5, 1.0 / 3.0, 1e16 } }, Form(form), rowStem);
    TableResultItemModel model(nullptr, item);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // By hand: the digits of the shortest round trip (0.1 + 0.2 is 0.3000...04 in binary64), in
    // Qt's layout; the tests run in C.UTF-8.
    const QByteArray stem = rowStem.toUtf8();
    const QByteArray expected = "\tc0\tc1\tc2\n" + stem
        + "0\t0.30000000000000004\t1e-05\t123456789\n" + stem
        + "1\t-0.5\t0.3333333333333333\t1e+16\n";
    QCOMPARE(exportedBy(&model, dir.filePath(QStringLiteral("numbers.txt"))), expected);
}

void TestTableStorage::tableWithTextCellsKeepsItsRows()
{
    TableResultItem item(nullptr, QStringLiteral("T"));
    const QVector<QVector<QVariant>> rows { { 1.5, QStringLiteral("a") },
        { 2.5, QStringLiteral("b") } };
    item.setTableData<QVariant>({ "x", "y" }, { "1", "2" }, rows);
    QCOMPARE(item.storage(), Storage::Variants);
    QCOMPARE(item.data(), rows);
    // Integers are not doubles: their exact comparison in the sort must stay.
    const QVector<QVector<QVariant>> counts { { 1.5, qulonglong(3) } };
    item.setTableData<QVariant>({ "x", "n" }, { "1" }, counts);
    QCOMPARE(item.storage(), Storage::Variants);
    QCOMPARE(item.cell(0, 1).userType(), int(QMetaType::ULongLong));
    // Rows of different lengths keep their lengths.
    item.setTableData<double>({ "x", "y" }, { "1", "2" }, Rows { { 1, 2 }, { 3 } });
    QCOMPARE(item.storage(), Storage::Variants);
    QCOMPARE(item.cell(1, 0), QVariant(3.0));
    QVERIFY(!item.cell(1, 1).isValid());
}

void TestTableStorage::raggedRowsStayRowsOfQVariant_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<Rows>("values");
    const char *const ways[]
        = { "setTableData<double>", "rows given up", "setTableData<QVariant>", "TableCells::of" };
    for (int way = 0; way < 4; ++way) {
        QTest::addRow("%s, a shorter row after a longer one", ways[way])
            << way << Rows { { 1, 2, 3 }, { 4 }, { 5, 6, 7 } };
        QTest::addRow("%s, a longer row after a shorter one", ways[way])
            << way << Rows { { 1 }, { 2, 3, 4 }, { 5 } };
    }
}

// The first row's length does not make the table's: a cell past a row's end is invalid and the
// cells of a longer row are all kept, whichever way the rows come in.
void TestTableStorage::raggedRowsStayRowsOfQVariant()
{
    QFETCH(int, way);
    QFETCH(Rows, values);
    QVector<QVector<QVariant>> variants;
    for (const QVector<double> &row : qAsConst(values))
        variants << TableResultItem::cellsOf(row);
    TableResultItem item(nullptr, QStringLiteral("T"));
    const QStringList columnLabels = labels(QStringLiteral("c"), 3);
    const QStringList rowLabels = labels(QStringLiteral("r"), values.size());
    TableCells cells;
    switch (way) {
    case 0:
        item.setTableData<double>(columnLabels, rowLabels, values);
        cells = item.cells();
        break;
    case 1:
        item.setTableData(columnLabels, rowLabels, Rows(values));
        cells = item.cells();
        break;
    case 2:
        item.setTableData<QVariant>(columnLabels, rowLabels, variants);
        cells = item.cells();
        break;
    default:
        cells = TableCells::of(variants);
    }
    QCOMPARE(cells.storage(), Storage::Variants);
    QCOMPARE(cells.rowCount(), values.size());
    for (int r = 0; r < values.size(); ++r) {
        QCOMPARE(cells.columnCount(r), values.at(r).size());
        for (int c = -1; c <= 4; ++c) {
            const QVariant cell = cells.cell(r, c);
            const QString where = QStringLiteral("(%1, %2)").arg(r).arg(c);
            if (c >= 0 && c < values.at(r).size())
                QVERIFY2(sameCell(cell, QVariant(values.at(r).at(c))), qPrintable(where));
            else
                QVERIFY2(!cell.isValid(), qPrintable(where));
        }
    }
    if (way < 3)
        QCOMPARE(item.data(), variants);
}

void TestTableStorage::changingATableOfDoublesKeepsItsCells()
{
    TableResultItem item(nullptr, QStringLiteral("T"));
    item.setTableData<double>({ "a", "b" }, { "1", "2" }, Rows { { 1, 2 }, { 3, 4 } });
    QCOMPARE(item.storage(), Storage::Doubles);
    item.appendRow(QStringLiteral("3"), { QStringLiteral("x"), 6.0 });
    item.appendColumn(QStringLiteral("c"), { 7.0, 8.0 });
    QCOMPARE(item.storage(), Storage::Variants);
    const QVector<QVector<QVariant>> expected { { 1.0, 2.0, 7.0 }, { 3.0, 4.0, 8.0 },
        { QStringLiteral("x"), 6.0, QVariant() } };
    QCOMPARE(item.data(), expected);
    QCOMPARE(item.verticalHeaderLabels(), QStringList({ "1", "2", "3" }));
    QCOMPARE(item.horizontalHeaderLabels(), QStringList({ "a", "b", "c" }));
}

void TestTableStorage::snapshotKeepsTheCellsOfItsTime()
{
    TableResultItem item(nullptr, QStringLiteral("T"));
    item.setTableData<double>({ "a" }, { "1" }, Rows { { 1 } });
    const TableCells before = item.cells();
    item.appendRow(QStringLiteral("2"), { 2.0 });
    item.setTableData<double>({ "a" }, { "1" }, Rows { { 5 } });
    QCOMPARE(before.rowCount(), 1);
    QCOMPARE(before.cell(0, 0), QVariant(1.0));
    QCOMPARE(item.cell(0, 0), QVariant(5.0));
}

void TestTableStorage::largeTableIsFreedElsewhere_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("a million cells") << 1000 << true;
    QTest::newRow("a hundred cells") << 10 << false;
}

// Closing a large table hands its cells to a thread of their own: the window's thread does not
// wait for them to be freed.
void TestTableStorage::largeTableIsFreedElsewhere()
{
    QFETCH(int, side);
    QFETCH(bool, elsewhere);
    std::atomic<std::thread::id> freedIn { std::thread::id() };
    auto *item = new TableResultItem(nullptr, QStringLiteral("T"));
    item->setTableData(labels("c", side), labels("r", side),
        std::make_shared<const ComputedCells>(
            side, side, [](int, int) { return 0.0; }, &freedIn));
    delete item;
    QTRY_VERIFY_WITH_TIMEOUT(freedIn.load() != std::thread::id(), HangGuard::ms);
    QCOMPARE(freedIn.load() != std::this_thread::get_id(), elsewhere);
}

// Whichever of the closing thread and the freeing thread drops the cells' last reference frees
// them:
// a reference left behind in the closing thread frees them there only when it loses that race,
// once in many closes. Computed cells hold nothing, so a long run of million-cell tables is
// cheap.
void TestTableStorage::everyOneOfManyLargeTablesIsFreedElsewhere()
{
    constexpr int tables = 500;
    constexpr int side = 1000;
    const QStringList columnLabels = labels(QStringLiteral("c"), side);
    const QStringList rowLabels = labels(QStringLiteral("r"), side);
    std::vector<std::atomic<std::thread::id>> freedIn(tables);
    for (int t = 0; t < tables; ++t) {
        auto *item = new TableResultItem(nullptr, QStringLiteral("T"));
        item->setTableData(columnLabels, rowLabels,
            std::make_shared<const ComputedCells>(
                side, side, [](int, int) { return 0.0; }, &freedIn[size_t(t)]));
        delete item;
    }
    int here = 0;
    for (const std::atomic<std::thread::id> &thread : freedIn) {
        QTRY_VERIFY_WITH_TIMEOUT(thread.load() != std::thread::id(), HangGuard::ms);
        here += thread.load() == std::this_thread::get_id() ? 1 : 0;
    }
    QCOMPARE(here, 0);
}

// Exporting a computed table of 25 million cells in a process whose address space may grow by
// far less than the table would take: it is written a few rows at a time. The same limit stops
// holding the cells even as doubles, so the limit is below the table's size.
void TestTableStorage::exportOfAComputedTableStreams()
{
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wide.txt"));
    const rlim_t margin = rlim_t(96) << 20;
    QCOMPARE(runInChild(QStringLiteral("export"), path, margin), QStringLiteral("exported"));
    QCOMPARE(
        runInChild(QStringLiteral("hold"), path + "2", margin), QStringLiteral("out of memory"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    int lines = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        QVERIFY(line.endsWith('\n'));
        const QList<QByteArray> fields = line.chopped(1).split('\t');
        QCOMPARE(fields.size(), wideCells + 1);
        if (lines == 0) {
            QCOMPARE(fields.at(0), QByteArray());
            QCOMPARE(fields.at(1), QByteArray("c0"));
        } else if (lines % 997 == 1) {
            const int r = lines - 1;
            QCOMPARE(fields.at(0), "r" + QByteArray::number(r));
            // The cell's value, (r + 3c) mod 10, as a whole number.
            for (int c = 0; c < wideCells; c += 7)
                QCOMPARE(fields.at(c + 1), QByteArray::number((r + 3 * c) % 10));
        }
        ++lines;
    }
    QCOMPARE(lines, wideCells + 1);
}

namespace {

// Set in the child that closes a large table where no thread starts.
const char noThreadVariable[] = "CORVALA_TEST_TABLE_FREED_WITHOUT_THREADS";

// The child, as a user of its own under a process limit its threads fill: says where the cells
// of a closed million-cell table were freed, or that they were not.
[[noreturn]] void freeWithoutThreads()
{
    std::atomic<std::thread::id> freedIn { std::thread::id() };
    auto *item = new TableResultItem(nullptr, QStringLiteral("T"));
    item->setTableData(labels("c", 1000), labels("r", 1000),
        std::make_shared<const ComputedCells>(
            1000, 1000, [](int, int) { return 0.0; }, &freedIn));
    if (leaveRoomForThreads(0) == 0)
        sayAndExit("no limit");
    delete item;
    const QDeadlineTimer deadline(HangGuard::ms);
    while (freedIn.load() == std::thread::id() && !deadline.hasExpired())
        QThread::msleep(5);
    const std::thread::id thread = freedIn.load();
    sayAndExit(thread == std::thread::id()         ? "not freed"
            : thread == std::this_thread::get_id() ? "freed here"
                                                   : "freed elsewhere");
}

} // namespace

// Where no thread can be started (ulimit -u) the closing thread frees the cells itself: a pool
// task whose thread the pool could not create would have kept them to the end.
void TestTableStorage::largeTableIsFreedWhereNoThreadStarts()
{
    QString skipReason;
    const QString said
        = runChildAsUserOfItsOwn(noThreadVariable, HangGuard::childMs / 1000, &skipReason);
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    QCOMPARE(said, QStringLiteral("freed here"));
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(noThreadVariable))
        freeWithoutThreads();
    const QByteArray margin = qgetenv(withinVariable);
    if (!margin.isEmpty())
        return runWithin(application.arguments(), rlim_t(margin.toULongLong()));
    TestTableStorage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tablestorage.moc"
