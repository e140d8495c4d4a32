/*
 * Checks a block that offers row or column orientation through two check boxes acting as one
 * exclusive choice. Each test builds a dialog around the block and compares the boxes, the
 * reported orientation, the change signal and the stored id. A flag given at construction decides
 * whether the choice is read from and written to the settings, which are cleared before each test
 * because the tests share them.
 */
#include "testdialog.h"

#include "orientationbuildingblockwidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString group = QStringLiteral("tstDialog_b/orientationBuildingBlockWidget");

// The remember flag is passed through to the block, so one helper serves both the tests that keep
// the choice and those that don't.
OrientationBuildingBlockWidget *addOrientation(TestDialog *dialog, bool remember)
{
    auto *block = new OrientationBuildingBlockWidget(
        dialog, QStringLiteral("b"), QStringLiteral("Select orientation"), remember);
    dialog->addBlock(block);
    return block;
}

// Finds a box by object name. The result is null when no child has that name, and callers use it
// unchecked, so the names must match the block's own.
QCheckBox *box(QWidget *block, const char *name)
{
    return block->findChild<QCheckBox *>(QLatin1String(name));
}
} // namespace

class TestOrientation : public QObject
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
    }

    void firstRun()
    {
        TestDialog dialog(
            QStringLiteral("tstDialog"), [](TestDialog *d) { addOrientation(d, true); });
        auto *block = dialog.findChild<OrientationBuildingBlockWidget *>();
        QCOMPARE(box(block, "checkBox_row")->text(), QStringLiteral("Row"));
        QCOMPARE(box(block, "checkBox_column")->text(), QStringLiteral("Column"));
        QVERIFY(box(block, "checkBox_row")->isChecked());
        QVERIFY(!box(block, "checkBox_column")->isChecked());
        QCOMPARE(block->selectedOrientation(), BaseMatrix::row);
    }

    // Three clicks give two signals: column, then nothing for the box already checked, then row.
    // The repeated click must also leave the column box checked, so the choice can't become empty.
    void clicksEmitOncePerSwitch()
    {
        TestDialog dialog(
            QStringLiteral("tstDialog"), [](TestDialog *d) { addOrientation(d, false); });
        auto *block = dialog.findChild<OrientationBuildingBlockWidget *>();
        dialog.show();
        QSignalSpy spy(block, &OrientationBuildingBlockWidget::orientationChanged);
        box(block, "checkBox_column")->click();
        QCOMPARE(block->selectedOrientation(), BaseMatrix::column);
        QVERIFY(!box(block, "checkBox_row")->isChecked());
        // Clicking the checked box changes nothing.
        box(block, "checkBox_column")->click();
        QVERIFY(box(block, "checkBox_column")->isChecked());
        box(block, "checkBox_row")->click();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).value<BaseMatrix::Orientation>(), BaseMatrix::column);
        QCOMPARE(spy.at(1).at(0).value<BaseMatrix::Orientation>(), BaseMatrix::row);
    }

    // Id 1 selects column and 0 selects row. Ids that match no box, such as 7 and -1, fall back to
    // row, and without remember a stored 1 is ignored.
    void restoreStoredId_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<int>("expected");
        QTest::newRow("1, remember") << 1 << true << int(BaseMatrix::column);
        QTest::newRow("0, remember") << 0 << true << int(BaseMatrix::row);
        QTest::newRow("7, remember") << 7 << true << int(BaseMatrix::row);
        QTest::newRow("-1, remember") << -1 << true << int(BaseMatrix::row);
        QTest::newRow("1, forget") << 1 << false << int(BaseMatrix::row);
    }
    void restoreStoredId()
    {
        QFETCH(int, stored);
        QFETCH(bool, remember);
        QFETCH(int, expected);
        TestSettings::setValue(group, QStringLiteral("checkId"), stored);
        // Declared before the dialog so that it outlives the block, whose connected lambda holds a
        // reference to it.
        int emitted = 0;
        TestDialog dialog(QStringLiteral("tstDialog"), [&](TestDialog *d) {
            auto *block = addOrientation(d, remember);
            // Connected once the block has been added, so signals sent by its constructor are not
            // counted, while later ones are.
            connect(block, &OrientationBuildingBlockWidget::orientationChanged, [&] { ++emitted; });
        });
        auto *block = dialog.findChild<OrientationBuildingBlockWidget *>();
        QCOMPARE(int(block->selectedOrientation()), expected);
        QCOMPARE(box(block, "checkBox_column")->isChecked(), expected == BaseMatrix::column);
        QCOMPARE(emitted, 0);
    }

    void saving_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("accept");
        QTest::newRow("remember, OK") << true << true;
        QTest::newRow("remember, Cancel") << true << false;
        QTest::newRow("forget, OK") << false << true;
    }
    // With remember set, the choice is stored after OK and after Cancel alike. Without it, even OK
    // leaves the group empty.
    void saving()
    {
        QFETCH(bool, remember);
        QFETCH(bool, accept);
        {
            // The inner scope ends the dialog's life before the settings are inspected.
            TestDialog dialog(
                QStringLiteral("tstDialog"), [&](TestDialog *d) { addOrientation(d, remember); });
            box(dialog.findChild<OrientationBuildingBlockWidget *>(), "checkBox_column")
                ->setChecked(true);
            dialog.finish(accept);
        }
        QCOMPARE(TestSettings::keys(group),
            remember ? QStringList { QStringLiteral("checkId") } : QStringList());
        if (remember)
            QCOMPARE(TestSettings::value(group, QStringLiteral("checkId")).toInt(), 1);
    }
};

QTEST_MAIN(TestOrientation)
#include "tst_orientation.moc"
