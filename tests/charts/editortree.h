#ifndef EDITORTREE_H
#define EDITORTREE_H

// Reading the appearance editor's tree as a user sees it: row labels in column 0 and the editor
// widget in column 1.

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

inline QStringList rowLabels(const QTreeWidgetItem *item)
{
    QStringList labels;
    for (int i = 0; i < item->childCount(); ++i)
        labels.append(item->child(i)->text(0));
    return labels;
}

// The first child row with the label, or null.
inline QTreeWidgetItem *row(const QTreeWidgetItem *item, const QString &label)
{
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
    return qobject_cast<Editor *>(current->treeWidget()->itemWidget(current, 1));
}

#endif // EDITORTREE_H
