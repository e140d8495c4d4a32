/*
 * Qt Test cases that drive a dataset page as its user would and check the outcome in the dataset,
 * the table models, the clipboard and the log signal. A typical test builds a small dataset, wraps
 * it in a page whose models are watched by model testers, selects rows or columns, stores the
 * clicked header on an action and triggers that action. Selection and properties must be in place
 * before the trigger, because the handler takes its target from them. The test keeps its own
 * shared pointer to the dataset where it needs to compare stored data with what the views show.
 */
#include "annotationsmodel.h"
#include "datasetfixture.h"
#include "datasetwidget.h"
#include "hangguard.h"
#include "matrixmodel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWidgetAction>
#include <QtTest>

namespace {

// Watches every model and proxy of a page for as long as the page lives.
void attachTesters(DatasetWidget *page)
{
    // Three source models first, then the model each of the three tables shows, so a wrong signal
    // is caught both at its source and after filtering.
    QList<QAbstractItemModel *> models { page->matrixModel(),
        page->annotationsModel(BaseMatrix::row), page->annotationsModel(BaseMatrix::column) };
    for (int tab = 0; tab < 3; ++tab)
        models << page->tableView(tab)->model();
    // The model is also the tester's parent, so each tester is deleted with the model it watches.
    // In QtTest mode a broken model rule fails the test that is running.
    for (QAbstractItemModel *model : models)
        new QAbstractItemModelTester(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

// What a menu handler stores on an action before the menu opens.
void arm(QAction *action, QHeaderView *header, int index = -1, int orientation = -1)
{
    // The pointer is stored as void *, so a reader has to ask the QVariant for void * and cast it
    // back; asking for QHeaderView * would not find it.
    action->setProperty("headerView", QVariant::fromValue(static_cast<void *>(header)));
    // A negative index or orientation leaves the property untouched rather than clearing it, so a
    // value from an earlier call on the same action stays in force.
    if (index >= 0)
        action->setProperty("index", index);
    if (orientation >= 0)
        action->setProperty("orientation", orientation);
}

// Selects whole rows, given as row numbers of the table's own model, which differ from dataset
// rows while a filter is on. Rows are added one by one in the given order, and copying relies on
// that order.
void selectRows(QTableView *table, const QList<int> &rows)
{
    QItemSelectionModel *selection = table->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(
            table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Counterpart of selectRows for whole columns. It addresses them through row 0, so the table needs
// at least one row; without one the index is invalid and nothing gets selected.
void selectColumns(QTableView *table, const QList<int> &columns)
{
    QItemSelectionModel *selection = table->selectionModel();
    selection->clearSelection();
    for (int column : columns)
        selection->select(table->model()->index(0, column),
            QItemSelectionModel::Select | QItemSelectionModel::Columns);
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

// Opens a header's context menu and reports the popup that appeared, if any, closing it.
struct MenuProbe
{
    bool opened = false;
    // Read only while a menu is open, so it stays false when none appeared; check opened first.
    bool copyToAnnotationsVisible = false;
};

// The timer is queued before the signal is emitted, because a menu that runs its own event loop
// would block the emit until someone closes it. The callback then runs inside that loop, notes
// what it sees and closes the popup.
MenuProbe requestMenu(QHeaderView *header, const QPoint &pos, QAction *copyToAnnotations)
{
    MenuProbe probe;
    QTimer::singleShot(0, [&probe, copyToAnnotations]() {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            probe.opened = true;
            // Must be read before the menu closes, while the action is still in the state the
            // handler gave it for this header.
            probe.copyToAnnotationsVisible = copyToAnnotations->isVisible();
            menu->close();
        }
    });
    emit header->customContextMenuRequested(pos);
    // If no menu opened, the callback is still pending here. Running it now matters because it
    // holds a reference to the local probe, which is gone after the return.
    QCoreApplication::processEvents();
    return probe;
}

} // namespace

// QtTest runs the private slots in declaration order, with init() before each test function and
// each data row. The class has no fields, so tests pass nothing to one another and can be run
// singly.
class TestDatasetWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formAndTabs();
    void copyRows();
    void copyWithHeaderLabels_data();
    void copyWithHeaderLabels();
    void copyColumnWithoutRows();
    void copyKeepsChosenOrder();
    void insertRunsFromTheHighest();
    void deleteFromTheHighest();
    void copyToAnnotationsWarnsOnDiscordantCells();
    void copyColumnsToRowAnnotations();
    void menusOfTheHeaders();
    void deselectWithSelectedOnly();
    void deleteThroughAnnotationsTable();
    void renameIdentifierAndLabel();
    void coupledScrolling();
    void readOnlyRefusesEditsButCopies();
    void changesOfWorkersSilenceTheModels();

private:
    QSharedPointer<DatasetWidget> makePage(const QSharedPointer<BaseDataset> &dataset);
};

// The page gets no parent widget, since the shared pointer owns it. Testers are attached before
// the page is handed out, so they see whatever the test does next.
QSharedPointer<DatasetWidget> TestDatasetWidget::makePage(
    const QSharedPointer<BaseDataset> &dataset)
{
    QSharedPointer<DatasetWidget> page(new DatasetWidget(nullptr, dataset));
    attachTesters(page.data());
    return page;
}

// The clipboard outlives a single test; clearing it keeps text copied by an earlier test from
// satisfying a later comparison.
void TestDatasetWidget::init()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void TestDatasetWidget::formAndTabs()
{
    auto page = makePage(makeFixtureDataset());
    auto *tabs = page->findChild<QTabWidget *>("tabWidget");
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("Data matrix"));
    QCOMPARE(tabs->tabText(1), QString("Row annotations"));
    QCOMPARE(tabs->tabText(2), QString("Column annotations"));
    QCOMPARE(page->indexOfSelectedTab(), 0);
    QCOMPARE(page->currentTableView(), page->tableView(0));
    QTableView *matrix = page->findChild<QTableView *>("tableView_dataMatrix");
    QCOMPARE(matrix, page->tableView(0));
    QCOMPARE(matrix->model()->headerData(2, Qt::Horizontal).toString(), QString("c2"));
    // Row 1, column 2 of the fixture, whose rows are 1 2 3 and 4 5 6.
    QCOMPARE(matrix->model()->index(1, 2).data().toDouble(), 6.0);
    tabs->setCurrentIndex(2);
    QCOMPARE(page->currentTableModel(), page->tableView(2)->model());
    // In the column annotations table the labels are the columns, here L0 and L1, and the column
    // identifiers are the rows.
    QCOMPARE(page->currentTableModel()->columnCount(), 2);
}

void TestDatasetWidget::copyRows()
{
    auto page = makePage(makeFixtureDataset());
    QTableView *matrix = page->tableView(0);
    selectRows(matrix, { 0, 1 });
    QAction *copy = page->action("Copy");
    arm(copy, matrix->verticalHeader());
    copy->trigger();
    // Cells are joined by tabs and rows by newlines, with no newline after the last row.
    QCOMPARE(clipboardText(), QString("1\t2\t3\n4\t5\t6"));

    // Column 2 is chosen before column 0, so each copied line starts with the value of c2: 3 then
    // 1, 6 then 4.
    selectColumns(matrix, { 2, 0 });
    arm(copy, matrix->horizontalHeader());
    copy->trigger();
    QCOMPARE(clipboardText(), QString("3\t1\n6\t4"));
}

void TestDatasetWidget::copyWithHeaderLabels_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    // The expected text starts with a tab because the corner above the row identifiers is an empty
    // cell. Copying one column still writes a line per row, each led by its identifier.
    QTest::newRow("column c1") << false << 1 << "\tc1\nr0\t2\nr1\t5";
    QTest::newRow("row 0") << true << 0 << "\tc0\tc1\tc2\nr0\t1\t2\t3";
}

void TestDatasetWidget::copyWithHeaderLabels()
{
    QFETCH(bool, rows);
    QFETCH(int, position);
    QFETCH(QString, expected);
    auto page = makePage(makeFixtureDataset());
    QTableView *matrix = page->tableView(0);
    if (rows)
        selectRows(matrix, { position });
    else
        selectColumns(matrix, { position });
    QAction *copy = page->action("Copy with header labels");
    arm(copy, rows ? matrix->verticalHeader() : matrix->horizontalHeader());
    copy->trigger();
    QCOMPARE(clipboardText(), expected);
}

// Calls copyText directly, since a table without rows has no cell through which a column could be
// selected. With labels the heading line remains, ending in a newline; without labels the result
// is empty.
void TestDatasetWidget::copyColumnWithoutRows()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2" });
    auto page = makePage(dataset);
    QHeaderView *header = page->tableView(0)->horizontalHeader();
    QCOMPARE(page->copyText(header, { 1 }, true), QString("\tc1\n"));
    QCOMPARE(page->copyText(header, { 1 }, false), QString());
}

