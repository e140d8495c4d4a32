/*
 * Opens the box and whiskers plot dialog over a small fixture dataset, works its widgets as a user
 * would, and checks the blocks, the parameter record and the saved settings that follow. A test
 * takes its dialog from openDialog, changes blocks through their inner widgets or models, then
 * reads them back or fetches the record with recordOf. The application settings are the state that
 * outlives a dialog: init empties them, and the last two tests accept a dialog, let it go out of
 * scope and then look at what it left behind.
 */
#include "comboboxbuildingblockwidget.h"
#include "createboxandwhiskersplotdialog.h"
#include "createboxandwhiskersplotworkerclass.h"
#include "createhistogramplotsdialog.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "plotdialogprobes.h"
#include "plotexportparametersbuildingblockwidget.h"
#include "plotfixture.h"
#include "selectfilebuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Parameters = CreateBoxAndWhiskersPlotWorkerClass::Parameters;

namespace {

// The group the main window passes, shared with the histogram dialog.
const QString identifier = QStringLiteral("createHistogramPlotsDialog");

// The default argument is evaluated anew at each call, so dialogs opened without an argument get a
// dataset from their own makePlotDataset call. Pass one explicitly when the test has to compare
// the pointer later. The unique_ptr ends the dialog with its scope, which the settings tests use
// to close it before they read or reopen.
std::unique_ptr<CreateBoxAndWhiskersPlotDialog> openDialog(
    const QSharedPointer<BaseDataset> &dataset = makePlotDataset())
{
    return std::make_unique<CreateBoxAndWhiskersPlotDialog>(
        nullptr, QStringLiteral("Create box and whiskers plots"), identifier, dataset, false);
}

// The static_cast is not checked at run time, so it holds only while parameters() of this dialog
// points to this worker's record. The reference does not extend any lifetime: the dialog has to
// outlive its use. Fetch it again after changing a block instead of reading an older reference.
Parameters &recordOf(CreateBoxAndWhiskersPlotDialog &dialog)
{
    return *static_cast<Parameters *>(dialog.parameters());
}

// Finds the label by its object name, at any depth below the block. The fallback text turns a
// missing label into a readable mismatch in the comparison instead of a null dereference.
QString labelOf(QWidget *block)
{
    auto *label = block->findChild<QLabel *>(QStringLiteral("label"));
    return label ? label->text() : QStringLiteral("(no label)");
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row; init is run before each of
// those rows too.
class TestCreateBoxAndWhiskersPlotDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void blocksInTheirRows_data();
    void blocksInTheirRows();
    void entriesFollowTheOrientation();
    void recordTakesTheBlocks();
    void settingsAreSavedUnderTheBlockIdentifiers();
    void reopeningRestoresAllButTheSelection_data();
    void reopeningRestoresAllButTheSelection();
};

// Without this, an orientation or plot mode saved by an earlier test or row would be restored into
// the next dialog, and the checks on defaults (rows as variables, first plot mode) would depend on
// the order of the tests.
void TestCreateBoxAndWhiskersPlotDialog::init()
{
    QSettings().clear();
}

// The row number serves twice: as the grid row and as the index into the list of blocks in the
// test, so both must keep the same order from top to bottom.
void TestCreateBoxAndWhiskersPlotDialog::blocksInTheirRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::newRow("orientation") << 0 << "Select orientation";
    QTest::newRow("variables") << 1 << "Select variables";
    QTest::newRow("items") << 2 << "Select items";
    QTest::newRow("subsets label") << 3 << "Select annotation label defining subsets (optional)";
    QTest::newRow("subset identifiers") << 4 << "Select subset identifiers (optional)";
    QTest::newRow("alternative label")
        << 5 << "Select annotation label defining alternative variable label (optional)";
    QTest::newRow("plot mode") << 6 << "Select plot mode";
    // Built with an empty label: the block keeps its own.
    QTest::newRow("plot export") << 7 << "Plot export to file parameters (optional) ";
    QTest::newRow("template plot") << 8 << "Select template plot (optional)";
}

