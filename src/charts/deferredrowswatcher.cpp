#include "deferredrowswatcher.h"

#include "appearanceeditoritem.h"

#include <QEvent>
#include <QHash>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

DeferredRowsWatcher::DeferredRowsWatcher(QTreeWidget *tree)
    : QObject(tree)
    , d_tree(tree)
{
    connect(tree, &QTreeWidget::itemExpanded, this, &DeferredRowsWatcher::noteExpanded);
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
    // Expansions first, so that an item expanded alone is not taken for one of a sweep.
    buildExpandedAlone();
    const int height = d_tree->viewport()->height();
    for (QTreeWidgetItem *item = d_tree->itemAt(0, 0); item; item = d_tree->itemBelow(item)) {
        if (d_tree->visualItemRect(item).top() >= height)
            break;
        auto *editorItem = dynamic_cast<AppearanceEditorItem *>(item);
        if (!editorItem)
            continue;
        // Expanded by a sweep over the tree, the item waited until shown; its rows open as the
        // others did.
        if (editorItem->isExpanded() && editorItem->rowsDeferred()) {
            editorItem->buildDeferredRows();
            expandRows(editorItem);
        }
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

void DeferredRowsWatcher::noteExpanded(QTreeWidgetItem *item)
{
    // Never built here: expandAll emits while it lays the tree out, and rows inserted then make
    // the view lay out again under its own feet.
    d_expanded.insert(item);
    auto *editorItem = dynamic_cast<AppearanceEditorItem *>(item);
    if (editorItem && editorItem->rowsDeferred())
        d_expandedWaiting.append(editorItem);
    if (d_expansionsQueued)
        return;
    d_expansionsQueued = true;
    QMetaObject::invokeMethod(this, &DeferredRowsWatcher::buildShownRows, Qt::QueuedConnection);
}

void DeferredRowsWatcher::buildExpandedAlone()
{
    if (!d_expansionsQueued)
        return;
    d_expansionsQueued = false;
    QSet<const QTreeWidgetItem *> expanded;
    expanded.swap(d_expanded);
    QVector<QPointer<AppearanceEditorItem>> waiting;
    waiting.swap(d_expandedWaiting);
    const auto stillWaits = [](const QPointer<AppearanceEditorItem> &item) {
        return item && item->isExpanded() && item->rowsDeferred();
    };
    const auto parentOf = [](AppearanceEditorItem *item) {
        return static_cast<const QTreeWidgetItem *>(static_cast<QTreeWidgetItem *>(item)->parent());
    };

    // The star key, expandAll and their kin expand thousands of sibling series, sets or slices
    // at once: those wait until they come into view.
    QHash<const QTreeWidgetItem *, int> expandedSiblings;
    for (const QPointer<AppearanceEditorItem> &item : waiting)
        if (stillWaits(item))
            ++expandedSiblings[parentOf(item)];
    for (const QPointer<AppearanceEditorItem> &item : waiting) {
        if (!stillWaits(item) || expandedSiblings.value(parentOf(item)) > 1)
            continue;
        item->buildDeferredRows();
        // Rows expanded off the item's own path mean a sweep over the tree: its rows open too.
        int onPath = 0;
        for (const QTreeWidgetItem *row = item; row; row = row->parent())
            onPath += expanded.contains(row) ? 1 : 0;
        if (expanded.size() > onPath)
            expandRows(item);
    }
}

void DeferredRowsWatcher::expandRows(QTreeWidgetItem *item)
{
    // Unsignalled, so that the items among the rows are not built here but when shown.
    const QSignalBlocker blocker(d_tree);
    QVector<QTreeWidgetItem *> stack { item };
    while (!stack.isEmpty()) {
        QTreeWidgetItem *row = stack.takeLast();
        for (int i = 0; i < row->childCount(); ++i) {
            QTreeWidgetItem *child = row->child(i);
            if (child->childCount() > 0
                || child->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) {
                child->setExpanded(true);
                stack.append(child);
            }
        }
    }
}
