/*
 * Takes a command dialog through its life: built with or without blocks, closed by mouse or key,
 * destroyed, and built again to see what it remembers. A test builds its TestDialog on the stack
 * and passes a lambda that adds the blocks it needs; the lambda runs inside the constructor, so
 * the finished layout can be examined at once. The settings are the state that dialogs share, and
 * they are emptied before a test starts, so whatever a test reads back was written during that
 * test.
 */
#include "hangguard.h"
#include "testdialog.h"

#include "comboboxbuildingblockwidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

class TestBaseDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The organization and application names decide where QSettings reads and writes, so they
        // must be set before the first dialog is built. The title test also expects the
        // application name in front of the dialog's own title.
        TestSettings::setUpApplication();
    }
    void init()
    {
        // QtTest calls init before each data row as well as before each plain test, so a row never
        // sees the geometry stored by the row before it.
        TestSettings::clear();
    }

    void titleAndLayout()
    {
        TestDialog dialog(
            QStringLiteral("tstDialog"),
            [](TestDialog *d) {
                d->addBlock(new ComboBoxBuildingBlockWidget(
                    d, QStringLiteral("a"), QStringLiteral("A"), { QStringLiteral("x") }, {}));
                d->addBlock(new ComboBoxBuildingBlockWidget(
                    d, QStringLiteral("b"), QStringLiteral("B"), { QStringLiteral("y") }, {}));
            },
            QStringLiteral("Calculate descriptives"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvala 5 - Calculate descriptives"));
        QCOMPARE(dialog.identifierForSettings(), QStringLiteral("tstDialog"));
        QCOMPARE(dialog.layout(), dialog.d_gridLayout);

        auto *buttonBox = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttonBox);
        QCOMPARE(buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

        // Blocks in rows 0 and 1 of column 0, the buttons in the next row across the width.
        QGridLayout *grid = dialog.d_gridLayout;
        int row, column, rowSpan, columnSpan;
        const auto blocks = dialog.findChildren<ComboBoxBuildingBlockWidget *>();
        QCOMPARE(blocks.count(), 2);
        for (int i = 0; i < 2; ++i) {
            grid->getItemPosition(
                grid->indexOf(blocks.at(i)), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(column, 0);
            QVERIFY(row == 0 || row == 1);
        }
        // Two blocks occupy rows 0 and 1, so the next free row, where the buttons belong, is 2.
        grid->getItemPosition(grid->indexOf(buttonBox), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, 2);
        QCOMPARE(column, 0);
        // Ending exactly at the grid's row and column counts shows that nothing lies below the
        // buttons and that they cover the full width.
        QCOMPARE(row + rowSpan, grid->rowCount());
        QCOMPARE(column + columnSpan, grid->columnCount());
    }

    void buttonsAcceptAndReject_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void buttonsAcceptAndReject()
    {
        QFETCH(bool, accept);
        TestDialog dialog(QStringLiteral("tstDialog"));
        dialog.finish(accept);
        QCOMPARE(dialog.result(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    void parametersRefillsTheSameRecord()
    {
        TestDialog dialog(QStringLiteral("tstDialog"));
        void *first = dialog.parameters();
        auto *record = static_cast<TestRecord *>(first);
        // A count of 1 after the first call shows that building the dialog does not fill the
        // record; the call to parameters() does.
        QCOMPARE(record->timesFilled, 1);
        // Filling increments the counter and leaves this text alone, so the text survives only if
        // the second call works on the same record instead of a new one.
        record->setByCaller = QStringLiteral("kept");
        void *second = dialog.parameters();
        QCOMPARE(second, first);
        QCOMPARE(record->timesFilled, 2);
        QCOMPARE(record->setByCaller, QStringLiteral("kept"));
    }

    void geometrySavedAndRestored_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("after OK") << true;
        QTest::newRow("after Cancel") << false;
    }
    void geometrySavedAndRestored()
    {
        QFETCH(bool, accept);
        QByteArray saved;
        {
            TestDialog dialog(QStringLiteral("tstDialog"));
            dialog.resize(523, 377);
            dialog.finish(accept);
            // Taken after closing but before destruction, while the dialog can still report the
            // geometry that the stored bytes are compared with.
            saved = dialog.saveGeometry();
        }
        // A dialog without blocks leaves a single key in the group named by its identifier,
        // whether it was closed with OK or Cancel.
        QCOMPARE(TestSettings::keys(QStringLiteral("tstDialog")),
            QStringList { QStringLiteral("geometry") });
        QCOMPARE(TestSettings::value(QStringLiteral("tstDialog"), QStringLiteral("geometry"))
                     .toByteArray(),
            saved);

        TestDialog again(QStringLiteral("tstDialog"));
        // The size is already restored by construction; the dialog has not been shown.
        QCOMPARE(again.size(), QSize(523, 377));
        // Another dialog keeps its own group.
        TestDialog other(QStringLiteral("otherDialog"));
        QVERIFY(other.size() != QSize(523, 377));
    }

    // Enter inside an editor ends that edit; only the focused OK (or Cancel) button closes.
    void enterEndsTheEditOnly_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("key");
        QTest::newRow("line edit, Return") << "lineEdit" << int(Qt::Key_Return);
        QTest::newRow("line edit, keypad Enter") << "lineEdit" << int(Qt::Key_Enter);
        QTest::newRow("spin box") << "spinBox" << int(Qt::Key_Return);
        QTest::newRow("table cell editor") << "table" << int(Qt::Key_Return);
    }
    void enterEndsTheEditOnly()
    {
        QFETCH(QString, editor);
        QFETCH(int, key);
        // The builder fills these pointers through its reference captures while the dialog is
        // being constructed, so they must be declared before it and are valid right after it.
        QLineEdit *lineEdit = nullptr;
        QSpinBox *spinBox = nullptr;
        QTableWidget *table = nullptr;
        TestDialog dialog(QStringLiteral("tstDialog"), [&](TestDialog *d) {
            lineEdit = new QLineEdit(d);
            spinBox = new QSpinBox(d);
            table = new QTableWidget(1, 1, d);
            table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
            d->addBlock(lineEdit);
            d->addBlock(spinBox);
            d->addBlock(table);
        });
        dialog.show();
        // Returns as soon as the window is exposed; the constant is just the longest wait.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, HangGuard::ms));
        // QDialog emits finished for accepting and rejecting alike, so one spy covers both ways of
        // closing.
        QSignalSpy finished(&dialog, &QDialog::finished);

        QWidget *target = nullptr;
        if (editor == QLatin1String("lineEdit")) {
            target = lineEdit;
        } else if (editor == QLatin1String("spinBox")) {
            target = spinBox;
            // Without this the typed 7 would join the default 0 instead of being the whole text.
            spinBox->clear();
        } else {
            // The cell's line edit exists only while the cell is being edited, so it is opened
            // first and then looked up among the viewport's children.
            table->editItem(table->item(0, 0));
            target = table->viewport()->findChild<QLineEdit *>();
            QVERIFY(target);
            qobject_cast<QLineEdit *>(target)->clear();
        }
        target->setFocus();
        QTest::keyClicks(target, QStringLiteral("7"));
        QTest::keyClick(target, Qt::Key(key));
        // Runs whatever the key press queued, so that a delayed close would show in the checks
        // below.
        QCoreApplication::processEvents();

        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.count(), 0);
        // Rejected is also 0, so this alone could not tell an open dialog from a cancelled one;
        // the visibility and the signal count do that.
        QCOMPARE(dialog.result(), 0);
        // The item view commits a cell editor through a queued call after Enter, hence the
        // retrying comparison for the table.
        if (editor == QLatin1String("lineEdit"))
            QCOMPARE(lineEdit->text(), QStringLiteral("7"));
        else if (editor == QLatin1String("spinBox"))
            QCOMPARE(spinBox->value(), 7);
        else
            QTRY_COMPARE_WITH_TIMEOUT(
                table->item(0, 0)->text(), QStringLiteral("7"), HangGuard::ms);
    }

    void enterOnAButtonPressesIt_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void enterOnAButtonPressesIt()
    {
        QFETCH(bool, accept);
        TestDialog dialog(
            QStringLiteral("tstDialog"), [](TestDialog *d) { d->addBlock(new QLineEdit(d)); });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, HangGuard::ms));
        QPushButton *button = dialog.findChild<QDialogButtonBox *>()->button(
            accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    void escapeStillRejects()
    {
        TestDialog dialog(
            QStringLiteral("tstDialog"), [](TestDialog *d) { d->addBlock(new QLineEdit(d)); });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, HangGuard::ms));
        QLineEdit *lineEdit = dialog.findChild<QLineEdit *>();
        lineEdit->setFocus();
        // A line edit does not consume Escape, so the key travels up to the dialog, which rejects.
        QTest::keyClick(lineEdit, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

// Supplies a main function with a QApplication, which widgets need. The moc output is included
// below it because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestBaseDialog)
#include "tst_basedialog.moc"
