/*
 * Builds a panel of two trees behind a combo box, page 0 for projects and datasets, page 1 for
 * results and their items, and passes the models' signals on as its own. The add slots insert into
 * a model, make the new row current and turn to its page. A change of current row or of page leads
 * to announceProjectRow() or announceResultRow(), which emit the row's UUID and then a signal for
 * its kind. The trees' current indexes are the shared state: the getters work out their answer
 * from them at each call, so no separate selection has to be kept in step.
 */
#include "projectsandresultsoverviewwidget.h"

#include "basedataset.h"
#include "baseresultitem.h"
#include "baseworkerclass.h"
#include "plotresultitem.h"
#include "projectlistmodel.h"
#include "projectlistmodelitem.h"
#include "resultlistmodel.h"
#include "resultlistmodelitem.h"

#include <QComboBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeView>

namespace {
// Kinds of BaseResultItem::type().
constexpr int tableItemKind = 0;
constexpr int plotItemKind = 1;
constexpr int textItemKind = 2;
} // namespace

ProjectsAndResultsOverviewWidget::ProjectsAndResultsOverviewWidget(QWidget *parent)
    : QWidget(parent)
{
    // The order matters: the trees must exist before setModel(), and setModel() must come before
    // the connects below, because it gives a view a new selection model. A connection made to
    // selectionModel() earlier would not follow the rows of these models.
    setupUi();
    d_projectListModel = new ProjectListModel(this);
    d_resultListModel = new ResultListModel(this);
    d_treeViewProjects->setModel(d_projectListModel);
    d_treeViewResults->setModel(d_resultListModel);

    // setupUi() has already connected the same signal to the stacked widget. Qt calls slots in the
    // order of connection, so the page has turned by the time this slot announces its current row.
    connect(d_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &ProjectsAndResultsOverviewWidget::comboBox_selectOverview_currentIndexChanged);
    // Both trees report to the same slot, which tells them apart by sender().
    connect(d_treeViewProjects->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &ProjectsAndResultsOverviewWidget::modelIndexActivated);
    connect(d_treeViewResults->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &ProjectsAndResultsOverviewWidget::modelIndexActivated);

    // Signal-to-signal connections from here on: what a model emits leaves the panel with the same
    // arguments, so a listener needs to know only the panel.
    ProjectListModel *projects = d_projectListModel;
    connect(projects, &ProjectListModel::datasetAdded, this,
        &ProjectsAndResultsOverviewWidget::datasetAdded);
    connect(projects, &ProjectListModel::datasetNameChanged, this,
        &ProjectsAndResultsOverviewWidget::datasetNameChanged);
    connect(projects, &ProjectListModel::datasetRemoved, this,
        &ProjectsAndResultsOverviewWidget::datasetRemoved);
    connect(projects, &ProjectListModel::projectRemoved, this,
        &ProjectsAndResultsOverviewWidget::projectRemoved);
    connect(projects, &ProjectListModel::projectNameChanged, this,
        &ProjectsAndResultsOverviewWidget::projectNameChanged);
    connect(projects, &ProjectListModel::projectAdded, this,
        &ProjectsAndResultsOverviewWidget::projectAdded);
    connect(projects, &ProjectListModel::showSelectedOnly, this,
        &ProjectsAndResultsOverviewWidget::showSelectedOnly);
    ResultListModel *results = d_resultListModel;
    connect(results, &ResultListModel::resultItemAdded, this,
        &ProjectsAndResultsOverviewWidget::resultItemAdded);
    connect(results, &ResultListModel::resultItemNameChanged, this,
        &ProjectsAndResultsOverviewWidget::resultItemNameChanged);
    connect(results, &ResultListModel::resultItemRemoved, this,
        &ProjectsAndResultsOverviewWidget::resultItemRemoved);
    connect(results, &ResultListModel::resultRemoved, this,
        &ProjectsAndResultsOverviewWidget::resultRemoved);
    connect(results, &ResultListModel::resultNameChanged, this,
        &ProjectsAndResultsOverviewWidget::resultNameChanged);
    connect(results, &ResultListModel::resultAdded, this,
        &ProjectsAndResultsOverviewWidget::resultAdded);

    // The panel starts with one project that is already current. This comes last because
    // addProject() needs the models and the selection connections. Nobody outside can have
    // connected yet, so what the panel emits during this call goes unheard.
    addProject(new Project);
}

ProjectsAndResultsOverviewWidget::~ProjectsAndResultsOverviewWidget() = default;

