/*
 * Checks three dependent combo boxes that pick columns from a header line: one for row
 * identifiers, one for the first data column and one for the second. A header line passed to
 * headerLineChanged fills them, and a choice in one limits the next to the columns to its right.
 * Results are pairs of a column's position in the header line and its label. Every test works on
 * the dialog and block that init builds afresh, and cleanup deletes them.
 */
#include "testdialog.h"

#include "selectheaderlabelsbuildingblockwidget.h"

#include <QComboBox>
#include <QtTest>

using IndexAndLabel = QPair<int, QString>;

namespace {
// The answer when no column is chosen. QString compares null and empty as equal, so a comparison
// with this pair cannot tell them apart; the tests add isNull checks where that matters.
IndexAndLabel none()
{
    return qMakePair(-1, QString());
}
} // namespace

class TestHeaderLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSettings::setUpApplication();
    }
    void init()
    {
        TestSettings::clear();
        // The lambda runs inside the constructor, so d_block is set by the time the dialog exists.
        d_dialog = new TestDialog(QStringLiteral("tstDialog"), [this](TestDialog *d) {
            d_block = new SelectHeaderLabelsBuildingBlockWidget(d, QStringLiteral("b"));
            d->addBlock(d_block);
        });
    }
    void cleanup()
    {
        // The block goes with its dialog, so d_block must not be used again until init has set it
        // anew. Deleting a null d_dialog is harmless, which storesNothing relies on.
        delete d_dialog;
    }

    void beforeAnyHeaderLine()
    {
        QCOMPARE(d_block->indexAndLabelForColumnDefiningRowIdentifiers(), none());
        QCOMPARE(d_block->indexAndLabelForColumnDefiningFirstDataColumn(), none());
        QCOMPARE(d_block->indexAndLabelForColumnDefiningSecondDataColumn(), none());
        QVERIFY(d_block->indexAndLabelForColumnDefiningRowIdentifiers().second.isNull());
    }

    void defaultsAndCascade()
    {
        d_block->headerLineChanged({ QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("b"),
            QStringLiteral("c") });
        // By default the three combos take the first three columns in order.
        QCOMPARE(d_block->indexAndLabelForColumnDefiningRowIdentifiers(),
            qMakePair(0, QStringLiteral("id")));
        QCOMPARE(d_block->indexAndLabelForColumnDefiningFirstDataColumn(),
            qMakePair(1, QStringLiteral("a")));
        QCOMPARE(d_block->indexAndLabelForColumnDefiningSecondDataColumn(),
            qMakePair(2, QStringLiteral("b")));

        QComboBox *first = d_block->pointerToInternalComboBoxLabelDefiningFirstDataColumn();
        QComboBox *second = d_block->pointerToInternalComboBoxLabelDefiningSecondDataColumn();
        // Searches by label because a combo's index is not a column position: b is column 2, but
        // this combo starts at column a.
        first->setCurrentIndex(first->findText(QStringLiteral("b")));
        QCOMPARE(d_block->indexAndLabelForColumnDefiningFirstDataColumn(),
            qMakePair(2, QStringLiteral("b")));
        // With b as the first data column, the second combo offers an empty entry and c.
        QCOMPARE(second->count(), 2);
        QVERIFY(second->itemText(0).isEmpty());
        // The reported 3 is c's position in the header line; in the combo c stands at 1.
        QCOMPARE(d_block->indexAndLabelForColumnDefiningSecondDataColumn(),
            qMakePair(3, QStringLiteral("c")));

        // The empty entry at index 0 means that there is no second data column.
        second->setCurrentIndex(0);
        QCOMPARE(d_block->indexAndLabelForColumnDefiningSecondDataColumn(), none());
        QVERIFY(d_block->indexAndLabelForColumnDefiningSecondDataColumn().second.isNull());

        // A new row-identifier column rebuilds the two combos after it.
        d_block->pointerToInternalComboBoxLabelDefiningRowIdentifiers()->setCurrentIndex(1);
        QCOMPARE(d_block->indexAndLabelForColumnDefiningRowIdentifiers(),
            qMakePair(1, QStringLiteral("a")));
        QCOMPARE(d_block->indexAndLabelForColumnDefiningFirstDataColumn(),
            qMakePair(2, QStringLiteral("b")));
        // The rebuild selects c again, so the earlier choice of the empty entry does not outlast a
        // new row-identifier column.
        QCOMPARE(d_block->indexAndLabelForColumnDefiningSecondDataColumn(),
            qMakePair(3, QStringLiteral("c")));
    }

    void twoTokens()
    {
        d_block->headerLineChanged({ QStringLiteral("id"), QStringLiteral("a") });
        QCOMPARE(d_block->indexAndLabelForColumnDefiningFirstDataColumn(),
            qMakePair(1, QStringLiteral("a")));
        // No column is left after a, so the empty entry stands alone.
        QCOMPARE(d_block->pointerToInternalComboBoxLabelDefiningSecondDataColumn()->count(), 1);
        QCOMPARE(d_block->indexAndLabelForColumnDefiningSecondDataColumn(), none());
    }

    void lastTokenAsRowIdentifiers()
    {
        d_block->headerLineChanged(
            { QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("b") });
        // Nothing lies to the right of the last column, so both data combos end up without even an
        // empty entry.
        d_block->pointerToInternalComboBoxLabelDefiningRowIdentifiers()->setCurrentIndex(2);
        QCOMPARE(d_block->indexAndLabelForColumnDefiningRowIdentifiers(),
            qMakePair(2, QStringLiteral("b")));
        QCOMPARE(d_block->pointerToInternalComboBoxLabelDefiningFirstDataColumn()->count(), 0);
        QCOMPARE(d_block->pointerToInternalComboBoxLabelDefiningSecondDataColumn()->count(), 0);
        // The stored first-data index is stale here and must not show through.
        QCOMPARE(d_block->indexAndLabelForColumnDefiningFirstDataColumn(), none());
        QCOMPARE(d_block->indexAndLabelForColumnDefiningSecondDataColumn(), none());
    }

    void emptyHeaderLine()
    {
        d_block->headerLineChanged(
            { QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("b") });
        // An empty header line must also wipe the choices that the earlier line set up.
        d_block->headerLineChanged({});
        QCOMPARE(d_block->indexAndLabelForColumnDefiningRowIdentifiers(), none());
        QCOMPARE(d_block->indexAndLabelForColumnDefiningFirstDataColumn(), none());
        QCOMPARE(d_block->indexAndLabelForColumnDefiningSecondDataColumn(), none());
    }

    void newHeaderLineResets()
    {
        d_block->headerLineChanged({ QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("b"),
            QStringLiteral("c") });
        // Moves two combos off their defaults, so that the new, shorter header line has something
        // to reset.
        d_block->pointerToInternalComboBoxLabelDefiningRowIdentifiers()->setCurrentIndex(1);
        d_block->pointerToInternalComboBoxLabelDefiningSecondDataColumn()->setCurrentIndex(0);
        d_block->headerLineChanged(
            { QStringLiteral("k"), QStringLiteral("x"), QStringLiteral("y") });
        QCOMPARE(d_block->indexAndLabelForColumnDefiningRowIdentifiers(),
            qMakePair(0, QStringLiteral("k")));
        QCOMPARE(d_block->indexAndLabelForColumnDefiningFirstDataColumn(),
            qMakePair(1, QStringLiteral("x")));
        QCOMPARE(d_block->indexAndLabelForColumnDefiningSecondDataColumn(),
            qMakePair(2, QStringLiteral("y")));
    }

    void storesNothing()
    {
        d_block->headerLineChanged({ QStringLiteral("id"), QStringLiteral("a") });
        // A block may store its state as late as its destruction, so the dialog has to be gone
        // before the settings are read.
        delete d_dialog;
        d_dialog = nullptr;
        // Looks at the block's group only; the geometry of the dialog goes to the group without
        // the suffix.
        QCOMPARE(TestSettings::keys(QStringLiteral("tstDialog_b")), QStringList());
    }

private:
    // Owned by the test object: created in init, deleted in cleanup or by the test itself.
    TestDialog *d_dialog = nullptr;
    SelectHeaderLabelsBuildingBlockWidget *d_block = nullptr;
};

QTEST_MAIN(TestHeaderLabels)
#include "tst_headerlabels.moc"
