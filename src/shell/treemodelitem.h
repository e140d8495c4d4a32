#ifndef TREEMODELITEM_H
#define TREEMODELITEM_H

#include <QList>
#include <QtAlgorithms>

class QObject;

// The parent and child bookkeeping of one node of an overview tree. Derived is the node class
// itself, so that children and parents come back with their own type.
// Owns its children; points to its object without owning it.
template <typename Derived> class TreeModelItem
{
public:
    TreeModelItem(const TreeModelItem &) = delete;
    TreeModelItem &operator=(const TreeModelItem &) = delete;

    void appendChild(Derived *item)
    {
        d_childItems.append(item);
    }

    void insertChild(int row, Derived *item)
    {
        d_childItems.insert(row, item);
    }

    Derived *child(int row) const
    {
        return d_childItems.value(row, nullptr);
    }

    int childCount() const
    {
        return d_childItems.size();
    }

    int columnCount() const
    {
        return 1;
    }

    QObject *internalObject()
    {
        return d_internalObject;
    }

    const QObject *internalObject() const
    {
        return d_internalObject;
    }

    Derived *parentItem() const
    {
        return d_parentItem;
    }

    int row() const
    {
        if (!d_parentItem)
            return 0;
        const TreeModelItem *parent = d_parentItem;
        return parent->d_childItems.indexOf(
            const_cast<Derived *>(static_cast<const Derived *>(this)));
    }

    void removeChild(int row)
    {
        if (row < 0 || row >= d_childItems.size())
            return;
        delete d_childItems.takeAt(row);
    }

    void removeChildren()
    {
        qDeleteAll(d_childItems);
        d_childItems.clear();
    }

protected:
    TreeModelItem(Derived *parentItem, QObject *internalObject)
        : d_internalObject(internalObject)
        , d_parentItem(parentItem)
    {
    }

    ~TreeModelItem()
    {
        qDeleteAll(d_childItems);
    }

private:
    QList<Derived *> d_childItems;
    QObject *d_internalObject;
    Derived *d_parentItem;
};

#endif // TREEMODELITEM_H
