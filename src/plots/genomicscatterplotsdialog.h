/*
 * Declares the base of the genomic scatter-plot dialogs, which owns the common choices and turns
 * them into a command's parameter record. A derived dialog calls addSharedBlocks to create the
 * widgets, and later fillSharedParameters to copy their state into its own record type. That
 * second method is a template, so any record with the same field names will do, and its body in
 * this header is why the widget headers are included in full. The dataset is shared between the
 * dialog and the records it fills.
 */
#ifndef GENOMICSCATTERPLOTSDIALOG_H
#define GENOMICSCATTERPLOTSDIALOG_H

#include "basedialog.h"
#include "basematrix.h"
#include "comboboxbuildingblockwidget.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "plotexportparametersbuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSharedPointer>

class BaseDataset;

// The blocks the two genomic scatter-plot dialogs share: variables, items, the chromosome and
// base-pair labels, the subsets label with its identifiers, the title label, chart type, plot
// mode, export and template.
class GenomicScatterPlotsDialog : public BaseDialog
{
    Q_OBJECT

public:
    GenomicScatterPlotsDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~GenomicScatterPlotsDialog() override;

    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *variableSelector() const;
    ItemsSelectorBuildingBlockWidget *itemSelector() const;
    ComboBoxBuildingBlockWidget *chromosomeLabelBlock() const;
    ComboBoxBuildingBlockWidget *basepairLabelBlock() const;
    ComboBoxBuildingBlockWidget *subsetsLabelBlock() const;
    ItemsSelectorBuildingBlockWidget *subsetSelector() const;
    ComboBoxBuildingBlockWidget *alternativeVariableLabelBlock() const;
    ComboBoxBuildingBlockWidget *chartTypeBlock() const;
    ComboBoxBuildingBlockWidget *plotModeBlock() const;

protected:
    // Rows 0 to 6, then the later blocks in the rows given; then the first filling.
    void addSharedBlocks(
        int titleRow, int chartTypeRow, int plotModeRow, int exportRow, int templateRow);

    // The shared fields of a record of either command.
    template <typename Parameters> void fillSharedParameters(Parameters &p) const
    {
        // May be empty, as the title label is optional; PlotCommandFrame::titleOfVariable then
        // falls back to the variable's identifier.
        p.annotationLabelDefiningAlternativeVariableIdentifier
            = d_alternativeLabel->pointerToInternalComboBox()->currentText();
        p.annotationLabelDefiningBasepairMapping
            = d_basepairLabel->pointerToInternalComboBox()->currentText();
        p.annotationLabelDefiningChromosomeMapping
            = d_chromosomeLabel->pointerToInternalComboBox()->currentText();
        p.annotationLabelDefiningSubsets
            = d_subsetsLabel->pointerToInternalComboBox()->currentText();
        // "Cartesian" gives 1 and any other text gives 2, so "Polar" becomes 2.
        // PlotCommandFrame::logChartType reads 1 in the same way.
        p.chartType
            = d_chartType->pointerToInternalComboBox()->currentText() == QLatin1String("Cartesian")
            ? 1
            : 2;
        // The record gets a reference of its own, so the dataset outlives the dialog if the
        // command is still using it.
        p.baseDataset = d_dataset;
        p.dpiOfPlot = d_plotExport->dpiOfPlot();
        // An empty directory is a choice too: PlotCommandFrame then shows the plots and writes no
        // files.
        p.exportDirectory = d_plotExport->exportDirectory();
        p.typeOfPlot = d_plotExport->typeOfPlot();
        p.heightOfPlot = d_plotExport->heightOfPlot();
        p.orientation = d_orientation->selectedOrientation();
        p.templatePlot = d_templatePlot->pointerToInternalLineEdit()->text();
        // Passed on as text, which has to equal the command's single-plot text exactly to be taken
        // as that mode.
        p.plotMode = d_plotMode->pointerToInternalComboBox()->currentText();
        p.itemIdentifiersAndIndexes = d_items->selectedItemsIdentifierAndNumber();
        p.variableIdentifiersAndIndexes = d_variables->selectedItemsIdentifierAndNumber();
        // Only the identifiers are kept, since subsets are matched by name; items and variables
        // above keep their indexes too.
        p.subsetIdentifiers = d_subsetIdentifiers->selectedItemsIdentifierAndNumber().first;
        p.widthOfPlot = d_plotExport->widthOfPlot();
    }

protected slots:
    // Virtual, so a derived dialog can react to the label in its own way: the connection made in
    // addSharedBlocks names this method, yet calls the override.
    virtual void annotationLabelDefiningSubsetChanged(const QString &currentAnnotationLabel);

private slots:
    void orientationChanged(BaseMatrix::Orientation orientation);

private:
    QSharedPointer<BaseDataset> d_dataset;
    bool d_selectedOnly;
    // The block pointers are null until addSharedBlocks assigns them, and fillSharedParameters
    // dereferences them without a test.
    OrientationBuildingBlockWidget *d_orientation = nullptr;
    ItemsSelectorBuildingBlockWidget *d_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_items = nullptr;
    ComboBoxBuildingBlockWidget *d_chromosomeLabel = nullptr;
    ComboBoxBuildingBlockWidget *d_basepairLabel = nullptr;
    ComboBoxBuildingBlockWidget *d_subsetsLabel = nullptr;
    ItemsSelectorBuildingBlockWidget *d_subsetIdentifiers = nullptr;
    ComboBoxBuildingBlockWidget *d_alternativeLabel = nullptr;
    ComboBoxBuildingBlockWidget *d_chartType = nullptr;
    ComboBoxBuildingBlockWidget *d_plotMode = nullptr;
    PlotExportParametersBuildingBlockWidget *d_plotExport = nullptr;
    SelectFileBuildingBlockWidget *d_templatePlot = nullptr;
};

#endif // GENOMICSCATTERPLOTSDIALOG_H
