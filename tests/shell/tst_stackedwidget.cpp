/*
 * Tests a stack of pages that starts with a splash page at index 0 and adds one page for each
 * dataset or result item, found by its UUID. A dataset at first gets only a placeholder: its
 * DatasetWidget is built when the page is shown, asked for, or told of a coming change, and
 * several tests count DatasetWidget children to see which exist. Changes are announced in begin
 * and end pairs, and the page's models are empty in between. Other tests cover sorting, read-only
 * state, the getters for the current page, and what must outlive a removed page.
 */
#include "annotationsmodel.h"
#include "datasetfixture.h"
#include "datasetwidget.h"
#include "hangguard.h"
#include "matrixmodel.h"
#include "plotresultitem.h"
#include "plotresultitemwidget.h"
#include "project.h"
#include "projectsandresultsoverviewwidget.h"
#include "splashwidget.h"
#include "stackedwidget.h"
#include "tableresultitem.h"
#include "tableresultitemwidget.h"
#include "textresultitem.h"
#include "textresultitemwidget.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtTest>

#include <limits>

using QtCharts::QChart;
using QtCharts::QLineSeries;

namespace {

// A result item of a kind that has no page.
class OtherResultItem : public BaseResultItem
{
public:
    OtherResultItem()
        : BaseResultItem(nullptr, "other")
    {
        setType(3);
    }
};

QSharedPointer<TableResultItem> makeTable(const QVector<double> &values)
{
    // Column "i" keeps the position a row was given and "c" its value, so { 10, 9 } becomes r0
    // with 0 and 10, and r1 with 1 and 9.
    QSharedPointer<TableResultItem> item(new TableResultItem(nullptr, "table"));
    QStringList rows;
    QVector<QVector<double>> data;
    for (int i = 0; i < values.count(); ++i) {
        rows << QStringLiteral("r%1").arg(i);
        data << QVector<double> { double(i), values.at(i) };
    }
    item->setTableData<double>({ "i", "c" }, rows, data);
    return item;
}

// Dataset k of a project: "d<k>", one row "r<k>", columns c0 and c1 holding k and 10 k.
BaseDataset *newNumberedDataset(int k)
{
    // The caller takes over the bare pointer; the tests hand it to a project or a QSharedPointer.
    auto *dataset = new Dataset<double>();
    dataset->setName(QStringLiteral("d%1").arg(k));
    // Two column names for the two values of the row that follows. Dataset 7 thus holds 7 and 70
    // in row "r7", so its shown text cannot be mistaken for another's.
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1" });
    dataset->appendVector<double>(
        QStringLiteral("r%1").arg(k), QVector<double> { double(k), 10.0 * k }, BaseMatrix::row);
    return dataset;
}

// What a dataset page shows of a numbered dataset, or an empty string for no dataset page.
QString shownNumberedDataset(QWidget *page)
{
    // The cast gives null for the splash page and for a placeholder, so the empty string also
    // tells that a page is not built yet.
    auto *datasetPage = qobject_cast<DatasetWidget *>(page);
    if (!datasetPage)
        return QString();
    // Row name and values are read through the page's model, so they show what the page displays.
    // For dataset 2 the text is "d2 r2 2 20".
    const QAbstractItemModel *matrix = datasetPage->matrixModel();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(datasetPage->baseDataset()->name(),
            matrix->headerData(0, Qt::Vertical).toString(),
            matrix->data(matrix->index(0, 0)).toString(),
            matrix->data(matrix->index(0, 1)).toString());
}

} // namespace

// The class has no fields: each test builds its own widgets and data, and only the application
// details set in initTestCase are common to them.
class TestStackedWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splashPage();
    void pagesByKind();
    void removedDatasetIgnoresLaterSignals();
    void routesChangesToDatasetPages();
    void plotPageLeavesChartIntact();
    void tableSortsNumerically_data();
    void tableSortsNumerically();
    void tableShowsNoSortUntilClicked();
    void tablePageIsReadOnly();
    void textPageShowsRichTextAndKeepsItem();
    void gettersByCurrentPage();
    void readOnlyDatasetPages();
    void forwardsLogItems();
    void projectPagesBuiltWhenShown_data();
    void projectPagesBuiltWhenShown();
    void pageShownAfterRemovalIsBuilt();
    void removingShownPagesInTurnBuildsNoneOfThem();
    void pageShownInPassingIsNotBuilt();
    void changeOfUnshownDatasetBuildsItsPage_data();
    void changeOfUnshownDatasetBuildsItsPage();
};

