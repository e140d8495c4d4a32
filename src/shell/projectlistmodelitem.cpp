/*
 * Wraps a project list, a project or a dataset as one node of the tree, taking the displayed text
 * from the object on each request.
 */
#include "projectlistmodelitem.h"

#include "basedataset.h"
#include "project.h"

// Builds the whole subtree by recursion: a list creates project items, which create dataset items,
// and a dataset ends it. Children are appended in the order of the source, so row numbers match
// its indexes.
ProjectListModelItem::ProjectListModelItem(
    ProjectListModelItem *parentItem, QObject *internalObject)
    : TreeModelItem(parentItem, internalObject)
{
    if (auto *projectList = qobject_cast<ProjectList *>(internalObject)) {
        for (int i = 0; i < projectList->numberOfProjects(); ++i)
            appendChild(new ProjectListModelItem(this, projectList->projectAt(i).data()));
    } else if (auto *project = qobject_cast<Project *>(internalObject)) {
        for (int i = 0; i < project->numberOfDatasets(); ++i)
            appendChild(new ProjectListModelItem(this, project->baseDatasetAt(i).data()));
    }
}

QVariant ProjectListModelItem::data(int column) const
{
    const QObject *object = internalObject();
    if (column != 0 || !object)
        return QVariant();
    if (qobject_cast<const ProjectList *>(object))
        return QStringLiteral("Projects");
    if (auto *project = qobject_cast<const Project *>(object))
        return project->name();
    if (auto *dataset = qobject_cast<const BaseDataset *>(object))
        return dataset->name();
    return QVariant();
}

bool ProjectListModelItem::isChecked() const
{
    return d_checked;
}

void ProjectListModelItem::setChecked(bool checked)
{
    // Kept on the item alone, so an item created anew does not take over the mark.
    d_checked = checked;
}
