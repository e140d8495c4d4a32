/*
 * Declares a sorting proxy that goes between a table model and its view and passes every row and
 * column.
 */
#ifndef TABLERESULTITEMSORTFILTERPROXYMODEL_H
#define TABLERESULTITEMSORTFILTERPROXYMODEL_H

#include <QSortFilterProxyModel>

// Filters nothing; sorts numbers numerically with NaN after every number.
class TableResultItemSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TableResultItemSortFilterProxyModel(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    // Compares the values of the proxy's sort role; the indexes belong to the source model.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

#endif // TABLERESULTITEMSORTFILTERPROXYMODEL_H