void TestStackedWidget::initTestCase()
{
    // The splash page puts the organization name and the version into its labels, so both must be
    // set before a stack is built.
    QCoreApplication::setOrganizationName("Corvala team");
    QCoreApplication::setApplicationVersion("5.0.1");
}

void TestStackedWidget::splashPage()
{
    StackedWidget stack;
    // The splash page is there from the start and keeps index 0, which the other tests rely on as
    // the place to fall back to.
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.currentIndex(), 0);
    auto *splash = qobject_cast<SplashWidget *>(stack.currentWidget());
    QVERIFY(splash);
    QCOMPARE(splash->findChild<QLabel *>("label1")->text(), QString("Corvala"));
    QCOMPARE(splash->findChild<QLabel *>("label2")->text(), QString("Developed by Corvala team"));
    QCOMPARE(splash->findChild<QLabel *>("label3")->text(), QString("Last modified on 5.0.1"));
}

void TestStackedWidget::pagesByKind()
{
    StackedWidget stack;
    auto dataset = makeFixtureDataset();
    auto table = makeTable({ 1, 2 });
    QSharedPointer<TextResultItem> text(new TextResultItem(nullptr, "text"));
    QSharedPointer<PlotResultItem> plot(
        new PlotResultItem(nullptr, "plot", QSharedPointer<QChart>(new QChart())));
    QSharedPointer<BaseResultItem> other(new OtherResultItem());
    stack.addDataset(dataset);
    stack.addResultItem(table);
    stack.addResultItem(text);
    stack.addResultItem(plot);
    stack.addResultItem(other);
    // The splash page and four more: the item of another kind adds none. Adding pages does not
    // change the current one, so index 0 still shows.
    QCOMPARE(stack.count(), 5);
    QCOMPARE(stack.currentIndex(), 0);
    // This page was never shown, yet widget() must hand out the real one, since a placeholder
    // would fail the cast.
    QVERIFY(qobject_cast<DatasetWidget *>(stack.widget(dataset->universallyUniqueIdentifier())));
    QVERIFY(
        qobject_cast<TableResultItemWidget *>(stack.widget(table->universallyUniqueIdentifier())));
    QVERIFY(
        qobject_cast<TextResultItemWidget *>(stack.widget(text->universallyUniqueIdentifier())));
    QVERIFY(
        qobject_cast<PlotResultItemWidget *>(stack.widget(plot->universallyUniqueIdentifier())));
    QVERIFY(!stack.widget(other->universallyUniqueIdentifier()));

    stack.setCurrentWidget(text->universallyUniqueIdentifier());
    QCOMPARE(stack.currentWidget(), stack.widget(text->universallyUniqueIdentifier()));
    // An unknown UUID leads back to the splash page instead of leaving the text page up. The item
    // without a page is treated the same way below.
    stack.setCurrentWidget(QUuid::createUuid());
    QCOMPARE(stack.currentIndex(), 0);
    stack.setCurrentWidget(other->universallyUniqueIdentifier());
    QCOMPARE(stack.currentIndex(), 0);
}

void TestStackedWidget::removedDatasetIgnoresLaterSignals()
{
    StackedWidget stack;
    auto dataset = makeFixtureDataset();
    const QUuid uuid = dataset->universallyUniqueIdentifier();
    stack.addDataset(dataset);
    // A QPointer turns null when its object is deleted. No event loop runs before the check, so
    // the page has to be deleted within removeWidget itself.
    QPointer<QWidget> page = stack.widget(uuid);
    QVERIFY(page);
    stack.removeWidget(uuid);
    QVERIFY(page.isNull());
    QCOMPARE(stack.count(), 1);
    // Notices may still arrive for a dataset that is gone. Each must find no page and do nothing,
    // and so must a second removal.
    stack.datasetBeginChange(uuid);
    stack.datasetEndChange(uuid);
    stack.showSelectedOnly(uuid, true);
    stack.removeWidget(uuid);
    QCOMPARE(stack.count(), 1);
}

