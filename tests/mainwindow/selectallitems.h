#ifndef SELECTALLITEMS_H
#define SELECTALLITEMS_H

#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"

#include <QMimeData>

#include <memory>

// Moves every item of the selector to its selected side, as a user's drag of all of them does.
inline void selectAllItems(ItemsSelectorBuildingBlockWidget *selector)
{
    ItemSelectorModel *from = selector->notSelectedModel();
    QModelIndexList indexes;
    for (int row = 0; row < from->rowCount(); ++row)
        indexes.append(from->index(row));
    std::unique_ptr<QMimeData> data(from->mimeData(indexes));
    selector->selectedModel()->dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex());
    from->removeRows(0, from->rowCount());
}

#endif // SELECTALLITEMS_H
