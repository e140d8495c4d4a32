/*
 * Lets the user pick entries by dragging them between a not-selected and a selected list, with a
 * text field that filters the first. Each list has its own model, and both carry the same
 * identifier, so each accepts what is dragged from the other. The constructor fills them from the
 * given items, merged with the split stored in the settings, and the destructor stores the split
 * again. Before entries enter either model, admit() can refuse them and explain why in a line
 * under the lists. Row changes in the selected model are reported through selectionChanged.
 */
#include "itemsselectorbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"
#include "itemselectormodel.h"
#include "resourcelimits.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QVBoxLayout>

// Holds plain pointers only. The widgets are created with parents inside the form, so Qt deletes
// them with it.
class Ui_ItemsSelectorBuildingBlockWidget
{
public:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QFrame *line;
    QSplitter *splitter;
    QWidget *layoutWidget1;
    QHBoxLayout *horizontalLayout_filter;
    QLabel *label_filter;
    QLineEdit *lineEdit_filter;
    QWidget *layoutWidget2;
    QHBoxLayout *horizontalLayout_views;
    QListView *listView_notSelected;
    QListView *listView_selected;
    QLabel *label_message;

    static void setUpView(QListView *view)
    {
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setDefaultDropAction(Qt::MoveAction);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setUniformItemSizes(true);
    }

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("ItemsSelectorBuildingBlockWidget"));
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("Select items"));
        verticalLayout->addWidget(label);
        line = BuildingBlockParts::createLine(form);
        verticalLayout->addWidget(line);

        splitter = new QSplitter(Qt::Vertical, form);
        splitter->setObjectName(QStringLiteral("splitter"));

        layoutWidget1 = new QWidget(splitter);
        layoutWidget1->setObjectName(QStringLiteral("layoutWidget1"));
        horizontalLayout_filter = new QHBoxLayout(layoutWidget1);
        horizontalLayout_filter->setObjectName(QStringLiteral("horizontalLayout_filter"));
        horizontalLayout_filter->setSizeConstraint(QLayout::SetMinAndMaxSize);
        horizontalLayout_filter->setContentsMargins(0, 0, 0, 0);
        label_filter
            = BuildingBlockParts::createLabel(layoutWidget1, QStringLiteral("label_filter"),
                QStringLiteral("Filter"), BuildingBlockParts::greyStyleSheet());
        label_filter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        horizontalLayout_filter->addWidget(label_filter);
        lineEdit_filter = new QLineEdit(layoutWidget1);
        lineEdit_filter->setObjectName(QStringLiteral("lineEdit_filter"));
        lineEdit_filter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        horizontalLayout_filter->addWidget(lineEdit_filter);
        splitter->addWidget(layoutWidget1);

        layoutWidget2 = new QWidget(splitter);
        layoutWidget2->setObjectName(QStringLiteral("layoutWidget2"));
        horizontalLayout_views = new QHBoxLayout(layoutWidget2);
        horizontalLayout_views->setObjectName(QStringLiteral("horizontalLayout_views"));
        horizontalLayout_views->setContentsMargins(0, 0, 0, 0);
        listView_notSelected = new QListView(layoutWidget2);
        listView_notSelected->setObjectName(QStringLiteral("listView_notSelected"));
        listView_notSelected->setStyleSheet(QStringLiteral("color: rgb(153, 153, 153);"));
        setUpView(listView_notSelected);
        horizontalLayout_views->addWidget(listView_notSelected);
        listView_selected = new QListView(layoutWidget2);
        listView_selected->setObjectName(QStringLiteral("listView_selected"));
        setUpView(listView_selected);
        horizontalLayout_views->addWidget(listView_selected);
        splitter->addWidget(layoutWidget2);

        verticalLayout->addWidget(splitter);
        // Index 2 is the splitter, after the label (0) and the line (1); it takes the spare
        // height, so the message label added below keeps its own.
        verticalLayout->setStretch(2, 1);

        label_message = new QLabel(form);
        label_message->setObjectName(QStringLiteral("label_message"));
        label_message->setWordWrap(true);
        label_message->hide();
        verticalLayout->addWidget(label_message);
    }
};

namespace {

const QString groupSuffix = QStringLiteral("/itemsSelectorBuildingBlockWidget");

// Pairs identifiers with their positions when no numbers are given: three identifiers and an empty
// list yield 0, 1, 2. A non-empty list is returned as it is, even if its length differs from that
// of the identifiers.
QList<int> numbersFor(const QStringList &identifiers, const QList<int> &numbers)
{
    if (!numbers.isEmpty())
        return numbers;
    QList<int> counted;
    counted.reserve(identifiers.count());
    for (int i = 0; i < identifiers.count(); ++i)
        counted.append(i);
    return counted;
}

} // namespace

