/*
 * Tests the gene set enrichment dialog through its widgets, without running the worker. A test
 * opens the dialog on a small fixture dataset, operates the selectors, combo boxes and other
 * blocks, and reads the outcome from the parameter record that the dialog hands to the worker.
 * Since the dialog keeps its choices in QSettings, the store is emptied before each test, and one
 * test opens the dialog twice to see them return. The remaining tests follow what a change of
 * orientation refills and when the OK button is available.
 */
#include "comboboxbuildingblockwidget.h"
#include "dialogs/selectinselector.h"
#include "genesetdialogfixture.h"
#include "genesetenrichmentanalysisdialog.h"
#include "genesetenrichmentanalysisworkerclass.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "pairofqstringlistandintlist.h"
#include "selectdirectorybuildingblockwidget.h"
#include "selectmultiplefilesbuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Pair = QPair<QStringList, QList<int>>;
using Parameters = GeneSetEnrichmentAnalysisWorkerClass::Parameters;

namespace {

// Also the first part of the dialog's settings keys, which choicesSurviveAReopen spells out.
const QString identifier = QStringLiteral("geneSetEnrichmentAnalysisDialog");

std::unique_ptr<GeneSetEnrichmentAnalysisDialog> openDialog(
    const QSharedPointer<BaseDataset> &dataset, bool selectedOnly = false)
{
    return std::make_unique<GeneSetEnrichmentAnalysisDialog>(nullptr,
        QStringLiteral("Perform gene set enrichment analysis"), identifier, dataset, selectedOnly);
}

// Reads the dialog's choices as the worker would receive them. The cast is static and relies on
// this dialog returning its own Parameters type. After changing a widget the tests call this again
// instead of reading an earlier reference.
const Parameters &record(GeneSetEnrichmentAnalysisDialog &dialog)
{
    return *static_cast<const Parameters *>(dialog.parameters());
}

// Finds the box by object name, so renaming "buttonBox" in the dialog makes this return null.
QPushButton *okButton(QDialog &dialog)
{
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

// Has to equal the tooltip word for word, as the tests compare the whole text.
const QString searchableKeysRequired
    = QStringLiteral("At least one annotation label is required to create searchable keys");

} // namespace

class TestGeneSetEnrichmentAnalysisDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSettings objects made without arguments take their location from these two names, so
        // they are set before any dialog opens. The application name is also the start of the
        // expected window title.
        QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
        QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
        registerPairOfQStringListAndIntList();
    }

    // Runs before each test function and each data row. Without it, choices stored by an earlier
    // dialog would replace the first-use values, such as the sizes 10 and 500, that other tests
    // expect.
    void init()
    {
        QSettings().clear();
    }

    void opensWithFirstUseValues()
    {
        const auto dialog = openDialog(makeGeneSetDialogDataset());
        QCOMPARE(dialog->windowTitle(),
            QStringLiteral("Corvala 5 - Perform gene set enrichment analysis"));
        // In the initial row orientation the ranked lists are chosen from the dataset's rows and
        // the probes from its columns. Each identifier is paired with its index in the dataset.
        QCOMPARE(dialog->rankedListsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "r0", "r1", "r2" }, { 0, 1, 2 }));
        QCOMPARE(dialog->probesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "c0", "c1", "c2", "c3" }, { 0, 1, 2, 3 }));
        // Only the label texts are compared here, not the numbers paired with them.
        QCOMPARE(
            dialog->searchableKeysSelector()->notSelectedModel()->itemsIdentifierAndNumber().first,
            QStringList({ "symbol", "name" }));
        QCOMPARE(itemsOf(dialog->matchLabelBlock()->pointerToInternalComboBox()),
            QStringList({ "symbol", "name" }));
        QCOMPARE(itemsOf(dialog->testBlock()->pointerToInternalComboBox()),
            QStringList({ "Student T", "Welch T", "Mann-Whitney U", "Kolmogorov-Smirnov Z",
                "Fisher exact" }));
        QCOMPARE(itemsOf(dialog->performPermutationsBlock()->pointerToInternalComboBox()),
            QStringList({ "Enabled", "Disabled" }));
        QCOMPARE(itemsOf(dialog->outputFormatBlock()->pointerToInternalComboBox()),
            QStringList({ "Tab-delimited", "JSON" }));
        // Both size boxes share one range, so neither of them prevents a minimum above the
        // maximum.
        for (SpinBoxBuildingBlockWidget *block :
            { dialog->minimumSizeBlock(), dialog->maximumSizeBlock() }) {
            QCOMPARE(block->pointerToInternalSpinBox()->minimum(), 2);
            QCOMPARE(block->pointerToInternalSpinBox()->maximum(), 100000);
        }
        QCOMPARE(dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->minimum(), 1);
        QCOMPARE(
            dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->maximum(), 100000000);

        // Read without touching a widget: combo boxes supply their first entry, while selections
        // and paths start empty.
        const Parameters &p = record(*dialog);
        QCOMPARE(p.d_minimumSizeOfGeneSet, 10);
        QCOMPARE(p.d_maximumSizeOfGeneSet, 500);
        QCOMPARE(p.d_numberOfPermutations, 1000);
        QCOMPARE(p.d_testToDefineEnrichment, QStringLiteral("Student T"));
        QCOMPARE(p.d_performPermutations, true);
        QCOMPARE(p.d_outputFormat, QStringLiteral("Tab-delimited"));
        QCOMPARE(p.d_annotationLabelUsedToMatch, QStringLiteral("symbol"));
        QCOMPARE(p.d_orientation, BaseMatrix::row);
        QVERIFY(p.d_selectedVariableIdentifiersAndIndexes.first.isEmpty());
        QVERIFY(p.d_selectedItemIdentifiersAndIndexes.first.isEmpty());
        QVERIFY(p.d_annotationLabelsDefiningSearchableKeys.isEmpty());
        QVERIFY(p.d_geneSetFiles.isEmpty());
        // QString() compares equal to an empty string, so this does not depend on the value being
        // null.
        QCOMPARE(p.d_exportDirectory, QString());
    }

    void typedTextIsCompleted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        // The rows show that matching ignores case and looks anywhere in the name: "WHITNEY" is
        // found behind "Mann-". The letter h occurs in three of the five tests, and they are
        // offered in the order of the combo box.
        QTest::newRow("lower case") << "fisher" << QStringList { "Fisher exact" };
        QTest::newRow("inside a name") << "WHITNEY" << QStringList { "Mann-Whitney U" };
        QTest::newRow("several") << "h"
                                 << QStringList { "Welch T", "Mann-Whitney U", "Fisher exact" };
        QTest::newRow("none") << "anova" << QStringList();
    }

    void typedTextIsCompleted()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        const auto dialog = openDialog(makeGeneSetDialogDataset());
        QComboBox *test = dialog->testBlock()->pointerToInternalComboBox();
        QVERIFY(test->isEditable());
        // The box starts with "Student T" in it, and the keys would otherwise be added to that
        // text. Real key clicks are needed because the completer follows editing by the user, not
        // text set from code.
        test->lineEdit()->clear();
        QTest::keyClicks(test->lineEdit(), typed);
        QCompleter *completer = test->completer();
        QVERIFY(completer);
        QCOMPARE(completer->completionPrefix(), typed);
        QStringList completions;
        // setCurrentRow returns false once row is past the last completion, which ends the loop.
        // With nothing to offer it does so at row 0, leaving the list empty as the "none" row
        // expects.
        for (int row = 0; completer->setCurrentRow(row); ++row)
            completions.append(completer->currentCompletion());
        QCOMPARE(completions, offered);
        // What was typed reaches the worker unchanged; the worker judges it.
        QCOMPARE(record(*dialog).d_testToDefineEnrichment, typed);
        // Still the five original tests: typing has not added the text as a new entry.
        QCOMPARE(test->count(), 5);
    }

    void orientationRefillsAndEmptiesSelections()
    {
        const auto dialog = openDialog(makeGeneSetDialogDataset());
        // Something is chosen in all three selectors first, so that the empty lists checked after
        // the switch prove that they were emptied.
        selectRows(dialog->rankedListsSelector(), { 0 });
        selectRows(dialog->probesSelector(), { 1, 0 });
        selectRows(dialog->searchableKeysSelector(), { 0 });
        // Picks "name", the second label. Left at "symbol", the last part of this test could not
        // tell a reset from a remembered choice.
        dialog->matchLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);

        QCheckBox *column
            = dialog->orientationBlock()->findChild<QCheckBox *>(QStringLiteral("checkBox_column"));
        QVERIFY(column);
        column->click();
        QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::column);
        // Rows and columns trade places: the ranked lists now come from the four columns and the
        // probes from the three rows. All identifiers are back on the unselected side, including
        // those chosen before.
        QCOMPARE(dialog->rankedListsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "c0", "c1", "c2", "c3" }, { 0, 1, 2, 3 }));
        QCOMPARE(dialog->probesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "r0", "r1", "r2" }, { 0, 1, 2 }));
        QCOMPARE(
            dialog->searchableKeysSelector()->notSelectedModel()->itemsIdentifierAndNumber().first,
            QStringList({ "kind" }));
        QCOMPARE(itemsOf(dialog->matchLabelBlock()->pointerToInternalComboBox()),
            QStringList({ "kind" }));
        // A copy rather than a reference, since p is assigned again after the switch back.
        Parameters p = record(*dialog);
        QVERIFY(p.d_selectedVariableIdentifiersAndIndexes.first.isEmpty());
        QVERIFY(p.d_selectedItemIdentifiersAndIndexes.first.isEmpty());
        QVERIFY(p.d_annotationLabelsDefiningSearchableKeys.isEmpty());
        QCOMPARE(p.d_orientation, BaseMatrix::column);
        QCOMPARE(p.d_annotationLabelUsedToMatch, QStringLiteral("kind"));

        // Back to rows: the match combo shows its first label again, not the one chosen before.
        selectRows(dialog->rankedListsSelector(), { 2 });
        // The switch back has to empty the selection as well: c2, chosen just above, has no
        // meaning among the rows.
        dialog->orientationBlock()->findChild<QCheckBox *>(QStringLiteral("checkBox_row"))->click();
        p = record(*dialog);
        QCOMPARE(p.d_annotationLabelUsedToMatch, QStringLiteral("symbol"));
        QVERIFY(p.d_selectedVariableIdentifiersAndIndexes.first.isEmpty());
        // All three rows are on offer again, including r0, which was chosen at the start of the
        // test.
        QCOMPARE(dialog->rankedListsSelector()->notSelectedModel()->rowCount(), 3);
    }

    void selectedOnlyOffersSelectedIdentifiers()
    {
        const auto dialog = openDialog(makeGeneSetDialogDataset(), true);
        // r1 and c2 are left out, yet the others keep their dataset indexes: r2 stays 2 and is not
        // renumbered to 1. The record passes these numbers on, so renumbering would point at the
        // wrong row.
        QCOMPARE(dialog->rankedListsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "r0", "r2" }, { 0, 2 }));
        QCOMPARE(dialog->probesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "c0", "c1", "c3" }, { 0, 1, 3 }));
    }

    void recordTakesTheWidgets()
    {
        const QSharedPointer<BaseDataset> dataset = makeGeneSetDialogDataset();
        const auto dialog = openDialog(dataset);
        // Chosen in descending order, so the record shows whether the order of choosing is kept or
        // replaced by that of the dataset.
        selectRows(dialog->rankedListsSelector(), { 2, 0 });
        selectRows(dialog->probesSelector(), { 3, 1 });
        selectRows(dialog->searchableKeysSelector(), { 1, 0 });
        dialog->matchLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        // Splits into six lines, three of them empty. The three others remain, in their order and
        // with inner spaces intact.
        dialog->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->setPlainText(
            "/a/one.gmt\n\n   \n/b/two files.txt\n\n");
        // Index 4 is "Fisher exact". In the two boxes below, index 1 stands for "Disabled" and
        // "JSON"; the record turns the former into false.
        dialog->testBlock()->pointerToInternalComboBox()->setCurrentIndex(4);
        dialog->performPermutationsBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->outputFormatBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        // Both values lie within 2 to 100000, so the spin boxes accept them unclamped and the
        // conflict reaches the record.
        dialog->minimumSizeBlock()->pointerToInternalSpinBox()->setValue(600);
        dialog->maximumSizeBlock()->pointerToInternalSpinBox()->setValue(20);
        dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->setValue(7);
        dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/out dir");

        const Parameters &p = record(*dialog);
        // Compares the shared pointers: the record has to refer to the same dataset, not to an
        // equal copy.
        QCOMPARE(p.d_dataset, dataset);
        QCOMPARE(p.d_orientation, BaseMatrix::row);
        QCOMPARE(p.d_selectedVariableIdentifiersAndIndexes, Pair({ "r2", "r0" }, { 2, 0 }));
        QCOMPARE(p.d_selectedItemIdentifiersAndIndexes, Pair({ "c3", "c1" }, { 3, 1 }));
        QCOMPARE(p.d_annotationLabelsDefiningSearchableKeys, QStringList({ "name", "symbol" }));
        QCOMPARE(p.d_annotationLabelUsedToMatch, QStringLiteral("name"));
        // Blank lines go; a line of spaces is a path, which the worker refuses.
        QCOMPARE(p.d_geneSetFiles, QStringList({ "/a/one.gmt", "   ", "/b/two files.txt" }));
        QCOMPARE(p.d_testToDefineEnrichment, QStringLiteral("Fisher exact"));
        QCOMPARE(p.d_performPermutations, false);
        QCOMPARE(p.d_outputFormat, QStringLiteral("JSON"));
        // A minimum above the maximum is passed on; the worker refuses it.
        QCOMPARE(p.d_minimumSizeOfGeneSet, 600);
        QCOMPARE(p.d_maximumSizeOfGeneSet, 20);
        QCOMPARE(p.d_numberOfPermutations, 7);
        QCOMPARE(p.d_exportDirectory, QStringLiteral("/out dir"));
    }

    void choicesSurviveAReopen()
    {
        const QSharedPointer<BaseDataset> dataset = makeGeneSetDialogDataset();
        {
            // The inner scope destroys this dialog before the settings are read and the second one
            // opens. It is never accepted, so the choices have to be stored without OK.
            const auto dialog = openDialog(dataset);
            dialog->orientationBlock()
                ->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))
                ->click();
            dialog->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->setPlainText("/f.gmt");
            dialog->testBlock()->pointerToInternalComboBox()->setCurrentIndex(2);
            dialog->performPermutationsBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
            dialog->minimumSizeBlock()->pointerToInternalSpinBox()->setValue(15);
            dialog->maximumSizeBlock()->pointerToInternalSpinBox()->setValue(40);
            dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->setValue(50);
            dialog->outputFormatBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
            dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/out");
        }
        // The key joins the dialog identifier, the name of the block and the name of the widget.
        // Renaming any of these would silently lose choices that users have stored, and this check
        // makes that visible.
        QCOMPARE(QSettings()
                     .value(identifier
                         + "_selectMultipleFilesBuildingBlockWidget_geneSetDatabases/"
                           "selectFileBuildingBlockWidget/plainTextEdit")
                     .toString(),
            QStringLiteral("/f.gmt"));
        // The combo box is stored by index, not by text. Index 2 is "Mann-Whitney U" as long as
        // the order of the tests stays the same; inserting one before it would restore a different
        // choice.
        QCOMPARE(QSettings()
                     .value(identifier
                         + "_comboBoxBuildingBlockWidget_testToDefineEnrichment/"
                           "comboBoxBuildingBlockWidget/currentIndex")
                     .toInt(),
            2);
        const auto dialog = openDialog(dataset);
        const Parameters &p = record(*dialog);
        // The orientation has to be restored along with the other choices, since it decides what
        // the selectors and the match combo box offer.
        QCOMPARE(p.d_orientation, BaseMatrix::column);
        QCOMPARE(p.d_geneSetFiles, QStringList({ "/f.gmt" }));
        QCOMPARE(p.d_testToDefineEnrichment, QStringLiteral("Mann-Whitney U"));
        QCOMPARE(p.d_performPermutations, false);
        QCOMPARE(p.d_minimumSizeOfGeneSet, 15);
        QCOMPARE(p.d_maximumSizeOfGeneSet, 40);
        QCOMPARE(p.d_numberOfPermutations, 50);
        QCOMPARE(p.d_outputFormat, QStringLiteral("JSON"));
        QCOMPARE(p.d_exportDirectory, QStringLiteral("/out"));
        // The restored column orientation filled the selectors from the column header.
        QCOMPARE(dialog->rankedListsSelector()->notSelectedModel()->rowCount(), 4);
        QCOMPARE(p.d_annotationLabelUsedToMatch, QStringLiteral("kind"));
    }

    void okWithoutSearchableKeysKeepsTheDialogAndItsChoices()
    {
        const auto dialog = openDialog(makeGeneSetDialogDataset());
        // Shown first because the test reads isVisible() to tell a refused OK from an accepted
        // one; in a dialog that was never shown it would be false either way.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), HangGuard::ms));
        selectRows(dialog->rankedListsSelector(), { 2, 0 });
        selectRows(dialog->probesSelector(), { 3, 1 });
        dialog->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->setPlainText("/a/one.gmt");
        dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/out");

        QPushButton *ok = okButton(*dialog);
        QVERIFY(ok);
        // Everything filled in so far does not enable OK while no searchable key is chosen.
        QVERIFY(!ok->isEnabled());
        QCOMPARE(ok->toolTip(), searchableKeysRequired);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Also when accepted some other way than the button.
        dialog->accept();
        QVERIFY(dialog->isVisible());
        // Rejected is also the result of a dialog that has not finished, so this confirms that
        // neither the click nor accept() got through.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // The refusal must not cost the user any input: selections, their order and the paths are
        // as they were.
        const Parameters &kept = record(*dialog);
        QCOMPARE(kept.d_selectedVariableIdentifiersAndIndexes, Pair({ "r2", "r0" }, { 2, 0 }));
        QCOMPARE(kept.d_selectedItemIdentifiersAndIndexes, Pair({ "c3", "c1" }, { 3, 1 }));
        QCOMPARE(kept.d_geneSetFiles, QStringList({ "/a/one.gmt" }));
        QCOMPARE(kept.d_exportDirectory, QStringLiteral("/out"));

        // A label chosen: OK is taken. Chosen and taken back: refused again.
        selectRows(dialog->searchableKeysSelector(), { 0 });
        QVERIFY(ok->isEnabled());
        QCOMPARE(ok->toolTip(), QString());
        deselectRows(dialog->searchableKeysSelector(), { 0 });
        QVERIFY(!ok->isEnabled());
        selectRows(dialog->searchableKeysSelector(), { 0 });
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // It is "name" although row 0 was chosen each time. The first choice took "symbol" out of
        // the list and taking it back put it behind "name", so row 0 had become "name" by the last
        // choice.
        QCOMPARE(record(*dialog).d_annotationLabelsDefiningSearchableKeys, QStringList({ "name" }));
    }

    void orientationChangeRefusesOkAgain()
    {
        const auto dialog = openDialog(makeGeneSetDialogDataset());
        // One label is enough to enable OK, even with no ranked list, probe, file or directory
        // chosen. The button follows the searchable keys alone; other input is left to the worker.
        selectRows(dialog->searchableKeysSelector(), { 0 });
        QPushButton *ok = okButton(*dialog);
        QVERIFY(ok->isEnabled());
        // The refill empties the selected labels.
        dialog->orientationBlock()
            ->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))
            ->click();
        // The button has to react to the refill as well as to clicks in the selector, or OK would
        // stay available with no label left.
        QVERIFY(!ok->isEnabled());
        QCOMPARE(ok->toolTip(), searchableKeysRequired);
    }

    void datasetWithoutAnnotationsLeavesKeysEmpty()
    {
        const auto dialog = openDialog(makeDatasetWithoutAnnotations());
        // Without annotation labels the match combo box has no entry, and the record then carries
        // an empty label instead of failing.
        QCOMPARE(dialog->matchLabelBlock()->pointerToInternalComboBox()->count(), 0);
        QCOMPARE(dialog->searchableKeysSelector()->notSelectedModel()->rowCount(), 0);
        QCOMPARE(record(*dialog).d_annotationLabelUsedToMatch, QString());
        // No label to choose: OK says why it stays unavailable.
        QCOMPARE(okButton(*dialog)->toolTip(), searchableKeysRequired);
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestGeneSetEnrichmentAnalysisDialog)
#include "tst_genesetenrichmentanalysisdialog.moc"