void TestDatasetWidget::copyKeepsChosenOrder()
{
    auto page = makePage(makeTallDataset(8));
    QTableView *matrix = page->tableView(0);
    selectRows(matrix, { 5, 2 });
    QAction *copy = page->action("Copy with header labels");
    arm(copy, matrix->verticalHeader());
    copy->trigger();
    // Row 5 was chosen first and so comes first; sorting the selection would give r2 before r5. In
    // the tall dataset a row's value equals its number.
    QCOMPARE(clipboardText(), QString("\tc0\nr5\t5\nr2\t2"));
}

// Selected rows are grouped into runs of neighbours, and each run gets as many new rows in front
// of it as it is long. Rows 7, 4, 3, 2 form the runs 7..7 and 2..4, giving two insertions instead
// of four.
void TestDatasetWidget::insertRunsFromTheHighest()
{
    auto dataset = makeTallDataset(8);
    auto page = makePage(dataset);
    QTableView *matrix = page->tableView(0);
    QSignalSpy inserted(page->matrixModel(), &QAbstractItemModel::rowsInserted);
    selectRows(matrix, { 7, 4, 3, 2 });
    QAction *insert = page->action("Insert");
    arm(insert, matrix->verticalHeader(), 7);
    insert->trigger();
    QCOMPARE(inserted.count(), 2);
    // The spy's arguments are parent, first and last. Row 7 is handled first, so the later
    // insertion at 2..4 can still use the original row numbers; starting at 2 would have moved old
    // row 7 to 10.
    QCOMPARE(inserted.at(0).at(1).toInt(), 7);
    QCOMPARE(inserted.at(0).at(2).toInt(), 7);
    QCOMPARE(inserted.at(1).at(1).toInt(), 2);
    QCOMPARE(inserted.at(1).at(2).toInt(), 4);
    // Old rows 0..7 now stand at 0, 1, 5, 6, 7, 8, 9, 11.
    const Header &rows = dataset->header(BaseMatrix::row);
    QCOMPARE(rows.count(false), 12);
    const QList<int> oldAt { 0, 1, 5, 6, 7, 8, 9, 11 };
    for (int i = 0; i < oldAt.count(); ++i)
        QCOMPARE(rows.identifier(oldAt.at(i)), QString("r%1").arg(i));
    // New rows 2, 3 and 4 belong to the lower run. The one inserted at 7 was pushed to 10 by those
    // three. New rows start out selected and filled with zero.
    for (int row : { 2, 3, 4, 10 }) {
        QVERIFY(rows.isSelected(row));
        QCOMPARE(dataset->baseMatrix()->valueAsVariant(row, 0).toDouble(), 0.0);
    }
    // The row annotations table must follow the matrix, since both list the same row identifiers:
    // 8 old rows plus 4 new ones.
    QCOMPARE(page->tableView(1)->model()->rowCount(), 12);
}

