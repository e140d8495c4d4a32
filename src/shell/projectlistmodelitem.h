#ifndef PROJECTLISTMODELITEM_H
#define PROJECTLISTMODELITEM_H

#include "treemodelitem.h"

#include <QVariant>

// One node of the project tree: the project list at the root, then projects, then datasets.
class ProjectListModelItem : public TreeModelItem<ProjectListModelItem>
{
public:
    ProjectListModelItem(ProjectListModelItem *parentItem, QObject *internalObject);

    QVariant data(int column) const;
    bool isChecked() const;
    void setChecked(bool checked);

private:
    bool d_checked = false;
};

#endif // PROJECTLISTMODELITEM_H
