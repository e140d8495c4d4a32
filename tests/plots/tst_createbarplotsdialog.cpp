/*
 * Drives the bar plots dialog through its blocks and checks what it offers, what it stores and the
 * parameter record it hands to the worker. Each test opens a dialog over the small row and column
 * fixture, sets models, combo boxes or fields directly, and reads the result from the blocks or
 * from the record. Dialog state persists in QSettings, so the settings are emptied before each
 * test, and one test relies on that persistence between two dialogs.
 */
#include "comboboxbuildingblockwidget.h"
#include "createbarplotsdialog.h"
#include "createbarplotsworkerclass.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "plotdialogframe.h"
#include "plotdialogprobes.h"
#include "plotexportparametersbuildingblockwidget.h"
#include "plotfixture.h"
#include "selectfilebuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Parameters = CreateBarPlotsWorkerClass::Parameters;
using QtCharts::QAbstractSeries;

namespace {

// Prefix of the dialog's settings keys. Two dialogs share stored state only if they are opened
// with the same identifier.
const QString identifier = QStringLiteral("createVerticalBarPlotsDialog");

// The caller owns the dialog. Letting the pointer go out of scope destroys it, which the reopening
// test uses to end the first dialog before the second one opens.
std::unique_ptr<CreateBarPlotsDialog> openDialog(const QSharedPointer<BaseDataset> &dataset,
    bool selectedOnly = false,
    QAbstractSeries::SeriesType seriesType = QAbstractSeries::SeriesTypeBar)
{
    return std::make_unique<CreateBarPlotsDialog>(nullptr,
        QStringLiteral("Create vertical bar plots"), identifier, dataset, selectedOnly, seriesType);
}

// Asking for the parameters fills the record from the current state of the blocks, so call this
// after the blocks are set. The cast is unchecked and holds only because this dialog's record is
// of the bar plots worker's type.
Parameters &recordOf(CreateBarPlotsDialog &dialog)
{
    return *static_cast<Parameters *>(dialog.parameters());
}

} // namespace

class TestCreateBarPlotsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensOverRows();
    void orientationChangeSwapsAndClears();
    void reopeningRestoresAllButTheSelection();
    void okWithNothingSelectedIsAccepted();
    void recordTakesTheBlocks();
    void selectedOnlyOffersSelectedIdentifiers();
    void subsetIdentifiersAreSortedWithoutEmptyText();
};

// QtTest calls init before each test function. Without the clearing, an orientation or export
// setting stored by one test would become the starting state of the next.
void TestCreateBarPlotsDialog::init()
{
    QSettings().clear();
}

void TestCreateBarPlotsDialog::opensOverRows()
{
    auto dialog = openDialog(makePlotDataset());
    QCOMPARE(dialog->windowTitle(),
        QStringLiteral("%1 - Create vertical bar plots").arg(QCoreApplication::applicationName()));
    QCOMPARE(offered(dialog->barSetSelector()), QStringList({ "A", "B", "C" }));
    QCOMPARE(offered(dialog->barCategorySelector()), QStringList({ "c1", "c2", "c3", "c4" }));
    // The label lists start with an empty entry for no label, so index 1 is the first real label:
    // "symbol" for rows, "batch" for columns.
    QCOMPARE(
        entries(dialog->alternativeBarSetLabelBlock()), QStringList({ "", "symbol", "group" }));
    QCOMPARE(entries(dialog->alternativeBarCategoryLabelBlock()), QStringList({ "", "batch" }));
    QCOMPARE(entries(dialog->plotModeBlock()),
        QStringList({ "All bar sets in single plot", "Each bar set in seperate plot" }));
}

void TestCreateBarPlotsDialog::orientationChangeSwapsAndClears()
{
    auto dialog = openDialog(makePlotDataset());
    // Puts the item straight into the selected model. The number is its position in the dataset's
    // header: B is row 1, c2 is column 1.
    dialog->barSetSelector()->selectedModel()->setItemsIdentifierAndNumber({ "B" }, { 1 });
    dialog->barCategorySelector()->selectedModel()->setItemsIdentifierAndNumber({ "c2" }, { 1 });
    // Index 2 is "group" while the bar sets are rows. After the change the list has only the empty
    // entry and "batch", and the choice must fall back to empty.
    dialog->alternativeBarSetLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(2);
    clickColumn(dialog->orientationBlock());
    QCOMPARE(chosen(dialog->barSetSelector()), QStringList());
    QCOMPARE(chosen(dialog->barCategorySelector()), QStringList());
    QCOMPARE(offered(dialog->barSetSelector()), QStringList({ "c1", "c2", "c3", "c4" }));
    QCOMPARE(offered(dialog->barCategorySelector()), QStringList({ "A", "B", "C" }));
    QCOMPARE(entries(dialog->alternativeBarSetLabelBlock()), QStringList({ "", "batch" }));
    QCOMPARE(entries(dialog->alternativeBarCategoryLabelBlock()),
        QStringList({ "", "symbol", "group" }));
    QCOMPARE(dialog->alternativeBarSetLabelBlock()->pointerToInternalComboBox()->currentText(),
        QString());
    QCOMPARE(recordOf(*dialog).orientation, BaseMatrix::column);
}

