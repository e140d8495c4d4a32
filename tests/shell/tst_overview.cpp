/*
 * Drives the panel of projects and results through its calls, trees and combo box, and checks the
 * stored objects, the current row and the signals sent. Each run gets a new panel with one
 * project, and a model tester watches both tree models. Projects hold datasets and results hold
 * result items; a new child goes by what is current in its own tree, whichever tree is shown.
 * Types are compared as numbers: 0 project, 1 dataset, 2 result, 3 text, 4 table, 5 plot, 6 for
 * nothing or an unknown kind.
 */
#include "dataset.h"
#include "hangguard.h"
#include "plotresultitem.h"
#include "projectlistmodel.h"
#include "projectsandresultsoverviewwidget.h"
#include "resultlistmodel.h"
#include "tableresultitem.h"
#include "textresultitem.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeView>
#include <QtTest>

#include <memory>

using Overview = ProjectsAndResultsOverviewWidget;

namespace {

// Returns an empty dataset with just a name, which is enough because the tests read names,
// identifiers and positions. The caller owns it until a panel or project takes it over.
BaseDataset *newDataset(const QString &name)
{
    auto *dataset = new Dataset<double>();
    dataset->setName(name);
    return dataset;
}

// A result item of a kind the overview does not know.
class OtherResultItem : public BaseResultItem
{
public:
    explicit OtherResultItem(const QString &name)
        : BaseResultItem(nullptr, name)
    {
        // A number the overview has no case for, so that itemTypes can check the fallback. It is
        // not the 3 that currentSelectedItemType returns for a text item.
        setType(3);
    }
};

// The kind is this helper's own key: 0 gives a table, 1 a plot and 3 the unknown item, while other
// values give a text item. The tests pass 2 for text.
BaseResultItem *newResultItem(int kind, const QString &name)
{
    switch (kind) {
    case 3:
        return new OtherResultItem(name);
    case 0:
        return new TableResultItem(nullptr, name);
    case 1:
        // The chart pointer is null, which is enough here since the tests look at the item's name
        // and type and draw nothing.
        return new PlotResultItem(nullptr, name, QSharedPointer<QtCharts::QChart>());
    default:
        return new TextResultItem(nullptr, name);
    }
}

// The order in which the panel's selection signals arrive.
QStringList *recordSelectionSignals(Overview *overview, QStringList *log)
{
    // A null identifier is logged under a name of its own, because the panel uses it to say that
    // nothing is current. The tests can then tell it from a real activation.
    QObject::connect(overview, &Overview::itemActivated, overview, [log](QUuid uuid) {
        *log << (uuid.isNull() ? QStringLiteral("itemActivated(null)")
                               : QStringLiteral("itemActivated"));
    });
    QObject::connect(overview, &Overview::projectSelected, overview,
        [log] { *log << QStringLiteral("projectSelected"); });
    QObject::connect(overview, &Overview::datasetSelected, overview,
        [log] { *log << QStringLiteral("datasetSelected"); });
    QObject::connect(overview, &Overview::resultSelected, overview,
        [log] { *log << QStringLiteral("resultSelected"); });
    QObject::connect(overview, &Overview::resultItemSelected, overview,
        [log] { *log << QStringLiteral("resultItemSelected"); });
    QObject::connect(overview, &Overview::noValidItemSelected, overview,
        [log] { *log << QStringLiteral("noValidItemSelected"); });
    return log;
}

} // namespace

// The members are rebuilt by init before each run, also between the rows of a table, so no case
// sees the projects or results another has added.
class TestOverview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void construction();
    void addDataset_data();
    void addDataset();
    void addResultItem_data();
    void addResultItem();
    void itemTypes_data();
    void itemTypes();
    void removeAll();
    void removeCurrentSelected();
    void removeLastResultShowsProjects();
    void showSelectedOnly();
    void renameInTree_data();
    void renameInTree();
    void addProjectWithDatasets();
    void selectionOrder();
    void comboBoxAnnouncesShownTree();
    void modelsRefuseWrongParents();
    void flagsAndRoles();

private:
    QTreeView *projectsTree() const;
    QTreeView *resultsTree() const;
    QComboBox *comboBox() const;
    ResultListModel *resultModel() const;

    std::unique_ptr<Overview> d_overview;
    // The testers watch models that belong to the panel, so they are built after it and released
    // before it.
    std::unique_ptr<QAbstractItemModelTester> d_projectTester;
    std::unique_ptr<QAbstractItemModelTester> d_resultTester;
};

