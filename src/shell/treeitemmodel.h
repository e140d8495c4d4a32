#ifndef TREEITEMMODEL_H
#define TREEITEMMODEL_H

#include <QAbstractItemModel>

// The navigation of an overview tree: one column of Item nodes (TreeModelItem) below a root that
// the derived model creates and this class deletes. No header.
template <typename Item> class TreeItemModel : public QAbstractItemModel
{
public:
    using QAbstractItemModel::QAbstractItemModel;
    ~TreeItemModel() override { delete d_rootItem; }

    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (!hasIndex(row, column, parent))
            return QModelIndex();
        const Item *parentItem = parent.isValid() ? itemAt(parent) : d_rootItem;
        if (Item *childItem = parentItem->child(row))
            return createIndex(row, column, childItem);
        return QModelIndex();
    }

    QModelIndex parent(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return QModelIndex();
        Item *parentItem = itemAt(index)->parentItem();
        if (!parentItem || parentItem == d_rootItem)
            return QModelIndex();
        return createIndex(parentItem->row(), 0, parentItem);
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.column() > 0)
            return 0;
        const Item *parentItem = parent.isValid() ? itemAt(parent) : d_rootItem;
        return parentItem->childCount();
    }

    int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }

    QVariant headerData(int, Qt::Orientation, int = Qt::DisplayRole) const override
    {
        return QVariant();
    }

    // The item behind an index of this model, or null for an invalid index.
    Item *itemAt(const QModelIndex &index) const
    {
        if (!index.isValid())
            return nullptr;
        return static_cast<Item *>(index.internalPointer());
    }

protected:
    Item *d_rootItem = nullptr;
};

#endif // TREEITEMMODEL_H
