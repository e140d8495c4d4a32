#ifndef PROJECTLISTMODEL_H
#define PROJECTLISTMODEL_H

#include <QAbstractItemModel>
#include <QSharedPointer>
#include <QUuid>

class BaseDataset;
class Project;
class ProjectList;
class ProjectListModelItem;

// Projects as top-level rows, their datasets as child rows; owns the project list it shows.
// Every structural change goes through this model.
class ProjectListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ProjectListModel(QObject *parent = nullptr);
    ~ProjectListModel() override;

    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    ProjectList *projectList() const;
    void removeAll();

    // The item behind an index of this model, or null for an invalid index.
    ProjectListModelItem *itemAt(const QModelIndex &index) const;
    bool isProjectRow(const QModelIndex &index) const;
    bool isDatasetRow(const QModelIndex &index) const;

signals:
    void datasetAdded(QSharedPointer<BaseDataset> baseDataset);
    void datasetNameChanged(QUuid uuid, QString name);
    void datasetRemoved(QUuid uuid);
    void projectRemoved(QUuid uuid);
    void projectNameChanged(QUuid uuid, QString name);
    void projectAdded(QSharedPointer<Project> project);
    void showSelectedOnly(QUuid uuid, bool showSelectedOnly);

public slots:
    bool insertProject(int row, Project *project, const QModelIndex &parent = QModelIndex());
    bool insertBaseDataset(int row, BaseDataset *baseDataset, const QModelIndex &parent);

private:
    ProjectList *d_projectList;
    ProjectListModelItem *d_rootItem;
};

#endif // PROJECTLISTMODEL_H
