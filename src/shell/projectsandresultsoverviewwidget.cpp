#include "projectsandresultsoverviewwidget.h"

#include "basedataset.h"
#include "baseresultitem.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int uuidRole = Qt::UserRole;
constexpr int typeRole = Qt::UserRole + 1;

QTreeWidgetItem *newTreeItem(const QString &name, const QUuid &uuid, int type)
{
    auto *item = new QTreeWidgetItem(QStringList(name));
    item->setData(0, uuidRole, uuid);
    item->setData(0, typeRole, type);
    return item;
}
} // namespace

ProjectsAndResultsOverviewWidget::ProjectsAndResultsOverviewWidget(QWidget *parent)
    : QWidget(parent)
    , d_comboBox(new QComboBox(this))
    , d_stackedWidget(new QStackedWidget(this))
    , d_projectsTree(new QTreeWidget)
    , d_resultsTree(new QTreeWidget)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d_comboBox->addItems({ tr("Projects"), tr("Results") });
    layout->addWidget(d_comboBox);
    layout->addWidget(d_stackedWidget);
    for (QTreeWidget *tree : { d_projectsTree, d_resultsTree }) {
        tree->setHeaderHidden(true);
        d_stackedWidget->addWidget(tree);
        connect(tree, &QTreeWidget::currentItemChanged, this,
            &ProjectsAndResultsOverviewWidget::currentTreeItemChanged);
    }
    connect(d_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), d_stackedWidget,
        &QStackedWidget::setCurrentIndex);

    connect(&d_projectList, &ProjectList::datasetAdded, this,
        &ProjectsAndResultsOverviewWidget::datasetAdded);
    connect(&d_projectList, &ProjectList::datasetRemoved, this,
        &ProjectsAndResultsOverviewWidget::datasetRemoved);
    connect(&d_projectList, &ProjectList::datasetNameChanged, this,
        &ProjectsAndResultsOverviewWidget::datasetNameChanged);
    connect(&d_projectList, &ProjectList::projectNameChanged, this,
        &ProjectsAndResultsOverviewWidget::projectNameChanged);
    connect(&d_resultList, &ResultList::resultItemAdded, this,
        &ProjectsAndResultsOverviewWidget::resultItemAdded);
    connect(&d_resultList, &ResultList::resultItemRemoved, this,
        &ProjectsAndResultsOverviewWidget::resultItemRemoved);
    connect(&d_resultList, &ResultList::resultItemNameChanged, this,
        &ProjectsAndResultsOverviewWidget::resultItemNameChanged);
    connect(&d_resultList, &ResultList::resultNameChanged, this,
        &ProjectsAndResultsOverviewWidget::resultNameChanged);
    // The lists emit under their write lock: rebuild later, never from inside the signal.
    for (auto signal : { &ProjectList::datasetNameChanged, &ProjectList::projectNameChanged })
        connect(&d_projectList, signal, this, &ProjectsAndResultsOverviewWidget::rebuildTrees,
            Qt::QueuedConnection);
    for (auto signal : { &ResultList::resultItemNameChanged, &ResultList::resultNameChanged })
        connect(&d_resultList, signal, this, &ProjectsAndResultsOverviewWidget::rebuildTrees,
            Qt::QueuedConnection);

    auto *project = new Project;
    d_projectList.appendProject(project);
    makeCurrent(Project_, project->universallyUniqueIdentifier());
}

ProjectsAndResultsOverviewWidget::~ProjectsAndResultsOverviewWidget() = default;

QSharedPointer<Project> ProjectsAndResultsOverviewWidget::currentProject() const
{
    return d_currentType == Project_ ? d_projectList.projectAt(d_currentUuid)
                                     : QSharedPointer<Project>();
}

QSharedPointer<BaseDataset> ProjectsAndResultsOverviewWidget::currentDataset() const
{
    if (d_currentType != Dataset_)
        return {};
    const QSharedPointer<Project> project = projectOfDataset(d_currentUuid);
    return project ? project->baseDatasetAt(d_currentUuid) : QSharedPointer<BaseDataset>();
}

