#ifndef ITEMSSELECTORBUILDINGBLOCKWIDGET_H
#define ITEMSSELECTORBUILDINGBLOCKWIDGET_H

#include "pairofqstringlistandintlist.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class BaseDialog;
class ItemSelectorModel;
class Ui_ItemsSelectorBuildingBlockWidget;

class ItemsSelectorBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    ItemsSelectorBuildingBlockWidget(BaseDialog *dialog, const QString &identifier,
        const QString &label, const QStringList &identifiers, const QList<int> &numbers);
    ~ItemsSelectorBuildingBlockWidget() override;

    void setItemsIdentifier(const QStringList &identifiers);
    void setItemsIdentifierAndNumber(const QStringList &identifiers, const QList<int> &numbers);
    void setItemsIdentifierAndNumber(const PairOfQStringListAndIntList &items);
    void clear();
    PairOfQStringListAndIntList &selectedItemsIdentifierAndNumber();

    // One line under the lists, for what the block could not take (an empty line hides it).
    // Entries the room under the address-space limit cannot hold are refused with such a line.
    void showLine(const QString &line);
    QString shownLine() const;

    // The two list models, for dialogs and tests that need more than the selected pairs.
    ItemSelectorModel *notSelectedModel() const;
    ItemSelectorModel *selectedModel() const;

    // Keeps the stored entries that are among the given items (same identifier and number, each
    // given item used once, stored order kept) and appends the given items that neither stored
    // list placed to the not-selected side, in the given order.
    static void reconcileWithItems(const PairOfQStringListAndIntList &items,
        PairOfQStringListAndIntList &notSelected, PairOfQStringListAndIntList &selected);

signals:
    void selectionChanged(
        QStringList selectedItemsIdentifier, QStringList notSelectedItemsIdentifier);

private:
    void emitSelectionChanged();
    bool admit(qint64 entries, qint64 newBytes);

    Ui_ItemsSelectorBuildingBlockWidget *ui;
    QString d_identifierForSettings;
    bool d_hasItems;
    ItemSelectorModel *d_itemSelectorModel_notSelected;
    ItemSelectorModel *d_itemSelectorModel_selected;
};

#endif // ITEMSSELECTORBUILDINGBLOCKWIDGET_H