void TestCreateBarPlotsDialog::reopeningRestoresAllButTheSelection()
{
    // Declared outside the inner block because the directory is removed when this object is
    // destroyed, and its path is still compared after the second dialog opens.
    QTemporaryDir directory;
    const QString templatePath = directory.filePath("template.plot");
    {
        auto dialog = openDialog(makePlotDataset());
        // The orientation comes first, since changing it clears the selections and the label
        // choice made before it.
        clickColumn(dialog->orientationBlock());
        dialog->barSetSelector()->selectedModel()->setItemsIdentifierAndNumber({ "c1" }, { 0 });
        dialog->plotModeBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->alternativeBarSetLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        PlotExportParametersBuildingBlockWidget *block = dialog->plotExportBlock();
        block->findChild<QComboBox *>(QStringLiteral("comboBox_type"))->setCurrentIndex(0);
        block->findChild<QSpinBox *>(QStringLiteral("spinBox_width"))->setValue(90);
        block->findChild<QSpinBox *>(QStringLiteral("spinBox_height"))->setValue(70);
        block->findChild<QSpinBox *>(QStringLiteral("spinBox_DPI"))->setValue(300);
        block->findChild<QLineEdit *>(QStringLiteral("lineEdit_path"))->setText(directory.path());
        dialog->templatePlotBlock()->pointerToInternalLineEdit()->setText(templatePath);
        // Accepts the dialog; the block then destroys it, so the second dialog can take its values
        // only from what was stored.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }
    // Pins the stored key itself, with an underscore between the identifier and the block's name.
    // The value is 1 after the column box was clicked.
    QCOMPARE(QSettings()
                 .value(identifier + QStringLiteral("_/orientationBuildingBlockWidget/checkId"))
                 .toInt(),
        1);

    auto dialog = openDialog(makePlotDataset());
    const Parameters &record = recordOf(*dialog);
    QCOMPARE(record.orientation, BaseMatrix::column);
    QCOMPARE(record.plotMode, QStringLiteral("Each bar set in seperate plot"));
    QCOMPARE(record.typeOfPlot, QStringLiteral("Project file (*.pdf)"));
    QCOMPARE(record.widthOfPlot, 90);
    QCOMPARE(record.heightOfPlot, 70);
    QCOMPARE(record.dpiOfPlot, 300);
    QCOMPARE(record.exportDirectory, directory.path());
    QCOMPARE(record.templatePlot, templatePath);
    // The first dialog had c1 selected and "batch" as the label, yet neither comes back: a
    // reopened dialog starts with an empty selection, and c1 is offered again.
    QCOMPARE(record.barSetIdentifiersAndIndexes.first, QStringList());
    QCOMPARE(record.annotationLabelDefiningAlternativeBarSetLabels, QString());
    QCOMPARE(offered(dialog->barSetSelector()), QStringList({ "c1", "c2", "c3", "c4" }));
}

void TestCreateBarPlotsDialog::okWithNothingSelectedIsAccepted()
{
    auto dialog = openDialog(makePlotDataset(), false, QAbstractSeries::SeriesTypeHorizontalBar);
    dialog->show();
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    // A dialog's result is Rejected until it is accepted, so this shows that OK went through with
    // both selections empty.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const Parameters &record = recordOf(*dialog);
    QCOMPARE(record.barSetIdentifiersAndIndexes.first, QStringList());
    QCOMPARE(record.barCategoryIdentifiersAndIndexes.first, QStringList());
    QCOMPARE(record.seriesType, QAbstractSeries::SeriesTypeHorizontalBar);
}

void TestCreateBarPlotsDialog::recordTakesTheBlocks()
{
    const QSharedPointer<BaseDataset> dataset = makePlotDataset();
    auto dialog = openDialog(dataset);
    // The order is deliberately not that of the dataset. The record must keep C before A, with
    // each index still beside its identifier: C is row 2, A is row 0.
    dialog->barSetSelector()->selectedModel()->setItemsIdentifierAndNumber({ "C", "A" }, { 2, 0 });
    dialog->barCategorySelector()->selectedModel()->setItemsIdentifierAndNumber(
        { "c4", "c1" }, { 3, 0 });
    dialog->alternativeBarSetLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    dialog->alternativeBarCategoryLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    Parameters &record = recordOf(*dialog);
    // The menu command's own type survives a refill.
    record.seriesType = QAbstractSeries::SeriesTypeHorizontalStackedBar;
    // Fills the record a second time. The series type has no block in the dialog, so the value
    // written through the reference must still be there, while the other fields come from the
    // blocks.
    const Parameters &again = recordOf(*dialog);
    QCOMPARE(again.seriesType, QAbstractSeries::SeriesTypeHorizontalStackedBar);
    QCOMPARE(again.baseDataset, dataset);
    QCOMPARE(again.orientation, BaseMatrix::row);
    QCOMPARE(again.barSetIdentifiersAndIndexes.first, QStringList({ "C", "A" }));
    QCOMPARE(again.barSetIdentifiersAndIndexes.second, QList<int>({ 2, 0 }));
    QCOMPARE(again.barCategoryIdentifiersAndIndexes.first, QStringList({ "c4", "c1" }));
    QCOMPARE(again.barCategoryIdentifiersAndIndexes.second, QList<int>({ 3, 0 }));
    QCOMPARE(again.annotationLabelDefiningAlternativeBarSetLabels, QStringLiteral("symbol"));
    QCOMPARE(again.annotationLabelDefiningAlternativeBarCategoryLabels, QStringLiteral("batch"));
    QCOMPARE(again.plotMode, QStringLiteral("All bar sets in single plot"));
    // Nothing was entered in the export block and the settings are empty, so these are its
    // starting values.
    QCOMPARE(again.exportDirectory, QString());
    QCOMPARE(again.widthOfPlot, -1);
    QCOMPARE(again.heightOfPlot, -1);
    QCOMPARE(again.dpiOfPlot, 1200);
}

void TestCreateBarPlotsDialog::selectedOnlyOffersSelectedIdentifiers()
{
    const QSharedPointer<BaseDataset> dataset = makePlotDataset();
    // Deselects B, row 1, and c1, column 0, in the dataset itself before the dialog reads it.
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    dataset->header(BaseMatrix::column).setSelectionStatus(0, false);
    auto dialog = openDialog(dataset, true);
    QCOMPARE(offered(dialog->barSetSelector()), QStringList({ "A", "C" }));
    // The numbers remain positions in the full dataset. A and C keep 0 and 2 and are not
    // renumbered to 0 and 1, though B is left out.
    QCOMPARE(dialog->barSetSelector()->notSelectedModel()->itemsIdentifierAndNumber().second,
        QList<int>({ 0, 2 }));
    QCOMPARE(offered(dialog->barCategorySelector()), QStringList({ "c2", "c3", "c4" }));
    // The same dataset without the restriction offers B again, so the flag decides and not the
    // selection status alone.
    auto all = openDialog(dataset, false);
    QCOMPARE(offered(all->barSetSelector()), QStringList({ "A", "B", "C" }));
}

void TestCreateBarPlotsDialog::subsetIdentifiersAreSortedWithoutEmptyText()
{
    // Items A "g2", B none, C "g1"; a further item D "g2" repeats a text.
    const QSharedPointer<BaseDataset> dataset = makePlotDataset();
    dataset->appendVector<double>("D", QVector<double> { 1, 2, 3, 4 }, BaseMatrix::row);
    dataset->annotations(BaseMatrix::row).appendValue("D", QString("group"), QVariant("g2"));
    // In row order the texts are g2, none, g1, g2. The result drops the missing one, merges the
    // repeated g2 and sorts, which puts g1 first.
    QCOMPARE(PlotDialogFrame::subsetIdentifiers(*dataset, "group", BaseMatrix::row, false),
        QStringList({ "g1", "g2" }));
    // Row 2 is C, the only holder of g1. With selected rows only, A and D remain, and their shared
    // g2 appears once.
    dataset->header(BaseMatrix::row).setSelectionStatus(2, false);
    QCOMPARE(PlotDialogFrame::subsetIdentifiers(*dataset, "group", BaseMatrix::row, true),
        QStringList { "g2" });
}

// The dialogs are widgets and need a QApplication, which this macro creates before running the
// tests.
QTEST_MAIN(TestCreateBarPlotsDialog)
#include "tst_createbarplotsdialog.moc"