void TestStackedWidget::routesChangesToDatasetPages()
{
    StackedWidget stack;
    auto dataset = makeFixtureDataset();
    const QUuid uuid = dataset->universallyUniqueIdentifier();
    stack.addDataset(dataset);
    auto *page = qobject_cast<DatasetWidget *>(stack.widget(uuid));
    // The models themselves: a proxy keeps its old mapping until the reset ends.
    QAbstractItemModel *matrix = page->matrixModel();
    QAbstractItemModel *rows = page->annotationsModel(BaseMatrix::row);
    QAbstractItemModel *columns = page->annotationsModel(BaseMatrix::column);
    stack.datasetBeginChange(uuid);
    // Row counts are not negative, so a sum of 0 means that all three models are empty.
    QCOMPARE(matrix->rowCount() + rows->rowCount() + columns->rowCount(), 0);
    stack.datasetEndChange(uuid);
    QCOMPARE(matrix->rowCount(), 2);
    // A change of the values alone empties only the matrix model, and the row annotations keep
    // their 2 rows.
    stack.matrixDataBeginChange(uuid);
    QCOMPARE(matrix->rowCount(), 0);
    QCOMPARE(rows->rowCount(), 2);
    stack.matrixDataEndChange(uuid);
    // Annotation notices name their side: the rows go empty while the columns keep their 3.
    stack.annotationsBeginChange(uuid, BaseMatrix::row);
    QCOMPARE(rows->rowCount(), 0);
    QCOMPARE(columns->rowCount(), 3);
    stack.annotationsEndChange(uuid, BaseMatrix::row);
    QCOMPARE(rows->rowCount(), 2);
    stack.showSelectedOnly(uuid, true);
    // Read from the view's model, as the filter sits between the view and the matrix model. One
    // row and two columns of the 2 x 3 fixture are selected.
    QCOMPARE(page->tableView(0)->model()->rowCount(), 1);
    QCOMPARE(page->tableView(0)->model()->columnCount(), 2);
}

void TestStackedWidget::plotPageLeavesChartIntact()
{
    // The chart owns the series added to it, and the result item shares ownership of the chart, so
    // neither may be deleted along with a page.
    auto *chart = new QChart();
    auto *series = new QLineSeries();
    series->append(0, 1);
    series->append(1, 3);
    chart->addSeries(series);
    QSharedPointer<PlotResultItem> plot(
        new PlotResultItem(nullptr, "plot", QSharedPointer<QChart>(chart)));
    // Watches the chart without keeping it alive.
    QPointer<QChart> watched(chart);
    StackedWidget stack;
    const QUuid uuid = plot->universallyUniqueIdentifier();
    stack.addResultItem(plot);
    stack.setCurrentWidget(uuid);
    QCOMPARE(stack.currentChartView()->chart(), chart);
    // A QChartView normally owns its chart and deletes it, so the page has to let go of the chart
    // before the view is destroyed.
    stack.removeWidget(uuid);
    QVERIFY(!watched.isNull());
    QCOMPARE(chart->series().count(), 1);
    QCOMPARE(qobject_cast<QLineSeries *>(chart->series().first())->count(), 2);

    // The second round shows that the chart was given back in a state that another page can take
    // up and release again.
    stack.addResultItem(plot);
    stack.setCurrentWidget(uuid);
    QCOMPARE(stack.currentChartView()->chart(), chart);
    stack.removeWidget(uuid);
    QVERIFY(!watched.isNull());
}

