#ifndef ITEMSELECTORMODEL_H
#define ITEMSELECTORMODEL_H

#include "pairofqstringlistandintlist.h"

#include <QAbstractListModel>
#include <QString>

class QMimeData;

// A flat list of (identifier, number) entries that moves its entries by drag and drop under a
// MIME type of its own block identifier.
class ItemSelectorModel : public QAbstractListModel
{
public:
    ItemSelectorModel(QObject *parent, const QString &identifier);
    ~ItemSelectorModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setItemsIdentifierAndNumber(const QStringList &identifiers, const QList<int> &numbers);
    void setItemsIdentifier(const QStringList &identifiers);
    void clear();
    PairOfQStringListAndIntList &itemsIdentifierAndNumber();

    QString mimeType() const;

private:
    PairOfQStringListAndIntList d_itemsIdentifierAndNumber;
    QString d_identifier;
};

#endif // ITEMSELECTORMODEL_H