void TestCreateBoxAndWhiskersPlotDialog::blocksInTheirRows()
{
    QFETCH(int, row);
    QFETCH(QString, label);
    auto dialog = openDialog();
    // Ordered as the blocks should stand in the grid: index 3, the subsets label block, is
    // expected in grid row 3.
    const QList<QWidget *> blocks { dialog->orientationBlock(), dialog->variablesSelector(),
        dialog->itemsSelector(), dialog->subsetsLabelBlock(), dialog->subsetIdentifiersSelector(),
        dialog->alternativeLabelBlock(), dialog->plotModeBlock(), dialog->plotExportBlock(),
        dialog->templatePlotBlock() };
    QGridLayout *layout = dialog->d_gridLayout;
    // An empty cell gives null here, hence the check before the item is used.
    QLayoutItem *item = layout->itemAtPosition(row, 0);
    QVERIFY(item);
    QCOMPARE(item->widget(), blocks.at(row));
    QCOMPARE(labelOf(item->widget()), label);
    // Nothing of the histogram's own below the template: the buttons follow at once.
    QCOMPARE(layout->itemAtPosition(9, 0)->widget(), dialog->findChild<QDialogButtonBox *>());
    // findChildren searches the whole tree, so a spin box block nested inside another block would
    // be found as well.
    QVERIFY(dialog->findChildren<SpinBoxBuildingBlockWidget *>().isEmpty());
    // The three are the subsets label, the alternative label and the plot mode. The file type box
    // of the export block is looked up elsewhere as a plain QComboBox and is not counted by this
    // type.
    QCOMPARE(dialog->findChildren<ComboBoxBuildingBlockWidget *>().size(), 3);
}

// Walks one dialog through a label choice, its withdrawal and a swap of the orientation, checking
// after each step that the dependent lists were refilled. The steps build on each other, so their
// order matters.
void TestCreateBoxAndWhiskersPlotDialog::entriesFollowTheOrientation()
{
    auto dialog = openDialog();
    QCOMPARE(dialog->windowTitle(),
        QStringLiteral("%1 - Create box and whiskers plots")
            .arg(QCoreApplication::applicationName()));
    // The texts are compared letter by letter, spelling included, because the chosen text itself
    // goes into the record as the plot mode.
    QCOMPARE(entries(dialog->plotModeBlock()),
        QStringList({ "All variables in single plot", "Each variable in seperate plot" }));
    QCOMPARE(dialog->plotModeBlock()->pointerToInternalComboBox()->currentIndex(), 0);
    // Variables over rows: the items are the columns, labelled "batch".
    QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::row);
    QCOMPARE(offered(dialog->variablesSelector()), QStringList({ "A", "B", "C" }));
    QCOMPARE(offered(dialog->itemsSelector()), QStringList({ "c1", "c2", "c3", "c4" }));
    // Subsets divide the items, so this list holds labels of the columns, while the alternative
    // names below belong to the variables and come from the rows. The leading empty entry stands
    // for no choice.
    QCOMPARE(entries(dialog->subsetsLabelBlock()), QStringList({ "", "batch" }));
    QCOMPARE(entries(dialog->alternativeLabelBlock()), QStringList({ "", "symbol", "group" }));
    QCOMPARE(offered(dialog->subsetIdentifiersSelector()), QStringList());

    // c4 has no batch: no empty identifier is offered.
    dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentText("batch");
    QCOMPARE(offered(dialog->subsetIdentifiersSelector()), QStringList({ "b1", "b2" }));
    // Going back to the empty entry must also empty the identifiers, or b1 and b2 would stay on
    // offer without a label they belong to.
    dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(0);
    QCOMPARE(offered(dialog->subsetIdentifiersSelector()), QStringList());

    // Selects B before the swap so that there is something to lose: B is a row and cannot stay
    // selected once the columns are the variables.
    dialog->variablesSelector()->selectedModel()->setItemsIdentifierAndNumber({ "B" }, { 1 });
    clickColumn(dialog->orientationBlock());
    QCOMPARE(chosen(dialog->variablesSelector()), QStringList());
    QCOMPARE(offered(dialog->variablesSelector()), QStringList({ "c1", "c2", "c3", "c4" }));
    QCOMPARE(offered(dialog->itemsSelector()), QStringList({ "A", "B", "C" }));
    // Both label lists change sides with the orientation: the rows are now the items, so their two
    // labels define subsets and "batch" names the variables.
    QCOMPARE(entries(dialog->subsetsLabelBlock()), QStringList({ "", "symbol", "group" }));
    QCOMPARE(entries(dialog->alternativeLabelBlock()), QStringList({ "", "batch" }));
    dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentText("group");
    QCOMPARE(offered(dialog->subsetIdentifiersSelector()), QStringList({ "g1", "g2" }));
}

