/*
 * Checks two option blocks, one for permutations and one for head and tail line counts, by placing
 * each in a test dialog and reading its widgets and the stored settings. Values travel in both
 * directions: a test either writes settings before the dialog is built and looks at the widgets,
 * or changes the widgets, finishes the dialog and looks at the settings. The settings are state
 * shared by the tests, so they are cleared before each one, and a dialog must be finished before
 * its stored keys are compared.
 */
#include "testdialog.h"

#include "permutationoptionsbuildingblockwidget.h"
#include "selectnumberoflinestoreadfromheadandtailoffilebuildingblockwidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

namespace {
// The group joins the dialog's name, an underscore and the block's name, so "tstDialog" and "b"
// give "tstDialog_b". Changing either name in a test without changing this string makes the
// lookups miss the stored values.
const QString permutationGroup
    = QStringLiteral("tstDialog_b/permutationOptionsBuildingBlockWidget");
const QString linesGroup = QStringLiteral(
    "tstDialog_b/selectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget");

// Runs inside the dialog's builder callback. The tests drop the returned pointer there and find
// the block again by its type, which is unambiguous because each dialog gets a single block.
PermutationOptionsBuildingBlockWidget *addPermutation(TestDialog *dialog)
{
    auto *block = new PermutationOptionsBuildingBlockWidget(dialog, QStringLiteral("b"));
    dialog->addBlock(block);
    return block;
}

SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget *addLines(TestDialog *dialog)
{
    auto *block = new SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget(
        dialog, QStringLiteral("b"));
    dialog->addBlock(block);
    return block;
}
} // namespace

