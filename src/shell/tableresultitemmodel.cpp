/*
 * Answers a view's questions about size, cells and headers straight from the shared result item,
 * with no copy of the table. The label lists set the size: one row per vertical label and one
 * column per horizontal label. A null item gives an empty table.
 */
#include "tableresultitemmodel.h"

TableResultItemModel::TableResultItemModel(
    QObject *parent, const QSharedPointer<TableResultItem> &tableResultItem)
    : QAbstractTableModel(parent)
    , d_tableResultItem(tableResultItem)
{
}

const QSharedPointer<TableResultItem> &TableResultItemModel::tableResultItem() const
{
    return d_tableResultItem;
}

int TableResultItemModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    if (parent.isValid() || !d_tableResultItem)
        return 0;
    return d_tableResultItem->verticalHeaderLabels().count();
}

int TableResultItemModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !d_tableResultItem)
        return 0;
    return d_tableResultItem->horizontalHeaderLabels().count();
}

QVariant TableResultItemModel::data(const QModelIndex &index, int role) const
{
    if (!d_tableResultItem || !index.isValid() || index.model() != this || index.row() < 0
        || index.column() < 0)
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::DisplayRole)
        return d_tableResultItem->cell(row, column);
    // Row 2, column 0 with labels "a" and "b" reads: row index 2, column index 0 - "a", "b". The
    // two labels go into one arg call, which fills both places in one pass, so a label that
    // contains "%4" is not itself expanded.
    if (role == Qt::StatusTipRole)
        return QStringLiteral("row index %1, column index %2 - \"%3\", \"%4\"")
            .arg(row)
            .arg(column)
            .arg(d_tableResultItem->verticalHeaderLabels().value(row),
                d_tableResultItem->horizontalHeaderLabels().value(column));
    return QVariant();
}

QVariant TableResultItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!d_tableResultItem || section < 0)
        return QVariant();
    const QStringList &labels = orientation == Qt::Horizontal
        ? d_tableResultItem->horizontalHeaderLabels()
        : d_tableResultItem->verticalHeaderLabels();
    if (section >= labels.count())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return labels.at(section);
    if (role == Qt::StatusTipRole)
        return QStringLiteral("index %1").arg(section);
    return QVariant();
}

Qt::ItemFlags TableResultItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The base flags make a cell selectable and enabled but not editable, which keeps the table
    // read-only.
    return QAbstractTableModel::flags(index);
}
