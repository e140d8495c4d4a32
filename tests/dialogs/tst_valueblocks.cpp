/*
 * Checks the combo box, spin box, double spin box, line edit and text edit blocks: how they set up
 * their inner widget, which stored values they take over and what they save. A case usually stores
 * a value, builds a TestDialog with one block, changes the inner widget and lets the dialog go out
 * of scope before reading TestSettings again. The blocks differ in their rules: the combo box
 * saves only if it was built with items, the spin boxes take a flag, and the text blocks take a
 * switch string. The settings are cleared before each data row, so the rows do not affect each
 * other.
 */
#include "testdialog.h"

#include "comboboxbuildingblockwidget.h"
#include "doublespinboxbuildingblockwidget.h"
#include "lineeditbuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"
#include "texteditbuildingblockwidget.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

namespace {
// Made of the dialog name, the block id and a part for the kind of block. The constants fit only a
// block with id "b" in a dialog named "tstDialog"; with another name or id, the checks would read
// a different group.
const QString comboGroup = QStringLiteral("tstDialog_b/comboBoxBuildingBlockWidget");
const QString spinGroup = QStringLiteral("tstDialog_b/spinBoxBuildingBlockWidget");
const QString doubleSpinGroup = QStringLiteral("tstDialog_b/doubleSpinBoxBuildingBlockWidget");
const QString lineEditGroup = QStringLiteral("tstDialog_b/lineEditBuildingBlockWidget");
const QString textEditGroup = QStringLiteral("tstDialog_b/textEditBuildingBlockWidget");

// The block becomes a descendant of the dialog, which is how findChild reaches it, and it is
// destroyed with the dialog. Without data, the items carry none. A second combo box in the same
// dialog needs its own id, or both would share one group.
ComboBoxBuildingBlockWidget *addCombo(TestDialog *dialog, const QStringList &items,
    const QList<QVariant> &data = {}, const QString &id = QStringLiteral("b"))
{
    auto *block
        = new ComboBoxBuildingBlockWidget(dialog, id, QStringLiteral("Pick one"), items, data);
    dialog->addBlock(block);
    return block;
}

// The defaults give a range of 0 to 10 and a start value of 3, so tests can set 2, 7 or 9 without
// being cut off. The step, prefix and suffix are fixed, and spinBoxSetUp() relies on them.
SpinBoxBuildingBlockWidget *addSpin(
    TestDialog *dialog, bool remember, int minimum = 0, int maximum = 10, int value = 3)
{
    auto *block
        = new SpinBoxBuildingBlockWidget(dialog, QStringLiteral("b"), QStringLiteral("Count"),
            remember, 10, minimum, maximum, value, 2, QStringLiteral("n="), QStringLiteral(" x"));
    dialog->addBlock(block);
    return block;
}
} // namespace

class TestValueBlocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSettings::setUpApplication();
    }
    // Also runs between the rows of one test function, so each row starts without stored values.
    void init()
    {
        TestSettings::clear();
    }

    // OK and Cancel have the same expected keys; only the presence of items at construction
    // decides whether the index is saved.
    void comboSavesOnlyWithItems_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("expectedKeys");
        const QStringList ab { QStringLiteral("a"), QStringLiteral("b") };
        QTest::newRow("items, OK") << true << ab << QStringList { QStringLiteral("currentIndex") };
        QTest::newRow("items, Cancel")
            << false << ab << QStringList { QStringLiteral("currentIndex") };
        QTest::newRow("no items, OK") << true << QStringList() << QStringList();
        QTest::newRow("no items, Cancel") << false << QStringList() << QStringList();
    }
    void comboSavesOnlyWithItems()
    {
        QFETCH(bool, accept);
        QFETCH(QStringList, items);
        QFETCH(QStringList, expectedKeys);
        {
            TestDialog dialog(
                QStringLiteral("tstDialog"), [&](TestDialog *d) { addCombo(d, items); });
            auto *block = dialog.findChild<ComboBoxBuildingBlockWidget *>();
            QCOMPARE(block->pointerToInternalLabel()->text(), QStringLiteral("Pick one"));
            QComboBox *combo = block->pointerToInternalComboBox();
            QCOMPARE(combo->count(), items.count());
            if (items.isEmpty()) {
                // Filled later by its dialog: neither restored nor saved.
                combo->addItems({ QStringLiteral("p"), QStringLiteral("q") });
                // Moves away from the first item, so an index saved by mistake would show up as an
                // unexpected key.
                combo->setCurrentIndex(1);
            } else {
                // Nothing is stored yet, so the first item is current. Choosing 1 makes the saved
                // index differ from this default.
                QCOMPARE(combo->currentIndex(), 0);
                combo->setCurrentIndex(1);
            }
            dialog.finish(accept);
        }
        QCOMPARE(TestSettings::keys(comboGroup), expectedKeys);
        if (!expectedKeys.isEmpty())
            QCOMPARE(TestSettings::value(comboGroup, QStringLiteral("currentIndex")).toInt(), 1);

        // Built with the same items again: the saved index 1 comes back, while a combo box without
        // items reports -1, Qt's index for no current item.
        TestDialog again(QStringLiteral("tstDialog"), [&](TestDialog *d) { addCombo(d, items); });
        QCOMPARE(again.findChild<ComboBoxBuildingBlockWidget *>()
                     ->pointerToInternalComboBox()
                     ->currentIndex(),
            items.isEmpty() ? -1 : 1);
    }

    // With three items, the indexes 0 to 2 exist. An index outside them falls back to the first
    // item and is not moved to the nearest one: 5 gives 0, not 2.
    void comboRestoresOnlyAnExistingItem_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("in range") << 2 << 2;
        QTest::newRow("beyond the items") << 5 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void comboRestoresOnlyAnExistingItem()
    {
        QFETCH(int, stored);
        QFETCH(int, expected);
        TestSettings::setValue(comboGroup, QStringLiteral("currentIndex"), stored);
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
            addCombo(d, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
        });
        QCOMPARE(dialog.findChild<ComboBoxBuildingBlockWidget *>()
                     ->pointerToInternalComboBox()
                     ->currentIndex(),
            expected);
    }

    void comboItemData()
    {
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
            addCombo(d, { QStringLiteral("a"), QStringLiteral("b") },
                { QVariant(10), QVariant(20) }, QStringLiteral("withData"));
            addCombo(
                d, { QStringLiteral("a"), QStringLiteral("b") }, {}, QStringLiteral("withoutData"));
        });
        // The blocks are picked by position, so this relies on findChildren returning them in the
        // order they were added.
        const auto blocks = dialog.findChildren<ComboBoxBuildingBlockWidget *>();
        QComboBox *withData = blocks.at(0)->pointerToInternalComboBox();
        withData->setCurrentIndex(1);
        QCOMPARE(withData->currentData(), QVariant(20));
        QCOMPARE(withData->currentText(), QStringLiteral("b"));
        // An item without data gives an invalid QVariant, not a zero or an empty text.
        QVERIFY(!blocks.at(1)->pointerToInternalComboBox()->currentData().isValid());
    }

    // Both dialogs use the block id "b", so only the dialog name keeps their groups apart.
    void twoDialogsKeepTheirOwnGroups()
    {
        const QStringList items { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
        {
            TestDialog dialog(
                QStringLiteral("tstDialog"), [&](TestDialog *d) { addCombo(d, items); });
            // Saved as 2 when the scope ends, without a call to finish().
            dialog.findChild<ComboBoxBuildingBlockWidget *>()
                ->pointerToInternalComboBox()
                ->setCurrentIndex(2);
        }
        {
            TestDialog other(
                QStringLiteral("otherDialog"), [&](TestDialog *d) { addCombo(d, items); });
            QComboBox *combo
                = other.findChild<ComboBoxBuildingBlockWidget *>()->pointerToInternalComboBox();
            // Starts at 0 and not at the 2 just saved, so the other dialog's index was not picked
            // up.
            QCOMPARE(combo->currentIndex(), 0);
            combo->setCurrentIndex(1);
        }
        // Read after the second dialog has saved its 1, to show that the first dialog's value was
        // not overwritten.
        QCOMPARE(TestSettings::value(comboGroup, QStringLiteral("currentIndex")).toInt(), 2);
        QCOMPARE(TestSettings::value(QStringLiteral("otherDialog_b/comboBoxBuildingBlockWidget"),
                     QStringLiteral("currentIndex"))
                     .toInt(),
            1);
    }

    void spinBoxSetUp()
    {
        TestDialog dialog(
            QStringLiteral("tstDialog"), [](TestDialog *d) { addSpin(d, false, 0, 100, 42); });
        QSpinBox *spin
            = dialog.findChild<SpinBoxBuildingBlockWidget *>()->pointerToInternalSpinBox();
        QCOMPARE(spin->value(), 42);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 100);
        QCOMPARE(spin->singleStep(), 2);
        // The text joins prefix, value and suffix: "n=", 42 and " x".
        QCOMPARE(spin->text(), QStringLiteral("n=42 x"));
    }

    // The four rows combine both flags to show that only remember decides about saving; accept
    // makes no difference.
    void spinBoxRememberSwitch_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("accept");
        QTest::newRow("remember false, OK") << false << true;
        QTest::newRow("remember false, Cancel") << false << false;
        QTest::newRow("remember true, OK") << true << true;
        QTest::newRow("remember true, Cancel") << true << false;
    }
    void spinBoxRememberSwitch()
    {
        QFETCH(bool, remember);
        QFETCH(bool, accept);
        {
            TestDialog dialog(
                QStringLiteral("tstDialog"), [&](TestDialog *d) { addSpin(d, remember); });
            // Lies within the range of 0 to 10 and differs from the start value 3, so the stored 9
            // can only come from this edit.
            dialog.findChild<SpinBoxBuildingBlockWidget *>()->pointerToInternalSpinBox()->setValue(
                9);
            dialog.finish(accept);
        }
        QCOMPARE(TestSettings::keys(spinGroup),
            remember ? QStringList { QStringLiteral("value") } : QStringList());
        if (remember)
            QCOMPARE(TestSettings::value(spinGroup, QStringLiteral("value")).toInt(), 9);
    }

    // The flag of the spin box governs saving only: a stored value is shown even when remember is
    // false. The line edit differs, as it ignores a stored text when its switch is empty.
    void spinBoxTakesAStoredValueEvenWithoutRemembering()
    {
        TestSettings::setValue(spinGroup, QStringLiteral("value"), 7);
        {
            TestDialog dialog(
                QStringLiteral("tstDialog"), [](TestDialog *d) { addSpin(d, false); });
            QSpinBox *spin
                = dialog.findChild<SpinBoxBuildingBlockWidget *>()->pointerToInternalSpinBox();
            QCOMPARE(spin->value(), 7);
            spin->setValue(2);
        }
        // The 2 set in the dialog is dropped and the earlier 7 stays, neither replaced nor
        // removed.
        QCOMPARE(TestSettings::value(spinGroup, QStringLiteral("value")).toInt(), 7);
    }

    // Unlike the combo box, the spin box moves a stored value to the nearest bound: with a range
    // of 0 to 100, 150 becomes 100 and -4 becomes 0. Neither falls back to the start value 50.
    void spinBoxBoundsAStoredValue_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("above") << 150 << 100;
        QTest::newRow("below") << -4 << 0;
    }
    void spinBoxBoundsAStoredValue()
    {
        QFETCH(int, stored);
        QFETCH(int, expected);
        TestSettings::setValue(spinGroup, QStringLiteral("value"), stored);
        TestDialog dialog(
            QStringLiteral("tstDialog"), [](TestDialog *d) { addSpin(d, true, 0, 100, 50); });
        QCOMPARE(
            dialog.findChild<SpinBoxBuildingBlockWidget *>()->pointerToInternalSpinBox()->value(),
            expected);
    }

    // QDoubleSpinBox rounds its bounds and value to its number of decimals, which is 2 by default.
    // The decimals must therefore be set before the others; otherwise 0.00001 would be rounded to
    // 0 and stay 0.
    void doubleSpinBoxKeepsDefaultDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("value");
        QTest::newRow("1e-5, minimum 0, 10 decimals") << 10 << 0.0 << 0.00001;
        QTest::newRow("1e-5, minimum 1e-5, 10 decimals") << 10 << 0.00001 << 0.00001;
        QTest::newRow("0.0001, minimum 0, 4 decimals") << 4 << 0.0 << 0.0001;
    }
    void doubleSpinBoxKeepsDefaultDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, value);
        TestDialog dialog(QStringLiteral("tstDialog"), [&](TestDialog *d) {
            d->addBlock(new DoubleSpinBoxBuildingBlockWidget(d, QStringLiteral("b"),
                QStringLiteral("Tolerance"), false, decimals, minimum, 1.0, value, 0.1, QString(),
                QString()));
        });
        QDoubleSpinBox *spin = dialog.findChild<DoubleSpinBoxBuildingBlockWidget *>()
                                   ->pointerToInternalDoubleSpinBox();
        QCOMPARE(spin->decimals(), decimals);
        QCOMPARE(spin->minimum(), minimum);
        // QCOMPARE allows doubles only a small relative difference, so a value rounded to 0 would
        // not pass as 0.00001.
        QCOMPARE(spin->value(), value);
    }

    void doubleSpinBoxRestoresAndSaves()
    {
        // Has exactly the six decimals the block is built with; with two, it would come back as
        // 0.12.
        TestSettings::setValue(doubleSpinGroup, QStringLiteral("value"), 0.123456);
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
                d->addBlock(new DoubleSpinBoxBuildingBlockWidget(d, QStringLiteral("b"),
                    QStringLiteral("Rate"), true, 6, 0.0, 1.0, 0.5, 0.1, QStringLiteral("p="),
                    QString()));
            });
            QDoubleSpinBox *spin = dialog.findChild<DoubleSpinBoxBuildingBlockWidget *>()
                                       ->pointerToInternalDoubleSpinBox();
            QCOMPARE(spin->value(), 0.123456);
            QCOMPARE(spin->prefix(), QStringLiteral("p="));
            spin->setValue(0.25);
            // Cancel saves the new 0.25 too, as with the plain spin box.
            dialog.finish(false);
        }
        QCOMPARE(TestSettings::value(doubleSpinGroup, QStringLiteral("value")).toDouble(), 0.25);
    }

    // The block takes a string where others take a flag: any text in it turns remembering on, and
    // an empty one turns it off.
    void lineEditPersistenceSwitch_data()
    {
        QTest::addColumn<QString>("persistenceSwitch");
        QTest::newRow("empty switch") << QString();
        QTest::newRow("*.*") << QStringLiteral("*.*");
    }
    void lineEditPersistenceSwitch()
    {
        QFETCH(QString, persistenceSwitch);
        const bool remembers = !persistenceSwitch.isEmpty();
        TestSettings::setValue(lineEditGroup, QStringLiteral("text"), QStringLiteral("stored"));
        // Holds the switch by reference, which works because both live until the end of the test
        // function.
        auto build = [&](TestDialog *d) {
            d->addBlock(new LineEditBuildingBlockWidget(
                d, QStringLiteral("b"), QStringLiteral("Pattern"), persistenceSwitch));
        };
        {
            TestDialog dialog(QStringLiteral("tstDialog"), build);
            QLineEdit *edit
                = dialog.findChild<LineEditBuildingBlockWidget *>()->pointerToInternalLineEdit();
            // The switch text never enters the field.
            QCOMPARE(edit->text(), remembers ? QStringLiteral("stored") : QString());
            // Removes the restored text first, so the typed pattern is not appended to "stored".
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("*.txt"));
            dialog.finish(true);
        }
        QCOMPARE(TestSettings::value(lineEditGroup, QStringLiteral("text")).toString(),
            remembers ? QStringLiteral("*.txt") : QStringLiteral("stored"));
    }

    // The stored text looks like HTML but must be treated as plain characters. If it were read as
    // markup, toPlainText() would give just "x", and closing the dialog would save that shortened
    // text over the original.
    void textEditRestoresPlainText()
    {
        const QString markup = QStringLiteral("<b>x</b>");
        TestSettings::setValue(textEditGroup, QStringLiteral("text"), markup);
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
                d->addBlock(new TextEditBuildingBlockWidget(
                    d, QStringLiteral("b"), QStringLiteral("Notes"), QStringLiteral("remember")));
            });
            QTextEdit *edit
                = dialog.findChild<TextEditBuildingBlockWidget *>()->pointerToInternalTextEdit();
            QVERIFY(!edit->acceptRichText());
            QCOMPARE(edit->toPlainText(), markup);
        }
        QCOMPARE(TestSettings::value(textEditGroup, QStringLiteral("text")).toString(), markup);
    }

    // Without a switch text, the stored "old" is not shown and "new" is not saved over it.
    void textEditWithoutSwitchForgets()
    {
        TestSettings::setValue(textEditGroup, QStringLiteral("text"), QStringLiteral("old"));
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
                d->addBlock(new TextEditBuildingBlockWidget(
                    d, QStringLiteral("b"), QStringLiteral("Notes"), QString()));
            });
            QTextEdit *edit
                = dialog.findChild<TextEditBuildingBlockWidget *>()->pointerToInternalTextEdit();
            QVERIFY(edit->toPlainText().isEmpty());
            edit->setPlainText(QStringLiteral("new"));
        }
        QCOMPARE(TestSettings::value(textEditGroup, QStringLiteral("text")).toString(),
            QStringLiteral("old"));
    }
};

// Runs the slots with an application in place. The .moc include below supplies the meta-object
// code of the class, which is defined in this source file and not in a header.
QTEST_MAIN(TestValueBlocks)
#include "tst_valueblocks.moc"