void TestStackedWidget::tableSortsNumerically_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QVector<double>>("ascending");
    // Text order would put 100 before 9.
    QTest::newRow("numbers") << QVector<double> { 10, 9, 100 } << QVector<double> { 9, 10, 100 };
    // NaN compares false with every number, so a bare less-than gives it no place. In ascending
    // order it is expected after all the numbers.
    QTest::newRow("NaN last") << QVector<double> { 10, nan, 9, 100 }
                              << QVector<double> { 9, 10, 100, nan };
}

void TestStackedWidget::tableSortsNumerically()
{
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, ascending);
    TableResultItemWidget page(nullptr, makeTable(values));
    QAbstractItemModel *model = page.currentTableModel();
    // The tester watches the model's signals and indexes while it is sorted, and reports a breach
    // as a test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto *view = qobject_cast<QTableView *>(page.currentTableView());
    QVERIFY(view->isSortingEnabled());
    // Column 1 holds the values. Column 0 only holds the positions, which are in order already.
    view->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(model->rowCount(), ascending.count());
    for (int row = 0; row < ascending.count(); ++row) {
        const double shown = model->index(row, 1).data().toDouble();
        // NaN does not equal itself, so it is recognized by kind and not by comparison.
        if (std::isnan(ascending.at(row)))
            QVERIFY(std::isnan(shown));
        else
            QCOMPARE(shown, ascending.at(row));
    }
}

void TestStackedWidget::tableShowsNoSortUntilClicked()
{
    // The command's order, which sorts neither column in either direction.
    QSharedPointer<TableResultItem> item(new TableResultItem(nullptr, "table"));
    item->setTableData<double>(
        { "i", "c" }, { "r0", "r1", "r2" }, { { 1.0, 10.0 }, { 0.0, 9.0 }, { 2.0, 100.0 } });
    StackedWidget stack;
    stack.addResultItem(item);
    stack.setCurrentWidget(item->universallyUniqueIdentifier());
    stack.resize(400, 300);
    stack.show();
    // A click needs sections that have been laid out, so the window must be up first.
    QVERIFY(QTest::qWaitForWindowExposed(&stack, HangGuard::ms));
    auto *view = qobject_cast<QTableView *>(stack.currentTableView());
    QVERIFY(view);
    QHeaderView *header = view->horizontalHeader();
    QAbstractItemModel *model = view->model();
    // Reads a column in the order the view shows it, since it goes through the view's own model.
    const auto column = [model](int c) {
        QVector<double> values;
        for (int row = 0; row < model->rowCount(); ++row)
            values.append(model->index(row, c).data().toDouble());
        return values;
    };
    // A header paints its arrow on the indicator's section only.
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(column(1), (QVector<double> { 10, 9, 100 }));
    // Row names must travel with their rows, so the first row is still "r0" before any sorting.
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QString("r0"));

    const auto clickHeader = [header](int section) {
        // The press goes to the middle of the section, as one near an edge would begin a resize. A
        // section that starts at 100 and is 80 wide is hit at 140. The viewport is the widget that
        // receives a header's mouse events.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                header->height() / 2));
    };
    clickHeader(1);
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(column(1), (QVector<double> { 9, 10, 100 }));
    // A second click on the same section turns the order round, while a click on another section
    // starts again in ascending order.
    clickHeader(1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(column(1), (QVector<double> { 100, 10, 9 }));
    clickHeader(0);
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(column(0), (QVector<double> { 0, 1, 2 }));

    // The dataset pages do not sort, so they show no indicator either.
    auto dataset = makeFixtureDataset();
    stack.addDataset(dataset);
    auto *page
        = qobject_cast<DatasetWidget *>(stack.widget(dataset->universallyUniqueIdentifier()));
    QVERIFY(page);
    // The three tabs hold the matrix and the two sides' annotations, each with a table view of its
    // own.
    for (int tab = 0; tab < 3; ++tab) {
        auto *tableView = qobject_cast<QTableView *>(page->tableView(tab));
        QVERIFY(tableView);
        QVERIFY(!tableView->horizontalHeader()->isSortIndicatorShown());
    }
}