void TestDatasetWidget::deleteFromTheHighest()
{
    auto dataset = makeTallDataset(8);
    auto page = makePage(dataset);
    QTableView *matrix = page->tableView(0);
    QSignalSpy removed(page->matrixModel(), &QAbstractItemModel::rowsAboutToBeRemoved);
    selectRows(matrix, { 1, 3 });
    QAction *remove = page->action("Delete");
    arm(remove, matrix->verticalHeader(), 1);
    remove->trigger();
    QCOMPARE(removed.count(), 2);
    // Row 3 goes before row 1. The other way round, removing row 1 would move r3 to position 2,
    // and removing row 3 would then take r4.
    QCOMPARE(removed.at(0).at(1).toInt(), 3);
    QCOMPARE(removed.at(1).at(1).toInt(), 1);
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false),
        QStringList({ "r0", "r2", "r4", "r5", "r6", "r7" }));
    // The values move with the identifiers: position 1 now holds r2, whose value is 2.
    QCOMPARE(dataset->baseMatrix()->valueAsVariant(1, 0).toDouble(), 2.0);

    // With nothing selected the clicked section is used.
    matrix->selectionModel()->clearSelection();
    arm(remove, matrix->verticalHeader(), 0);
    remove->trigger();
    QCOMPARE(dataset->header(BaseMatrix::row).identifier(0), QString("r2"));
}

