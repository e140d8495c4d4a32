#include "deferredrowswatcher.h"

#include "appearanceeditoritem.h"

#include <QEvent>
#include <QTimer>
#include <QTreeWidget>

DeferredRowsWatcher::DeferredRowsWatcher(QTreeWidget *tree)
    : QObject(tree)
    , d_tree(tree)
{
    connect(tree, &QTreeWidget::itemExpanded, this, &DeferredRowsWatcher::buildExpanded);
    tree->viewport()->installEventFilter(this);
}

DeferredRowsWatcher *DeferredRowsWatcher::watch(QTreeWidget *tree)
{
    if (auto *watcher
        = tree->findChild<DeferredRowsWatcher *>(QString(), Qt::FindDirectChildrenOnly))
        return watcher;
    return new DeferredRowsWatcher(tree);
}

void DeferredRowsWatcher::buildShownRows()
{
    d_placementQueued = false;
    const int height = d_tree->viewport()->height();
    for (QTreeWidgetItem *item = d_tree->itemAt(0, 0); item; item = d_tree->itemBelow(item)) {
        if (d_tree->visualItemRect(item).top() >= height)
            break;
        auto *editorItem = dynamic_cast<AppearanceEditorItem *>(item);
        if (!editorItem)
            continue;
        // Expanded with the others by Expand all, the item waited until shown.
        if (editorItem->isExpanded())
            editorItem->buildDeferredRows();
        editorItem->placeDeferredEditor();
    }
}

bool DeferredRowsWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Not while the viewport paints: placing an editor changes the view's layout.
    if (event->type() == QEvent::Paint && !d_placementQueued) {
        d_placementQueued = true;
        QTimer::singleShot(0, this, &DeferredRowsWatcher::buildShownRows);
    }
    return QObject::eventFilter(watched, event);
}

void DeferredRowsWatcher::buildExpanded(QTreeWidgetItem *item)
{
    if (auto *editorItem = dynamic_cast<AppearanceEditorItem *>(item))
        editorItem->buildDeferredRows();
}