class TestOptionBlocks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the application setup is in place before
    // settings are touched.
    void initTestCase()
    {
        TestSettings::setUpApplication();
    }
    // Qt Test calls this before each test function and again before each data row, so the Cancel
    // row can't pass on keys that the OK row left behind.
    void init()
    {
        TestSettings::clear();
    }

    // With empty settings the block shows its defaults, and the check box then switches the three
    // spin boxes on and off together.
    void permutationFirstRunAndEnable()
    {
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addPermutation(d); });
        auto *block = dialog.findChild<PermutationOptionsBuildingBlockWidget *>();
        QCOMPARE(block->findChild<QLabel *>(QStringLiteral("label"))->text(),
            QStringLiteral("Select options for permutations"));
        QCheckBox *enable = block->pointerToInternalCheckBox_enable();
        QSpinBox *fdr = block->pointerToInternalSpinBox_FDR();
        QSpinBox *cl = block->pointerToInternalSpinBox_CL();
        QSpinBox *permutations = block->pointerToInternalSpinBox_Permutations();
        QCOMPARE(enable->text(), QStringLiteral("Enable"));
        QVERIFY(!enable->isChecked());
        // Comparing text rather than value also checks the percent suffix.
        QCOMPARE(fdr->text(), QStringLiteral("5%"));
        QCOMPARE(cl->text(), QStringLiteral("80%"));
        QCOMPARE(permutations->text(), QStringLiteral("1000"));
        QCOMPARE(permutations->maximum(), 1000000000);
        for (QSpinBox *spin : { fdr, cl, permutations })
            QVERIFY(!spin->isEnabled());

        enable->click();
        for (QSpinBox *spin : { fdr, cl, permutations })
            QVERIFY(spin->isEnabled());
        fdr->setValue(12);
        // The second click unchecks the box again. Disabling must keep the 12 that was entered,
        // and the label stays enabled although its spin box does not.
        enable->click();
        QVERIFY(!fdr->isEnabled());
        QCOMPARE(fdr->value(), 12);
        QVERIFY(block->findChild<QLabel *>(QStringLiteral("label_FDR"))->isEnabled());
    }

    void permutationSavesAlways_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    // Runs once with OK and once with Cancel and expects the same stored result, so the block's
    // options are kept even when the dialog is cancelled.
    void permutationSavesAlways()
    {
        QFETCH(bool, accept);
        {
            // The inner scope destroys the first dialog before the settings are read, so the
            // second one can get its values from the stored settings alone.
            TestDialog dialog(
                QStringLiteral("tstDialog"), [](TestDialog *d) { addPermutation(d); });
            auto *block = dialog.findChild<PermutationOptionsBuildingBlockWidget *>();
            block->pointerToInternalCheckBox_enable()->setChecked(true);
            block->pointerToInternalSpinBox_FDR()->setValue(10);
            block->pointerToInternalSpinBox_CL()->setValue(95);
            block->pointerToInternalSpinBox_Permutations()->setValue(5000);
            dialog.finish(accept);
        }
        // The list comparison is exact in content and order, so an additional, missing or renamed
        // key fails here.
        QCOMPARE(TestSettings::keys(permutationGroup),
            QStringList({ QStringLiteral("checkBox_Enable/state"),
                QStringLiteral("spinBox_CL/value"), QStringLiteral("spinBox_FDR/value"),
                QStringLiteral("spinBox_Permutations/value") }));
        // The check box is stored as a Qt::CheckState number, where Qt::Checked is 2, and not as a
        // boolean.
        QCOMPARE(
            TestSettings::value(permutationGroup, QStringLiteral("checkBox_Enable/state")).toInt(),
            2);

        // A dialog with the same name reads the same group. The spin boxes must be enabled as
        // well, which shows that restoring the check box also applies its effect on them.
        TestDialog again(QStringLiteral("tstDialog"), [](TestDialog *d) { addPermutation(d); });
        auto *block = again.findChild<PermutationOptionsBuildingBlockWidget *>();
        QVERIFY(block->pointerToInternalCheckBox_enable()->isChecked());
        QCOMPARE(block->pointerToInternalSpinBox_FDR()->value(), 10);
        QCOMPARE(block->pointerToInternalSpinBox_CL()->value(), 95);
        QCOMPARE(block->pointerToInternalSpinBox_Permutations()->value(), 5000);
        QVERIFY(block->pointerToInternalSpinBox_FDR()->isEnabled());
        QVERIFY(block->pointerToInternalSpinBox_Permutations()->isEnabled());
    }

    // Stored percentages outside 0 to 100 are pulled to the nearer bound: 150 becomes 100 and -3
    // becomes 0. No check box state is stored here, so the box keeps its unchecked default.
    void permutationBoundsStoredValues()
    {
        TestSettings::setValue(permutationGroup, QStringLiteral("spinBox_FDR/value"), 150);
        TestSettings::setValue(permutationGroup, QStringLiteral("spinBox_CL/value"), -3);
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addPermutation(d); });
        auto *block = dialog.findChild<PermutationOptionsBuildingBlockWidget *>();
        QCOMPARE(block->pointerToInternalSpinBox_FDR()->value(), 100);
        QCOMPARE(block->pointerToInternalSpinBox_CL()->value(), 0);
        QVERIFY(!block->pointerToInternalCheckBox_enable()->isChecked());
    }

    void linesFirstRun()
    {
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addLines(d); });
        auto *block
            = dialog
                  .findChild<SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget *>();
        QCOMPARE(block->pointerToInternalSpinBoxNumberOfLinesFromHeadOfFile()->value(), 100);
        QCOMPARE(block->pointerToInternalSpinBoxNumberOfLinesFromTailOfFile()->value(), 100);
        // Object name lookups are case-sensitive, so the lowercase "tail" is part of the name that
        // has to be kept.
        QCOMPARE(block->pointerToInternalSpinBoxNumberOfLinesFromTailOfFile()->objectName(),
            QStringLiteral("spinBox_numberOfLinesFromtailOfFile"));
    }

    // Stored line counts are held between 100 and 1000000: 5 is raised to 100, and 2000000 is
    // lowered to 1000000. The values must be written before the dialog is built.
    void linesClampStoredValues()
    {
        TestSettings::setValue(linesGroup, QStringLiteral("numberOfLinesToReadFromHeadOfFile"), 5);
        TestSettings::setValue(
            linesGroup, QStringLiteral("numberOfLinesToReadFromTailOfFile"), 2000000);
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addLines(d); });
        auto *block
            = dialog
                  .findChild<SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget *>();
        QCOMPARE(block->pointerToInternalSpinBoxNumberOfLinesFromHeadOfFile()->value(), 100);
        QCOMPARE(block->pointerToInternalSpinBoxNumberOfLinesFromTailOfFile()->value(), 1000000);
    }

    // Cancelling still stores both counts. Using 250 and 300, which differ from each other and
    // from the default of 100, reveals swapped keys as well as values that were not saved.
    void linesSavedAfterCancel()
    {
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) { addLines(d); });
            auto *block = dialog.findChild<
                SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget *>();
            block->pointerToInternalSpinBoxNumberOfLinesFromHeadOfFile()->setValue(250);
            block->pointerToInternalSpinBoxNumberOfLinesFromTailOfFile()->setValue(300);
            dialog.finish(false);
        }
        QCOMPARE(TestSettings::keys(linesGroup),
            QStringList({ QStringLiteral("numberOfLinesToReadFromHeadOfFile"),
                QStringLiteral("numberOfLinesToReadFromTailOfFile") }));
        QCOMPARE(
            TestSettings::value(linesGroup, QStringLiteral("numberOfLinesToReadFromHeadOfFile"))
                .toInt(),
            250);
        QCOMPARE(
            TestSettings::value(linesGroup, QStringLiteral("numberOfLinesToReadFromTailOfFile"))
                .toInt(),
            300);
    }
};

// Supplies main, which creates the application object and runs the private slots as tests. The moc
// include after it is needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOptionBlocks)
#include "tst_optionblocks.moc"
