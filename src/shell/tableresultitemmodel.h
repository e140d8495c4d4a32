/*
 * Adapts a shared table result item to Qt's model interface, for views and proxies to read. It
 * offers no way to change the item.
 */
#ifndef TABLERESULTITEMMODEL_H
#define TABLERESULTITEMMODEL_H

#include "tableresultitem.h"

#include <QAbstractTableModel>
#include <QSharedPointer>

// A table result item as a read-only table.
class TableResultItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    TableResultItemModel(QObject *parent, const QSharedPointer<TableResultItem> &tableResultItem);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Refers to the model's own member; copy it to keep the item beyond the model's life.
    const QSharedPointer<TableResultItem> &tableResultItem() const;

private:
    // Shares ownership, so the item lives at least as long as the model.
    QSharedPointer<TableResultItem> d_tableResultItem;
};

#endif // TABLERESULTITEMMODEL_H
