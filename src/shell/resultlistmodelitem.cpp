/*
 * Builds the node tree for a result list or a result and supplies the text shown for each node.
 */
#include "resultlistmodelitem.h"

#include "baseresultitem.h"
#include "result.h"

ResultListModelItem::ResultListModelItem(ResultListModelItem *parentItem, QObject *internalObject)
    : TreeModelItem(parentItem, internalObject)
{
    // Each child's constructor runs this same code, so one call builds the whole subtree. A result
    // item matches neither cast and ends the recursion. A list of two results with three items
    // each gives 1 + 2 + 6 = 9 nodes.
    if (auto *resultList = qobject_cast<ResultList *>(internalObject)) {
        for (int i = 0; i < resultList->numberOfResults(); ++i)
            appendChild(new ResultListModelItem(this, resultList->resultAt(i).data()));
    } else if (auto *result = qobject_cast<Result *>(internalObject)) {
        for (int i = 0; i < result->numberOfResultItems(); ++i)
            appendChild(new ResultListModelItem(this, result->baseResultItemAt(i).data()));
    }
}

// Names are read from the object at each call, so a node needs no update after a rename.
QVariant ResultListModelItem::data(int column) const
{
    const QObject *object = internalObject();
    if (column != 0 || !object)
        return QVariant();
    if (qobject_cast<const ResultList *>(object))
        return QStringLiteral("Results");
    if (auto *result = qobject_cast<const Result *>(object))
        return result->name();
    if (auto *resultItem = qobject_cast<const BaseResultItem *>(object))
        return resultItem->name();
    return QVariant();
}
