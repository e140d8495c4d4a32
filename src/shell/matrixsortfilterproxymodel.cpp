/*
 * Filters rows and columns by the selection status kept in the dataset's headers. Both filter
 * calls accept everything while the flag is off and otherwise ask isShown about the header of
 * their orientation.
 */
#include "matrixsortfilterproxymodel.h"

#include "matrixmodel.h"

MatrixSortFilterProxyModel::MatrixSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool MatrixSortFilterProxyModel::showSelectedOnly() const
{
    return d_showSelectedOnly;
}

void MatrixSortFilterProxyModel::setShowSelectedOnly(bool showSelectedOnly)
{
    d_showSelectedOnly = showSelectedOnly;
}

static bool isShown(
    const QAbstractItemModel *model, int position, BaseMatrix::Orientation orientation)
{
    const auto *source = qobject_cast<const MatrixModel *>(model);
    // Without a MatrixModel or a dataset there is no selection to go by, so nothing is hidden.
    if (!source || !source->baseDataset())
        return true;
    const Header &header = source->baseDataset()->header(orientation);
    return position >= 0 && position < header.count(false) && header.isSelected(position);
}

bool MatrixSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return !d_showSelectedOnly || isShown(sourceModel(), sourceRow, BaseMatrix::row);
}

bool MatrixSortFilterProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return !d_showSelectedOnly || isShown(sourceModel(), sourceColumn, BaseMatrix::column);
}