void TestDatasetWidget::copyToAnnotationsWarnsOnDiscordantCells()
{
    auto dataset = makeFixtureDataset();
    auto page = makePage(dataset);
    QSignalSpy log(page.data(), &DatasetWidget::appendLogItem);
    QTableView *matrix = page->tableView(0);
    QAction *copy = page->action("Copy to annotations");
    selectRows(matrix, { 0 });
    arm(copy, matrix->verticalHeader());
    copy->trigger();
    // The second copy meets the values the first one wrote. Equal values are no conflict, so the
    // log stays empty.
    copy->trigger();
    QCOMPARE(log.count(), 0);
    const Annotations &columns = dataset->annotations(BaseMatrix::column);
    QVERIFY(columns.containsLabel("r0"));
    QCOMPARE(columns.value("c1", "r0").toDouble(), 2.0);
    // The row identifier r0 became a third label beside L0 and L1, with one value for each matrix
    // column.
    QCOMPARE(page->tableView(2)->model()->columnCount(), 3);

    QVERIFY(matrix->model()->setData(matrix->model()->index(0, 1), "9"));
    // Only the cell of c1 differs now, 9 against the stored 2, so exactly one warning appears. The
    // old annotation value is kept, not overwritten.
    copy->trigger();
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.at(0).at(0).value<LogListModel::Type>(), LogListModel::Warning);
    QCOMPARE(log.at(0).at(1).toString(),
        QString("discordant annotation value for identifier \"c1\", label \"r0\", value to "
                "set \"9\", current value \"2\""));
    QCOMPARE(columns.value("c1", "r0").toDouble(), 2.0);
}

// The other direction of the copy: a matrix column becomes a label of the row annotations, added
// after the existing label g, and supplies one value per row.
void TestDatasetWidget::copyColumnsToRowAnnotations()
{
    auto dataset = makeFixtureDataset();
    auto page = makePage(dataset);
    QTableView *matrix = page->tableView(0);
    selectColumns(matrix, { 2 });
    QAction *copy = page->action("Copy to annotations");
    arm(copy, matrix->horizontalHeader());
    copy->trigger();
    const Annotations &rows = dataset->annotations(BaseMatrix::row);
    QCOMPARE(rows.labels(), QStringList({ "g", "c2" }));
    QCOMPARE(rows.value("r0", "c2").toDouble(), 3.0);
    QCOMPARE(rows.value("r1", "c2").toDouble(), 6.0);
}

// Shows the page for real, because section positions and popups depend on a laid-out, visible
// window.
void TestDatasetWidget::menusOfTheHeaders()
{
    auto page = makePage(makeFixtureDataset());
    page->resize(600, 400);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.data(), HangGuard::ms));
    QAction *copyToAnnotations = page->action("Copy to annotations");

    QHeaderView *matrixRows = page->tableView(0)->verticalHeader();
    const QPoint onFirstRow(5, matrixRows->sectionViewportPosition(0) + 5);
    MenuProbe probe = requestMenu(matrixRows, onFirstRow, copyToAnnotations);
    QVERIFY(probe.opened);
    QVERIFY(probe.copyToAnnotationsVisible);
    // Copying a matrix row fills the column annotations, so the shared action's text has to name
    // the opposite orientation.
    QCOMPARE(copyToAnnotations->text(), QString("Copy to column annotations"));
    // The handler selected the clicked row.
    QCOMPARE(page->tableView(0)->selectionModel()->selectedRows().count(), 1);

    page->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(1);
    QHeaderView *annotationRows = page->tableView(1)->verticalHeader();
    probe = requestMenu(annotationRows, QPoint(5, annotationRows->sectionViewportPosition(0) + 5),
        copyToAnnotations);
    QVERIFY(probe.opened);
    // The same action serves all headers, so its visibility must be set anew for each menu; from
    // an annotations table it is hidden.
    QVERIFY(!probe.copyToAnnotationsVisible);

    page->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(2);
    QHeaderView *annotationColumns = page->tableView(2)->verticalHeader();
    probe = requestMenu(annotationColumns,
        QPoint(5, annotationColumns->sectionViewportPosition(0) + 5), copyToAnnotations);
    QVERIFY(probe.opened);
    QVERIFY(!probe.copyToAnnotationsVisible);

    // Outside every section: no menu.
    probe = requestMenu(matrixRows, QPoint(5, 390), copyToAnnotations);
    QVERIFY(!probe.opened);

    // A label header over a table without rows opens no menu.
    auto empty = QSharedPointer<BaseDataset>(new Dataset<double>());
    empty->annotations(BaseMatrix::row).appendLabel("g");
    auto emptyPage = makePage(empty);
    emptyPage->resize(600, 400);
    emptyPage->show();
    QVERIFY(QTest::qWaitForWindowExposed(emptyPage.data(), HangGuard::ms));
    probe
        = requestMenu(emptyPage->tableView(1)->horizontalHeader(), QPoint(5, 5), copyToAnnotations);
    QVERIFY(!probe.opened);
}