QSharedPointer<Result> ProjectsAndResultsOverviewWidget::currentResult() const
{
    return d_currentType == Result_ ? d_resultList.resultAt(d_currentUuid)
                                    : QSharedPointer<Result>();
}

QSharedPointer<BaseResultItem> ProjectsAndResultsOverviewWidget::currentResultItem() const
{
    if (d_currentType != TextItem_ && d_currentType != TableItem_ && d_currentType != PlotItem_)
        return {};
    const QSharedPointer<Result> result = resultOfResultItem(d_currentUuid);
    return result ? result->baseResultItemAt(d_currentUuid) : QSharedPointer<BaseResultItem>();
}

int ProjectsAndResultsOverviewWidget::currentSelectedItemType() const
{
    return d_currentType;
}

const ProjectList &ProjectsAndResultsOverviewWidget::projectList() const
{
    return d_projectList;
}

QSharedPointer<Project> ProjectsAndResultsOverviewWidget::projectOfDataset(const QUuid &uuid) const
{
    for (int i = 0; i < d_projectList.numberOfProjects(); ++i) {
        const QSharedPointer<Project> project = d_projectList.projectAt(i);
        if (project && project->baseDatasetAt(uuid))
            return project;
    }
    return {};
}

QSharedPointer<Result> ProjectsAndResultsOverviewWidget::resultOfResultItem(const QUuid &uuid) const
{
    for (int i = 0; i < d_resultList.numberOfResults(); ++i) {
        const QSharedPointer<Result> result = d_resultList.resultAt(i);
        if (result && result->baseResultItemAt(uuid))
            return result;
    }
    return {};
}

void ProjectsAndResultsOverviewWidget::addDataset(BaseDataset *baseDataset)
{
    if (!baseDataset)
        return;
    QSharedPointer<Project> project;
    if (d_currentType == Project_)
        project = currentProject();
    else if (d_currentType == Dataset_)
        project = projectOfDataset(d_currentUuid);
    if (!project) {
        auto *newProject = new Project;
        d_projectList.appendProject(newProject);
        project = d_projectList.projectAt(newProject->universallyUniqueIdentifier());
    }
    const QUuid uuid = baseDataset->universallyUniqueIdentifier();
    project->appendDataset(baseDataset);
    makeCurrent(Dataset_, uuid);
}

void ProjectsAndResultsOverviewWidget::addProject(Project *project)
{
    if (!project)
        return;
    const QUuid uuid = project->universallyUniqueIdentifier();
    d_projectList.appendProject(project);
    makeCurrent(Project_, uuid);
}

void ProjectsAndResultsOverviewWidget::addResult(Result *result)
{
    if (!result)
        return;
    const QUuid uuid = result->universallyUniqueIdentifier();
    d_resultList.appendResult(result);
    makeCurrent(Result_, uuid);
}

void ProjectsAndResultsOverviewWidget::addResultItem(BaseResultItem *baseResultItem)
{
    if (!baseResultItem)
        return;
    QSharedPointer<Result> result;
    if (d_currentType == Result_)
        result = currentResult();
    else if (currentResultItem())
        result = resultOfResultItem(d_currentUuid);
    if (!result) {
        auto *newResult = new Result(nullptr, tr("Result item"));
        d_resultList.appendResult(newResult);
        result = d_resultList.resultAt(newResult->universallyUniqueIdentifier());
    }
    const QUuid uuid = baseResultItem->universallyUniqueIdentifier();
    const int type = baseResultItem->type();
    result->appendResultItem(baseResultItem);
    makeCurrent(type == 0 ? TableItem_ : type == 1 ? PlotItem_ : TextItem_, uuid);
}

void ProjectsAndResultsOverviewWidget::removeCurrentSelected()
{
    const QUuid uuid = d_currentUuid;
    switch (d_currentType) {
    case Project_:
        d_projectList.removeProject(uuid);
        break;
    case Dataset_:
        if (const QSharedPointer<Project> project = projectOfDataset(uuid))
            project->removeDataset(uuid);
        break;
    case Result_:
        d_resultList.removeResult(uuid);
        break;
    case TextItem_:
    case TableItem_:
    case PlotItem_:
        if (const QSharedPointer<Result> result = resultOfResultItem(uuid))
            result->removeResultItem(uuid);
        break;
    case None_:
        return;
    }
    makeCurrent(None_, QUuid());
}

