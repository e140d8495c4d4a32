/*
 * Declares the tree model through which views show, rename, check and remove projects and
 * datasets, and through which new ones are inserted. Requests come in through the overridden model
 * methods and the two slots, and the changes reach other code through the signals.
 */
#ifndef PROJECTLISTMODEL_H
#define PROJECTLISTMODEL_H

#include "projectlistmodelitem.h"
#include "treeitemmodel.h"

#include <QAbstractItemModel>
#include <QSharedPointer>
#include <QUuid>

class BaseDataset;
class Project;
class ProjectList;

// Projects as top-level rows, their datasets as child rows; owns the project list it shows.
// Every structural change goes through this model.
class ProjectListModel : public TreeItemModel<ProjectListModelItem>
{
    Q_OBJECT

public:
    explicit ProjectListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The list stays owned by the model. Inserting or removing through this pointer directly would
    // leave the item tree out of step.
    ProjectList *projectList() const;
    void removeAll();

    bool isProjectRow(const QModelIndex &index) const;
    bool isDatasetRow(const QModelIndex &index) const;

signals:
    void datasetAdded(QSharedPointer<BaseDataset> baseDataset);
    void datasetNameChanged(QUuid uuid, QString name);
    void datasetRemoved(QUuid uuid);
    void projectRemoved(QUuid uuid);
    void projectNameChanged(QUuid uuid, QString name);
    void projectAdded(QSharedPointer<Project> project);
    // Sent by setData when the check box of a dataset is set or cleared.
    void showSelectedOnly(QUuid uuid, bool showSelectedOnly);

public slots:
    // Both slots return false and change nothing for a null object, an unsuitable parent or a row
    // outside 0 to the child count.
    bool insertProject(int row, Project *project, const QModelIndex &parent = QModelIndex());
    bool insertBaseDataset(int row, BaseDataset *baseDataset, const QModelIndex &parent);

private:
    ProjectList *d_projectList;
};

#endif // PROJECTLISTMODEL_H