void ProjectsAndResultsOverviewWidget::setupUi()
{
    // A name given beforehand is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ProjectsAndResultsOverviewWidget"));
    resize(424, 509);
    setWindowTitle(tr("Form"));
    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    d_comboBox = new QComboBox(this);
    d_comboBox->setObjectName(QStringLiteral("comboBox_selectOverview"));
    // The position of an entry is the page number used throughout: 0 for projects, 1 for results.
    // The pages below must be added in the same order. Filling the box moves its index from -1 to
    // 0, which announces nothing because no slot is connected yet.
    d_comboBox->addItems({ tr("Projects"), tr("Results") });
    gridLayout->addWidget(d_comboBox, 0, 0, 1, 1);
    d_stackedWidget = new QStackedWidget(this);
    d_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    gridLayout->addWidget(d_stackedWidget, 1, 0, 1, 1);

    // Makes a page that holds a single tree and returns the tree. The page has no parent at first;
    // addWidget() hands it to the stacked widget, which then owns it and the tree inside.
    auto addPage = [this](const char *pageName, const char *layoutName, const char *treeName) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(pageName));
        auto *layout = new QGridLayout(page);
        layout->setObjectName(QLatin1String(layoutName));
        layout->setContentsMargins(0, 0, 0, 0);
        auto *tree = new QTreeView(page);
        tree->setObjectName(QLatin1String(treeName));
        // Lets the view measure one row instead of all of them; it holds only as long as the rows
        // share one height.
        tree->setUniformRowHeights(true);
        tree->setAnimated(true);
        tree->setHeaderHidden(true);
        layout->addWidget(tree, 0, 0, 1, 1);
        d_stackedWidget->addWidget(page);
        return tree;
    };
    d_treeViewProjects = addPage("page_projects", "gridLayout_2", "treeView_projects");
    d_treeViewProjects->setMouseTracking(false);
    d_treeViewResults = addPage("page_results", "gridLayout_3", "treeView_results");
    connect(d_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), d_stackedWidget,
        &QStackedWidget::setCurrentIndex);
}

// Accepts a project row or a dataset row, and climbs from a dataset to its parent. With dataset
// row 2 under project row 1 current, the project at position 1 is returned. This relies on a row
// in the tree having the same number as the position in the project list. Without a fitting row
// the pointer is empty.
QSharedPointer<Project> ProjectsAndResultsOverviewWidget::currentProject() const
{
    QModelIndex index = d_treeViewProjects->currentIndex();
    if (d_projectListModel->isDatasetRow(index))
        index = index.parent();
    if (!d_projectListModel->isProjectRow(index))
        return {};
    return d_projectListModel->projectList()->projectAt(index.row());
}

// Needs two row numbers: the parent's picks the project, the index's own picks the dataset in it.
// A current project row gives an empty pointer, not the project's first dataset.
QSharedPointer<BaseDataset> ProjectsAndResultsOverviewWidget::currentDataset() const
{
    const QModelIndex index = d_treeViewProjects->currentIndex();
    if (!d_projectListModel->isDatasetRow(index))
        return {};
    const QSharedPointer<Project> project
        = d_projectListModel->projectList()->projectAt(index.parent().row());
    return project ? project->baseDatasetAt(index.row()) : QSharedPointer<BaseDataset>();
}

// Works like currentProject() on the result tree. The combo box plays no part, so the answer is
// the same while the projects page is on show.
QSharedPointer<Result> ProjectsAndResultsOverviewWidget::currentResult() const
{
    QModelIndex index = d_treeViewResults->currentIndex();
    if (d_resultListModel->isResultItemRow(index))
        index = index.parent();
    if (!d_resultListModel->isResultRow(index))
        return {};
    return d_resultListModel->resultList()->resultAt(index.row());
}

// Empty when a result itself is current, as only a row one level down has a result item behind it.
QSharedPointer<BaseResultItem> ProjectsAndResultsOverviewWidget::currentResultItem() const
{
    const QModelIndex index = d_treeViewResults->currentIndex();
    if (!d_resultListModel->isResultItemRow(index))
        return {};
    const QSharedPointer<Result> result
        = d_resultListModel->resultList()->resultAt(index.parent().row());
    return result ? result->baseResultItemAt(index.row()) : QSharedPointer<BaseResultItem>();
}

// The cast checks the object's real class, so the pointer is empty for a table or text item as
// well as for no item. A pointer that is not empty shares ownership with the one it was cast from.
QSharedPointer<PlotResultItem> ProjectsAndResultsOverviewWidget::currentPlotResultItem() const
{
    return qSharedPointerObjectCast<PlotResultItem>(currentResultItem());
}

// Reads the check mark from the tree node, not from the dataset. A project row, or no current row,
// counts as not checked.
bool ProjectsAndResultsOverviewWidget::currentSelectedOnly() const
{
    const QModelIndex index = d_treeViewProjects->currentIndex();
    return d_projectListModel->isDatasetRow(index)
        && d_projectListModel->itemAt(index)->isChecked();
}