void TestStackedWidget::tablePageIsReadOnly()
{
    QSharedPointer<TableResultItem> item(new TableResultItem(nullptr, "table"));
    item->setTableData<double>({ "a", "c" }, { "r" }, { { 1.0, 2.0 } });
    TableResultItemWidget page(nullptr, item);
    QAbstractItemModel *model = page.currentTableModel();
    const QModelIndex cell = model->index(0, 1);
    // Flags and setData are checked apart: the flag keeps a view from opening an editor, but code
    // can call setData whatever the flags say.
    QVERIFY(!(cell.flags() & Qt::ItemIsEditable));
    QVERIFY(!model->setData(cell, 5.0));
    QCOMPARE(cell.data().toDouble(), 2.0);
    // The tip counts from 0 and then gives the row and column names.
    QCOMPARE(cell.data(Qt::StatusTipRole).toString(),
        QString("row index 0, column index 1 - \"r\", \"c\""));
    // The edit role has no value, so a cell offers its number for display only.
    QVERIFY(!cell.data(Qt::EditRole).isValid());
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("c"));
    QCOMPARE(model->headerData(0, Qt::Vertical, Qt::StatusTipRole).toString(), QString("index 0"));
    // The table has sections 0 and 1, so 2 is the first past the end and must give an invalid
    // value.
    QVERIFY(!model->headerData(2, Qt::Horizontal).isValid());
}

void TestStackedWidget::textPageShowsRichTextAndKeepsItem()
{
    QSharedPointer<TextResultItem> item(new TextResultItem(nullptr, "text"));
    item->setText("<b>x</b>");
    TextResultItemWidget page(nullptr, item);
    auto *edit = page.findChild<QTextEdit *>("textEdit");
    QVERIFY(edit);
    // The tags are taken as formatting, so only the x is left as plain text.
    QCOMPARE(edit->toPlainText(), QString("x"));
    QVERIFY(!edit->isReadOnly());
    // The page can be edited, but the edit stays in the page: the item keeps the text it was
    // given, tags included.
    edit->setPlainText("changed");
    QCOMPARE(item->text(), QString("<b>x</b>"));

    // A lone "<" is no tag, so this text must be shown whole and not be read as rich text.
    item->setText("a < b");
    TextResultItemWidget plain(nullptr, item);
    QCOMPARE(plain.findChild<QTextEdit *>("textEdit")->toPlainText(), QString("a < b"));
}

void TestStackedWidget::gettersByCurrentPage()
{
    StackedWidget stack;
    // On the splash page there is no chart or table, so the getters return null and the tab index
    // is -1.
    QVERIFY(!stack.currentChartView());
    QVERIFY(!stack.currentTableModel());
    QVERIFY(!stack.currentTableView());
    QCOMPARE(stack.indexOfSelectedTabInDatasetWidget(), -1);

    auto dataset = makeFixtureDataset();
    auto table = makeTable({ 1 });
    stack.addDataset(dataset);
    stack.addResultItem(table);

    stack.setCurrentWidget(table->universallyUniqueIdentifier());
    // Only a dataset page has tabs, so a table page gives -1 too, although it does have a table
    // model and view.
    QCOMPARE(stack.indexOfSelectedTabInDatasetWidget(), -1);
    QVERIFY(!stack.currentChartView());
    auto *tablePage = qobject_cast<TableResultItemWidget *>(stack.currentWidget());
    QCOMPARE(stack.currentTableModel(), tablePage->currentTableModel());
    QCOMPARE(stack.currentTableView(), tablePage->currentTableView());

    stack.setCurrentWidget(dataset->universallyUniqueIdentifier());
    auto *page = qobject_cast<DatasetWidget *>(stack.currentWidget());
    // The getters follow the tab chosen inside the page, so model and view must now be those of
    // tab 2.
    page->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(2);
    QCOMPARE(stack.indexOfSelectedTabInDatasetWidget(), 2);
    QCOMPARE(stack.currentTableModel(), page->tableView(2)->model());
    QCOMPARE(stack.currentTableView(), page->tableView(2));
    QVERIFY(!stack.currentChartView());
}