// Reads the record three times: untouched, filled and after a swap. The comparisons for one state
// are all made before the next change, so they do not depend on whether a later call reuses the
// same record.
void TestCreateBoxAndWhiskersPlotDialog::recordTakesTheBlocks()
{
    const QSharedPointer<BaseDataset> dataset = makePlotDataset();
    auto dialog = openDialog(dataset);
    const Parameters &empty = recordOf(*dialog);
    // Compares the shared pointers, so the record has to refer to the very dataset the dialog was
    // given, not to an equal one.
    QCOMPARE(empty.baseDataset, dataset);
    QCOMPARE(empty.orientation, BaseMatrix::row);
    // Everything is offered at first but nothing is selected, so both identifier lists start
    // empty.
    QCOMPARE(empty.variableIdentifiersAndIndexes.first, QStringList());
    QCOMPARE(empty.itemIdentifiersAndIndexes.first, QStringList());
    QCOMPARE(empty.annotationLabelDefiningSubsets, QString());
    QCOMPARE(empty.subsetIdentifiers, QStringList());
    QCOMPARE(empty.annotationLabelDefiningAlternativeVariableIdentifier, QString());
    QCOMPARE(empty.plotMode, QStringLiteral("All variables in single plot"));
    QCOMPARE(empty.exportDirectory, QString());
    QCOMPARE(empty.typeOfPlot, QStringLiteral("Project file (*.pdf)"));
    // Width and height arrive as -1 as long as nobody sets them, whereas the resolution has a
    // usable default.
    QCOMPARE(empty.widthOfPlot, -1);
    QCOMPARE(empty.heightOfPlot, -1);
    QCOMPARE(empty.dpiOfPlot, 1200);
    QCOMPARE(empty.templatePlot, QString());

    // Chosen against the dataset order on purpose: C before A, with indexes 2 before 0. A record
    // that sorted its selection, or let names and indexes drift apart, would fail below.
    dialog->variablesSelector()->selectedModel()->setItemsIdentifierAndNumber(
        { "C", "A" }, { 2, 0 });
    dialog->itemsSelector()->selectedModel()->setItemsIdentifierAndNumber({ "c4", "c1" }, { 3, 0 });
    // The label goes first because the identifiers on offer depend on it; b2 and b1 exist only
    // under "batch".
    dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentText("batch");
    dialog->subsetIdentifiersSelector()->selectedModel()->setItemsIdentifierAndNumber(
        { "b2", "b1" }, { 1, 0 });
    dialog->alternativeLabelBlock()->pointerToInternalComboBox()->setCurrentText("group");
    dialog->plotModeBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    const Parameters &p = recordOf(*dialog);
    QCOMPARE(p.variableIdentifiersAndIndexes.first, QStringList({ "C", "A" }));
    QCOMPARE(p.variableIdentifiersAndIndexes.second, QList<int>({ 2, 0 }));
    QCOMPARE(p.itemIdentifiersAndIndexes.first, QStringList({ "c4", "c1" }));
    QCOMPARE(p.itemIdentifiersAndIndexes.second, QList<int>({ 3, 0 }));
    QCOMPARE(p.annotationLabelDefiningSubsets, QStringLiteral("batch"));
    QCOMPARE(p.subsetIdentifiers, QStringList({ "b2", "b1" }));
    QCOMPARE(p.annotationLabelDefiningAlternativeVariableIdentifier, QStringLiteral("group"));
    QCOMPARE(p.plotMode, QStringLiteral("Each variable in seperate plot"));

    // A swap after a full selection must leave no trace of it in the record: the old names and
    // labels belong to the other side of the matrix.
    clickColumn(dialog->orientationBlock());
    const Parameters &swapped = recordOf(*dialog);
    QCOMPARE(swapped.orientation, BaseMatrix::column);
    QCOMPARE(swapped.variableIdentifiersAndIndexes.first, QStringList());
    QCOMPARE(swapped.annotationLabelDefiningSubsets, QString());
    QCOMPARE(swapped.subsetIdentifiers, QStringList());
    QCOMPARE(swapped.annotationLabelDefiningAlternativeVariableIdentifier, QString());
}

void TestCreateBoxAndWhiskersPlotDialog::settingsAreSavedUnderTheBlockIdentifiers()
{
    {
        auto dialog = openDialog();
        // A label is chosen so that its absence from the saved groups below shows it was not kept,
        // rather than that there was nothing to keep.
        dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentText("batch");
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }
    // The label combo boxes are built empty and keep no group; the selectors keep their
    // splitters but no selection.
    QSettings settings;
    // Sorted before the comparison, so that the test does not rest on the order in which the
    // settings backend lists its groups.
    QStringList groups = settings.childGroups();
    groups.sort();
    QCOMPARE(groups,
        QStringList(
            { identifier, identifier + "_", identifier + "_comboBoxBuildingBlockWidget_plotMode",
                identifier + "_itemsSelectorBuildingBlockWidget_items",
                identifier + "_itemsSelectorBuildingBlockWidget_subsetIdentifiers",
                identifier + "_itemsSelectorBuildingBlockWidget_variables",
                identifier + "_plotExportParametersBuildingBlockWidget",
                identifier + "_selectFileBuildingBlockWidget_templatePlot" }));
    QVERIFY(settings.allKeys().filter("itemsSelected").isEmpty());
    // The orientation goes into the group that ends in a bare underscore, under a subgroup of its
    // own.
    QVERIFY(settings.contains(identifier + "_/orientationBuildingBlockWidget/checkId"));
}

