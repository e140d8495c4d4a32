/*
 * Keeps a tree of items in step with a project list, so that row i under a parent is entry i of
 * the list or project behind it. Insertions and removals change both sides between the begin and
 * end calls that tell the views. Names are read from and written to the projects and datasets
 * themselves, while check marks live on the items. Signals of the list are passed on as signals of
 * the model, so listeners need only the model.
 */
#include "projectlistmodel.h"

#include "basedataset.h"
#include "project.h"
#include "projectlistmodelitem.h"

#include <algorithm>

ProjectListModel::ProjectListModel(QObject *parent)
    : TreeItemModel(parent)
    , d_projectList(new ProjectList(this))
{
    // The root item wraps the list, which the initializer above has already created. An invalid
    // parent index stands for this item in removeRows.
    d_rootItem = new ProjectListModelItem(nullptr, d_projectList);
    connect(d_projectList, &ProjectList::datasetAdded, this, &ProjectListModel::datasetAdded);
    connect(d_projectList, &ProjectList::datasetNameChanged, this,
        &ProjectListModel::datasetNameChanged);
    connect(d_projectList, &ProjectList::datasetRemoved, this, &ProjectListModel::datasetRemoved);
    connect(d_projectList, &ProjectList::projectRemoved, this, &ProjectListModel::projectRemoved);
    connect(d_projectList, &ProjectList::projectNameChanged, this,
        &ProjectListModel::projectNameChanged);
    connect(d_projectList, &ProjectList::projectAdded, this, &ProjectListModel::projectAdded);
}

// The kind of a row is told by the type of the object behind its item, not by its depth in the
// tree.
bool ProjectListModel::isProjectRow(const QModelIndex &index) const
{
    const ProjectListModelItem *item = itemAt(index);
    return item && qobject_cast<const Project *>(item->internalObject());
}

bool ProjectListModel::isDatasetRow(const QModelIndex &index) const
{
    const ProjectListModelItem *item = itemAt(index);
    return item && qobject_cast<const BaseDataset *>(item->internalObject());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ProjectListModelItem *item = itemAt(index);
    if (role == Qt::DisplayRole)
        return item->data(index.column());
    // Views draw a check box where this role has a value, so project rows get none.
    if (role == Qt::CheckStateRole && index.column() == 0 && isDatasetRow(index))
        return item->isChecked() ? int(Qt::Checked) : int(Qt::Unchecked);
    return QVariant();
}

bool ProjectListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    ProjectListModelItem *item = itemAt(index);
    if (role == Qt::CheckStateRole) {
        auto *dataset = qobject_cast<BaseDataset *>(item->internalObject());
        if (!dataset)
            return false;
        // Views send a Qt::CheckState: Checked is 2 and becomes true, Unchecked is 0 and becomes
        // false.
        const bool checked = value.toBool();
        item->setChecked(checked);
        emit showSelectedOnly(dataset->universallyUniqueIdentifier(), checked);
        // Repaints the box at once.
        emit dataChanged(index, index, { Qt::CheckStateRole });
        return true;
    }
    if (role == Qt::EditRole) {
        // The new name goes to the object itself, and the display role reads it back from there.
        if (auto *project = qobject_cast<Project *>(item->internalObject()))
            project->setName(value.toString());
        else if (auto *dataset = qobject_cast<BaseDataset *>(item->internalObject()))
            dataset->setName(value.toString());
        else
            return false;
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

// The object behind the parent decides what is removed: projects under the root, datasets under a
// project. Any other parent is refused before the views are told anything.
bool ProjectListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    ProjectListModelItem *parentItem = parent.isValid() ? itemAt(parent) : d_rootItem;
    QObject *parentObject = parentItem->internalObject();
    auto *projectList = qobject_cast<ProjectList *>(parentObject);
    auto *project = qobject_cast<Project *>(parentObject);
    if (!projectList && !project)
        return false;
    // An out-of-range request would corrupt the model's bookkeeping.
    if (row < 0 || count < 1 || row + count > parentItem->childCount())
        return false;

    // The last row is inclusive: row 2 with count 3 covers rows 2 to 4.
    beginRemoveRows(parent, row, row + count - 1);
    QList<int> rows;
    for (int i = row; i < row + count; ++i)
        rows.append(i);
    // Going from the highest row down keeps the remaining numbers valid, as each removal shifts
    // only the rows after it: 3, 2, 1 for row 1 with count 3.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // The items go first, before the projects or datasets they refer to are removed.
    for (int i : qAsConst(rows))
        parentItem->removeChild(i);
    for (int i : qAsConst(rows)) {
        if (projectList)
            projectList->removeProject(i);
        else
            project->removeDataset(i);
    }
    endRemoveRows();
    return true;
}

Qt::ItemFlags ProjectListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (isProjectRow(index))
        flags |= Qt::ItemIsEditable;
    else if (isDatasetRow(index))
        flags |= Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
    return flags;
}

ProjectList *ProjectListModel::projectList() const
{
    return d_projectList;
}

void ProjectListModel::removeAll()
{
    // A reset makes views drop all their indexes, so the tree and the list can be emptied without
    // announcing single rows.
    beginResetModel();
    d_rootItem->removeChildren();
    d_projectList->removeAllProjects();
    endResetModel();
}

bool ProjectListModel::insertProject(int row, Project *project, const QModelIndex &parent)
{
    // Projects go only at the top level. A row equal to the child count is allowed and appends.
    if (parent.isValid() || !project || row < 0 || row > d_rootItem->childCount())
        return false;
    // Taken before the project is handed to the list; the item is then built on the object the
    // list returns for this id. Its constructor also adds child items for datasets the project
    // already has.
    const QUuid uuid = project->universallyUniqueIdentifier();
    beginInsertRows(QModelIndex(), row, row);
    d_projectList->insertProject(row, project);
    d_rootItem->insertChild(
        row, new ProjectListModelItem(d_rootItem, d_projectList->projectAt(uuid).data()));
    endInsertRows();
    return true;
}

bool ProjectListModel::insertBaseDataset(
    int row, BaseDataset *baseDataset, const QModelIndex &parent)
{
    ProjectListModelItem *parentItem = itemAt(parent);
    if (!parentItem || !parentItem->internalObject() || !baseDataset)
        return false;
    // Fails for the root, which wraps the list, and for dataset rows, so a dataset can only go
    // under a project.
    auto *project = qobject_cast<Project *>(parentItem->internalObject());
    if (!project || row < 0 || row > parentItem->childCount())
        return false;
    const QUuid uuid = baseDataset->universallyUniqueIdentifier();
    beginInsertRows(parent, row, row);
    project->insertDataset(row, baseDataset);
    parentItem->insertChild(
        row, new ProjectListModelItem(parentItem, project->baseDatasetAt(uuid).data()));
    endInsertRows();
    return true;
}
