/*
 * Declares an editable Qt table model over the annotations of a shared dataset, fixed to one
 * orientation for its lifetime. Views use the overridden Qt methods, while a filter proxy asks for
 * orientation() to find the header that matches the rows.
 */
#ifndef ANNOTATIONSMODEL_H
#define ANNOTATIONSMODEL_H

#include "basedataset.h"
#include "basematrix.h"
#include "datasettablemodel.h"

#include <QSharedPointer>

// The row or column annotations of one dataset as a table: one row per identifier position of
// that orientation, one column per annotation label.
class AnnotationsModel : public DatasetTableModel
{
    Q_OBJECT

public:
    AnnotationsModel(QObject *parent, const QSharedPointer<BaseDataset> &baseDataset,
        BaseMatrix::Orientation orientation);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
        int role = Qt::EditRole) override;
    // Inserting or removing rows changes the dataset's vectors; the column counterparts touch only
    // annotation labels.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    BaseMatrix::Orientation orientation() const;

private:
    // The common gate of data(), setData() and flags(): positions may be looked up in the dataset
    // only after it returned true.
    bool isValidCell(const QModelIndex &index) const;

    // Set by the constructor and not changed afterwards; it picks the header and the annotations
    // used by each method.
    BaseMatrix::Orientation d_orientation;
};

#endif // ANNOTATIONSMODEL_H