// Unlike the getters above, this one depends on the page on show: a current result is not reported
// while the projects page is up.
int ProjectsAndResultsOverviewWidget::currentSelectedItemType() const
{
    if (d_comboBox->currentIndex() == 1) {
        const QModelIndex index = d_treeViewResults->currentIndex();
        if (d_resultListModel->isResultRow(index))
            return Result_;
        if (const QSharedPointer<BaseResultItem> resultItem = currentResultItem()) {
            // The kinds of type() and the values of ItemType are numbered differently, so they
            // cannot be cast into each other. A plot item has type() 1, whereas 1 in ItemType is
            // Dataset_; the switch turns it into PlotItem_, which is 5. An unknown kind counts as
            // no item.
            switch (resultItem->type()) {
            case tableItemKind:
                return TableItem_;
            case plotItemKind:
                return PlotItem_;
            case textItemKind:
                return TextItem_;
            default:
                return None_;
            }
        }
        return None_;
    }
    const QModelIndex index = d_treeViewProjects->currentIndex();
    if (d_projectListModel->isProjectRow(index))
        return Project_;
    if (d_projectListModel->isDatasetRow(index))
        return Dataset_;
    return None_;
}

ProjectListModel *ProjectsAndResultsOverviewWidget::projectListModel() const
{
    return d_projectListModel;
}

// Refers to the model's own list, so the reference must not be kept longer than the panel lives.
const ProjectList &ProjectsAndResultsOverviewWidget::projectList() const
{
    return *d_projectListModel->projectList();
}

// The callers have just made a new row current, which already announced it through
// modelIndexActivated(). Turning the page runs the combo box slot as well, and without the blocker
// that row would be announced a second time.
void ProjectsAndResultsOverviewWidget::showOverview(int index)
{
    // Only the panel's own emissions are held back; the combo box still turns the page.
    const QSignalBlocker blocker(this);
    d_comboBox->setCurrentIndex(index);
}

void ProjectsAndResultsOverviewWidget::addProject(Project *project)
{
    BaseWorkerClass::takeOver();
    if (!project)
        return;
    // The row count before the insertion is the number of the new last row: with two projects
    // present, the new one gets row 2.
    const int row = d_projectListModel->rowCount();
    d_projectListModel->insertProject(row, project, QModelIndex());
    // Triggers currentChanged, and through it the announcement of the new project, before
    // showOverview() mutes the panel.
    d_treeViewProjects->setCurrentIndex(d_projectListModel->index(row, 0));
    showOverview(0);
}

// Puts the dataset last in the current project, or in the project of the current dataset. If
// dataset row 0 of a project with three datasets is current, the new one becomes row 3 of that
// same project. A null pointer adds nothing, not even a project.
void ProjectsAndResultsOverviewWidget::addDataset(BaseDataset *baseDataset)
{
    BaseWorkerClass::takeOver();
    if (!baseDataset)
        return;
    QModelIndex projectIndex = d_treeViewProjects->currentIndex();
    // Happens for instance after removeAll(), which leaves no project behind. addProject() makes
    // its new project current, so reading the current index again yields the parent needed here.
    if (!projectIndex.isValid()) {
        addProject(new Project);
        projectIndex = d_treeViewProjects->currentIndex();
    }
    if (d_projectListModel->isDatasetRow(projectIndex))
        projectIndex = projectIndex.parent();
    const int row = d_projectListModel->rowCount(projectIndex);
    d_projectListModel->insertBaseDataset(row, baseDataset, projectIndex);
    // The new row went in beneath projectIndex and did not move it, so the index can still be used
    // to open the project and to find the new child.
    d_treeViewProjects->expand(projectIndex);
    d_treeViewProjects->setCurrentIndex(d_projectListModel->index(row, 0, projectIndex));
    showOverview(0);
}

// Results are appended at the top level, whatever row is current.
void ProjectsAndResultsOverviewWidget::addResult(Result *result)
{
    BaseWorkerClass::takeOver();
    if (!result)
        return;
    const int row = d_resultListModel->rowCount();
    d_resultListModel->appendResult(result, QModelIndex());
    d_treeViewResults->setCurrentIndex(d_resultListModel->index(row, 0));
    showOverview(1);
}

