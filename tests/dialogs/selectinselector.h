#ifndef SELECTINSELECTOR_H
#define SELECTINSELECTOR_H

#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QListView>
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

// Ctrl+A in the left view and a drop of its selection onto the right view, then the dragged rows
// leave the left list as the source view removes them after a move.
inline void moveAllAsTheViewsDo(ItemsSelectorBuildingBlockWidget *selector)
{
    auto *left = selector->findChild<QListView *>(QStringLiteral("listView_notSelected"));
    auto *right = selector->findChild<QListView *>(QStringLiteral("listView_selected"));
    left->setFocus();
    QTest::keyClick(left, Qt::Key_A, Qt::ControlModifier);
    const std::unique_ptr<QMimeData> data(
        left->model()->mimeData(left->selectionModel()->selectedIndexes()));
    const QPoint position = right->viewport()->rect().center();
    QDragEnterEvent enter(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(right->viewport(), &enter);
    QDropEvent drop(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(right->viewport(), &drop);
    if (!drop.isAccepted() || drop.dropAction() != Qt::MoveAction)
        return;
    const QItemSelection selection = left->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection)
        left->model()->removeRows(range.top(), range.height(), range.parent());
}

#endif // SELECTINSELECTOR_H
