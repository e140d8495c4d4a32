#ifndef ITEMSELECTORMODEL_H
#define ITEMSELECTORMODEL_H

#include "pairofqstringlistandintlist.h"

#include <QAbstractListModel>
#include <QString>

#include <functional>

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

    // Both refuse entries the admission turns down and leave the list empty; false then.
    bool setItemsIdentifierAndNumber(const QStringList &identifiers, const QList<int> &numbers);
    bool setItemsIdentifier(const QStringList &identifiers);
    void clear();
    PairOfQStringListAndIntList &itemsIdentifierAndNumber();

    QString mimeType() const;

    // Asked before entries come in, by a fill or a drop, with their count and the bytes their
    // new identifiers take (none for a fill, which shares the caller's); false keeps them out
    // (a refused drop changes neither list).
    using Admission = std::function<bool(qint64 entries, qint64 newBytes)>;
    void setAdmission(Admission admission);

    // Whether that many entries, their new bytes and the views' layout of them fit in the
    // address space the limit (ulimit -v) leaves, with room for the window to go on; always
    // without a limit. Qt's views do not survive a failed allocation, so what does not fit is
    // kept out beforehand.
    static bool roomFor(qint64 entries, qint64 newBytes);

private:
    PairOfQStringListAndIntList d_itemsIdentifierAndNumber;
    QString d_identifier;
    Admission d_admission;
};

#endif // ITEMSELECTORMODEL_H
