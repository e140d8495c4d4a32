/*
 * Presents a dataset's matrix and its two headers to Qt's views and carries edits, insertions and
 * removals back to the dataset. Cell calls first pass isValidCell, which checks the index against
 * both the headers and the matrix; header calls check the section against one header. Row and
 * column changes share insertIdentifiers and removeIdentifiers, told apart by orientation. During
 * a reset, or without a dataset, the table has no rows or columns and refuses changes.
 */
#include "matrixmodel.h"

#include <QColor>

MatrixModel::MatrixModel(QObject *parent, const QSharedPointer<BaseDataset> &baseDataset)
    : DatasetTableModel(parent, baseDataset)
{
}

int MatrixModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and the cells of a flat table have no children, so the count
    // below them must be zero.
    if (d_isResetting || parent.isValid() || !d_baseDataset)
        return 0;
    return d_baseDataset->header(BaseMatrix::row).count(false);
}

int MatrixModel::columnCount(const QModelIndex &parent) const
{
    if (d_isResetting || parent.isValid() || !d_baseDataset)
        return 0;
    return d_baseDataset->header(BaseMatrix::column).count(false);
}

bool MatrixModel::isValidCell(const QModelIndex &index) const
{
    // An index of another model, such as a proxy on top of this one, counts positions of its own
    // and could address the wrong cell here. It has to be mapped to this model first.
    if (d_isResetting || !d_baseDataset || !index.isValid() || index.model() != this)
        return false;
    const int row = index.row();
    const int column = index.column();
    // With 3 rows and 2 columns, (2, 1) passes and (3, 0) fails.
    if (row < 0 || column < 0 || row >= d_baseDataset->header(BaseMatrix::row).count(false)
        || column >= d_baseDataset->header(BaseMatrix::column).count(false))
        return false;
    // A header that ran ahead of its matrix must never make a read go out of range.
    const BaseMatrix *matrix = d_baseDataset->baseMatrix();
    return matrix && matrix->areValidIndexes(row, column);
}

QVariant MatrixModel::data(const QModelIndex &index, int role) const
{
    if (!isValidCell(index))
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    const Header &rows = d_baseDataset->header(BaseMatrix::row);
    const Header &columns = d_baseDataset->header(BaseMatrix::column);
    switch (role) {
    case Qt::DisplayRole:
        return d_baseDataset->baseMatrix()->valueAsVariant(row, column);
    case Qt::EditRole:
        // Handed out as text, so that Qt's default delegate opens a line edit whatever type the
        // value has; a number would get a spin box.
        return QVariant(d_baseDataset->baseMatrix()->valueAsVariant(row, column).toString());
    case Qt::StatusTipRole:
        // The two identifiers go in through one arg() call: in separate calls, a "%4" inside the
        // row identifier would be replaced by the column identifier.
        return QStringLiteral("row index %1, column index %2 - \"%3\", \"%4\"")
            .arg(row)
            .arg(column)
            .arg(rows.identifier(row), columns.identifier(column));
    case Qt::ForegroundRole:
        // Black needs both the row and the column selected; one unselected side is enough to turn
        // the cell gray.
        return (rows.isSelected(row) && columns.isSelected(column)) ? QColor(Qt::black)
                                                                    : QColor(Qt::gray);
    default:
        return QVariant();
    }
}

bool MatrixModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (d_readOnly || role != Qt::EditRole || !isValidCell(index))
        return false;
    d_baseDataset->baseMatrix()->setValueAsVariant(index.row(), index.column(), value);
    // An empty role list tells the views that every role may have changed, which fits here:
    // display and edit text both come from the stored value.
    emit dataChanged(index, index, QVector<int>());
    return true;
}

QVariant MatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (d_isResetting || !d_baseDataset)
        return QVariant();
    const Header &header = d_baseDataset->header(
        orientation == Qt::Horizontal ? BaseMatrix::column : BaseMatrix::row);
    if (section < 0 || section >= header.count(false))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return header.identifier(section);
    case Qt::StatusTipRole:
        return QStringLiteral("index %1").arg(section);
    case Qt::ForegroundRole:
        return header.isSelected(section) ? QColor(Qt::black) : QColor(Qt::red);
    default:
        return QVariant();
    }
}

