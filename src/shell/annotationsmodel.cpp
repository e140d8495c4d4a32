/*
 * Presents the annotations of one dataset orientation as an editable table, reading from and
 * writing to the dataset directly without a copy of its own. Rows are positions in the
 * orientation's header and columns are positions in its label list, so a cell is found by turning
 * both positions into an identifier and a label. Each structural change checks its whole range
 * first and only then announces itself to the views, changes the dataset and closes the
 * announcement. While the base class flags a reset, or without a dataset, the table is empty and
 * refuses changes.
 */
#include "annotationsmodel.h"

#include <QColor>
#include <QSet>

AnnotationsModel::AnnotationsModel(QObject *parent, const QSharedPointer<BaseDataset> &baseDataset,
    BaseMatrix::Orientation orientation)
    : DatasetTableModel(parent, baseDataset)
    , d_orientation(orientation)
{
}

// A valid parent gets no rows because the table is flat, not a tree. The count takes in unselected
// identifiers as well: data() greys them, and hiding them is left to a proxy.
int AnnotationsModel::rowCount(const QModelIndex &parent) const
{
    if (d_isResetting || parent.isValid() || !d_baseDataset)
        return 0;
    return d_baseDataset->header(d_orientation).count(false);
}

int AnnotationsModel::columnCount(const QModelIndex &parent) const
{
    if (d_isResetting || parent.isValid() || !d_baseDataset)
        return 0;
    return d_baseDataset->annotations(d_orientation).labels().count();
}

// Bounds are checked against the dataset as it is now, since an index kept from before a removal
// may point past the end. An index of another model, such as a proxy's, is refused too: its row
// may mean a different identifier here.
bool AnnotationsModel::isValidCell(const QModelIndex &index) const
{
    if (d_isResetting || !d_baseDataset || !index.isValid() || index.model() != this)
        return false;
    return index.row() >= 0 && index.column() >= 0
        && index.row() < d_baseDataset->header(d_orientation).count(false)
        && index.column() < d_baseDataset->annotations(d_orientation).labels().count();
}

QVariant AnnotationsModel::data(const QModelIndex &index, int role) const
{
    if (!isValidCell(index))
        return QVariant();
    const Header &header = d_baseDataset->header(d_orientation);
    const Annotations &annotations = d_baseDataset->annotations(d_orientation);
    const QString &identifier = header.identifier(index.row());
    const QString &label = annotations.label(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return annotations.value(identifier, label);
    case Qt::EditRole:
        // Editors get the value as text whatever its stored type, while the display role above
        // passes the stored variant on.
        return QVariant(annotations.value(identifier, label).toString());
    case Qt::StatusTipRole:
        return QStringLiteral("identifier index %1, label index %2 - \"%3\", \"%4\"")
            .arg(index.row())
            .arg(index.column())
            .arg(identifier, label);
    // Grey text marks a cell whose identifier is not selected; the vertical header shows the same
    // state in red.
    case Qt::ForegroundRole:
        return header.isSelected(index.row()) ? QColor(Qt::black) : QColor(Qt::gray);
    default:
        return QVariant();
    }
}

// The value is stored under the identifier and label that the cell's positions stand for at this
// moment.
bool AnnotationsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (d_readOnly || role != Qt::EditRole || !isValidCell(index))
        return false;
    d_baseDataset->annotations(d_orientation)
        .setValue(d_baseDataset->header(d_orientation).identifier(index.row()),
            d_baseDataset->annotations(d_orientation).label(index.column()), value);
    // The empty role list tells views that any role may have changed, so both the displayed and
    // the edited value are read again.
    emit dataChanged(index, index, QVector<int>());
    return true;
}

// Vertical sections are identifiers and horizontal ones are labels. Each branch checks the section
// against its own count, as the two differ.
QVariant AnnotationsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (d_isResetting || !d_baseDataset || section < 0)
        return QVariant();
    if (orientation == Qt::Vertical) {
        const Header &header = d_baseDataset->header(d_orientation);
        if (section >= header.count(false))
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return header.identifier(section);
        case Qt::StatusTipRole:
            return QStringLiteral("identifier index %1").arg(section);
        case Qt::ForegroundRole:
            return header.isSelected(section) ? QColor(Qt::black) : QColor(Qt::red);
        default:
            return QVariant();
        }
    }
    const Annotations &annotations = d_baseDataset->annotations(d_orientation);
    if (section >= annotations.labels().count())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return annotations.label(section);
    case Qt::StatusTipRole:
        return QStringLiteral("label index %1").arg(section);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return QVariant();
    }
}

