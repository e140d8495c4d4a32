#include "appearanceeditoritem.h"

#include "deferredrowswatcher.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QValidator>
#include <QWidget>

namespace {
// Long enough to type a few digits, short enough to see the chart follow without pressing Enter.
const int typingPauseMs = 500;
// Items are made in the GUI thread only.
int joiningScopes = 0;
} // namespace

JoiningWatchedTree::JoiningWatchedTree()
{
    ++joiningScopes;
}

JoiningWatchedTree::~JoiningWatchedTree()
{
    --joiningScopes;
}

bool JoiningWatchedTree::active()
{
    return joiningScopes > 0;
}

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

bool AppearanceEditorItem::rowsDeferred() const
{
    return false;
}

void AppearanceEditorItem::buildDeferredRows()
{
}

void AppearanceEditorItem::placeDeferredEditor()
{
}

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

bool watchDeferredRows(QTreeWidget *tree)
{
    if (!tree)
        return false;
    DeferredRowsWatcher::watch(tree);
    return true;
}

void applyTypedValueAfterPause(QAbstractSpinBox *spinBox)
{
    spinBox->setKeyboardTracking(false);
    auto *lineEdit = spinBox->findChild<QLineEdit *>();
    if (!lineEdit)
        return;
    auto *pause = new QTimer(spinBox);
    pause->setSingleShot(true);
    pause->setInterval(typingPauseMs);
    QObject::connect(lineEdit, &QLineEdit::textEdited, pause, qOverload<>(&QTimer::start));
    QObject::connect(spinBox, &QAbstractSpinBox::editingFinished, pause, &QTimer::stop);
    // A text the box would correct (empty, a lone sign) waits for more typing rather than snap
    // back under the user's hands.
    QObject::connect(pause, &QTimer::timeout, spinBox, [spinBox, lineEdit] {
        QString text = lineEdit->text();
        int position = lineEdit->cursorPosition();
        if (spinBox->validate(text, position) == QValidator::Acceptable)
            spinBox->interpretText();
    });
}
