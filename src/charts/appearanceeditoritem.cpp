#include "appearanceeditoritem.h"

#include <QTreeWidget>
#include <QWidget>

AppearanceEditorItem::AppearanceEditorItem(QTreeWidget *parent)
    : QObject(nullptr)
    , QTreeWidgetItem(parent, QTreeWidgetItem::Type)
{
}

AppearanceEditorItem::AppearanceEditorItem(QTreeWidgetItem *parent)
    : QObject(nullptr)
    , QTreeWidgetItem(parent, QTreeWidgetItem::Type)
{
}

AppearanceEditorItem::~AppearanceEditorItem() = default;

void AppearanceEditorItem::clearRows()
{
    // Deleting a row makes the tree drop the editors that it and its children held.
    qDeleteAll(takeChildren());
    if (QTreeWidget *tree = treeWidget())
        tree->removeItemWidget(this, 1);
    setText(0, QString());
}

QTreeWidgetItem *addEditorRow(QTreeWidgetItem *parent, const QString &label, QWidget *editor)
{
    auto *row = new QTreeWidgetItem(parent, QStringList(label));
    placeEditor(row, editor);
    return row;
}

QTreeWidgetItem *addGroupRow(QTreeWidgetItem *parent, const QString &label)
{
    return new QTreeWidgetItem(parent, QStringList(label));
}

void placeEditor(QTreeWidgetItem *row, QWidget *editor)
{
    // Items are built from the top of a tree down, so the row knows its tree. Outside a tree
    // the editor stays alive and unowned rather than leave the item a dangling pointer.
    if (QTreeWidget *tree = row->treeWidget())
        tree->setItemWidget(row, 1, editor);
}
