#include "projectlistmodelitem.h"

#include "basedataset.h"
#include "project.h"

ProjectListModelItem::ProjectListModelItem(
    ProjectListModelItem *parentItem, QObject *internalObject)
    : d_internalObject(internalObject)
    , d_parentItem(parentItem)
{
    if (auto *projectList = qobject_cast<ProjectList *>(internalObject)) {
        for (int i = 0; i < projectList->numberOfProjects(); ++i)
            d_childItems.append(new ProjectListModelItem(this, projectList->projectAt(i).data()));
    } else if (auto *project = qobject_cast<Project *>(internalObject)) {
        for (int i = 0; i < project->numberOfDatasets(); ++i)
            d_childItems.append(new ProjectListModelItem(this, project->baseDatasetAt(i).data()));
    }
}

ProjectListModelItem::~ProjectListModelItem()
{
    qDeleteAll(d_childItems);
}

void ProjectListModelItem::appendChild(ProjectListModelItem *item)
{
    d_childItems.append(item);
}

void ProjectListModelItem::insertChild(int row, ProjectListModelItem *item)
{
    d_childItems.insert(row, item);
}

ProjectListModelItem *ProjectListModelItem::child(int row) const
{
    return d_childItems.value(row, nullptr);
}

int ProjectListModelItem::childCount() const
{
    return d_childItems.size();
}

int ProjectListModelItem::columnCount() const
{
    return 1;
}

QVariant ProjectListModelItem::data(int column) const
{
    if (column != 0 || !d_internalObject)
        return QVariant();
    if (qobject_cast<const ProjectList *>(d_internalObject))
        return QStringLiteral("Projects");
    if (auto *project = qobject_cast<const Project *>(d_internalObject))
        return project->name();
    if (auto *dataset = qobject_cast<const BaseDataset *>(d_internalObject))
        return dataset->name();
    return QVariant();
}

QObject *ProjectListModelItem::internalObject()
{
    return d_internalObject;
}

const QObject *ProjectListModelItem::internalObject() const
{
    return d_internalObject;
}

ProjectListModelItem *ProjectListModelItem::parentItem() const
{
    return d_parentItem;
}

int ProjectListModelItem::row() const
{
    if (!d_parentItem)
        return 0;
    return d_parentItem->d_childItems.indexOf(const_cast<ProjectListModelItem *>(this));
}

void ProjectListModelItem::removeChild(int row)
{
    if (row < 0 || row >= d_childItems.size())
        return;
    delete d_childItems.takeAt(row);
}

void ProjectListModelItem::removeChildren()
{
    qDeleteAll(d_childItems);
    d_childItems.clear();
}

bool ProjectListModelItem::isChecked() const
{
    return d_checked;
}

void ProjectListModelItem::setChecked(bool checked)
{
    d_checked = checked;
}
