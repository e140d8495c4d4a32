#ifndef DEFERREDROWSWATCHER_H
#define DEFERREDROWSWATCHER_H

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>

class AppearanceEditorItem;
class QEvent;
class QTreeWidget;
class QTreeWidgetItem;

// Watches an appearance editor tree for the rows that the user opens: an item's deferred rows are
// built once it is expanded alone, or when it is painted in the viewport expanded, and the
// deferred editor of a row is placed once the row is painted. It lives as a child of the tree.
class DeferredRowsWatcher : public QObject
{
    Q_OBJECT

public:
    // The tree's watcher, made on first use.
    static DeferredRowsWatcher *watch(QTreeWidget *tree);

    // Builds the items expanded alone since the event loop last ran; then, of the rows that the
    // viewport shows now, builds the deferred rows of those expanded and places the deferred
    // editors.
    void buildShownRows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DeferredRowsWatcher(QTreeWidget *tree);

    void noteExpanded(QTreeWidgetItem *item);
    // Of the items expanded since the event loop last ran, builds each that no sibling was
    // expanded with.
    void buildExpandedAlone();
    // Expands every row below the item that has rows or waits for them, as a sweep over the tree
    // would have; the items among them wait until shown.
    void expandRows(QTreeWidgetItem *item);

    QTreeWidget *d_tree;
    bool d_placementQueued = false;
    bool d_expansionsQueued = false;
    // The rows expanded since the event loop last ran, only compared: a row may be gone since.
    QSet<const QTreeWidgetItem *> d_expanded;
    QVector<QPointer<AppearanceEditorItem>> d_expandedWaiting;
};

#endif // DEFERREDROWSWATCHER_H