void TestStackedWidget::readOnlyDatasetPages()
{
    StackedWidget stack;
    auto first = makeFixtureDataset();
    stack.addDataset(first);
    // Set between the two additions. No page has been built by then, so the stack has to remember
    // the setting and give it to both pages when widget() builds them.
    stack.setDatasetPagesReadOnly(true);
    auto second = makeFixtureDataset();
    stack.addDataset(second);
    auto *firstPage
        = qobject_cast<DatasetWidget *>(stack.widget(first->universallyUniqueIdentifier()));
    auto *secondPage
        = qobject_cast<DatasetWidget *>(stack.widget(second->universallyUniqueIdentifier()));
    QVERIFY(firstPage->isReadOnly());
    QVERIFY(secondPage->isReadOnly());
    // Both pages exist now, so this checks that a change also reaches pages already built.
    stack.setDatasetPagesReadOnly(false);
    QVERIFY(!firstPage->isReadOnly());
    QVERIFY(!secondPage->isReadOnly());
}

void TestStackedWidget::forwardsLogItems()
{
    StackedWidget stack;
    auto dataset = makeFixtureDataset();
    stack.addDataset(dataset);
    QSignalSpy log(&stack, &StackedWidget::appendLogItem);
    // The page is built by this call, so the link from its log signal to the stack's has to be
    // made at that point, not when the dataset is added.
    auto *page
        = qobject_cast<DatasetWidget *>(stack.widget(dataset->universallyUniqueIdentifier()));
    // Emitted here in the page's place, to test the forwarding without making the page itself
    // report something.
    emit page->appendLogItem(LogListModel::Warning, "w");
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.at(0).at(1).toString(), QString("w"));
}

void TestStackedWidget::projectPagesBuiltWhenShown_data()
{
    // Each row gives the number of datasets, the indexes shown one after another, and how many
    // pages must exist at the end.
    QTest::addColumn<int>("datasets");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("built");

    QTest::newRow("opened, none shown") << 400 << QList<int>() << 0;
    QTest::newRow("first") << 400 << QList<int> { 0 } << 1;
    QTest::newRow("last") << 400 << QList<int> { 399 } << 1;
    // Going back to dataset 7 finds the page built the first time, so three visits make two pages.
    QTest::newRow("one shown twice") << 400 << QList<int> { 7, 250, 7 } << 2;
}

void TestStackedWidget::projectPagesBuiltWhenShown()
{
    QFETCH(int, datasets);
    QFETCH(QList<int>, shown);
    QFETCH(int, built);

    // Wired as the main window wires them.
    ProjectsAndResultsOverviewWidget overview;
    StackedWidget stack;
    // Both links are made before the project is added, as the stack learns of its datasets only
    // through the signals sent then.
    connect(&overview, &ProjectsAndResultsOverviewWidget::datasetAdded, &stack,
        &StackedWidget::addDataset);
    connect(&overview, &ProjectsAndResultsOverviewWidget::itemActivated, &stack,
        &StackedWidget::setCurrentWidget);
    auto *project = new Project;
    for (int k = 0; k < datasets; ++k)
        project->appendDataset(newNumberedDataset(k));
    auto *tree = overview.findChild<QTreeView *>("treeView_projects");
    // The spy has to be in place before addProject, which is where the rows are inserted.
    QSignalSpy inserted(tree->model(), &QAbstractItemModel::rowsInserted);
    overview.addProject(project);

    // The project's rows come in one insertion: the project's row, after the initial project,
    // its datasets with it.
    QCOMPARE(inserted.count(), 1);
    // The arguments are the parent, the first row and the last row. An invalid parent means the
    // top level, and 1 to 1 is a single row.
    QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), QModelIndex());
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);

    // Every dataset holds its place; the project row is current, so the splash page shows.
    QCOMPARE(stack.count(), 1 + datasets);
    QCOMPARE(stack.currentIndex(), 0);
    // This is the gain of building late: a project of 400 datasets opens without a single dataset
    // page.
    QCOMPARE(stack.findChildren<DatasetWidget *>().count(), 0);

    const QModelIndex projectIndex = tree->currentIndex();
    QCOMPARE(tree->model()->rowCount(projectIndex), datasets);
    for (int k : qAsConst(shown)) {
        // Making the tree row current is what activates the item, so the request takes the same
        // path as a user's choice.
        tree->setCurrentIndex(tree->model()->index(k, 0, projectIndex));
        // The page is built by the time the selection returns. For k = 250 the text is "d250 r250
        // 250 2500".
        QCOMPARE(shownNumberedDataset(stack.currentWidget()),
            QStringLiteral("d%1 r%1 %1 %2").arg(k).arg(10 * k));
        // In the place of its dataset: after the splash page, in the project's order.
        QCOMPARE(stack.currentIndex(), 1 + k);
    }
    QCOMPARE(stack.findChildren<DatasetWidget *>().count(), built);
    // Building a page replaces its placeholder, so the number of pages stays the same.
    QCOMPARE(stack.count(), 1 + datasets);
}

