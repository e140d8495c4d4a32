/*
 * Declares a table model over a BaseDataset, with Qt's calls for reading, editing and resizing it.
 * The row and column variants of insert and remove end in two private helpers that take an
 * orientation. The dataset and the flags for read-only and resetting come from DatasetTableModel.
 */
#ifndef MATRIXMODEL_H
#define MATRIXMODEL_H

#include "basedataset.h"
#include "basematrix.h"
#include "datasettablemodel.h"

#include <QSharedPointer>

// The data matrix of one dataset as a table: rows and columns are the positions of the two
// headers. Nothing is cached; every call reads the dataset.
class MatrixModel : public DatasetTableModel
{
    Q_OBJECT

public:
    MatrixModel(QObject *parent, const QSharedPointer<BaseDataset> &baseDataset);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
        int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Ignored when the index lies outside the header; otherwise the header section is reported as
    // changed.
    void setSelectionStatus(int index, bool status, BaseMatrix::Orientation orientation);

private:
    // Guards data, setData and flags, which read or write nothing unless it returns true.
    bool isValidCell(const QModelIndex &index) const;
    // This and removeIdentifiers return false before announcing anything to the views when the
    // range does not fit.
    bool insertIdentifiers(int position, int count, BaseMatrix::Orientation orientation);
    bool removeIdentifiers(int position, int count, BaseMatrix::Orientation orientation);
};

#endif // MATRIXMODEL_H
