/*
 * Keeps the dataset, the read-only flag and a reset counter, so that views see one model reset
 * however many begin and end calls nest inside it.
 */
#include "datasettablemodel.h"

DatasetTableModel::DatasetTableModel(
    QObject *parent, const QSharedPointer<BaseDataset> &baseDataset)
    : QAbstractTableModel(parent)
    , d_baseDataset(baseDataset)
{
}

const QSharedPointer<BaseDataset> &DatasetTableModel::baseDataset() const
{
    return d_baseDataset;
}

bool DatasetTableModel::isResetting() const
{
    return d_isResetting;
}

void DatasetTableModel::setReadOnly(bool readOnly)
{
    d_readOnly = readOnly;
}

bool DatasetTableModel::isReadOnly() const
{
    return d_readOnly;
}

void DatasetTableModel::beginReset()
{
    if (d_resetDepth++ == 0) {
        beginResetModel();
        d_isResetting = true;
    }
}

void DatasetTableModel::endReset()
{
    // An end without a begin is ignored, so the depth never drops below zero.
    if (d_resetDepth == 0)
        return;
    if (--d_resetDepth == 0) {
        d_isResetting = false;
        endResetModel();
    }
}
