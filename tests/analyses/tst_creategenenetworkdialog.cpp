/*
 * Opens the gene network dialog on small datasets, works its widgets from code and compares the
 * parameter record it hands out with what was set. Tests reach the parts of the dialog through
 * accessors such as testBlock() and read the outcome with record(). Stored settings are the state
 * that could leak between tests and between runs of the program. They are cleared before each
 * test, and the reopen test depends on the dialog writing and reading them under one identifier.
 */
#include "comboboxbuildingblockwidget.h"
#include "creategenenetworkdialog.h"
#include "creategenenetworkworkerclass.h"
#include "dialogs/selectinselector.h"
#include "genesetdialogfixture.h"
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
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Pair = QPair<QStringList, QList<int>>;
using Parameters = CreateGeneNetworkWorkerClass::Parameters;

namespace {

const QString identifier = QStringLiteral("createGeneNetworkDialog");

// The parent is null, so the returned pointer is the sole owner and the dialog goes at the end of
// its scope.
std::unique_ptr<CreateGeneNetworkDialog> openDialog(
    const QSharedPointer<BaseDataset> &dataset, bool selectedOnly = false)
{
    return std::make_unique<CreateGeneNetworkDialog>(
        nullptr, QStringLiteral("Create gene network"), identifier, dataset, selectedOnly);
}

// Returns a reference without a copy, so the dialog has to stay alive while it is used. The cast
// is not checked at run time and depends on parameters() handing out this type.
const Parameters &record(CreateGeneNetworkDialog &dialog)
{
    return *static_cast<const Parameters *>(dialog.parameters());
}

} // namespace

class TestCreateGeneNetworkDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both names decide where a default QSettings() stores its values, so they are set before
        // init creates the first one. The application name also starts the window title checked
        // below.
        QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
        QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
        registerPairOfQStringListAndIntList();
    }

    void init()
    {
        // Settings outlast the process. Without this, the minimum of 15 stored by
        // choicesSurviveAReopen would meet opensWithDefaults, which expects 10, on the next run.
        QSettings().clear();
    }

    void opensWithDefaults()
    {
        const auto dialog = openDialog(makeGeneSetDialogDataset());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvala 5 - Create gene network"));
        // Rows are the variables by default, so the three rows are offered here and the four
        // columns as items. Nothing is selected yet, so the not-selected lists are complete.
        QCOMPARE(dialog->componentsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "r0", "r1", "r2" }, { 0, 1, 2 }));
        QCOMPARE(dialog->probesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "c0", "c1", "c2", "c3" }, { 0, 1, 2, 3 }));
        QCOMPARE(
            dialog->searchableKeysSelector()->notSelectedModel()->itemsIdentifierAndNumber().first,
            QStringList({ "symbol", "name" }));
        QCOMPARE(itemsOf(dialog->matchLabelBlock()->pointerToInternalComboBox()),
            QStringList({ "symbol", "name" }));
        QCOMPARE(itemsOf(dialog->testBlock()->pointerToInternalComboBox()),
            CreateGeneNetworkWorkerClass::enrichmentTestNames());
        QCOMPARE(itemsOf(dialog->measurementBlock()->pointerToInternalComboBox()),
            QStringList({ "Pearson", "Spearman", "Distance R" }));
        QCOMPARE(itemsOf(dialog->performPermutationsBlock()->pointerToInternalComboBox()),
            QStringList({ "Enabled", "Disabled" }));
        QCOMPARE(itemsOf(dialog->outputFormatBlock()->pointerToInternalComboBox()),
            QStringList({ "Tab-delimited", "JSON" }));
        QCOMPARE(dialog->minimumSizeBlock()->pointerToInternalSpinBox()->value(), 10);
        QCOMPARE(dialog->maximumSizeBlock()->pointerToInternalSpinBox()->value(), 500);
        QCOMPARE(dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->value(), 1000);
        // The limits bound what each box can put in the record. They do not tie the minimum to the
        // maximum, so 600 and 20 can be set together in recordTakesTheWidgets.
        QCOMPARE(dialog->minimumSizeBlock()->pointerToInternalSpinBox()->minimum(), 2);
        QCOMPARE(dialog->maximumSizeBlock()->pointerToInternalSpinBox()->maximum(), 100000);
        QCOMPARE(
            dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->maximum(), 100000000);
        QCOMPARE(record(*dialog).d_performPermutations, true);
        QCOMPARE(record(*dialog).d_outputFormat, QStringLiteral("Tab-delimited"));
        // Both boxes take free text, so the completer helps without restricting. Matching anywhere
        // in the name and without case lets "MAN" find "Spearman".
        for (ComboBoxBuildingBlockWidget *block :
            { dialog->testBlock(), dialog->measurementBlock() }) {
            QComboBox *comboBox = block->pointerToInternalComboBox();
            QVERIFY(comboBox->isEditable());
            QCOMPARE(comboBox->completer()->caseSensitivity(), Qt::CaseInsensitive);
            QCOMPARE(comboBox->completer()->filterMode(), Qt::MatchContains);
        }
    }

    void orientationRefillsAndEmptiesSelections()
    {
        const auto dialog = openDialog(makeGeneSetDialogDataset());
        // Something has to be selected in all three lists first, or the empty selections checked
        // at the end would prove nothing.
        selectRows(dialog->componentsSelector(), { 0 });
        selectRows(dialog->probesSelector(), { 1, 0 });
        selectRows(dialog->searchableKeysSelector(), { 0 });

        dialog->orientationBlock()
            ->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))
            ->click();
        QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::column);
        // Variables and items trade places: four columns here, three rows below. The annotation
        // keys change along with them, from symbol and name to kind.
        QCOMPARE(dialog->componentsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "c0", "c1", "c2", "c3" }, { 0, 1, 2, 3 }));
        QCOMPARE(dialog->probesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "r0", "r1", "r2" }, { 0, 1, 2 }));
        QCOMPARE(
            dialog->searchableKeysSelector()->notSelectedModel()->itemsIdentifierAndNumber().first,
            QStringList({ "kind" }));
        QCOMPARE(itemsOf(dialog->matchLabelBlock()->pointerToInternalComboBox()),
            QStringList({ "kind" }));
        // Read after the click. Selections kept from before would name rows as variables although
        // columns now take that part, so all three lists must be empty.
        const Parameters &p = record(*dialog);
        QVERIFY(p.d_selectedVariableIdentifiersAndIndexes.first.isEmpty());
        QVERIFY(p.d_selectedItemIdentifiersAndIndexes.first.isEmpty());
        QVERIFY(p.d_annotationLabelsDefiningSearchableKeys.isEmpty());
        QCOMPARE(p.d_orientation, BaseMatrix::column);
    }

    void selectedOnlyOffersSelectedIdentifiers()
    {
        const auto dialog = openDialog(makeGeneSetDialogDataset(), true);
        // r1 and c2 are left out, but the others keep their index in the full dataset: r2 stays 2
        // and does not move up to 1.
        QCOMPARE(dialog->componentsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "r0", "r2" }, { 0, 2 }));
        QCOMPARE(dialog->probesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "c0", "c1", "c3" }, { 0, 1, 3 }));
    }

    void recordTakesTheWidgets()
    {
        const QSharedPointer<BaseDataset> dataset = makeGeneSetDialogDataset();
        const auto dialog = openDialog(dataset);
        // Rows are picked out of order because the record has to keep the order of selection: 2, 0
        // must come back as r2, r0 with indexes 2, 0.
        selectRows(dialog->componentsSelector(), { 2, 0 });
        selectRows(dialog->probesSelector(), { 3, 1 });
        selectRows(dialog->searchableKeysSelector(), { 1, 0 });
        dialog->matchLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        // Each line is one path. Blank lines are dropped and the \r does not end up in a path,
        // while the space in the second name stays, so two files come out.
        dialog->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->setPlainText(
            "/a/one.txt\n\n/b/two files.txt\r\n\n");
        QComboBox *test = dialog->testBlock()->pointerToInternalComboBox();
        // Text outside the list has to reach the record as typed, which choosing an index could
        // not show.
        test->setEditText("my own test");
        dialog->measurementBlock()->pointerToInternalComboBox()->setCurrentText("Distance R");
        // Index 1 is "Disabled" and becomes false in the record; in the format box below, index 1
        // is "JSON".
        dialog->performPermutationsBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->outputFormatBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->minimumSizeBlock()->pointerToInternalSpinBox()->setValue(600);
        dialog->maximumSizeBlock()->pointerToInternalSpinBox()->setValue(20);
        dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->setValue(7);
        dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/out dir");

        const Parameters &p = record(*dialog);
        QCOMPARE(p.d_dataset, dataset);
        QCOMPARE(p.d_orientation, BaseMatrix::row);
        QCOMPARE(p.d_selectedVariableIdentifiersAndIndexes, Pair({ "r2", "r0" }, { 2, 0 }));
        QCOMPARE(p.d_selectedItemIdentifiersAndIndexes, Pair({ "c3", "c1" }, { 3, 1 }));
        QCOMPARE(p.d_annotationLabelsDefiningSearchableKeys, QStringList({ "name", "symbol" }));
        QCOMPARE(p.d_annotationLabelUsedToMatch, QStringLiteral("name"));
        QCOMPARE(p.d_geneSetFiles, QStringList({ "/a/one.txt", "/b/two files.txt" }));
        QCOMPARE(p.d_testToDefineEnrichmentVector, QStringLiteral("my own test"));
        QCOMPARE(p.d_distanceMeasurementForGuiltByAssociation, QStringLiteral("Distance R"));
        QCOMPARE(p.d_performPermutations, false);
        QCOMPARE(p.d_outputFormat, QStringLiteral("JSON"));
        // The dialog passes a minimum above the maximum on; the worker refuses it.
        QCOMPARE(p.d_minimumSizeOfGeneSet, 600);
        QCOMPARE(p.d_maximumSizeOfGeneSet, 20);
        QCOMPARE(p.d_numberOfPermutations, 7);
        QCOMPARE(p.d_exportDirectory, QStringLiteral("/out dir"));
    }

    void choicesSurviveAReopen()
    {
        const QSharedPointer<BaseDataset> dataset = makeGeneSetDialogDataset();
        {
            // The inner scope destroys this dialog before the second one opens, so the values
            // found later must come from the settings.
            const auto dialog = openDialog(dataset);
            dialog->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->setPlainText("/f.txt");
            dialog->minimumSizeBlock()->pointerToInternalSpinBox()->setValue(15);
            dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->setValue(50);
            dialog->outputFormatBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
            dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/out");
        }
        // Pins the full key. After a change of key the reopen check below could still pass, but
        // values stored under the old key would no longer be found.
        QCOMPARE(QSettings()
                     .value(identifier
                         + "_selectMultipleFilesBuildingBlockWidget/selectFileBuildingBlockWidget/"
                           "plainTextEdit")
                     .toString(),
            QStringLiteral("/f.txt"));
        const auto dialog = openDialog(dataset);
        QCOMPARE(dialog->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->toPlainText(),
            QStringLiteral("/f.txt"));
        QCOMPARE(dialog->minimumSizeBlock()->pointerToInternalSpinBox()->value(), 15);
        QCOMPARE(dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->value(), 50);
        QCOMPARE(record(*dialog).d_outputFormat, QStringLiteral("JSON"));
        QCOMPARE(record(*dialog).d_exportDirectory, QStringLiteral("/out"));
    }

    void datasetWithoutAnnotationsLeavesKeysEmpty()
    {
        // Without annotation labels the match box has no entry to choose, yet the dialog must open
        // and hand out a record.
        const auto dialog = openDialog(makeDatasetWithoutAnnotations());
        QCOMPARE(dialog->matchLabelBlock()->pointerToInternalComboBox()->count(), 0);
        QCOMPARE(dialog->searchableKeysSelector()->notSelectedModel()->rowCount(), 0);
        QCOMPARE(record(*dialog).d_annotationLabelUsedToMatch, QString());
    }
};

// Widgets need a QApplication, which QTEST_MAIN creates when the widgets module is in use.
QTEST_MAIN(TestCreateGeneNetworkDialog)
#include "tst_creategenenetworkdialog.moc"