ItemsSelectorBuildingBlockWidget::ItemsSelectorBuildingBlockWidget(BaseDialog *dialog,
    const QString &identifier, const QString &label, const QStringList &identifiers,
    const QList<int> &numbers)
    : QWidget(dialog)
    , ui(new Ui_ItemsSelectorBuildingBlockWidget)
    , d_hasItems(false)
{
    ui->setupUi(this);
    ui->label->setText(label);
    // Without a dialog the prefix stays empty and the settings group is the suffix alone. With
    // one, the identifier keeps several blocks of the same dialog apart.
    if (dialog)
        d_identifierForSettings
            = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    ui->splitter->setStretchFactor(0, 0);
    ui->splitter->setStretchFactor(1, 1);

    d_itemSelectorModel_notSelected = new ItemSelectorModel(this, identifier);
    d_itemSelectorModel_selected = new ItemSelectorModel(this, identifier);
    // Installed before the first fill below, so the constructor's own items go through admit()
    // too.
    for (ItemSelectorModel *model :
        { d_itemSelectorModel_notSelected, d_itemSelectorModel_selected })
        model->setAdmission(
            [this](qint64 entries, qint64 newBytes) { return admit(entries, newBytes); });
    // The filter only hides rows in the view; the model keeps them, so hidden entries are still
    // stored and reported as not selected.
    auto *proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(d_itemSelectorModel_notSelected);
    proxy->setFilterCaseSensitivity(Qt::CaseSensitive);

    ui->listView_notSelected->setModel(proxy);
    ui->listView_selected->setModel(d_itemSelectorModel_selected);
    connect(ui->lineEdit_filter, &QLineEdit::textChanged, proxy,
        &QSortFilterProxyModel::setFilterWildcard);

    // Set only here: a block built without identifiers neither reads nor writes stored lists, even
    // when a setter fills it later. Its splitter state persists regardless.
    d_hasItems = !identifiers.isEmpty();

    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    if (settings.contains(QStringLiteral("splitter/state")))
        ui->splitter->restoreState(settings.value(QStringLiteral("splitter/state")).toByteArray());
    if (d_hasItems) {
        const PairOfQStringListAndIntList items(identifiers, numbersFor(identifiers, numbers));
        // Both lists must be stored; with either missing, all given items start on the
        // not-selected side.
        if (settings.contains(QStringLiteral("itemsNotSelected"))
            && settings.contains(QStringLiteral("itemsSelected"))) {
            auto notSelected = settings.value(QStringLiteral("itemsNotSelected"))
                                   .value<PairOfQStringListAndIntList>();
            auto selected = settings.value(QStringLiteral("itemsSelected"))
                                .value<PairOfQStringListAndIntList>();
            // The stored lists may come from another dataset; only given items may come back.
            reconcileWithItems(items, notSelected, selected);
            d_itemSelectorModel_notSelected->setItemsIdentifierAndNumber(
                notSelected.first, notSelected.second);
            d_itemSelectorModel_selected->setItemsIdentifierAndNumber(
                selected.first, selected.second);
        } else {
            d_itemSelectorModel_notSelected->setItemsIdentifierAndNumber(items.first, items.second);
        }
    }
    settings.endGroup();

    // Connected after the fill, so restoring a selection emits nothing. Insertions, removals and
    // moves count as changes; a model reset does not.
    connect(d_itemSelectorModel_selected, &QAbstractItemModel::rowsInserted, this,
        &ItemsSelectorBuildingBlockWidget::emitSelectionChanged);
    connect(d_itemSelectorModel_selected, &QAbstractItemModel::rowsRemoved, this,
        &ItemsSelectorBuildingBlockWidget::emitSelectionChanged);
    connect(d_itemSelectorModel_selected, &QAbstractItemModel::rowsMoved, this,
        &ItemsSelectorBuildingBlockWidget::emitSelectionChanged);
}

// Stores what the constructor reads back. Models and splitter are still alive here, since Qt
// deletes children in the base class destructor, after this body.
ItemsSelectorBuildingBlockWidget::~ItemsSelectorBuildingBlockWidget()
{
    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    settings.setValue(QStringLiteral("splitter/state"), ui->splitter->saveState());
    if (d_hasItems) {
        settings.setValue(QStringLiteral("itemsNotSelected"),
            QVariant::fromValue(d_itemSelectorModel_notSelected->itemsIdentifierAndNumber()));
        settings.setValue(QStringLiteral("itemsSelected"),
            QVariant::fromValue(d_itemSelectorModel_selected->itemsIdentifierAndNumber()));
    }
    settings.endGroup();
    delete ui;
}