void ProjectsAndResultsOverviewWidget::removeAll()
{
    d_projectList.removeAllProjects();
    d_resultList.removeAllResults();
    makeCurrent(None_, QUuid());
}

void ProjectsAndResultsOverviewWidget::makeCurrent(ItemType type, const QUuid &uuid)
{
    d_currentType = type;
    d_currentUuid = uuid;
    rebuildTrees();
    if (type == Project_ || type == Dataset_ || type == None_)
        d_comboBox->setCurrentIndex(
            type == None_ && d_resultList.numberOfResults() > 0 && d_comboBox->currentIndex() == 1
                ? 1
                : 0);
    else
        d_comboBox->setCurrentIndex(1);
    if (type == None_ && d_resultList.numberOfResults() == 0)
        d_comboBox->setCurrentIndex(0);
    announceCurrent();
}

void ProjectsAndResultsOverviewWidget::announceCurrent()
{
    if (d_currentType == None_) {
        emit noValidItemSelected();
        emit itemActivated(QUuid());
        return;
    }
    emit itemActivated(d_currentUuid);
    switch (d_currentType) {
    case Project_:
        emit projectSelected();
        break;
    case Dataset_:
        emit datasetSelected();
        break;
    case Result_:
        emit resultSelected();
        break;
    default:
        emit resultItemSelected();
        break;
    }
}

void ProjectsAndResultsOverviewWidget::rebuildTrees()
{
    d_rebuilding = true;
    d_projectsTree->clear();
    d_resultsTree->clear();
    QTreeWidgetItem *current = nullptr;
    for (int i = 0; i < d_projectList.numberOfProjects(); ++i) {
        const QSharedPointer<Project> project = d_projectList.projectAt(i);
        QTreeWidgetItem *projectItem
            = newTreeItem(project->name(), project->universallyUniqueIdentifier(), Project_);
        if (project->universallyUniqueIdentifier() == d_currentUuid)
            current = projectItem;
        for (int j = 0; j < project->numberOfDatasets(); ++j) {
            const QSharedPointer<BaseDataset> dataset = project->baseDatasetAt(j);
            QTreeWidgetItem *item
                = newTreeItem(dataset->name(), dataset->universallyUniqueIdentifier(), Dataset_);
            projectItem->addChild(item);
            if (dataset->universallyUniqueIdentifier() == d_currentUuid)
                current = item;
        }
        d_projectsTree->addTopLevelItem(projectItem);
        projectItem->setExpanded(true);
    }
    for (int i = 0; i < d_resultList.numberOfResults(); ++i) {
        const QSharedPointer<Result> result = d_resultList.resultAt(i);
        QTreeWidgetItem *resultItem
            = newTreeItem(result->name(), result->universallyUniqueIdentifier(), Result_);
        if (result->universallyUniqueIdentifier() == d_currentUuid)
            current = resultItem;
        for (int j = 0; j < result->numberOfResultItems(); ++j) {
            const QSharedPointer<BaseResultItem> baseResultItem = result->baseResultItemAt(j);
            const int type = baseResultItem->type();
            QTreeWidgetItem *item
                = newTreeItem(baseResultItem->name(), baseResultItem->universallyUniqueIdentifier(),
                    type == 0       ? TableItem_
                        : type == 1 ? PlotItem_
                                    : TextItem_);
            resultItem->addChild(item);
            if (baseResultItem->universallyUniqueIdentifier() == d_currentUuid)
                current = item;
        }
        d_resultsTree->addTopLevelItem(resultItem);
        resultItem->setExpanded(true);
    }
    if (current)
        current->treeWidget()->setCurrentItem(current);
    d_rebuilding = false;
}

void ProjectsAndResultsOverviewWidget::currentTreeItemChanged(QTreeWidgetItem *current)
{
    if (d_rebuilding || !current)
        return;
    d_currentType = static_cast<ItemType>(current->data(0, typeRole).toInt());
    d_currentUuid = current->data(0, uuidRole).toUuid();
    announceCurrent();
}
