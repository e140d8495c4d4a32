#ifndef APPEARANCEEDITORITEM_H
#define APPEARANCEEDITORITEM_H

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QList>
#include <QObject>
#include <QSpinBox>
#include <QString>
#include <QTreeWidgetItem>

class QAbstractSpinBox;
class QTreeWidget;
class QWidget;

// A row of the plot appearance editor's tree that has slots of its own: the chart object items
// and the brush, pen and margins value items.
class AppearanceEditorItem : public QObject, public QTreeWidgetItem
{
    Q_OBJECT

public:
    explicit AppearanceEditorItem(QTreeWidget *parent);
    explicit AppearanceEditorItem(QTreeWidgetItem *parent);
    ~AppearanceEditorItem() override;

    // Whether the item's rows wait for its first expansion.
    virtual bool rowsDeferred() const;
    // Builds the rows that wait for the first expansion, and places the editor of the item's own
    // row that waits for the row to be shown; each does nothing once done or with nothing waiting.
    virtual void buildDeferredRows();
    virtual void placeDeferredEditor();

protected:
    // Deletes every row below the item, the editor in its own value column and its label, so
    // that it is as an item built without a target.
    void clearRows();
};

// A row with the label in column 0 and the editor in column 1. The editor must have been
// filled and connected already; the tree that the parent belongs to takes it over.
QTreeWidgetItem *addEditorRow(QTreeWidgetItem *parent, const QString &label, QWidget *editor);

// A row that only carries a label and groups further rows.
QTreeWidgetItem *addGroupRow(QTreeWidgetItem *parent, const QString &label);

// Puts the editor into column 1 of an existing row, for items that edit their own label.
void placeEditor(QTreeWidgetItem *row, QWidget *editor);

// A typed number reaches the target when editing finishes or after a short pause in typing, not
// at every keystroke, since each change restyles and repaints the whole chart. Steps by arrow,
// wheel or a program's setValue still apply at once.
void applyTypedValueAfterPause(QAbstractSpinBox *spinBox);

// Rows with the common editors, each filled before it is connected to the receiver's slot.
template <typename Receiver>
QCheckBox *addCheckBoxRow(QTreeWidgetItem *parent, const QString &label, bool checked,
    Receiver *receiver, void (Receiver::*slot)(bool))
{
    auto *checkBox = new QCheckBox;
    checkBox->setChecked(checked);
    QObject::connect(checkBox, &QCheckBox::toggled, receiver, slot);
    addEditorRow(parent, label, checkBox);
    return checkBox;
}

// Qt's default range of 0 to 99: it limits what is shown, not the value the target keeps.
template <typename Receiver>
QSpinBox *addSpinBoxRow(QTreeWidgetItem *parent, const QString &label, int value,
    Receiver *receiver, void (Receiver::*slot)(int))
{
    auto *spinBox = new QSpinBox;
    spinBox->setValue(value);
    applyTypedValueAfterPause(spinBox);
    QObject::connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), receiver, slot);
    addEditorRow(parent, label, spinBox);
    return spinBox;
}

template <typename Receiver>
QSpinBox *addSpinBoxRow(QTreeWidgetItem *parent, const QString &label, int minimum, int maximum,
    int value, Receiver *receiver, void (Receiver::*slot)(int))
{
    auto *spinBox = new QSpinBox;
    spinBox->setRange(minimum, maximum);
    spinBox->setValue(value);
    applyTypedValueAfterPause(spinBox);
    QObject::connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), receiver, slot);
    addEditorRow(parent, label, spinBox);
    return spinBox;
}

// Two decimals and a step of 0.01 in the given range; the slot takes a double or a const
// reference to one.
template <typename Receiver, typename Value>
QDoubleSpinBox *addDoubleSpinBoxRow(QTreeWidgetItem *parent, const QString &label, double minimum,
    double maximum, double value, Receiver *receiver, void (Receiver::*slot)(Value))
{
    auto *spinBox = new QDoubleSpinBox;
    spinBox->setRange(minimum, maximum);
    spinBox->setDecimals(2);
    spinBox->setSingleStep(0.01);
    spinBox->setValue(value);
    applyTypedValueAfterPause(spinBox);
    QObject::connect(spinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), receiver, slot);
    addEditorRow(parent, label, spinBox);
    return spinBox;
}