void TestDatasetWidget::deselectWithSelectedOnly()
{
    auto dataset = makeTallDataset(4);
    // With row 1 unselected, the filtered table shows r0, r2 and r3, so view row 1 stands for
    // dataset row 2. The test fails if a view row is taken for a dataset row: r1 would be
    // addressed and r2 would stay selected.
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    dataset->annotations(BaseMatrix::row).appendValue("r2", QString("g"), QVariant("v"));
    auto page = makePage(dataset);
    page->showSelectedOnly(true);
    QAbstractItemModel *matrix = page->tableView(0)->model();
    QAbstractItemModel *rows = page->tableView(1)->model();
    QCOMPARE(matrix->rowCount(), 3);
    QCOMPARE(matrix->headerData(1, Qt::Vertical).toString(), QString("r2"));
    selectRows(page->tableView(0), { 1 });
    QAction *deselect = page->action("Deselect");
    arm(deselect, page->tableView(0)->verticalHeader(), 1, BaseMatrix::row);
    deselect->trigger();
    QVERIFY(!dataset->header(BaseMatrix::row).isSelected(2));
    // The deselected row leaves both filtered tables at once, and r3 moves up to view row 1.
    QCOMPARE(matrix->rowCount(), 2);
    QCOMPARE(matrix->headerData(1, Qt::Vertical).toString(), QString("r3"));
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->headerData(1, Qt::Vertical).toString(), QString("r3"));

    page->showSelectedOnly(false);
    QCOMPARE(matrix->rowCount(), 4);
    // Without the filter, view rows and dataset rows agree again. Rows 1 and 2 are the two
    // unselected ones, and one trigger selects both.
    selectRows(page->tableView(0), { 1, 2 });
    QAction *select = page->action("Select");
    arm(select, page->tableView(0)->verticalHeader(), 1, BaseMatrix::row);
    select->trigger();
    QVERIFY(dataset->header(BaseMatrix::row).isSelected(1));
    QVERIFY(dataset->header(BaseMatrix::row).isSelected(2));
}

// A row deleted from the annotations table is removed from the dataset itself, so the matrix loses
// r0 and its values too; the remaining row starts with 4.
void TestDatasetWidget::deleteThroughAnnotationsTable()
{
    auto dataset = makeFixtureDataset();
    auto page = makePage(dataset);
    QTableView *rows = page->tableView(1);
    selectRows(rows, { 0 });
    QAction *remove = page->action("Delete");
    arm(remove, rows->verticalHeader(), 0);
    remove->trigger();
    QAbstractItemModel *matrix = page->tableView(0)->model();
    QCOMPARE(matrix->rowCount(), 1);
    QCOMPARE(matrix->headerData(0, Qt::Vertical).toString(), QString("r1"));
    QCOMPARE(matrix->index(0, 0).data().toDouble(), 4.0);
    QCOMPARE(rows->model()->rowCount(), 1);

    // A label column through the column annotations' label header.
    QTableView *columns = page->tableView(2);
    selectColumns(columns, { 0 });
    arm(remove, columns->horizontalHeader());
    // arm() without an index would leave the 0 stored for the row deletion above. An invalid
    // QVariant removes the property, so the selected label column alone decides.
    remove->setProperty("index", QVariant());
    remove->trigger();
    QCOMPARE(dataset->annotations(BaseMatrix::column).labels(), QStringList({ "L1" }));
}

