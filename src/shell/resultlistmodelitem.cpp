#include "resultlistmodelitem.h"

#include "baseresultitem.h"
#include "result.h"

ResultListModelItem::ResultListModelItem(ResultListModelItem *parentItem, QObject *internalObject)
    : d_internalObject(internalObject)
    , d_parentItem(parentItem)
{
    if (auto *resultList = qobject_cast<ResultList *>(internalObject)) {
        for (int i = 0; i < resultList->numberOfResults(); ++i)
            d_childItems.append(new ResultListModelItem(this, resultList->resultAt(i).data()));
    } else if (auto *result = qobject_cast<Result *>(internalObject)) {
        for (int i = 0; i < result->numberOfResultItems(); ++i)
            d_childItems.append(new ResultListModelItem(this, result->baseResultItemAt(i).data()));
    }
}

ResultListModelItem::~ResultListModelItem()
{
    qDeleteAll(d_childItems);
}

void ResultListModelItem::appendChild(ResultListModelItem *item)
{
    d_childItems.append(item);
}

void ResultListModelItem::insertChild(int row, ResultListModelItem *item)
{
    d_childItems.insert(row, item);
}

ResultListModelItem *ResultListModelItem::child(int row) const
{
    return d_childItems.value(row, nullptr);
}

int ResultListModelItem::childCount() const
{
    return d_childItems.size();
}

int ResultListModelItem::columnCount() const
{
    return 1;
}

QVariant ResultListModelItem::data(int column) const
{
    if (column != 0 || !d_internalObject)
        return QVariant();
    if (qobject_cast<const ResultList *>(d_internalObject))
        return QStringLiteral("Results");
    if (auto *result = qobject_cast<const Result *>(d_internalObject))
        return result->name();
    if (auto *resultItem = qobject_cast<const BaseResultItem *>(d_internalObject))
        return resultItem->name();
    return QVariant();
}

QObject *ResultListModelItem::internalObject()
{
    return d_internalObject;
}

const QObject *ResultListModelItem::internalObject() const
{
    return d_internalObject;
}

ResultListModelItem *ResultListModelItem::parentItem() const
{
    return d_parentItem;
}

int ResultListModelItem::row() const
{
    if (!d_parentItem)
        return 0;
    return d_parentItem->d_childItems.indexOf(const_cast<ResultListModelItem *>(this));
}

void ResultListModelItem::removeChild(int row)
{
    if (row < 0 || row >= d_childItems.size())
        return;
    delete d_childItems.takeAt(row);
}

void ResultListModelItem::removeChildren()
{
    qDeleteAll(d_childItems);
    d_childItems.clear();
}