// Makes the tree build deferred rows when expanded and place deferred editors when shown; false
// without a tree.
bool watchDeferredRows(QTreeWidget *tree);

// While one lives, the items built when shown that are made without a parent wait as in a watched
// tree: they are about to join one.
class JoiningWatchedTree
{
public:
    JoiningWatchedTree();
    ~JoiningWatchedTree();
    JoiningWatchedTree(const JoiningWatchedTree &) = delete;
    JoiningWatchedTree &operator=(const JoiningWatchedTree &) = delete;

    static bool active();
};

// Thousands of series, sets or slices: made by make(parent, i) for i from 0, then added under the
// parent in one insertion when its tree is watched, so that the tree lays itself out once, not
// once a row. Outside a tree each is made under the parent and built at once.
template <typename Make> void addItemsBuiltWhenShown(QTreeWidgetItem *parent, int count, Make make)
{
    if (!watchDeferredRows(parent->treeWidget())) {
        for (int i = 0; i < count; ++i)
            make(parent, i);
        return;
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(count);
    {
        const JoiningWatchedTree joining;
        for (int i = 0; i < count; ++i)
            items.append(make(nullptr, i));
    }
    parent->addChildren(items);
}

inline bool hasTarget(const QObject *target)
{
    return target != nullptr;
}

template <typename T> bool hasTarget(const QList<T *> &targets)
{
    return !targets.isEmpty();
}

// An item bound to a chart object (or a list of them) that it edits in place but does not own.
// A subclass builds its rows in initialize and the editor of its own row, if it has one, in
// placeOwnEditor; its constructors call build, or buildWhenShown, once their own members are set.
template <typename Target> class ObjectTreeWidgetItem : public AppearanceEditorItem
{
public:
    bool rowsDeferred() const override
    {
        return d_rowsDeferred;
    }

    void buildDeferredRows() override
    {
        if (!d_rowsDeferred)
            return;
        d_rowsDeferred = false;
        setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        placeDeferredEditor();
        initialize(text(0));
        d_built = true;
    }

    void placeDeferredEditor() override
    {
        if (!d_editorDeferred)
            return;
        d_editorDeferred = false;
        placeOwnEditor();
    }

protected:
    ObjectTreeWidgetItem(QTreeWidget *parent, const Target &target)
        : AppearanceEditorItem(parent)
        , d_target(target)
        , d_built(false)
    {
    }
    ObjectTreeWidgetItem(QTreeWidgetItem *parent, const Target &target)
        : AppearanceEditorItem(parent)
        , d_target(target)
        , d_built(false)
    {
    }

    virtual void initialize(const QString &label) = 0;
    virtual void placeOwnEditor()
    {
    }

    void build(const QString &label)
    {
        if (!hasTarget(d_target))
            return;
        setText(0, label);
        placeOwnEditor();
        initialize(label);
        d_built = true;
    }

    // For items of which a chart may hold thousands: the label shows at once, the rows are built
    // when the item is first expanded and its own editor when its row is first shown. Outside a
    // tree nothing would expand or show it, so it is built at once.
    void buildWhenShown(const QString &label)
    {
        if (!hasTarget(d_target))
            return;
        if (!watchDeferredRows(treeWidget()) && !JoiningWatchedTree::active()) {
            build(label);
            return;
        }
        setText(0, label);
        d_rowsDeferred = true;
        d_editorDeferred = true;
        setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }

    // Built at once, like an item constructed for the target; without a target the item is left
    // empty, as one constructed without.
    void retarget(const QString &label, const Target &target)
    {
        d_target = target;
        clearRows();
        d_built = false;
        d_rowsDeferred = false;
        d_editorDeferred = false;
        setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        build(label);
    }

    Target d_target;
    bool d_built;
    bool d_rowsDeferred = false;
    bool d_editorDeferred = false;
};

#endif // APPEARANCEEDITORITEM_H