// Follows the pattern of addDataset(): the item goes last into the current result, or into the
// result of the current item, and a result is created first if no row is current.
void ProjectsAndResultsOverviewWidget::addResultItem(BaseResultItem *baseResultItem)
{
    BaseWorkerClass::takeOver();
    if (!baseResultItem)
        return;
    QModelIndex resultIndex = d_treeViewResults->currentIndex();
    if (!resultIndex.isValid()) {
        const int row = d_resultListModel->rowCount();
        d_resultListModel->appendResult(new Result(nullptr, tr("Result item")), QModelIndex());
        d_treeViewResults->setCurrentIndex(d_resultListModel->index(row, 0));
        showOverview(1);
        resultIndex = d_treeViewResults->currentIndex();
    }
    // Must come before the row count is taken, as the new item is to be a sibling of the current
    // one, not its child.
    if (d_resultListModel->isResultItemRow(resultIndex))
        resultIndex = resultIndex.parent();
    const int row = d_resultListModel->rowCount(resultIndex);
    d_resultListModel->appendResultItem(baseResultItem, resultIndex);
    d_treeViewResults->expand(resultIndex);
    d_treeViewResults->setCurrentIndex(d_resultListModel->index(row, 0, resultIndex));
    showOverview(1);
}

// Empties both models and leaves no default project, unlike the constructor.
void ProjectsAndResultsOverviewWidget::removeAll()
{
    // Called by hand because a model reset clears the current index without emitting
    // currentChanged. It comes first, so listeners hear that nothing is selected while the objects
    // still exist.
    modelIndexActivated(QModelIndex(), QModelIndex());
    d_projectListModel->removeAll();
    d_resultListModel->removeAll();
    d_comboBox->setCurrentIndex(0);
}

// Acts on the page on show, through the interface that both models share. The parent index tells
// the model which level is meant: it is invalid for a project or result, and is the containing row
// for a dataset or result item.
void ProjectsAndResultsOverviewWidget::removeCurrentSelected()
{
    const bool results = d_comboBox->currentIndex() == 1;
    QTreeView *tree = results ? d_treeViewResults : d_treeViewProjects;
    QAbstractItemModel *model = tree->model();
    const QModelIndex index = tree->currentIndex();
    if (!index.isValid())
        return;
    model->removeRows(index.row(), 1, index.parent());
    // Counts top-level rows only, so a result that has lost its last item keeps the results page
    // open. Once the last result is gone the panel returns to the projects page.
    if (model->rowCount() == 0)
        d_comboBox->setCurrentIndex(0);
}

// Announces the row that was already current on the page turned to, since the tree itself emits
// nothing when it is merely shown. A page without a current row is announced as a null UUID.
void ProjectsAndResultsOverviewWidget::comboBox_selectOverview_currentIndexChanged(int index)
{
    const QModelIndex current
        = (index == 0 ? d_treeViewProjects : d_treeViewResults)->currentIndex();
    if (!current.isValid()) {
        emit itemActivated(QUuid());
        return;
    }
    if (index == 0)
        announceProjectRow(current);
    else
        announceResultRow(current);
}

void ProjectsAndResultsOverviewWidget::modelIndexActivated(
    const QModelIndex &current, const QModelIndex &) const
{
    // Reached when a tree loses its current row, for example with the removal of its last one, and
    // from removeAll().
    if (!current.isValid()) {
        emit noValidItemSelected();
        emit itemActivated(QUuid());
        return;
    }
    // sender() is set only while a signal is being delivered. A direct call with a valid index
    // would therefore match neither tree and announce a null UUID.
    if (sender() == d_treeViewProjects->selectionModel())
        announceProjectRow(current);
    else if (sender() == d_treeViewResults->selectionModel())
        announceResultRow(current);
    else
        emit itemActivated(QUuid());
}

// The UUID goes out before the kind, so a directly connected listener of projectSelected() or
// datasetSelected() can count on itemActivated() having been delivered. qobject_cast accepts null,
// so an index without a node or object emits nothing.
void ProjectsAndResultsOverviewWidget::announceProjectRow(const QModelIndex &index) const
{
    const ProjectListModelItem *item = d_projectListModel->itemAt(index);
    const QObject *object = item ? item->internalObject() : nullptr;
    if (auto *project = qobject_cast<const Project *>(object)) {
        emit itemActivated(project->universallyUniqueIdentifier());
        emit projectSelected();
    } else if (auto *dataset = qobject_cast<const BaseDataset *>(object)) {
        emit itemActivated(dataset->universallyUniqueIdentifier());
        emit datasetSelected();
    }
}

// Keeps the same order as announceProjectRow(): the UUID first, then the kind.
void ProjectsAndResultsOverviewWidget::announceResultRow(const QModelIndex &index) const
{
    const ResultListModelItem *item = d_resultListModel->itemAt(index);
    const QObject *object = item ? item->internalObject() : nullptr;
    if (auto *result = qobject_cast<const Result *>(object)) {
        emit itemActivated(result->universallyUniqueIdentifier());
        emit resultSelected();
    } else if (auto *resultItem = qobject_cast<const BaseResultItem *>(object)) {
        emit itemActivated(resultItem->universallyUniqueIdentifier());
        emit resultItemSelected();
    }
}
