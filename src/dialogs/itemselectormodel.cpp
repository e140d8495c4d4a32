#include "itemselectormodel.h"

#include "resourcelimits.h"

#include <QByteArray>
#include <QDataStream>
#include <QMimeData>

ItemSelectorModel::ItemSelectorModel(QObject *parent, const QString &identifier)
    : QAbstractListModel(parent)
    , d_identifier(identifier)
{
}

ItemSelectorModel::~ItemSelectorModel() = default;

namespace {

// An entry's share of the lists (its identifier's slot and its number's) and of the views and
// the filter (rows of their layout and mapping), with room for the copies a filter makes.
constexpr qint64 BytesPerEntry = 64;
// What an identifier read from a drop adds beyond its UTF-16 units: its header and allocation.
constexpr qint64 BytesPerNewIdentifier = 48;
// Left for the window once the entries are in: its painting and the next events.
constexpr qint64 ReserveBytes = qint64(32) << 20;

} // namespace

bool ItemSelectorModel::roomFor(qint64 entries, qint64 newBytes)
{
    const quint64 limit = ResourceLimits::addressSpaceLimit();
    if (limit == 0)
        return true;
    const quint64 held = ResourceLimits::addressSpaceHeld();
    const quint64 needed = quint64(
        qMax<qint64>(0, entries) * BytesPerEntry + qMax<qint64>(0, newBytes) + ReserveBytes);
    return held < limit && needed <= limit - held;
}

void ItemSelectorModel::setAdmission(Admission admission)
{
    d_admission = std::move(admission);
}

QString ItemSelectorModel::mimeType() const
{
    return QStringLiteral("itemsIdentifierAndNumber_") + d_identifier;
}

int ItemSelectorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d_itemsIdentifierAndNumber.first.count();
}

QVariant ItemSelectorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= d_itemsIdentifierAndNumber.first.count())
        return QVariant();
    if (role == Qt::DisplayRole)
        return d_itemsIdentifierAndNumber.first.at(index.row());
    if (role == Qt::UserRole)
        return d_itemsIdentifierAndNumber.second.at(index.row());
    return QVariant();
}

Qt::ItemFlags ItemSelectorModel::flags(const QModelIndex &index) const
{
    if (index.isValid())
        return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

Qt::DropActions ItemSelectorModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList ItemSelectorModel::mimeTypes() const
{
    return QStringList(mimeType());
}

QMimeData *ItemSelectorModel::mimeData(const QModelIndexList &indexes) const
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.row() < d_itemsIdentifierAndNumber.first.count())
            rows.append(index.row());
    }
    stream << qint32(rows.count());
    for (int row : rows)
        stream << d_itemsIdentifierAndNumber.first.at(row)
               << qint32(d_itemsIdentifierAndNumber.second.at(row));

    auto *mimeData = new QMimeData;
    mimeData->setData(mimeType(), payload);
    return mimeData;
}

bool ItemSelectorModel::dropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (column > 0 || !data || !data->hasFormat(mimeType()))
        return false;

    if (row == -1)
        row = parent.isValid() ? parent.row() : rowCount();
    row = qBound(0, row, rowCount());

    // Read the whole payload first, so that the rows announced are the rows inserted even for a
    // payload whose count does not match its records.
    QByteArray payload = data->data(mimeType());
    QDataStream stream(&payload, QIODevice::ReadOnly);
    qint32 count = 0;
    stream >> count;
    // The identifiers read from the payload are new: its UTF-16 units, a header each.
    const qint64 records = qMax<qint64>(0, count);
    if (d_admission && !d_admission(records, payload.size() + records * BytesPerNewIdentifier))
        return false;
    QStringList identifiers;
    QList<int> numbers;
    while (!stream.atEnd()) {
        QString identifier;
        qint32 number = 0;
        stream >> identifier >> number;
        if (stream.status() != QDataStream::Ok)
            break;
        identifiers.append(identifier);
        numbers.append(number);
    }
    if (identifiers.isEmpty())
        return true;

    beginInsertRows(QModelIndex(), row, row + identifiers.count() - 1);
    for (int i = 0; i < identifiers.count(); ++i) {
        d_itemsIdentifierAndNumber.first.insert(row + i, identifiers.at(i));
        d_itemsIdentifierAndNumber.second.insert(row + i, numbers.at(i));
    }
    endInsertRows();
    return true;
}

bool ItemSelectorModel::removeRows(int row, int count, const QModelIndex &parent)
{
    Q_UNUSED(parent)
    if (count <= 0 || row < 0 || row + count > rowCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = row + count - 1; i >= row; --i) {
        d_itemsIdentifierAndNumber.first.removeAt(i);
        d_itemsIdentifierAndNumber.second.removeAt(i);
    }
    endRemoveRows();
    return true;
}

bool ItemSelectorModel::setItemsIdentifierAndNumber(
    const QStringList &identifiers, const QList<int> &numbers)
{
    // The identifiers are the caller's list, shared: only the entries' slots are new.
    if (d_admission && !d_admission(identifiers.count(), 0)) {
        clear();
        return false;
    }
    beginResetModel();
    d_itemsIdentifierAndNumber.first = identifiers;
    d_itemsIdentifierAndNumber.second = numbers;
    d_itemsIdentifierAndNumber.second.reserve(identifiers.count());
    // Every entry needs a number; a short list is completed by position.
    while (d_itemsIdentifierAndNumber.second.count() < identifiers.count())
        d_itemsIdentifierAndNumber.second.append(d_itemsIdentifierAndNumber.second.count());
    while (d_itemsIdentifierAndNumber.second.count() > identifiers.count())
        d_itemsIdentifierAndNumber.second.removeLast();
    endResetModel();
    return true;
}

bool ItemSelectorModel::setItemsIdentifier(const QStringList &identifiers)
{
    // The numbers are made in the fill, once the entries are let in.
    return setItemsIdentifierAndNumber(identifiers, QList<int>());
}

void ItemSelectorModel::clear()
{
    beginResetModel();
    d_itemsIdentifierAndNumber.first.clear();
    d_itemsIdentifierAndNumber.second.clear();
    endResetModel();
}

PairOfQStringListAndIntList &ItemSelectorModel::itemsIdentifierAndNumber()
{
    return d_itemsIdentifierAndNumber;
}
