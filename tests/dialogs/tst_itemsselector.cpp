/*
 * Checks a widget with two lists, not selected on the left and selected on the right, and the list
 * model behind both. Entries are an identifier with a number, and they change lists as drag and
 * drop does it: the payload is inserted in the target, then the dragged rows are removed from the
 * source. This order shapes much of what is tested, above all when the selection signal is sent
 * and what it reports. The later tests store both lists in the settings, build a new dialog and
 * compare what it restores with the items it is given.
 */
#include "testdialog.h"

#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"

#include <QDataStream>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>
#include <QtTest>

#include <memory>

using Pair = PairOfQStringListAndIntList;

namespace {
// Made of the dialog's identifier, the block's identifier and the block's own group name, so it
// fits only a dialog called tstDialog with a selector of identifier b, the default in addSelector.
const QString group = QStringLiteral("tstDialog_b/itemsSelectorBuildingBlockWidget");
// The format name ends with the block's identifier, which is how a list recognizes entries that
// belong to another selector.
const QString mimeType = QStringLiteral("itemsIdentifierAndNumber_b");

// The two lists run in parallel: number i belongs to identifier i.
Pair pair(const QStringList &identifiers, const QList<int> &numbers)
{
    return Pair(identifiers, numbers);
}

QStringList abcd()
{
    return { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") };
}

// Moves rows of one model to another (or within one) the way a view does after a move drop: the
// payload is inserted first, then the dragged rows leave their model.
void moveRows(ItemSelectorModel *from, const QList<int> &rows, ItemSelectorModel *to, int targetRow)
{
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(from->index(row));
    // Plain indexes would be wrong after a drop within one model. With c, a in the list, moving
    // row 1 to row 0 gives a, c, a, and the dragged a is now at row 2. A persistent index follows
    // it there, so the removal leaves a, c.
    QList<QPersistentModelIndex> dragged;
    for (const QModelIndex &index : indexes)
        dragged.append(index);
    // mimeData returns a new object that the caller has to delete.
    std::unique_ptr<QMimeData> data(from->mimeData(indexes));
    QVERIFY(to->dropMimeData(data.get(), Qt::MoveAction, targetRow, 0, QModelIndex()));
    QList<int> remaining;
    for (const QPersistentModelIndex &index : dragged)
        remaining.append(index.row());
    // Removing from the highest row down keeps the rows still to be removed at their positions;
    // taking row 1 before row 2 would shift the second one.
    std::sort(remaining.begin(), remaining.end(), std::greater<int>());
    for (int row : remaining)
        QVERIFY(from->removeRows(row, 1));
}

// Without numbers the entries are numbered by position from 0. The new block belongs to the dialog
// through its layout.
ItemsSelectorBuildingBlockWidget *addSelector(TestDialog *dialog, const QStringList &identifiers,
    const QList<int> &numbers = {}, const QString &id = QStringLiteral("b"))
{
    auto *block = new ItemsSelectorBuildingBlockWidget(
        dialog, id, QStringLiteral("Select variables"), identifiers, numbers);
    dialog->addBlock(block);
    return block;
}
} // namespace

class TestItemsSelector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Besides naming the application, this registers the pair type in which the two lists are
        // stored, so it has to run before any dialog reads or writes them.
        TestSettings::setUpApplication();
    }
    void init()
    {
        TestSettings::clear();
    }

    void modelData()
    {
        ItemSelectorModel model(nullptr, QStringLiteral("b"));
        model.setItemsIdentifierAndNumber({ QStringLiteral("x"), QStringLiteral("y") }, { 7, 3 });
        QCOMPARE(model.rowCount(), 2);
        // The model is a flat list, so an entry has no children.
        QCOMPARE(model.rowCount(model.index(0)), 0);
        QCOMPARE(model.data(model.index(1), Qt::DisplayRole), QVariant(QStringLiteral("y")));
        // The display role gives the identifier, the user role the number that goes with it.
        QCOMPARE(model.data(model.index(1), Qt::UserRole), QVariant(3));
        QVERIFY(!model.data(model.index(1), Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
        QVERIFY(model.flags(model.index(0)) & Qt::ItemIsDragEnabled);
        QVERIFY(model.flags(model.index(0)) & Qt::ItemIsDropEnabled);
        // The invalid index stands for the free area of the view. It must accept drops, or nothing
        // could be dropped into an empty list.
        QCOMPARE(model.flags(QModelIndex()), Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
        QCOMPARE(model.supportedDropActions(), Qt::MoveAction);
        QCOMPARE(model.mimeTypes(), QStringList { mimeType });

        model.setItemsIdentifier({ QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r") });
        // Identifiers set without numbers get their position as number, and the earlier x and y
        // are gone.
        QCOMPARE(model.itemsIdentifierAndNumber(),
            pair({ QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r") }, { 0, 1, 2 }));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void mimeDataPayload()
    {
        ItemSelectorModel model(nullptr, QStringLiteral("b"));
        model.setItemsIdentifier({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
        // The indexes are passed in the order 2, 0, and the payload must keep that order instead
        // of sorting by row.
        std::unique_ptr<QMimeData> data(model.mimeData({ model.index(2), model.index(0) }));
        QCOMPARE(data->formats(), QStringList { mimeType });

        // Written independently: count, then (identifier, number) in the order of the indexes.
        QByteArray expected;
        QDataStream stream(&expected, QIODevice::WriteOnly);
        // The width of the integers is part of the format: a count or number written as anything
        // but 32 bits would give different bytes.
        stream << qint32(2) << QStringLiteral("c") << qint32(2) << QStringLiteral("a") << qint32(0);
        QCOMPARE(data->data(mimeType), expected);
    }

    void dropPosition_data()
    {
        QTest::addColumn<int>("row");
        // A parentRow of -1 stands for no parent, that is, a drop that did not land on an entry.
        QTest::addColumn<int>("parentRow");
        QTest::addColumn<QStringList>("expected");
        // Row 3 means before the entry now at 3, so x and y go between c and d.
        QTest::newRow("row 3") << 3 << -1 << QStringList { "a", "b", "c", "x", "y", "d" };
        QTest::newRow("row -1 onto entry 1")
            << -1 << 1 << QStringList { "a", "x", "y", "b", "c", "d" };
        // With neither a row nor an entry under the pointer, the new entries go to the end.
        QTest::newRow("row -1, no parent")
            << -1 << -1 << QStringList { "a", "b", "c", "d", "x", "y" };
        QTest::newRow("row 0") << 0 << -1 << QStringList { "x", "y", "a", "b", "c", "d" };
    }
    void dropPosition()
    {
        QFETCH(int, row);
        QFETCH(int, parentRow);
        QFETCH(QStringList, expected);
        ItemSelectorModel source(nullptr, QStringLiteral("b"));
        source.setItemsIdentifierAndNumber(
            { QStringLiteral("x"), QStringLiteral("y") }, { 10, 11 });
        ItemSelectorModel target(nullptr, QStringLiteral("b"));
        target.setItemsIdentifier(abcd());
        std::unique_ptr<QMimeData> data(source.mimeData({ source.index(0), source.index(1) }));
        const QModelIndex parent = parentRow >= 0 ? target.index(parentRow) : QModelIndex();
        QVERIFY(target.dropMimeData(data.get(), Qt::MoveAction, row, 0, parent));
        QCOMPARE(target.itemsIdentifierAndNumber().first, expected);
        const int at = expected.indexOf(QStringLiteral("x"));
        // The numbers must arrive beside their identifiers, 10 with x and 11 with y, wherever the
        // block was inserted.
        QCOMPARE(target.itemsIdentifierAndNumber().second.at(at), 10);
        QCOMPARE(target.itemsIdentifierAndNumber().second.at(at + 1), 11);
    }

    void dropRefusals()
    {
        ItemSelectorModel source(nullptr, QStringLiteral("b"));
        source.setItemsIdentifier({ QStringLiteral("x") });
        ItemSelectorModel target(nullptr, QStringLiteral("b"));
        target.setItemsIdentifier(abcd());
        std::unique_ptr<QMimeData> data(source.mimeData({ source.index(0) }));

        // The list has a single column, so a drop into column 1 is refused.
        QVERIFY(!target.dropMimeData(data.get(), Qt::MoveAction, 0, 1, QModelIndex()));
        // An ignored drop reports success, as Qt's own models do, but inserts nothing; the
        // comparison at the end covers it.
        QVERIFY(target.dropMimeData(data.get(), Qt::IgnoreAction, 0, 0, QModelIndex()));

        // Another selector's entries carry another block identifier.
        ItemSelectorModel foreign(nullptr, QStringLiteral("other"));
        foreign.setItemsIdentifier({ QStringLiteral("z") });
        std::unique_ptr<QMimeData> foreignData(foreign.mimeData({ foreign.index(0) }));
        QVERIFY(!target.dropMimeData(foreignData.get(), Qt::MoveAction, 0, 0, QModelIndex()));

        QMimeData text;
        text.setText(QStringLiteral("a"));
        QVERIFY(!target.dropMimeData(&text, Qt::MoveAction, 0, 0, QModelIndex()));

        // One check for all four drops above: neither the refused ones nor the ignored one changed
        // the list.
        QCOMPARE(target.itemsIdentifierAndNumber(), pair(abcd(), { 0, 1, 2, 3 }));
    }

    void removeRows()
    {
        ItemSelectorModel model(nullptr, QStringLiteral("b"));
        model.setItemsIdentifier(abcd());
        QVERIFY(model.removeRows(1, 2));
        // Numbers are not reassigned after a removal: d keeps its 3 although it is now at row 1.
        QCOMPARE(model.itemsIdentifierAndNumber(),
            pair({ QStringLiteral("a"), QStringLiteral("d") }, { 0, 3 }));
        // A range outside the list removes nothing.
        QVERIFY(!model.removeRows(1, 5));
        // Row 1 exists, but five rows from there run past the end, so the call is refused as a
        // whole instead of removing what it can.
        QCOMPARE(model.rowCount(), 2);
    }

    void firstRunAndFilter()
    {
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
            addSelector(d,
                { QStringLiteral("xaby"), QStringLiteral("axbz"), QStringLiteral("XABY"),
                    QStringLiteral("q") });
        });
        auto *block = dialog.findChild<ItemsSelectorBuildingBlockWidget *>();
        QCOMPARE(block->findChild<QLabel *>(QStringLiteral("label"))->text(),
            QStringLiteral("Select variables"));
        QCOMPARE(block->notSelectedModel()->itemsIdentifierAndNumber().second,
            QList<int>({ 0, 1, 2, 3 }));
        QCOMPARE(block->selectedItemsIdentifierAndNumber(), Pair());

        auto *filter = block->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"));
        auto *view = block->findChild<QListView *>(QStringLiteral("listView_notSelected"));
        // Reads the model of the view, which holds just the entries that pass the filter; the
        // block's not-selected model keeps them all.
        auto shown = [view]() {
            QStringList texts;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                texts.append(view->model()->index(row, 0).data().toString());
            return texts;
        };
        QTest::keyClicks(filter, QStringLiteral("ab"));
        // The filter wants the typed text in one piece and in the same case: axbz has an x between
        // a and b, and XABY is in capitals.
        QCOMPARE(shown(), QStringList { QStringLiteral("xaby") });
        filter->clear();
        QTest::keyClicks(filter, QStringLiteral("AB"));
        QCOMPARE(shown(), QStringList { QStringLiteral("XABY") });
        // The star stands for any run of characters, so this finds the x, b, z of axbz. The text
        // is set from code here, which must filter just like typing.
        filter->setText(QStringLiteral("x*z"));
        QCOMPARE(shown(), QStringList { QStringLiteral("axbz") });
        filter->clear();
        QCOMPARE(shown().count(), 4);
    }

    void selectionChangedCounts()
    {
        TestDialog dialog(
            QStringLiteral("tstDialog"), [](TestDialog *d) { addSelector(d, abcd()); });
        auto *block = dialog.findChild<ItemsSelectorBuildingBlockWidget *>();
        ItemSelectorModel *left = block->notSelectedModel();
        ItemSelectorModel *right = block->selectedModel();

        // Collects the selected and the not-selected identifiers of each signal, so that both
        // their number and the lists at the time of sending can be checked.
        QList<QPair<QStringList, QStringList>> received;
        connect(block, &ItemsSelectorBuildingBlockWidget::selectionChanged, this,
            [&](const QStringList &selected, const QStringList &notSelected) {
                received.append(qMakePair(selected, notSelected));
            });

        // Two entries moved to the right give one signal, sent on their insertion; their removal
        // from the left afterwards adds none.
        moveRows(left, { 1, 2 }, right, -1);
        QCOMPARE(received.count(), 1);
        // At arrival the left list still holds the moved entries.
        QCOMPARE(received.at(0).first, QStringList({ QStringLiteral("b"), QStringLiteral("c") }));
        QCOMPARE(received.at(0).second, abcd());
        QCOMPARE(left->itemsIdentifierAndNumber(),
            pair({ QStringLiteral("a"), QStringLiteral("d") }, { 0, 3 }));

        received.clear();
        // On the way back the signal comes with the removal from the right list. By then b has
        // already arrived on the left, so both reported lists are final.
        moveRows(right, { 0 }, left, -1);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).first, QStringList { QStringLiteral("c") });
        QCOMPARE(received.at(0).second,
            QStringList({ QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b") }));

        received.clear();
        // The left list is a, d, b at this point, so row 0 is a and the right list becomes c, a.
        moveRows(left, { 0 }, right, -1);
        QCOMPARE(received.count(), 1);
        received.clear();
        moveRows(right, { 1 }, right, 0);
        // Reordering the right list both inserts into it and removes from it, and each of the two
        // steps sends a signal.
        QCOMPARE(received.count(), 2);
        QCOMPARE(block->selectedItemsIdentifierAndNumber(),
            pair({ QStringLiteral("a"), QStringLiteral("c") }, { 0, 2 }));

        received.clear();
        // A move within the left list leaves the selection alone, so it sends nothing.
        moveRows(left, { 0 }, left, -1);
        QCOMPARE(received.count(), 0);

        // Setting items replaces both lists without a signal, although a and c were selected until
        // now. Code that sets items has to update its own view of the selection.
        block->setItemsIdentifier(abcd());
        block->setItemsIdentifierAndNumber({ QStringLiteral("e") }, { 4 });
        block->setItemsIdentifierAndNumber(pair({ QStringLiteral("f") }, { 5 }));
        QCOMPARE(block->selectedItemsIdentifierAndNumber(), Pair());
        block->clear();
        QCOMPARE(received.count(), 0);
        QCOMPARE(left->rowCount(), 0);
    }

    void setOperationsKeepTheFilter()
    {
        TestDialog dialog(
            QStringLiteral("tstDialog"), [](TestDialog *d) { addSelector(d, abcd()); });
        auto *block = dialog.findChild<ItemsSelectorBuildingBlockWidget *>();
        auto *filter = block->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"));
        filter->setText(QStringLiteral("b"));
        block->setItemsIdentifier({ QStringLiteral("b1"), QStringLiteral("c1") });
        QCOMPARE(filter->text(), QStringLiteral("b"));
        auto *view = block->findChild<QListView *>(QStringLiteral("listView_notSelected"));
        // The filter text outlasts the new items and applies to them at once: b1 passes, c1 does
        // not.
        QCOMPARE(view->model()->rowCount(), 1);
    }

    void settingsWritten_data()
    {
        // Tells whether the items are given at construction or set afterwards.
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<bool>("accept");
        QTest::newRow("items, OK") << true << true;
        QTest::newRow("items, Cancel") << true << false;
        QTest::newRow("no items, OK") << false << true;
        QTest::newRow("no items, Cancel") << false << false;
    }
    void settingsWritten()
    {
        QFETCH(bool, withItems);
        QFETCH(bool, accept);
        {
            TestDialog dialog(QStringLiteral("tstDialog"),
                [&](TestDialog *d) { addSelector(d, withItems ? abcd() : QStringList()); });
            auto *block = dialog.findChild<ItemsSelectorBuildingBlockWidget *>();
            if (!withItems)
                block->setItemsIdentifier(abcd());
            // The lists hold the same entries in both cases from here on, so a difference in the
            // stored keys can come only from how the items were given. Row 3 is named before row
            // 0, so d is selected ahead of a.
            moveRows(block->notSelectedModel(), { 3, 0 }, block->selectedModel(), -1);
            dialog.finish(accept);
        }
        // The lists are stored only if the block got items at construction; otherwise the splitter
        // is the only thing remembered. The keys are listed alphabetically because
        // TestSettings::keys sorts them.
        const QStringList expected = withItems ? QStringList { QStringLiteral("itemsNotSelected"),
            QStringLiteral("itemsSelected"), QStringLiteral("splitter/state") }
                                               : QStringList { QStringLiteral("splitter/state") };
        QCOMPARE(TestSettings::keys(group), expected);
        if (withItems) {
            // The selected list keeps the order in which entries were dropped, d before a, along
            // with their original numbers.
            QCOMPARE(TestSettings::value(group, QStringLiteral("itemsSelected")).value<Pair>(),
                pair({ QStringLiteral("d"), QStringLiteral("a") }, { 3, 0 }));
            QCOMPARE(TestSettings::value(group, QStringLiteral("itemsNotSelected")).value<Pair>(),
                pair({ QStringLiteral("b"), QStringLiteral("c") }, { 1, 2 }));
        }
    }

    void storedAsPairVariant()
    {
        {
            // The dialog is neither shown nor closed with a button; destroying it is enough to
            // write the lists.
            TestDialog dialog(
                QStringLiteral("tstDialog"), [](TestDialog *d) { addSelector(d, abcd()); });
        }
        QSettings settings;
        QCOMPARE(
            settings.fileName().endsWith(QStringLiteral("Mirelle Dovan/Corvala 5.conf")), true);
        // Brings the file up to date with pending changes, because the test reads it directly and
        // not through QSettings.
        settings.sync();
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // QSettings writes a type it has no text form for as a serialized variant with this
        // prefix.
        QVERIFY(content.contains("itemsNotSelected=\"@Variant("));
        QVERIFY(content.contains("itemsSelected=\"@Variant("));
        // A serialized variant of a custom type carries the type's name, so that name has to lead
        // back to the same type for stored lists to be readable.
        QCOMPARE(QMetaType::type("pairOfQStringListAndIntList"), qMetaTypeId<Pair>());
    }

    void splitterRestored()
    {
        QByteArray state;
        {
            TestDialog dialog(
                QStringLiteral("tstDialog"), [](TestDialog *d) { addSelector(d, abcd()); });
            dialog.resize(400, 600);
            dialog.show();
            auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
            splitter->setSizes({ 200, 300 });
            // The state is taken from the splitter itself, because it may adapt the requested
            // sizes to the space it has.
            state = splitter->saveState();
        }
        // This dialog gets no items, so the splitter has to be restored even when the lists are
        // not.
        TestDialog again(QStringLiteral("tstDialog"), [](TestDialog *d) { addSelector(d, {}); });
        QCOMPARE(again.findChild<QSplitter *>(QStringLiteral("splitter"))->saveState(), state);
    }

    void restoreAgainstGivenItems_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<Pair>("expectedLeft");
        QTest::addColumn<Pair>("expectedRight");
        // All rows start from the same stored lists: b with 1 and c with 2 on the left, a with 0
        // on the right.
        QTest::newRow("same items") << QStringList { "a", "b", "c" } << pair({ "b", "c" }, { 1, 2 })
                                    << pair({ "a" }, { 0 });
        // The stored lists do not know d, so it joins the end of the left list and the selection
        // stays.
        QTest::newRow("one more item")
            << QStringList { "a", "b", "c", "d" } << pair({ "b", "c", "d" }, { 1, 2, 3 })
            << pair({ "a" }, { 0 });
        // An entry matches by identifier and number together. Here b and c are numbered 0 and 1
        // but were stored with 1 and 2, so nothing matches and everything starts on the left.
        QTest::newRow("same names, other numbers")
            << QStringList { "b", "c", "d" } << pair({ "b", "c", "d" }, { 0, 1, 2 }) << Pair();
        // The stored c is no longer among the given items and is dropped, while a stays selected.
        QTest::newRow("fewer items")
            << QStringList { "a", "b" } << pair({ "b" }, { 1 }) << pair({ "a" }, { 0 });
    }
    void restoreAgainstGivenItems()
    {
        QFETCH(QStringList, given);
        QFETCH(Pair, expectedLeft);
        QFETCH(Pair, expectedRight);
        // Both lists must be in the settings before the dialog is built, because the block
        // restores them during construction.
        TestSettings::setValue(group, QStringLiteral("itemsNotSelected"),
            QVariant::fromValue(pair({ "b", "c" }, { 1, 2 })));
        TestSettings::setValue(
            group, QStringLiteral("itemsSelected"), QVariant::fromValue(pair({ "a" }, { 0 })));
        TestDialog dialog(
            QStringLiteral("tstDialog"), [&](TestDialog *d) { addSelector(d, given); });
        auto *block = dialog.findChild<ItemsSelectorBuildingBlockWidget *>();
        QCOMPARE(block->notSelectedModel()->itemsIdentifierAndNumber(), expectedLeft);
        QCOMPARE(block->selectedItemsIdentifierAndNumber(), expectedRight);
    }

    void restoreNeedsBothListsAndItems()
    {
        // Only one of the two lists stored: the given items, all on the left.
        TestSettings::setValue(
            group, QStringLiteral("itemsSelected"), QVariant::fromValue(pair({ "a" }, { 0 })));
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
                addSelector(d, abcd(), { 5, 6, 7, 8 });
            });
            auto *block = dialog.findChild<ItemsSelectorBuildingBlockWidget *>();
            QCOMPARE(block->notSelectedModel()->itemsIdentifierAndNumber(),
                pair(abcd(), { 5, 6, 7, 8 }));
            QCOMPARE(block->selectedItemsIdentifierAndNumber(), Pair());
        }
        // Without items at construction nothing is restored into the lists.
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addSelector(d, {}); });
        auto *block = dialog.findChild<ItemsSelectorBuildingBlockWidget *>();
        // The first dialog has stored both lists on its destruction by now, so they stay out
        // because no items were given and not because they are missing.
        QCOMPARE(block->notSelectedModel()->rowCount(), 0);
        QCOMPARE(block->selectedModel()->rowCount(), 0);
    }

    void reconcileUsesEachGivenItemOnce()
    {
        // Stored duplicates cannot claim more copies than were given.
        Pair left = pair({ "a", "a" }, { 0, 0 });
        Pair right = pair({ "a" }, { 0 });
        // Changes both lists in place. The first a on the left claims the one given a, which
        // leaves none for the second a or for the a on the right. Nobody claims b, so it is added
        // to the left.
        ItemsSelectorBuildingBlockWidget::reconcileWithItems(
            pair({ "a", "b" }, { 0, 1 }), left, right);
        QCOMPARE(left, pair({ "a", "b" }, { 0, 1 }));
        QCOMPARE(right, Pair());
    }

    void dialogsKeepTheirOwnLists()
    {
        {
            TestDialog dialog(
                QStringLiteral("tstDialog"), [](TestDialog *d) { addSelector(d, abcd()); });
            auto *block = dialog.findChild<ItemsSelectorBuildingBlockWidget *>();
            // Leaves a selected in the first dialog, so its stored lists differ from what a new
            // dialog shows.
            moveRows(block->notSelectedModel(), { 0 }, block->selectedModel(), -1);
        }
        // The block identifier is the same in both dialogs; the dialog identifier alone keeps
        // their settings apart.
        TestDialog other(
            QStringLiteral("otherDialog"), [](TestDialog *d) { addSelector(d, abcd()); });
        QCOMPARE(
            other.findChild<ItemsSelectorBuildingBlockWidget *>()->selectedModel()->rowCount(), 0);
    }
};

QTEST_MAIN(TestItemsSelector)
#include "tst_itemsselector.moc"