// QSignalSpy keeps signal arguments as QVariant, which works only for types known to the meta-type
// system. These are the shared pointers that the signals for added objects can carry.
void TestOverview::initTestCase()
{
    qRegisterMetaType<QSharedPointer<BaseDataset>>();
    qRegisterMetaType<QSharedPointer<Project>>();
    qRegisterMetaType<QSharedPointer<Result>>();
    qRegisterMetaType<QSharedPointer<BaseResultItem>>();
}

void TestOverview::init()
{
    d_overview = std::make_unique<Overview>();
    // The tester checks the model on creation and again on each change signal, such as rows
    // inserted or removed. In this reporting mode a broken rule becomes a failure of the running
    // test.
    d_projectTester = std::make_unique<QAbstractItemModelTester>(
        d_overview->projectListModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    d_resultTester = std::make_unique<QAbstractItemModelTester>(
        resultModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestOverview::cleanup()
{
    // The testers go first because the panel takes its models with it when it is destroyed.
    d_projectTester.reset();
    d_resultTester.reset();
    d_overview.reset();
}

// The child widgets are found by object name at any depth, so renaming one in the form makes the
// accessor return null.
QTreeView *TestOverview::projectsTree() const
{
    return d_overview->findChild<QTreeView *>(QStringLiteral("treeView_projects"));
}

QTreeView *TestOverview::resultsTree() const
{
    return d_overview->findChild<QTreeView *>(QStringLiteral("treeView_results"));
}

QComboBox *TestOverview::comboBox() const
{
    return d_overview->findChild<QComboBox *>(QStringLiteral("comboBox_selectOverview"));
}

ResultListModel *TestOverview::resultModel() const
{
    // Found by its type, without a name, which works because the model is a descendant of the
    // panel.
    return d_overview->findChild<ResultListModel *>();
}

void TestOverview::construction()
{
    ProjectListModel *model = d_overview->projectListModel();
    // A new panel is not empty: it starts with one project, which is also current, while the
    // results side has no rows.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("New project"));
    QCOMPARE(projectsTree()->currentIndex(), model->index(0, 0));
    QCOMPARE(d_overview->currentProject()->name(), QStringLiteral("New project"));
    QCOMPARE(comboBox()->currentText(), QStringLiteral("Projects"));
    QCOMPARE(comboBox()->itemText(1), QStringLiteral("Results"));
    // Type 0 is a project, which agrees with the current row checked above.
    QCOMPARE(d_overview->currentSelectedItemType(), 0);
    QCOMPARE(resultModel()->rowCount(), 0);
    // The list behind the model is checked as well, since a row in the model must stand for a
    // project that is really there.
    QCOMPARE(model->projectList()->numberOfProjects(), 1);
}

void TestOverview::addDataset_data()
{
    // What is current before the dataset arrives: -1 nothing, else (project row, dataset row or
    // -1 for the project itself). The fixture has "New project" at row 0 and project "B" at
    // row 1 holding dataset "d0".
    QTest::addColumn<int>("currentProject");
    QTest::addColumn<int>("currentDataset");
    QTest::addColumn<int>("expectedProject");
    QTest::addColumn<int>("expectedDataset");
    QTest::addColumn<int>("expectedProjects");
    // With nothing current the panel makes a project for the dataset. It comes after rows 0 and 1,
    // so it is at row 2 and the count rises to three.
    QTest::newRow("nothing current") << -1 << -1 << 2 << 0 << 3;
    // The current project takes the dataset. It had none, so the dataset gets row 0 and no project
    // is added.
    QTest::newRow("project current") << 0 << -1 << 0 << 0 << 2;
    // With a dataset current, its parent project receives the new one. "B" already holds "d0" at
    // row 0, so the new dataset gets row 1.
    QTest::newRow("dataset current") << 1 << 0 << 1 << 1 << 2;
}

void TestOverview::addDataset()
{
    QFETCH(int, currentProject);
    QFETCH(int, currentDataset);
    QFETCH(int, expectedProject);
    QFETCH(int, expectedDataset);
    QFETCH(int, expectedProjects);

    auto *project = new Project;
    project->setName(QStringLiteral("B"));
    d_overview->addProject(project);
    // Adding the project has made "B" current, which is why "d0" ends up in it and not in the
    // first project.
    d_overview->addDataset(newDataset(QStringLiteral("d0")));
    ProjectListModel *model = d_overview->projectListModel();
    // A default index is invalid, and setting it leaves the tree without a current row. That is
    // the case marked by -1.
    QModelIndex current;
    if (currentProject >= 0) {
        current = model->index(currentProject, 0);
        if (currentDataset >= 0)
            current = model->index(currentDataset, 0, current);
    }
    projectsTree()->setCurrentIndex(current);
    // Brings the results to the front, so the check below can prove that adding a dataset switches
    // back to the projects.
    comboBox()->setCurrentIndex(1);

    // Created after the fixture is in place, so the signal for "d0" is not counted.
    QSignalSpy added(d_overview.get(), &Overview::datasetAdded);
    BaseDataset *dataset = newDataset(QStringLiteral("x"));
    // The identifier is read before the dataset is handed over, because from then on the panel
    // manages the object.
    const QUuid uuid = dataset->universallyUniqueIdentifier();
    d_overview->addDataset(dataset);

    QCOMPARE(model->rowCount(), expectedProjects);
    const QModelIndex projectIndex = model->index(expectedProject, 0);
    // The new dataset is the last one in its project, so the row count is its row plus one.
    QCOMPARE(model->rowCount(projectIndex), expectedDataset + 1);
    const QModelIndex datasetIndex = model->index(expectedDataset, 0, projectIndex);
    QCOMPARE(datasetIndex.data().toString(), QStringLiteral("x"));
    // The added dataset becomes current in the tree, and the accessors below have to agree with
    // the tree.
    QCOMPARE(projectsTree()->currentIndex(), datasetIndex);
    QVERIFY(d_overview->currentDataset());
    QCOMPARE(d_overview->currentDataset()->universallyUniqueIdentifier(), uuid);
    QCOMPARE(d_overview->currentProject(), model->projectList()->projectAt(expectedProject));
    QCOMPARE(d_overview->currentSelectedItemType(), 1);
    QCOMPARE(comboBox()->currentIndex(), 0);
    QCOMPARE(added.count(), 1);
    // The signal carries a shared pointer to the dataset. Comparing identifiers shows that it is
    // the added object and not another one of the same name.
    QCOMPARE(added.at(0).at(0).value<QSharedPointer<BaseDataset>>()->universallyUniqueIdentifier(),
        uuid);
}

void TestOverview::addResultItem_data()
{
    // -1 nothing current, 0 the result "R" current, 1 its item "t0" current.
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<QString>("expectedResultName");
    QTest::addColumn<int>("expectedItem");
    // Without a current row a result with the default name is made. "R" holds row 0, so the new
    // result is at row 1 and its first item at row 0.
    QTest::newRow("nothing current") << -1 << 1 << QStringLiteral("Result item") << 0;
    // "R" already holds "t0", so the new item gets row 1, both with the result current and with
    // its item current.
    QTest::newRow("result current") << 0 << 0 << QStringLiteral("R") << 1;
    QTest::newRow("result item current") << 1 << 0 << QStringLiteral("R") << 1;
}

void TestOverview::addResultItem()
{
    QFETCH(int, current);
    QFETCH(int, expectedResult);
    QFETCH(QString, expectedResultName);
    QFETCH(int, expectedItem);

    ResultListModel *model = resultModel();
    d_overview->addResult(new Result(nullptr, QStringLiteral("R")));
    // The result just added is current, so "t0" goes into it. The count on the next line makes
    // sure of this before the real check starts.
    d_overview->addResultItem(newResultItem(2, QStringLiteral("t0")));
    QCOMPARE(model->rowCount(model->index(0, 0)), 1);
    const QModelIndex result = model->index(0, 0);
    // An invalid index clears the current row; otherwise the result or its first item becomes
    // current, as the table asks.
    resultsTree()->setCurrentIndex(current < 0 ? QModelIndex()
            : current == 0                     ? result
                                               : model->index(0, 0, result));
    // Shows the projects first, so that the combo box check below proves the switch to the
    // results.
    comboBox()->setCurrentIndex(0);

    QSignalSpy added(d_overview.get(), &Overview::resultItemAdded);
    d_overview->addResultItem(newResultItem(0, QStringLiteral("new")));

    const QModelIndex resultIndex = model->index(expectedResult, 0);
    QCOMPARE(resultIndex.data().toString(), expectedResultName);
    QCOMPARE(model->rowCount(resultIndex), expectedItem + 1);
    const QModelIndex itemIndex = model->index(expectedItem, 0, resultIndex);
    QCOMPARE(itemIndex.data().toString(), QStringLiteral("new"));
    QCOMPARE(resultsTree()->currentIndex(), itemIndex);
    QCOMPARE(d_overview->currentResultItem()->name(), QStringLiteral("new"));
    // The parent result is found from the current item, so it must be right also where the panel
    // has just made that result.
    QCOMPARE(d_overview->currentResult()->name(), expectedResultName);
    QCOMPARE(comboBox()->currentText(), QStringLiteral("Results"));
    QCOMPARE(added.count(), 1);
}

// The two number columns use different scales: kind is the key for newResultItem, and type is what
// the panel reports. A table, for example, goes in as 0 and comes back as 4.
void TestOverview::itemTypes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("plot");
    QTest::newRow("text") << 2 << 3 << false;
    QTest::newRow("table") << 0 << 4 << false;
    QTest::newRow("plot") << 1 << 5 << true;
    // An item the panel cannot classify gives 6, the same value as when nothing is current,
    // although the item itself can be reached.
    QTest::newRow("unknown kind") << 3 << 6 << false;
}

void TestOverview::itemTypes()
{
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(bool, plot);

    // The panel has no result yet, so one is made for the item. The row taken from the results
    // model further down is that result.
    d_overview->addResultItem(newResultItem(kind, QStringLiteral("item")));
    QCOMPARE(d_overview->currentSelectedItemType(), type);
    // The plot accessor gives an object for a plot and null for the other kinds, so callers need
    // not check the type first.
    QCOMPARE(bool(d_overview->currentPlotResultItem()), plot);
    // With the projects shown the type follows the projects tree; the accessors read both.
    comboBox()->setCurrentIndex(0);
    QCOMPARE(d_overview->currentSelectedItemType(), 0);
    QVERIFY(d_overview->currentResultItem());

    comboBox()->setCurrentIndex(1);
    // Moving from the item to its parent empties both item accessors, because they look at the
    // current row and do not remember the last item.
    resultsTree()->setCurrentIndex(resultModel()->index(0, 0));
    QCOMPARE(d_overview->currentSelectedItemType(), 2);
    QVERIFY(!d_overview->currentResultItem());
    QVERIFY(!d_overview->currentPlotResultItem());
}

void TestOverview::removeAll()
{
    d_overview->addDataset(newDataset(QStringLiteral("a")));
    // The first dataset is current when the second arrives, so both end up in the same project.
    d_overview->addDataset(newDataset(QStringLiteral("b")));
    d_overview->addResultItem(newResultItem(0, QStringLiteral("t")));
    QCOMPARE(comboBox()->currentIndex(), 1);

    // Recording starts after the fixture is built, so the log and the spies hold what the removal
    // itself causes.
    QStringList log;
    recordSelectionSignals(d_overview.get(), &log);
    QSignalSpy datasetRemoved(d_overview.get(), &Overview::datasetRemoved);
    QSignalSpy resultItemRemoved(d_overview.get(), &Overview::resultItemRemoved);
    QSignalSpy projectRemoved(d_overview.get(), &Overview::projectRemoved);
    QSignalSpy resultRemoved(d_overview.get(), &Overview::resultRemoved);
    d_overview->removeAll();

    // Only the start of the log is fixed: the panel first says that nothing valid is selected and
    // then sends the null activation. What may follow is left open.
    QVERIFY(log.size() >= 2);
    QCOMPARE(log.mid(0, 2),
        QStringList(
            { QStringLiteral("noValidItemSelected"), QStringLiteral("itemActivated(null)") }));
    // Children are announced one by one and not covered by the signal for their parent. Two
    // datasets, one item, one project and one result have to be reported.
    QCOMPARE(datasetRemoved.count(), 2);
    QCOMPARE(resultItemRemoved.count(), 1);
    QCOMPARE(projectRemoved.count(), 1);
    QCOMPARE(resultRemoved.count(), 1);
    // With both trees empty there is no current item, so the type is 6 and the accessors checked
    // below return nothing.
    QCOMPARE(d_overview->currentSelectedItemType(), 6);
    QVERIFY(!d_overview->currentProject());
    QVERIFY(!d_overview->currentDataset());
    QVERIFY(!d_overview->currentResult());
    QVERIFY(!d_overview->currentResultItem());
    QVERIFY(!d_overview->currentSelectedOnly());
    QCOMPARE(comboBox()->currentText(), QStringLiteral("Projects"));
    // The model and the list behind it are both checked, so that no project remains stored after
    // its row has gone.
    QCOMPARE(d_overview->projectListModel()->rowCount(), 0);
    QCOMPARE(d_overview->projectListModel()->projectList()->numberOfProjects(), 0);
    QCOMPARE(resultModel()->resultList()->numberOfResults(), 0);

    // No project is made by removing; the next dataset makes one.
    d_overview->addDataset(newDataset(QStringLiteral("c")));
    // The first project was removed too, so the dataset caused exactly one new project to be made.
    QCOMPARE(d_overview->projectListModel()->rowCount(), 1);
    QCOMPARE(d_overview->currentDataset()->name(), QStringLiteral("c"));
}

void TestOverview::removeCurrentSelected()
{
    d_overview->addDataset(newDataset(QStringLiteral("a")));
    d_overview->addDataset(newDataset(QStringLiteral("b")));
    // The dataset added last is current, and its identifier is kept because the object is removed
    // in the next step.
    const QUuid b = d_overview->currentDataset()->universallyUniqueIdentifier();
    QSignalSpy removed(d_overview.get(), &Overview::datasetRemoved);
    QStringList log;
    recordSelectionSignals(d_overview.get(), &log);

    d_overview->removeCurrentSelected();
    QCOMPARE(removed.count(), 1);
    // The signal for a removal carries the identifier and not a pointer, so a receiver can match
    // it although the dataset has left the project.
    QCOMPARE(removed.at(0).at(0).toUuid(), b);
    const QSharedPointer<Project> project = d_overview->currentProject();
    QCOMPARE(project->numberOfDatasets(), 1);
    QCOMPARE(project->baseDatasetAt(0)->name(), QStringLiteral("a"));
    // The view moves the current row to the remaining dataset and the panel announces it.
    QCOMPARE(d_overview->currentDataset()->name(), QStringLiteral("a"));
    QCOMPARE(log.last(), QStringLiteral("datasetSelected"));

    // Without a sibling left the view makes the parent project current.
    d_overview->removeCurrentSelected();
    QCOMPARE(removed.count(), 2);
    QCOMPARE(d_overview->currentSelectedItemType(), 0);
    // For a real item the general activation comes first and the signal for its kind second. The
    // case with nothing selected has the opposite order, as the check after the project's removal
    // shows.
    QCOMPARE(log.mid(log.size() - 2),
        QStringList({ QStringLiteral("itemActivated"), QStringLiteral("projectSelected") }));

    QSignalSpy projectRemoved(d_overview.get(), &Overview::projectRemoved);
    // The project is now current and empty, and removing it leaves the panel without a project. No
    // replacement is made.
    d_overview->removeCurrentSelected();
    QCOMPARE(projectRemoved.count(), 1);
    QCOMPARE(d_overview->projectListModel()->projectList()->numberOfProjects(), 0);
    QCOMPARE(log.mid(log.size() - 2),
        QStringList(
            { QStringLiteral("noValidItemSelected"), QStringLiteral("itemActivated(null)") }));
    d_overview->removeCurrentSelected(); // nothing current: nothing removed
    QCOMPARE(projectRemoved.count(), 1);
    // The second call finds nothing current and changes nothing, so the type stays at 6.
    QCOMPARE(d_overview->currentSelectedItemType(), 6);
}

void TestOverview::removeLastResultShowsProjects()
{
    d_overview->addResult(new Result(nullptr, QStringLiteral("R")));
    // The second result becomes current when it is added, so the first removal takes "S" and
    // leaves "R".
    d_overview->addResult(new Result(nullptr, QStringLiteral("S")));
    QCOMPARE(comboBox()->currentIndex(), 1);
    d_overview->removeCurrentSelected();
    QCOMPARE(resultModel()->rowCount(), 1);
    // One result remains, so the results tree stays in front and the current row moves to "R".
    QCOMPARE(comboBox()->currentIndex(), 1);
    QCOMPARE(d_overview->currentResult()->name(), QStringLiteral("R"));

    QSignalSpy projectSelected(d_overview.get(), &Overview::projectSelected);
    // This takes the last result. An empty results tree is not left on show: the panel switches to
    // the projects, where the project from the start is still current.
    d_overview->removeCurrentSelected();
    QCOMPARE(resultModel()->rowCount(), 0);
    QCOMPARE(comboBox()->currentText(), QStringLiteral("Projects"));
    QCOMPARE(d_overview->currentSelectedItemType(), 0);
    // The switch announces the project once, so receivers learn of the new current item without
    // asking.
    QCOMPARE(projectSelected.count(), 1);
}

void TestOverview::showSelectedOnly()
{
    d_overview->addDataset(newDataset(QStringLiteral("a")));
    const QUuid uuid = d_overview->currentDataset()->universallyUniqueIdentifier();
    ProjectListModel *model = d_overview->projectListModel();
    // A plain QModelIndex can be kept for the whole test because no row is inserted or removed in
    // it.
    const QModelIndex index = projectsTree()->currentIndex();
    QSignalSpy spy(d_overview.get(), &Overview::showSelectedOnly);
    QVERIFY(!d_overview->currentSelectedOnly());
    QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // What the view's delegate does on a click into the box.
    QVERIFY(model->setData(index, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(spy.count(), 1);
    // The signal names the dataset by identifier and gives the new state as a bool, true when the
    // box is ticked.
    QCOMPARE(spy.at(0).at(0).toUuid(), uuid);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QVERIFY(d_overview->currentSelectedOnly());
    QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QVERIFY(model->setData(index, int(Qt::Unchecked), Qt::CheckStateRole));
    // Unticking is announced like ticking, with false as the second argument.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(1).toBool(), false);
    QVERIFY(!d_overview->currentSelectedOnly());

    // A project has no box.
    QVERIFY(!model->setData(index.parent(), int(Qt::Checked), Qt::CheckStateRole));
    // The refused change must not send a signal either, so the count stays where it was.
    QCOMPARE(spy.count(), 2);
}

// The first two columns choose the tree and the level in it: results or projects, then child or
// parent.
void TestOverview::renameInTree_data()
{
    QTest::addColumn<bool>("results");
    QTest::addColumn<bool>("child");
    QTest::addColumn<QString>("name");
    // An empty name is accepted like any other and must be passed on as it is.
    QTest::newRow("project to empty") << false << false << QString();
    QTest::newRow("dataset") << false << true << QStringLiteral("counts");
    QTest::newRow("result") << true << false << QStringLiteral("R2");
    QTest::newRow("result item") << true << true << QStringLiteral("T2");
}

void TestOverview::renameInTree()
{
    QFETCH(bool, results);
    QFETCH(bool, child);
    QFETCH(QString, name);

    d_overview->addDataset(newDataset(QStringLiteral("a")));
    d_overview->addResultItem(newResultItem(0, QStringLiteral("t")));
    // The tree to be edited has to be in front, since the fixture leaves the results showing and
    // an editor on the hidden page could not be used.
    comboBox()->setCurrentIndex(results ? 1 : 0);
    QTreeView *tree = results ? resultsTree() : projectsTree();
    QAbstractItemModel *model = tree->model();
    // At the child level this is the first row below the first row, otherwise the first row
    // itself.
    const QModelIndex index = child ? model->index(0, 0, model->index(0, 0)) : model->index(0, 0);
    tree->setCurrentIndex(index);

    QSignalSpy *spy = nullptr;
    QSignalSpy projectName(d_overview.get(), &Overview::projectNameChanged);
    QSignalSpy datasetName(d_overview.get(), &Overview::datasetNameChanged);
    QSignalSpy resultName(d_overview.get(), &Overview::resultNameChanged);
    QSignalSpy resultItemName(d_overview.get(), &Overview::resultItemNameChanged);
    // Picks the one signal that this rename should cause. The other three spies stay in place to
    // notice a signal for the wrong kind of object.
    spy = results ? (child ? &resultItemName : &resultName) : (child ? &datasetName : &projectName);
    QSignalSpy dataChanged(model, &QAbstractItemModel::dataChanged);

    // The in-place editor is a child widget of the tree and gets real key events, so the window
    // must be on screen first.
    d_overview->show();
    QVERIFY(QTest::qWaitForWindowExposed(d_overview.get(), HangGuard::ms));
    tree->edit(index);
    // The delegate's editor is looked up by type in the tree, where a line edit exists while a row
    // is being edited.
    auto *editor = tree->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);

    // The delegate commits from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(spy->count(), 1, HangGuard::ms);
    QCOMPARE(spy->at(0).at(1).toString(), name);
    // The expected spy has counted one signal, so a sum of one means that the other three are
    // silent.
    QCOMPARE(
        projectName.count() + datasetName.count() + resultName.count() + resultItemName.count(), 1);
    QCOMPARE(index.data().toString(), name);
    // A rename has to touch exactly one cell. Both corners of the reported range must be the
    // edited index, and a second notice would fail too.
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(dataChanged.at(0).at(0).toModelIndex(), index);
    QCOMPARE(dataChanged.at(0).at(1).toModelIndex(), index);
    // Name and identifier are read from the stored object and not through the model, so the test
    // shows that the edit reached the data. The edited row is current, so the accessors return the
    // right object.
    QString objectName;
    QUuid objectUuid;
    if (results && child) {
        objectName = d_overview->currentResultItem()->name();
        objectUuid = d_overview->currentResultItem()->universallyUniqueIdentifier();
    } else if (results) {
        objectName = d_overview->currentResult()->name();
        objectUuid = d_overview->currentResult()->universallyUniqueIdentifier();
    } else if (child) {
        objectName = d_overview->currentDataset()->name();
        objectUuid = d_overview->currentDataset()->universallyUniqueIdentifier();
    } else {
        objectName = d_overview->currentProject()->name();
        objectUuid = d_overview->currentProject()->universallyUniqueIdentifier();
    }
    QCOMPARE(objectName, name);
    QCOMPARE(spy->at(0).at(0).toUuid(), objectUuid);
}

void TestOverview::addProjectWithDatasets()
{
    auto *project = new Project;
    // The datasets are in the project before the panel sees it, so the panel has to announce them
    // itself when it takes the project in.
    project->appendDataset(newDataset(QStringLiteral("a")));
    project->appendDataset(newDataset(QStringLiteral("b")));
    QSignalSpy datasetAdded(d_overview.get(), &Overview::datasetAdded);
    QSignalSpy projectAdded(d_overview.get(), &Overview::projectAdded);
    // Brings the results to the front, so that the last check proves the switch to the projects.
    comboBox()->setCurrentIndex(1);
    d_overview->addProject(project);

    QCOMPARE(projectAdded.count(), 1);
    // A receiver that follows datasetAdded alone must learn of both datasets, although addDataset
    // was not called.
    QCOMPARE(datasetAdded.count(), 2);
    ProjectListModel *model = d_overview->projectListModel();
    const QModelIndex index = model->index(1, 0);
    QCOMPARE(model->rowCount(index), 2);
    QCOMPARE(model->index(0, 0, index).data().toString(), QStringLiteral("a"));
    QCOMPARE(model->index(1, 0, index).data().toString(), QStringLiteral("b"));
    // The project itself becomes current, and not one of its datasets.
    QCOMPARE(projectsTree()->currentIndex(), index);
    QCOMPARE(comboBox()->currentIndex(), 0);
}

void TestOverview::selectionOrder()
{
    d_overview->addDataset(newDataset(QStringLiteral("a")));
    d_overview->addResultItem(newResultItem(2, QStringLiteral("t")));
    // The fixture leaves the dataset and the result item current. Going to the parent first makes
    // each of the four steps below a real change, since setting the same index again sends
    // nothing.
    QStringList log;
    recordSelectionSignals(d_overview.get(), &log);
    QSignalSpy activated(d_overview.get(), &Overview::itemActivated);
    ProjectListModel *projects = d_overview->projectListModel();
    ResultListModel *results = resultModel();

    const QModelIndex project = projects->index(0, 0);
    // The results tree is in front at this point, yet a change in the projects tree is still
    // announced.
    projectsTree()->setCurrentIndex(project);
    projectsTree()->setCurrentIndex(projects->index(0, 0, project));
    resultsTree()->setCurrentIndex(results->index(0, 0));
    resultsTree()->setCurrentIndex(results->index(0, 0, results->index(0, 0)));
    // Each step gives a pair: the general activation first, then the signal for the kind. A
    // receiver of the second can rely on the first having been handled.
    QCOMPARE(log,
        QStringList({ "itemActivated", "projectSelected", "itemActivated", "datasetSelected",
            "itemActivated", "resultSelected", "itemActivated", "resultItemSelected" }));
    // The identifiers must be those of the stored objects. Entries 0, 1 and 3 are the project, the
    // dataset and the result item.
    QCOMPARE(activated.at(0).at(0).toUuid(),
        projects->projectList()->projectAt(0)->universallyUniqueIdentifier());
    QCOMPARE(activated.at(1).at(0).toUuid(),
        projects->projectList()->projectAt(0)->baseDatasetAt(0)->universallyUniqueIdentifier());
    QCOMPARE(activated.at(3).at(0).toUuid(),
        results->resultList()->resultAt(0)->baseResultItemAt(0)->universallyUniqueIdentifier());
}

void TestOverview::comboBoxAnnouncesShownTree()
{
    d_overview->addDataset(newDataset(QStringLiteral("a")));
    QStringList log;
    recordSelectionSignals(d_overview.get(), &log);
    // The results tree has no current row: only a null activation.
    comboBox()->setCurrentIndex(1);
    QCOMPARE(log, QStringList({ "itemActivated(null)" }));
    auto *stacked = d_overview->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    // The page of the stacked widget follows the index of the combo box, 0 for the projects and 1
    // for the results.
    QCOMPARE(stacked->currentIndex(), 1);
    comboBox()->setCurrentIndex(0);
    // The log goes on from the first switch. Coming back announces the dataset again although the
    // current row of its tree has not changed.
    QCOMPARE(log, QStringList({ "itemActivated(null)", "itemActivated", "datasetSelected" }));
    QCOMPARE(stacked->currentIndex(), 0);
}

void TestOverview::modelsRefuseWrongParents()
{
    d_overview->addDataset(newDataset(QStringLiteral("a")));
    d_overview->addResultItem(newResultItem(0, QStringLiteral("t")));
    ProjectListModel *projects = d_overview->projectListModel();
    ResultListModel *results = resultModel();
    const QModelIndex project = projects->index(0, 0);
    const QModelIndex dataset = projects->index(0, 0, project);
    const QModelIndex result = results->index(0, 0);
    const QModelIndex item = results->index(0, 0, result);

    // A refused insertion leaves the object with the caller, so it is deleted here. If the model
    // kept it after returning false, it would be deleted twice.
    auto *orphanProject = new Project;
    QVERIFY(!projects->insertProject(0, orphanProject, project));
    delete orphanProject;
    // A dataset belongs below a project, so both the root and another dataset are refused as its
    // parent.
    for (const QModelIndex &parent : { QModelIndex(), dataset }) {
        std::unique_ptr<BaseDataset> orphan(newDataset(QStringLiteral("x")));
        QVERIFY(!projects->insertBaseDataset(0, orphan.get(), parent));
    }
    std::unique_ptr<Result> orphanResult(new Result(nullptr, QStringLiteral("x")));
    // Results live at the top level, so another result is not accepted as the parent.
    QVERIFY(!results->appendResult(orphanResult.get(), result));
    // The same rule as for datasets: an item needs a result above it, and neither the root nor
    // another item will do.
    for (const QModelIndex &parent : { QModelIndex(), item }) {
        std::unique_ptr<BaseResultItem> orphan(newResultItem(0, QStringLiteral("x")));
        QVERIFY(!results->appendResultItem(orphan.get(), parent));
    }
    // Datasets and result items are leaves, so there are no rows below them to remove.
    QVERIFY(!projects->removeRows(0, 1, dataset));
    QVERIFY(!results->removeRows(0, 1, item));
    QVERIFY(!projects->removeRows(0, 2, project)); // one dataset only

    // After the refusals both models and the project list must be as the fixture left them, with
    // one parent and one child on each side.
    QCOMPARE(projects->rowCount(), 1);
    QCOMPARE(projects->rowCount(project), 1);
    QCOMPARE(projects->projectList()->projectAt(0)->numberOfDatasets(), 1);
    QCOMPARE(results->rowCount(), 1);
    QCOMPARE(results->rowCount(result), 1);
}

void TestOverview::flagsAndRoles()
{
    d_overview->addDataset(newDataset(QStringLiteral("a")));
    d_overview->addResultItem(newResultItem(0, QStringLiteral("t")));
    ProjectListModel *projects = d_overview->projectListModel();
    ResultListModel *results = resultModel();
    const QModelIndex project = projects->index(0, 0);
    const QModelIndex dataset = projects->index(0, 0, project);
    const QModelIndex result = results->index(0, 0);
    const QModelIndex item = results->index(0, 0, result);
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

    // The invalid index stands for the root, which can be neither selected nor edited.
    QCOMPARE(projects->flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(projects->flags(project), base | Qt::ItemIsEditable);
    // Datasets alone have a check box, and it is the one behind showSelectedOnly. Projects,
    // results and result items can just be selected and renamed.
    QCOMPARE(projects->flags(dataset), base | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    QCOMPARE(results->flags(result), base | Qt::ItemIsEditable);
    QCOMPARE(results->flags(item), base | Qt::ItemIsEditable);
    QVERIFY(!project.data(Qt::CheckStateRole).isValid());
    QVERIFY(!item.data(Qt::CheckStateRole).isValid());
    // The name is served for display but not for editing, so an editor that asks the model for its
    // starting text gets none.
    QVERIFY(!dataset.data(Qt::EditRole).isValid());
    QVERIFY(!projects->headerData(0, Qt::Horizontal).isValid());
    // A write in a role that the model does not handle must return false, and the result side has
    // to refuse the check state in the same way.
    QVERIFY(!projects->setData(dataset, QStringLiteral("x"), Qt::ToolTipRole));
    QVERIFY(!results->setData(item, QStringLiteral("x"), Qt::CheckStateRole));
    // The refused write must not have changed the name.
    QCOMPARE(item.data().toString(), QStringLiteral("t"));
}

// Starts the tests with the application object that the widgets need. The moc code is included
// last because the test class is declared in this source file.
QTEST_MAIN(TestOverview)
#include "tst_overview.moc"
