#ifndef PROJECTLISTMODELITEM_H
#define PROJECTLISTMODELITEM_H

#include <QList>
#include <QVariant>

class QObject;

// One node of the project tree: the project list at the root, then projects, then datasets.
// Owns its children; points to its object without owning it.
class ProjectListModelItem
{
public:
    ProjectListModelItem(ProjectListModelItem *parentItem, QObject *internalObject);
    ~ProjectListModelItem();

    ProjectListModelItem(const ProjectListModelItem &) = delete;
    ProjectListModelItem &operator=(const ProjectListModelItem &) = delete;

    void appendChild(ProjectListModelItem *item);
    void insertChild(int row, ProjectListModelItem *item);
    ProjectListModelItem *child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    QObject *internalObject();
    const QObject *internalObject() const;
    ProjectListModelItem *parentItem() const;
    int row() const;
    void removeChild(int row);
    void removeChildren();
    bool isChecked() const;
    void setChecked(bool checked);

private:
    bool d_checked = false;
    QList<ProjectListModelItem *> d_childItems;
    QObject *d_internalObject;
    ProjectListModelItem *d_parentItem;
};

#endif // PROJECTLISTMODELITEM_H