void TestStackedWidget::pageShownAfterRemovalIsBuilt()
{
    StackedWidget stack;
    QList<QSharedPointer<BaseDataset>> datasets;
    for (int k = 0; k < 3; ++k) {
        // The list keeps the datasets alive and gives the test their UUIDs.
        datasets << QSharedPointer<BaseDataset>(newNumberedDataset(k));
        stack.addDataset(datasets.last());
    }
    // Dataset 1 is shown, and so built, which makes its removal one of the current page.
    stack.setCurrentWidget(datasets.at(1)->universallyUniqueIdentifier());
    stack.removeWidget(datasets.at(1)->universallyUniqueIdentifier());
    // Qt makes the page that follows current; it is shown, so it is built. A hang guard only.
    QTRY_COMPARE_WITH_TIMEOUT(
        shownNumberedDataset(stack.currentWidget()), QString("d2 r2 2 20"), 60000);
    // The page of dataset 1 went with its removal and dataset 0 was never shown, so only that of
    // dataset 2 exists. The count below is the splash page, the placeholder of dataset 0 and this
    // page.
    QCOMPARE(stack.findChildren<DatasetWidget *>().count(), 1);
    QCOMPARE(stack.count(), 3);
}

void TestStackedWidget::removingShownPagesInTurnBuildsNoneOfThem()
{
    StackedWidget stack;
    QList<QUuid> uuids;
    for (int k = 0; k < 200; ++k) {
        // This pointer goes at the end of each pass, so the stack must hold a share of its own:
        // the page for dataset 0 is built only after the loop.
        const QSharedPointer<BaseDataset> dataset(newNumberedDataset(k));
        uuids << dataset->universallyUniqueIdentifier();
        stack.addDataset(dataset);
    }
    stack.setCurrentWidget(uuids.first());
    // Choosing a page builds it at once, while one that Qt makes current by itself is built later,
    // from the event loop.
    QCOMPARE(shownNumberedDataset(stack.currentWidget()), QString("d0 r0 0 0"));

    // Every page the stack takes in from now on is one built.
    struct BuiltPages : QObject
    {
        // Additions are counted as they happen, because a page built and deleted again during the
        // removals would be gone from findChildren at the end.
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::ChildAdded
                && qobject_cast<DatasetWidget *>(static_cast<QChildEvent *>(event)->child()))
                ++count;
            // False lets the event go on to the stack, which has to handle it as usual.
            return false;
        }
    } built;
    // Installed after the first page was built, so the count starts from none. The filter is
    // declared after the stack and goes before it, and Qt drops the filter then.
    stack.installEventFilter(&built);

    // As a project's removal goes: each removed page current in turn, as Qt shows the next.
    for (const QUuid &uuid : qAsConst(uuids))
        stack.removeWidget(uuid);
    // Gives a build that was put off the chance to run. Without this, a count of 0 could just mean
    // that the builds were still waiting.
    QCoreApplication::processEvents();
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.currentIndex(), 0);
    QCOMPARE(built.count, 0);
    QCOMPARE(stack.findChildren<DatasetWidget *>().count(), 0);
}