void TestDatasetWidget::renameIdentifierAndLabel()
{
    auto dataset = makeFixtureDataset();
    auto page = makePage(dataset);
    QWidgetAction *renameIdentifier = page->renameIdentifierAction();
    auto *identifierEdit = qobject_cast<QLineEdit *>(renameIdentifier->defaultWidget());
    QVERIFY(identifierEdit);
    // The vertical header of the column annotations lists column identifiers, so section 1 means
    // c1, and the matrix's horizontal header must show the new name as well.
    arm(renameIdentifier, page->tableView(2)->verticalHeader(), 1);
    identifierEdit->setText("k1");
    // setText() does not emit editingFinished, so the test emits it in place of the user pressing
    // Return.
    emit identifierEdit->editingFinished();
    QCOMPARE(dataset->header(BaseMatrix::column).identifier(1), QString("k1"));
    QCOMPARE(page->tableView(0)->model()->headerData(1, Qt::Horizontal).toString(), QString("k1"));
    // An empty identifier is refused and the previous name stays.
    identifierEdit->setText(QString());
    emit identifierEdit->editingFinished();
    QCOMPARE(dataset->header(BaseMatrix::column).identifier(1), QString("k1"));

    QWidgetAction *renameLabel = page->renameAnnotationLabelAction();
    auto *labelEdit = qobject_cast<QLineEdit *>(renameLabel->defaultWidget());
    QTableView *columns = page->tableView(2);
    selectColumns(columns, { 1 });
    arm(renameLabel, columns->horizontalHeader());
    // L0 is already the other label. Labels stay unique, so the rename is refused and L1 keeps its
    // name until the free name M is given.
    labelEdit->setText("L0");
    emit labelEdit->editingFinished();
    QCOMPARE(dataset->annotations(BaseMatrix::column).labels(), QStringList({ "L0", "L1" }));
    labelEdit->setText("M");
    emit labelEdit->editingFinished();
    QCOMPARE(dataset->annotations(BaseMatrix::column).labels(), QStringList({ "L0", "M" }));
}

// The matrix shares its rows with the row annotations and its columns with the column annotations.
// 60 by 60 cells are far more than the window can show, so the scroll bars have a range to move
// in.
void TestDatasetWidget::coupledScrolling()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList columns;
    for (int column = 0; column < 60; ++column)
        columns << QStringLiteral("c%1").arg(column);
    dataset->header(BaseMatrix::column).append(columns);
    for (int row = 0; row < 60; ++row)
        dataset->appendVector<double>(
            QStringLiteral("r%1").arg(row), QVector<double>(60, 1.0), BaseMatrix::row);
    auto page = makePage(dataset);
    page->resize(500, 400);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.data(), HangGuard::ms));
    QTabWidget *tabs = page->findChild<QTabWidget *>("tabWidget");
    // Lay out every tab once so that each table knows its scroll range.
    for (int tab : { 1, 2, 0 }) {
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    // QScrollBar clamps a value to its range. A table that was never laid out has no range yet,
    // and the coupled value would end at 0 instead of 10.
    page->tableView(0)->verticalScrollBar()->setValue(10);
    QCOMPARE(page->tableView(1)->verticalScrollBar()->value(), 10);
    page->tableView(0)->horizontalScrollBar()->setValue(5);
    // Matrix columns are the rows of the column annotations table, so horizontal scrolling there
    // becomes vertical scrolling here.
    QCOMPARE(page->tableView(2)->verticalScrollBar()->value(), 5);
}

