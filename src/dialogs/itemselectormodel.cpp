#include "itemselectormodel.h"

#include <QByteArray>
#include <QDataStream>
#include <QMimeData>

ItemSelectorModel::ItemSelectorModel(QObject *parent, const QString &identifier)
    : QAbstractListModel(parent)
    , d_identifier(identifier)
{
}

ItemSelectorModel::~ItemSelectorModel() = default;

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

void ItemSelectorModel::setItemsIdentifierAndNumber(
    const QStringList &identifiers, const QList<int> &numbers)
{
    beginResetModel();
    d_itemsIdentifierAndNumber.first = identifiers;
    d_itemsIdentifierAndNumber.second = numbers;
    // Every entry needs a number; a short list is completed by position.
    while (d_itemsIdentifierAndNumber.second.count() < identifiers.count())
        d_itemsIdentifierAndNumber.second.append(d_itemsIdentifierAndNumber.second.count());
    while (d_itemsIdentifierAndNumber.second.count() > identifiers.count())
        d_itemsIdentifierAndNumber.second.removeLast();
    endResetModel();
}

void ItemSelectorModel::setItemsIdentifier(const QStringList &identifiers)
{
    QList<int> numbers;
    numbers.reserve(identifiers.count());
    for (int i = 0; i < identifiers.count(); ++i)
        numbers.append(i);
    setItemsIdentifierAndNumber(identifiers, numbers);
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