void TestCreateBoxAndWhiskersPlotDialog::reopeningRestoresAllButTheSelection_data()
{
    QTest::addColumn<bool>("asHistogram");
    QTest::newRow("box dialog again") << false;
    // The two dialogs share one group, so the histogram dialog opens with the same choices.
    QTest::newRow("histogram dialog") << true;
}

// The first dialog gets a value other than the default in each block that is checked for
// restoring, so a restored value cannot be mistaken for a fresh one.
void TestCreateBoxAndWhiskersPlotDialog::reopeningRestoresAllButTheSelection()
{
    QFETCH(bool, asHistogram);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // No file is created at this path; the test follows just the text through the settings.
    const QString templatePath = directory.filePath("template.plot");
    {
        auto dialog = openDialog();
        // The orientation is switched first, because a switch empties the selections and refills
        // the label lists used next.
        clickColumn(dialog->orientationBlock());
        dialog->variablesSelector()->selectedModel()->setItemsIdentifierAndNumber({ "c1" }, { 0 });
        dialog->subsetsLabelBlock()->pointerToInternalComboBox()->setCurrentText("group");
        dialog->alternativeLabelBlock()->pointerToInternalComboBox()->setCurrentText("batch");
        dialog->plotModeBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        PlotExportParametersBuildingBlockWidget *block = dialog->plotExportBlock();
        // Entry 1 is the PNG type, as the check after reopening shows. The inner widgets are
        // reached by object name, so renaming one in the form breaks this lookup.
        block->findChild<QComboBox *>(QStringLiteral("comboBox_type"))->setCurrentIndex(1);
        block->findChild<QSpinBox *>(QStringLiteral("spinBox_width"))->setValue(90);
        block->findChild<QSpinBox *>(QStringLiteral("spinBox_height"))->setValue(70);
        block->findChild<QSpinBox *>(QStringLiteral("spinBox_DPI"))->setValue(300);
        block->findChild<QLineEdit *>(QStringLiteral("lineEdit_path"))->setText(directory.path());
        dialog->templatePlotBlock()->pointerToInternalLineEdit()->setText(templatePath);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }

    // Held by the common base class, so that the same checks serve both dialogs.
    std::unique_ptr<SubsetPlotsDialog> dialog;
    if (asHistogram)
        dialog = std::make_unique<CreateHistogramPlotsDialog>(nullptr,
            QStringLiteral("Create histogram plots"), identifier, makePlotDataset(), false);
    else
        dialog = openDialog();
    QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::column);
    QCOMPARE(dialog->plotModeBlock()->pointerToInternalComboBox()->currentText(),
        QStringLiteral("Each variable in seperate plot"));
    const PlotExportParametersBuildingBlockWidget *block = dialog->plotExportBlock();
    QCOMPARE(block->typeOfPlot(), QStringLiteral("Portable Network Graphics (*.png)"));
    QCOMPARE(block->widthOfPlot(), 90);
    QCOMPARE(block->heightOfPlot(), 70);
    QCOMPARE(block->dpiOfPlot(), 300);
    QCOMPARE(block->exportDirectory(), directory.path());
    QCOMPARE(dialog->templatePlotBlock()->pointerToInternalLineEdit()->text(), templatePath);
    // The selections and label choices start afresh, over the restored orientation.
    QCOMPARE(chosen(dialog->variablesSelector()), QStringList());
    // The columns on offer show that the restored orientation also filled the lists, not merely
    // the button.
    QCOMPARE(offered(dialog->variablesSelector()), QStringList({ "c1", "c2", "c3", "c4" }));
    QCOMPARE(dialog->subsetsLabelBlock()->pointerToInternalComboBox()->currentText(), QString());
    QCOMPARE(offered(dialog->subsetIdentifiersSelector()), QStringList());
    QCOMPARE(
        dialog->alternativeLabelBlock()->pointerToInternalComboBox()->currentText(), QString());
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and has no header.
QTEST_MAIN(TestCreateBoxAndWhiskersPlotDialog)
#include "tst_createboxandwhiskersplotdialog.moc"
