/*
 * Declares the common base of the dialogs that plot variables over optional subsets of items. It
 * owns no plotting logic: it shows the blocks, keeps their contents matched to the dataset, and
 * copies the user's choices into a parameter record. The expected order is construction, then
 * addSharedBlocks() from the derived class, then reading the choices through the accessors or
 * fillSharedParameters(). The block pointers are the state that all of these share.
 */
#ifndef SUBSETPLOTSDIALOG_H
#define SUBSETPLOTSDIALOG_H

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

// A forward declaration is enough, as this header only stores and copies the shared pointer and
// never looks inside the dataset.
class BaseDataset;

// The blocks the histogram and box plot dialogs share: variables, items, the subsets label with
// its identifiers, the alternative variable label, the plot mode, export and template.
class SubsetPlotsDialog : public BaseDialog
{
    Q_OBJECT

public:
    SubsetPlotsDialog(QWidget *parent, const QString &title, const QString &identifierForSettings,
        QSharedPointer<BaseDataset> dataset, bool selectedOnly);
    ~SubsetPlotsDialog() override;

    // This accessor and those below return the stored pointer as it is, which is null before
    // addSharedBlocks() has run.
    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *variablesSelector() const;
    ItemsSelectorBuildingBlockWidget *itemsSelector() const;
    ComboBoxBuildingBlockWidget *subsetsLabelBlock() const;
    ItemsSelectorBuildingBlockWidget *subsetIdentifiersSelector() const;
    ComboBoxBuildingBlockWidget *alternativeLabelBlock() const;
    ComboBoxBuildingBlockWidget *plotModeBlock() const;
    PlotExportParametersBuildingBlockWidget *plotExportBlock() const;
    SelectFileBuildingBlockWidget *templatePlotBlock() const;

protected:
    // Rows 0 to 4, then the later blocks in the rows given; then the first filling.
    void addSharedBlocks(int alternativeLabelRow, int plotModeRow, int exportRow, int templateRow);

    // The shared fields of a record of either command.
    template <typename Parameters> void fillSharedParameters(Parameters &p) const
    {
        // The record type is a template parameter, so any type with fields of these names fits,
        // without a common base. The blocks are dereferenced unchecked: addSharedBlocks() must
        // have run.
        p.annotationLabelDefiningAlternativeVariableIdentifier
            = d_alternativeLabel->pointerToInternalComboBox()->currentText();
        p.annotationLabelDefiningSubsets
            = d_subsetsLabel->pointerToInternalComboBox()->currentText();
        p.baseDataset = d_dataset;
        p.dpiOfPlot = d_plotExport->dpiOfPlot();
        p.exportDirectory = d_plotExport->exportDirectory();
        p.typeOfPlot = d_plotExport->typeOfPlot();
        p.heightOfPlot = d_plotExport->heightOfPlot();
        p.orientation = d_orientation->selectedOrientation();
        p.templatePlot = d_templatePlot->pointerToInternalLineEdit()->text();
        p.plotMode = d_plotMode->pointerToInternalComboBox()->currentText();
        // Identifiers and indexes are taken as one pair, so the two lists stay parallel.
        p.itemIdentifiersAndIndexes = d_items->selectedItemsIdentifierAndNumber();
        p.variableIdentifiersAndIndexes = d_variables->selectedItemsIdentifierAndNumber();
        // Only the identifiers are kept: a subset is looked up by its text, so its number in the
        // selector is of no use to the command.
        p.subsetIdentifiers = d_subsetIdentifiers->selectedItemsIdentifierAndNumber().first;
        p.widthOfPlot = d_plotExport->widthOfPlot();
    }

private slots:
    void orientationChanged(BaseMatrix::Orientation orientation);
    void annotationLabelDefiningSubsetChanged(const QString &currentAnnotationLabel);

private:
    QSharedPointer<BaseDataset> d_dataset;
    // Passed on at each filling of the variables, items and subset identifiers, so that the three
    // selectors follow the same restriction.
    bool d_selectedOnly;
    // Null until addSharedBlocks() sets it, like the pointers below.
    OrientationBuildingBlockWidget *d_orientation = nullptr;
    ItemsSelectorBuildingBlockWidget *d_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_items = nullptr;
    ComboBoxBuildingBlockWidget *d_subsetsLabel = nullptr;
    ItemsSelectorBuildingBlockWidget *d_subsetIdentifiers = nullptr;
    ComboBoxBuildingBlockWidget *d_alternativeLabel = nullptr;
    ComboBoxBuildingBlockWidget *d_plotMode = nullptr;
    PlotExportParametersBuildingBlockWidget *d_plotExport = nullptr;
    SelectFileBuildingBlockWidget *d_templatePlot = nullptr;
};

#endif // SUBSETPLOTSDIALOG_H