// Renames an identifier or a label. Out-of-range sections return early without a signal; past that
// point the signal is sent whatever the result.
bool AnnotationsModel::setHeaderData(
    int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (d_isResetting || role != Qt::EditRole || !d_baseDataset || section < 0)
        return false;
    bool result = false;
    if (orientation == Qt::Vertical) {
        Header &header = d_baseDataset->header(d_orientation);
        if (section >= header.count(false))
            return false;
        header.setIdentifier(section, value.toString());
        result = true;
    } else {
        Annotations &annotations = d_baseDataset->annotations(d_orientation);
        if (section >= annotations.labels().count())
            return false;
        // Unlike the identifier branch, which reports success itself, this one passes on whether
        // the annotations accepted the new label.
        result = annotations.setLabel(section, value.toString());
    }
    // Also after a refusal, so that an editor showing the rejected text is refreshed.
    emit headerDataChanged(orientation, section, section);
    return result;
}

// A row equal to the current count is allowed and appends. The new vectors go into the dataset
// itself, not just into its annotations.
bool AnnotationsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (d_isResetting || parent.isValid() || !d_baseDataset || count < 1 || row < 0
        || row > d_baseDataset->header(d_orientation).count(false))
        return false;
    // Qt expects the last new row, inclusive: three rows inserted at 2 are announced as 2 to 4.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    QStringList identifiers;
    identifiers.reserve(count);
    for (int i = 0; i < count; ++i)
        identifiers << Header::randomIdentifier(10);
    d_baseDataset->insertVectors(row, identifiers, d_orientation);
    endInsertRows();
    return true;
}

// Inserts columns under random labels, either all of them or none.
bool AnnotationsModel::insertColumns(int column, int count, const QModelIndex &parent)
{
    if (d_isResetting || parent.isValid() || !d_baseDataset || count < 1 || column < 0)
        return false;
    Annotations &annotations = d_baseDataset->annotations(d_orientation);
    if (column > annotations.labels().count())
        return false;
    const QStringList labels = Header::randomIdentifiers(10, count);
    QSet<QString> seen;
    // Labels must be unique, so each is compared with the existing ones and with those earlier in
    // this batch. This happens before beginInsertColumns(), because a begin call that is not
    // followed by its end call would leave views in an inconsistent state.
    for (const QString &label : labels) {
        if (annotations.containsLabel(label) || seen.contains(label))
            return false;
        seen.insert(label);
    }
    beginInsertColumns(QModelIndex(), column, column + count - 1);
    annotations.insertLabels(column, labels);
    endInsertColumns();
    return true;
}

// Removes whole vectors from the dataset, so their data goes along with their annotations.
bool AnnotationsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (d_isResetting || parent.isValid() || !d_baseDataset || count < 1 || row < 0)
        return false;
    QList<int> positions;
    positions.reserve(count);
    for (int i = 0; i < count; ++i)
        positions << row + i;
    // Covers the upper bound: with 4 identifiers, row 3 and count 2 give positions 3 and 4, and 4
    // is past the end. It has to come before beginRemoveRows(), which must not be left without its
    // end call.
    if (!d_baseDataset->header(d_orientation).areIndexesValid(positions))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    d_baseDataset->removeVectors(positions, d_orientation);
    endRemoveRows();
    return true;
}

bool AnnotationsModel::removeColumns(int column, int count, const QModelIndex &parent)
{
    if (d_isResetting || parent.isValid() || !d_baseDataset || count < 1 || column < 0)
        return false;
    Annotations &annotations = d_baseDataset->annotations(d_orientation);
    // With 5 labels, removing 2 from column 3 reaches exactly 5 and passes; removing 3 would reach
    // 6 and is refused.
    if (column + count > annotations.labels().count())
        return false;
    QList<int> positions;
    positions.reserve(count);
    for (int i = 0; i < count; ++i)
        positions << column + i;
    beginRemoveColumns(QModelIndex(), column, column + count - 1);
    annotations.removeLabels(positions);
    endRemoveColumns();
    return true;
}

// Offers editing under the same read-only condition that setData() checks, so views do not open an
// editor whose text would be refused.
Qt::ItemFlags AnnotationsModel::flags(const QModelIndex &index) const
{
    if (!isValidCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = DatasetTableModel::flags(index);
    if (!d_readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

BaseMatrix::Orientation AnnotationsModel::orientation() const
{
    return d_orientation;
}