void TestStackedWidget::pageShownInPassingIsNotBuilt()
{
    StackedWidget stack;
    QList<QUuid> uuids;
    for (int k = 0; k < 3; ++k) {
        const QSharedPointer<BaseDataset> dataset(newNumberedDataset(k));
        uuids << dataset->universallyUniqueIdentifier();
        stack.addDataset(dataset);
    }
    stack.setCurrentWidget(uuids.at(0));
    // Qt shows the next page when the current one goes; another is shown before the event loop
    // runs, and the one in between stays a stand-in.
    stack.removeWidget(uuids.at(0));
    stack.setCurrentWidget(uuids.at(2));
    // The build put off for dataset 1 gets its turn here and must find that its page is no longer
    // the current one.
    QCoreApplication::processEvents();
    QCOMPARE(shownNumberedDataset(stack.currentWidget()), QString("d2 r2 2 20"));
    QCOMPARE(stack.findChildren<DatasetWidget *>().count(), 1);
    // The splash page, the placeholder of dataset 1 and the page of dataset 2.
    QCOMPARE(stack.count(), 3);
}

void TestStackedWidget::changeOfUnshownDatasetBuildsItsPage_data()
{
    // The number picks the pair of begin and end calls, and the other two columns give the row
    // counts expected between them.
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("matrixRowsDuring");
    QTest::addColumn<int>("rowAnnotationRowsDuring");

    // The fixture: 2 x 3 values, two rows of row annotations.
    QTest::newRow("dataset") << 0 << 0 << 0;
    // Only the part that changes goes empty: here the matrix has 0 rows while the row annotations
    // keep their 2, and the next row has it the other way round.
    QTest::newRow("matrix data") << 1 << 0 << 2;
    QTest::newRow("row annotations") << 2 << 2 << 0;
}

void TestStackedWidget::changeOfUnshownDatasetBuildsItsPage()
{
    QFETCH(int, change);
    QFETCH(int, matrixRowsDuring);
    QFETCH(int, rowAnnotationRowsDuring);

    StackedWidget stack;
    auto dataset = makeFixtureDataset();
    const QUuid uuid = dataset->universallyUniqueIdentifier();
    stack.addDataset(dataset);
    // Adding the dataset builds nothing, so a page found after the begin call comes from that
    // call.
    QCOMPARE(stack.findChildren<DatasetWidget *>().count(), 0);
    switch (change) {
    case 0:
        stack.datasetBeginChange(uuid);
        break;
    case 1:
        stack.matrixDataBeginChange(uuid);
        break;
    default:
        stack.annotationsBeginChange(uuid, BaseMatrix::row);
        break;
    }
    // Built before the worker changes the dataset, and reading none of it until the end.
    const QList<DatasetWidget *> pages = stack.findChildren<DatasetWidget *>();
    // Changes can come for a dataset whose page was never opened. The begin call has to build the
    // page, with the affected models already empty, so that it does not read data in the middle of
    // a change.
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.first()->matrixModel()->rowCount(), matrixRowsDuring);
    QCOMPARE(pages.first()->annotationsModel(BaseMatrix::row)->rowCount(),
        rowAnnotationRowsDuring);
    // The end call must match the begin call made above, as each pair restores only the models it
    // emptied.
    switch (change) {
    case 0:
        stack.datasetEndChange(uuid);
        break;
    case 1:
        stack.matrixDataEndChange(uuid);
        break;
    default:
        stack.annotationsEndChange(uuid, BaseMatrix::row);
        break;
    }
    // After the end the models read the dataset again, and both are back at the fixture's 2 rows.
    QCOMPARE(pages.first()->matrixModel()->rowCount(), 2);
    QCOMPARE(pages.first()->annotationsModel(BaseMatrix::row)->rowCount(), 2);
    // widget() must return the page that the begin call built, not make a second one.
    QCOMPARE(stack.widget(uuid), pages.first());
}

QTEST_MAIN(TestStackedWidget)
#include "tst_stackedwidget.moc"
