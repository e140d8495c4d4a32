/*
 * Declares the model that lets a tree view show, rename and remove results and their items.
 * Reading and editing go through the overridden Qt methods, appending through two slots of its
 * own, and the signals repeat those of the list underneath.
 */
#ifndef RESULTLISTMODEL_H
#define RESULTLISTMODEL_H

#include "resultlistmodelitem.h"
#include "treeitemmodel.h"

#include <QAbstractItemModel>
#include <QSharedPointer>
#include <QUuid>

class BaseResultItem;
class Result;
class ResultList;

// Results as top-level rows, their result items as child rows; owns the result list it shows.
// Every structural change goes through this model.
class ResultListModel : public TreeItemModel<ResultListModelItem>
{
    Q_OBJECT

public:
    explicit ResultListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Takes the whole range or nothing: a range that does not fit returns false and leaves the
    // rows as they are.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    ResultList *resultList() const;
    void removeAll();

    bool isResultRow(const QModelIndex &index) const;
    bool isResultItemRow(const QModelIndex &index) const;

signals:
    void resultItemAdded(QSharedPointer<BaseResultItem> baseResultItem);
    void resultItemNameChanged(QUuid uuid, QString name);
    void resultItemRemoved(QUuid uuid);
    void resultRemoved(QUuid uuid);
    void resultNameChanged(QUuid uuid, QString name);
    void resultAdded(QSharedPointer<Result> result);

public slots:
    bool appendResult(Result *result, const QModelIndex &parent = QModelIndex());
    // Has no default parent, since an item can only be placed under a result.
    bool appendResultItem(BaseResultItem *baseResultItem, const QModelIndex &parent);

private:
    // Must be created before the root node, which is built from it.
    ResultList *d_resultList;
};

#endif // RESULTLISTMODEL_H