bool MatrixModel::setHeaderData(
    int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (d_isResetting || role != Qt::EditRole || !d_baseDataset)
        return false;
    Header &header = d_baseDataset->header(
        orientation == Qt::Horizontal ? BaseMatrix::column : BaseMatrix::row);
    if (section < 0 || section >= header.count(false))
        return false;
    header.setIdentifier(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool MatrixModel::insertIdentifiers(int position, int count, BaseMatrix::Orientation orientation)
{
    // A position equal to the count is allowed and appends: with 5 rows, 5 is accepted and 6
    // refused.
    if (d_isResetting || !d_baseDataset || count < 1 || position < 0
        || position > d_baseDataset->header(orientation).count(false))
        return false;
    // Qt expects the last new position, not the one after it: 3 rows inserted at 2 are announced
    // as 2 to 4. The call must come before the dataset changes, and its matching end call after.
    if (orientation == BaseMatrix::row)
        beginInsertRows(QModelIndex(), position, position + count - 1);
    else
        beginInsertColumns(QModelIndex(), position, position + count - 1);
    // Qt's insert calls give only a count, so the new vectors get random identifiers, which
    // setHeaderData can replace later.
    QStringList identifiers;
    identifiers.reserve(count);
    for (int i = 0; i < count; ++i)
        identifiers << Header::randomIdentifier(10);
    d_baseDataset->insertVectors(position, identifiers, orientation);
    if (orientation == BaseMatrix::row)
        endInsertRows();
    else
        endInsertColumns();
    return true;
}

bool MatrixModel::removeIdentifiers(int position, int count, BaseMatrix::Orientation orientation)
{
    if (d_isResetting || !d_baseDataset || count < 1 || position < 0)
        return false;
    // A removal at 4 with a count of 3 becomes the list 4, 5, 6.
    QList<int> positions;
    positions.reserve(count);
    for (int i = 0; i < count; ++i)
        positions << position + i;
    // Checked before beginRemoveRows or beginRemoveColumns, because a removal once announced has
    // to be carried out and ended; returning in between would leave the views out of step.
    if (!d_baseDataset->header(orientation).areIndexesValid(positions))
        return false;
    if (orientation == BaseMatrix::row)
        beginRemoveRows(QModelIndex(), position, position + count - 1);
    else
        beginRemoveColumns(QModelIndex(), position, position + count - 1);
    d_baseDataset->removeVectors(positions, orientation);
    if (orientation == BaseMatrix::row)
        endRemoveRows();
    else
        endRemoveColumns();
    return true;
}

bool MatrixModel::insertRows(int row, int count, const QModelIndex &parent)
{
    return !parent.isValid() && insertIdentifiers(row, count, BaseMatrix::row);
}

bool MatrixModel::insertColumns(int column, int count, const QModelIndex &parent)
{
    return !parent.isValid() && insertIdentifiers(column, count, BaseMatrix::column);
}

bool MatrixModel::removeRows(int row, int count, const QModelIndex &parent)
{
    return !parent.isValid() && removeIdentifiers(row, count, BaseMatrix::row);
}

bool MatrixModel::removeColumns(int column, int count, const QModelIndex &parent)
{
    return !parent.isValid() && removeIdentifiers(column, count, BaseMatrix::column);
}

Qt::ItemFlags MatrixModel::flags(const QModelIndex &index) const
{
    if (!isValidCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = DatasetTableModel::flags(index);
    // Editing is offered under the same flag that setData checks, so a read-only model never opens
    // an editor that could not store its value.
    if (!d_readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

void MatrixModel::setSelectionStatus(int index, bool status, BaseMatrix::Orientation orientation)
{
    if (d_isResetting || !d_baseDataset)
        return;
    Header &header = d_baseDataset->header(orientation);
    if (index < 0 || index >= header.count(false))
        return;
    header.setSelectionStatus(index, status);
    // Qt calls the header beside the rows vertical, so the row orientation maps to Qt::Vertical.
    // The signal makes the views fetch the section's colour again.
    emit headerDataChanged(
        orientation == BaseMatrix::row ? Qt::Vertical : Qt::Horizontal, index, index);
}

