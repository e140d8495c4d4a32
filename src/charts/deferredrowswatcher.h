#ifndef DEFERREDROWSWATCHER_H
#define DEFERREDROWSWATCHER_H

#include <QObject>

class QEvent;
class QTreeWidget;
class QTreeWidgetItem;

// Watches an appearance editor tree for the rows that the user opens: an item's deferred rows are
// built when it is expanded, or when it is painted in the viewport expanded, and the deferred
// editor of a row is placed once the row is painted. It lives as a child of the tree.
class DeferredRowsWatcher : public QObject
{
    Q_OBJECT

public:
    // The tree's watcher, made on first use.
    static DeferredRowsWatcher *watch(QTreeWidget *tree);

    // Of the rows that the viewport shows now, builds the deferred rows of those expanded and
    // places the deferred editors.
    void buildShownRows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DeferredRowsWatcher(QTreeWidget *tree);

    void buildExpanded(QTreeWidgetItem *item);

    QTreeWidget *d_tree;
    bool d_placementQueued = false;
};

#endif // DEFERREDROWSWATCHER_H
