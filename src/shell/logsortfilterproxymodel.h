/*
 * Declares the proxy that sits between the log model and its view and hides lines of unwanted
 * types.
 */
#ifndef LOGSORTFILTERPROXYMODEL_H
#define LOGSORTFILTERPROXYMODEL_H

#include <QSortFilterProxyModel>

class LogSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit LogSortFilterProxyModel(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

#endif // LOGSORTFILTERPROXYMODEL_H
