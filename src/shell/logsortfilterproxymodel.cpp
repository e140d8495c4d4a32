/*
 * Filters a log by asking its model about each row, so the show flags live in the model alone.
 */
#include "logsortfilterproxymodel.h"

#include "loglistmodel.h"

LogSortFilterProxyModel::LogSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool LogSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid())
        return false;
    const auto *logListModel = qobject_cast<const LogListModel *>(sourceModel());
    // A source of another type passes unfiltered.
    if (!logListModel)
        return true;
    return logListModel->show(sourceRow);
}