// Tries each way of editing in turn, by action, line edit and cell, and then checks that the
// dataset is unchanged. Copying only reads, so it must go on working.
void TestDatasetWidget::readOnlyRefusesEditsButCopies()
{
    auto dataset = makeFixtureDataset();
    auto page = makePage(dataset);
    page->setReadOnly(true);
    QTableView *matrix = page->tableView(0);
    QHeaderView *rows = matrix->verticalHeader();
    selectRows(matrix, { 0 });
    QSignalSpy log(page.data(), &DatasetWidget::appendLogItem);

    for (const char *text : { "Delete", "Insert", "Copy to annotations" }) {
        QAction *action = page->action(text);
        QVERIFY(!action->isEnabled());
        arm(action, rows, 0);
        action->trigger();
    }
    QAction *deselect = page->action("Deselect");
    QVERIFY(!deselect->isEnabled());
    arm(deselect, rows, 0, BaseMatrix::row);
    deselect->trigger();
    QWidgetAction *rename = page->renameIdentifierAction();
    QVERIFY(!rename->isEnabled());
    arm(rename, rows, 0);
    auto *edit = qobject_cast<QLineEdit *>(rename->defaultWidget());
    edit->setText("changed");
    // This signal comes from the line edit and does not pass through the disabled action, so the
    // rename must be refused where the signal is handled.
    emit edit->editingFinished();

    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), QStringList({ "r0", "r1" }));
    QVERIFY(dataset->header(BaseMatrix::row).isSelected(0));
    QVERIFY(!dataset->annotations(BaseMatrix::column).containsLabel("r0"));
    QCOMPARE(matrix->model()->rowCount(), 2);
    const QModelIndex cell = matrix->model()->index(0, 0);
    QVERIFY(!(cell.flags() & Qt::ItemIsEditable));
    QVERIFY(!matrix->model()->setData(cell, "7"));
    QCOMPARE(dataset->baseMatrix()->valueAsVariant(0, 0).toDouble(), 1.0);
    QVERIFY(!(page->tableView(1)->model()->index(0, 0).flags() & Qt::ItemIsEditable));
    // Refused edits are silent: no warning reaches the log.
    QCOMPARE(log.count(), 0);

    QAction *copy = page->action("Copy");
    QVERIFY(copy->isEnabled());
    arm(copy, rows);
    copy->trigger();
    QCOMPARE(clipboardText(), QString("1\t2\t3"));

    page->setReadOnly(false);
    // The index taken in read-only mode is used again, so switching the mode must leave the
    // model's rows and columns in place.
    QVERIFY(matrix->model()->setData(cell, "7"));
    QCOMPARE(dataset->baseMatrix()->valueAsVariant(0, 0).toDouble(), 7.0);
}

// Between a begin and its matching end, a source model reports no rows and gives no data, so the
// views cannot read a dataset that is being changed. The test alters the dataset directly in that
// span and expects the models to pick it up at the end.
void TestDatasetWidget::changesOfWorkersSilenceTheModels()
{
    auto dataset = makeFixtureDataset();
    auto page = makePage(dataset);
    QAbstractItemModel *matrix = page->tableView(0)->model();
    QAbstractItemModel *rows = page->tableView(1)->model();
    QAbstractItemModel *columns = page->tableView(2)->model();
    // During a reset the proxies keep their old mapping until its end; the models are silent.
    MatrixModel *matrixSource = page->matrixModel();
    AnnotationsModel *rowsSource = page->annotationsModel(BaseMatrix::row);
    AnnotationsModel *columnsSource = page->annotationsModel(BaseMatrix::column);
    page->beginChange();
    QCOMPARE(matrixSource->rowCount(), 0);
    QCOMPARE(rowsSource->rowCount(), 0);
    QCOMPARE(columnsSource->rowCount(), 0);
    // The user switches the filter while the worker is busy: still silent afterwards.
    page->showSelectedOnly(true);
    QCOMPARE(matrixSource->rowCount(), 0);
    QVERIFY(!matrixSource->index(0, 0).data().isValid());
    dataset->appendVector<double>("r2", QVector<double> { 7, 8, 9 }, BaseMatrix::row);
    page->endChange();
    // Selected only: r0 and r2; c0 and c1.
    QCOMPARE(matrix->rowCount(), 2);
    QCOMPARE(matrix->columnCount(), 2);
    // View row 1 is the new r2, because r1 is filtered out; its values are 7, 8, 9, so column c1
    // gives 8.
    QCOMPARE(matrix->index(1, 1).data().toDouble(), 8.0);
    QCOMPARE(rows->rowCount(), 2);

    // The narrower pairs silence one model only. While the matrix is silent, the row annotations
    // source still reports its 3 rows, which is the unfiltered count, and the reverse holds for
    // the column annotations.
    page->matrixDataBeginChange();
    QCOMPARE(matrixSource->rowCount(), 0);
    QCOMPARE(rowsSource->rowCount(), 3);
    page->matrixDataEndChange();
    page->annotationsBeginChange(BaseMatrix::column);
    QCOMPARE(columnsSource->rowCount(), 0);
    QCOMPARE(matrixSource->rowCount(), 3);
    page->annotationsEndChange(BaseMatrix::column);
    // The filter is still on, so the table shows c0 and c1 and leaves out c2.
    QCOMPARE(columns->rowCount(), 2);
}

// Creates the QApplication that widgets need and runs the tests. As the Q_OBJECT class is defined
// in a source file, its moc output has to be included after it.
QTEST_MAIN(TestDatasetWidget)
#include "tst_datasetwidget.moc"
