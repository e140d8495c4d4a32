#ifndef SELECTINSELECTOR_H
#define SELECTINSELECTOR_H

#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"

#include <QMimeData>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// Moves rows of one list of an items selector to the end of the other, as a view's move drop
// does: the payload arrives first, then the dragged rows leave.
inline void moveSelectorRows(ItemSelectorModel *from, QList<int> rows, ItemSelectorModel *to)
{
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(from->index(row));
    std::unique_ptr<QMimeData> data(from->mimeData(indexes));
    QVERIFY(to->dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        QVERIFY(from->removeRows(row, 1));
}

// Selects the given rows of the not-selected list, in that order.
inline void selectRows(ItemsSelectorBuildingBlockWidget *selector, const QList<int> &rows)
{
    moveSelectorRows(selector->notSelectedModel(), rows, selector->selectedModel());
}

// Moves the given rows of the selected list back.
inline void deselectRows(ItemsSelectorBuildingBlockWidget *selector, const QList<int> &rows)
{
    moveSelectorRows(selector->selectedModel(), rows, selector->notSelectedModel());
}

#endif // SELECTINSELECTOR_H
