/*
 * Keeps two structures in step: the ResultList with the data, and the tree of nodes that the views
 * see. A node refers to its result or result item, and its row equals that object's position in
 * the list. Each insertion, removal or reset therefore changes both sides between the matching
 * begin and end calls. What a row stands for is found by casting the node's object.
 */
#include "resultlistmodel.h"

#include "baseresultitem.h"
#include "result.h"
#include "resultlistmodelitem.h"

#include <algorithm>

ResultListModel::ResultListModel(QObject *parent)
    : TreeItemModel(parent)
    , d_resultList(new ResultList(this))
{
    // The root node stands for the list itself and has no row of its own; top-level rows are its
    // children.
    d_rootItem = new ResultListModelItem(nullptr, d_resultList);
    connect(d_resultList, &ResultList::resultItemAdded, this, &ResultListModel::resultItemAdded);
    connect(d_resultList, &ResultList::resultItemNameChanged, this,
        &ResultListModel::resultItemNameChanged);
    connect(
        d_resultList, &ResultList::resultItemRemoved, this, &ResultListModel::resultItemRemoved);
    connect(d_resultList, &ResultList::resultRemoved, this, &ResultListModel::resultRemoved);
    connect(
        d_resultList, &ResultList::resultNameChanged, this, &ResultListModel::resultNameChanged);
    connect(d_resultList, &ResultList::resultAdded, this, &ResultListModel::resultAdded);
}

bool ResultListModel::isResultRow(const QModelIndex &index) const
{
    const ResultListModelItem *item = itemAt(index);
    return item && qobject_cast<const Result *>(item->internalObject());
}

bool ResultListModel::isResultItemRow(const QModelIndex &index) const
{
    const ResultListModelItem *item = itemAt(index);
    return item && qobject_cast<const BaseResultItem *>(item->internalObject());
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return itemAt(index)->data(index.column());
}

// Renames the object behind the row, so the new text is stored there and not in the node.
bool ResultListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    ResultListModelItem *item = itemAt(index);
    if (auto *result = qobject_cast<Result *>(item->internalObject()))
        result->setName(value.toString());
    else if (auto *resultItem = qobject_cast<BaseResultItem *>(item->internalObject()))
        resultItem->setName(value.toString());
    else
        return false;
    // Views redraw the row on this signal; without it they could go on showing the old name.
    emit dataChanged(index, index);
    return true;
}

// The object behind the parent decides what is removed: results for the list, result items for a
// result. A result item as parent is refused, because it has no children.
bool ResultListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    ResultListModelItem *parentItem = parent.isValid() ? itemAt(parent) : d_rootItem;
    QObject *parentObject = parentItem->internalObject();
    auto *resultList = qobject_cast<ResultList *>(parentObject);
    auto *result = qobject_cast<Result *>(parentObject);
    if (!resultList && !result)
        return false;
    // An out-of-range request would corrupt the model's bookkeeping.
    if (row < 0 || count < 1 || row + count > parentItem->childCount())
        return false;

    // The last row is inclusive: row 1 with count 2 announces rows 1 to 2.
    beginRemoveRows(parent, row, row + count - 1);
    QList<int> rows;
    for (int i = row; i < row + count; ++i)
        rows.append(i);
    // Highest row first, because a removal moves the later rows up. For rows 1 and 2, removing 1
    // first would turn the old row 2 into row 1, and the next step would hit the old row 3.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // The nodes go before the objects, so that no node is left referring to an object that has
    // been removed.
    for (int i : qAsConst(rows))
        parentItem->removeChild(i);
    for (int i : qAsConst(rows)) {
        if (resultList)
            resultList->removeResult(i);
        else
            result->removeResultItem(i);
    }
    endRemoveRows();
    return true;
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (isResultRow(index) || isResultItemRow(index))
        flags |= Qt::ItemIsEditable;
    return flags;
}

ResultList *ResultListModel::resultList() const
{
    return d_resultList;
}

// A reset makes attached views drop their indexes, so the rows need not be announced one by one.
// The nodes go first here too.
void ResultListModel::removeAll()
{
    beginResetModel();
    d_rootItem->removeChildren();
    d_resultList->removeAllResults();
    endResetModel();
}

bool ResultListModel::appendResult(Result *result, const QModelIndex &parent)
{
    if (parent.isValid() || !result)
        return false;
    // Read before the list takes the result over. The lookup by UUID further down then gives the
    // node the very object that the list holds.
    const QUuid uuid = result->universallyUniqueIdentifier();
    const int row = d_rootItem->childCount();
    beginInsertRows(QModelIndex(), row, row);
    d_resultList->appendResult(result);
    d_rootItem->appendChild(
        new ResultListModelItem(d_rootItem, d_resultList->resultAt(uuid).data()));
    endInsertRows();
    return true;
}

// The parent must be a result row; an invalid index or a result item is refused before anything
// changes.
bool ResultListModel::appendResultItem(BaseResultItem *baseResultItem, const QModelIndex &parent)
{
    ResultListModelItem *parentItem = itemAt(parent);
    if (!parentItem || !baseResultItem)
        return false;
    auto *result = qobject_cast<Result *>(parentItem->internalObject());
    if (!result)
        return false;
    const QUuid uuid = baseResultItem->universallyUniqueIdentifier();
    // The child count before the insertion is the new item's row, which matches its place at the
    // end of the result.
    const int row = parentItem->childCount();
    beginInsertRows(parent, row, row);
    result->appendResultItem(baseResultItem);
    parentItem->appendChild(
        new ResultListModelItem(parentItem, result->baseResultItemAt(uuid).data()));
    endInsertRows();
    return true;
}