// Each stored list is cut down in place to the pairs that still match a given item, then unmatched
// items go to notSelected. With items (a,0), (b,1), (c,2), stored notSelected (b,1), (x,5) and
// selected (c,2), the pair (x,5) is dropped and (a,0) added, giving notSelected (b,1), (a,0) and
// selected (c,2).
void ItemsSelectorBuildingBlockWidget::reconcileWithItems(const PairOfQStringListAndIntList &items,
    PairOfQStringListAndIntList &notSelected, PairOfQStringListAndIntList &selected)
{
    // Positions of each given pair, in given order; a match consumes the first unused one.
    QHash<QPair<QString, int>, QList<int>> positions;
    positions.reserve(items.first.count());
    // Where the numbers run short, the position stands in for the missing one: the second of two
    // items with numbers {7} gets 1.
    for (int i = 0; i < items.first.count(); ++i)
        positions[qMakePair(items.first.at(i), items.second.value(i, i))].append(i);

    QVector<bool> used(items.first.count(), false);
    auto keep = [&](PairOfQStringListAndIntList &stored) {
        PairOfQStringListAndIntList kept;
        // A stored pair whose two lists differ in length is read only as far as both reach.
        const int count = qMin(stored.first.count(), stored.second.count());
        for (int i = 0; i < count; ++i) {
            auto it = positions.find(qMakePair(stored.first.at(i), stored.second.at(i)));
            // An empty position list means every given copy of this pair is already placed, so a
            // further stored duplicate is dropped.
            if (it == positions.end() || it->isEmpty())
                continue;
            used[it->takeFirst()] = true;
            kept.first.append(stored.first.at(i));
            kept.second.append(stored.second.at(i));
        }
        stored = kept;
    };
    // Matches are used up across both calls, so their order decides: a pair given once but stored
    // in both lists stays not selected.
    keep(notSelected);
    keep(selected);

    for (int i = 0; i < items.first.count(); ++i) {
        if (!used.at(i)) {
            notSelected.first.append(items.first.at(i));
            notSelected.second.append(items.second.value(i, i));
        }
    }
}

// Starts over with everything not selected. If admit() refuses the entries, the model is left
// empty, so both lists end up empty and the message line tells why.
void ItemsSelectorBuildingBlockWidget::setItemsIdentifier(const QStringList &identifiers)
{
    d_itemSelectorModel_notSelected->setItemsIdentifier(identifiers);
    d_itemSelectorModel_selected->clear();
}

void ItemsSelectorBuildingBlockWidget::setItemsIdentifierAndNumber(
    const QStringList &identifiers, const QList<int> &numbers)
{
    d_itemSelectorModel_notSelected->setItemsIdentifierAndNumber(identifiers, numbers);
    d_itemSelectorModel_selected->clear();
}

void ItemsSelectorBuildingBlockWidget::setItemsIdentifierAndNumber(
    const PairOfQStringListAndIntList &items)
{
    setItemsIdentifierAndNumber(items.first, items.second);
}

// After this, the destructor of a block built with items stores two empty lists, and the next one
// built with items finds everything not selected again.
void ItemsSelectorBuildingBlockWidget::clear()
{
    d_itemSelectorModel_notSelected->clear();
    d_itemSelectorModel_selected->clear();
}

// Hands out the model's own pair, not a copy. Changes made through it bypass the model's row
// signals, so neither the view nor selectionChanged follows them.
PairOfQStringListAndIntList &ItemsSelectorBuildingBlockWidget::selectedItemsIdentifierAndNumber()
{
    return d_itemSelectorModel_selected->itemsIdentifierAndNumber();
}

ItemSelectorModel *ItemsSelectorBuildingBlockWidget::notSelectedModel() const
{
    return d_itemSelectorModel_notSelected;
}

ItemSelectorModel *ItemsSelectorBuildingBlockWidget::selectedModel() const
{
    return d_itemSelectorModel_selected;
}

void ItemsSelectorBuildingBlockWidget::showLine(const QString &line)
{
    ui->label_message->setText(line);
    ui->label_message->setVisible(!line.isEmpty());
}

QString ItemsSelectorBuildingBlockWidget::shownLine() const
{
    // isHidden() asks for the label's own flag; isVisible() would also be false while the window
    // itself is not shown.
    return ui->label_message->isHidden() ? QString() : ui->label_message->text();
}

bool ItemsSelectorBuildingBlockWidget::admit(qint64 entries, qint64 newBytes)
{
    // A short list is no risk and not worth a look at /proc.
    constexpr qint64 ShortList = 1024;
    // The count is tested first, so 1024 entries pass without a memory check and 1025 are the
    // first to need roomFor(), whatever their bytes.
    if (entries <= ShortList || ItemSelectorModel::roomFor(entries, newBytes)) {
        // Entries that are let in clear the last refusal, and also a line that a caller put there
        // with showLine().
        if (!ui->label_message->text().isEmpty())
            showLine(QString());
        return true;
    }
    showLine(ResourceLimits::outOfMemoryLine(QStringLiteral("listing %1 entries").arg(entries)));
    return false;
}

void ItemsSelectorBuildingBlockWidget::emitSelectionChanged()
{
    emit selectionChanged(d_itemSelectorModel_selected->itemsIdentifierAndNumber().first,
        d_itemSelectorModel_notSelected->itemsIdentifierAndNumber().first);
}
