#ifndef EDITORTREE_H
#define EDITORTREE_H

// Reading the appearance editor's tree as a user sees it: row labels in column 0 and the editor
// widget in column 1. An item whose rows wait for its expansion, or whose editor waits for its
// row to be shown, is built as expanding and showing it would.

#include "appearanceeditoritem.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

inline void buildDeferred(const QTreeWidgetItem *item)
{
    if (auto *editorItem
        = dynamic_cast<AppearanceEditorItem *>(const_cast<QTreeWidgetItem *>(item)))
        editorItem->buildDeferredRows();
}

inline void placeDeferred(QTreeWidgetItem *item)
{
    if (auto *editorItem = dynamic_cast<AppearanceEditorItem *>(item))
        editorItem->placeDeferredEditor();
}

// Builds every row of the tree that waits, as expanding each item and looking at each row would.
inline void buildEveryRow(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> stack;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        stack.append(tree->topLevelItem(i));
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        buildDeferred(item);
        placeDeferred(item);
        for (int i = 0; i < item->childCount(); ++i)
            stack.append(item->child(i));
    }
}

inline QStringList rowLabels(const QTreeWidgetItem *item)
{
    buildDeferred(item);
    QStringList labels;
    for (int i = 0; i < item->childCount(); ++i)
        labels.append(item->child(i)->text(0));
    return labels;
}

// The first child row with the label, or null.
inline QTreeWidgetItem *row(const QTreeWidgetItem *item, const QString &label)
{
    buildDeferred(item);
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == label)
            return item->child(i);
    return nullptr;
}

// The editor of a row given by a path of labels below the item, or of the item itself for an
// empty path; null if the path or the editor is missing or of another kind.
template <typename Editor>
Editor *editorAt(QTreeWidgetItem *item, const QStringList &path = QStringList())
{
    QTreeWidgetItem *current = item;
    for (const QString &label : path)
        current = current ? row(current, label) : nullptr;
    if (!current || !current->treeWidget())
        return nullptr;
    placeDeferred(current);
    return qobject_cast<Editor *>(current->treeWidget()->itemWidget(current, 1));
}

#endif // EDITORTREE_H
