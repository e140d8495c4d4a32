#ifndef RESULTLISTMODELITEM_H
#define RESULTLISTMODELITEM_H

#include <QList>
#include <QVariant>

class QObject;

// One node of the result tree: the result list at the root, then results, then result items.
// Owns its children; points to its object without owning it.
class ResultListModelItem
{
public:
    ResultListModelItem(ResultListModelItem *parentItem, QObject *internalObject);
    ~ResultListModelItem();

    ResultListModelItem(const ResultListModelItem &) = delete;
    ResultListModelItem &operator=(const ResultListModelItem &) = delete;

    void appendChild(ResultListModelItem *item);
    void insertChild(int row, ResultListModelItem *item);
    ResultListModelItem *child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    QObject *internalObject();
    const QObject *internalObject() const;
    ResultListModelItem *parentItem() const;
    int row() const;
    void removeChild(int row);
    void removeChildren();

private:
    QList<ResultListModelItem *> d_childItems;
    QObject *d_internalObject;
    ResultListModelItem *d_parentItem;
};

#endif // RESULTLISTMODELITEM_H
