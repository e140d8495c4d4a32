/*
 * Lets the user choose what the pie charts show and how they are exported, and copies the choices
 * into the worker's parameters. The orientation block steers the rest: whenever it changes,
 * orientationChanged refills both selectors and the three annotation label boxes from the dataset.
 * initializeParameters then reads the widgets as they stand. The widgets must therefore exist
 * before either of these methods runs, and the dataset must be set before the widgets are first
 * filled.
 */
#include "createpieplotsdialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "createpieplotsworkerclass.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "plotdialogframe.h"
#include "plotexportparametersbuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

// The dataset and the selected-only flag are set in the initializer list because initializeWidgets
// needs both, through orientationChanged. The dataset must not be null, as it is dereferenced
// there without a check. setupWidgets runs in this body, where virtual calls already reach the
// overrides of this class.
CreatePiePlotsDialog::CreatePiePlotsDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
    d_parameters = new CreatePiePlotsWorkerClass::Parameters;
    setupWidgets();
}

CreatePiePlotsDialog::~CreatePiePlotsDialog()
{
    // The cast gives back the type used with new, so the members are destroyed, among them the
    // parameters' own share of the dataset.
    delete static_cast<CreatePiePlotsWorkerClass::Parameters *>(d_parameters);
    d_dataset.reset();
}

void CreatePiePlotsDialog::initializeWidgets()
{
    using namespace PlotDialogFrame;
    // The second argument of the helpers counts up from 0 in the order of the blocks; a new block
    // in between means renumbering those after it.
    d_orientationBuildingBlockWidget = addOrientationBlock(this, 0);
    d_itemsSelectorBuildingBlockWidget_variables
        = addItemsSelector(this, 1, QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
            QStringLiteral("Select variables"));
    d_itemsSelectorBuildingBlockWidget_items = addItemsSelector(this, 2,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"), QStringLiteral("Select items"));
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets = addComboBox(this, 3,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets"),
        QStringLiteral("Select annotation label defining subsets (optional)"));
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier
        = addComboBox(this, 4,
            QStringLiteral(
                "comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier"),
            QStringLiteral("Select annotation label defining alternative pie title (optional)"));
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeItemIdentifier = addComboBox(
        this, 5,
        QStringLiteral(
            "comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeItemIdentifier"),
        QStringLiteral("Select annotation label defining alternative pie slice title (optional)"));
    // The entries carry their meaning as item data, so the record does not depend on the texts.
    d_comboBoxBuildingBlockWidget_addValueToLabel = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_addValueToLabel"),
        QStringLiteral("Add value to label"),
        { QStringLiteral("Enabled"), QStringLiteral("Disabled") }, { true, false });
    // This block is constructed directly and not by addComboBox, so it has to be put into the grid
    // here, at row 6 between the neighbours numbered 5 and 7.
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_addValueToLabel, 6, 0);
    d_plotExportParametersBuildingBlockWidget = addPlotExportBlock(this, 7);
    d_selectFileBuildingBlockWidget_templatePlot = addTemplatePlotBlock(this, 8);

    // Connected only after all blocks exist, because the slot uses the selectors and label boxes
    // created above.
    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &CreatePiePlotsDialog::orientationChanged);
    // Connecting does not emit the signal, so this call does the first fill. Without it the
    // selectors and label boxes would not be filled until the user changed the orientation.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

// Every field is assigned anew on each call, so nothing from an earlier call is left over.
void CreatePiePlotsDialog::initializeParameters()
{
    auto *parameters = static_cast<CreatePiePlotsWorkerClass::Parameters *>(d_parameters);
    // Reads the true or false stored with the entry. If no entry is current, the data is an
    // invalid QVariant, which converts to false.
    parameters->addValueToLabel
        = d_comboBoxBuildingBlockWidget_addValueToLabel->pointerToInternalComboBox()
              ->currentData()
              .toBool();
    // An empty text here, and in the two label fields that follow, means that no label was chosen;
    // the worker tests each with isEmpty and then uses the plain identifiers or no subsets.
    parameters->annotationLabelDefiningAlternativeVariableIdentifier
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier
              ->pointerToInternalComboBox()
              ->currentText();
    parameters->annotationLabelDefiningAlternativeItemIdentifier
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeItemIdentifier
              ->pointerToInternalComboBox()
              ->currentText();
    parameters->annotationLabelDefiningSubsets
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets->pointerToInternalComboBox()
              ->currentText();
    // The parameters take a share in the dataset, so it stays alive while they, or a copy of them,
    // still hold it.
    parameters->baseDataset = d_dataset;
    const PlotExportParametersBuildingBlockWidget *exportBlock
        = d_plotExportParametersBuildingBlockWidget;
    parameters->dpiOfPlot = exportBlock->dpiOfPlot();
    parameters->exportDirectory = exportBlock->exportDirectory();
    parameters->typeOfPlot = exportBlock->typeOfPlot();
    parameters->heightOfPlot = exportBlock->heightOfPlot();
    parameters->orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    parameters->templatePlot
        = d_selectFileBuildingBlockWidget_templatePlot->pointerToInternalLineEdit()->text();
    // Identifiers and indexes come as a pair of lists that the worker reads by the same position,
    // so they must not be sorted or filtered separately.
    parameters->itemIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    parameters->variableIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
    parameters->widthOfPlot = exportBlock->widthOfPlot();
}

// Variables follow the chosen orientation and items the other one. If rows are chosen, each row
// can become a pie, pie titles come from the row annotations, and slice titles and subsets come
// from the annotations of the other orientation. The selectors are refilled along with the labels,
// since both depend on the orientation.
void CreatePiePlotsDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    using namespace PlotDialogFrame;
    const BaseDataset &dataset = *d_dataset;
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(orientation);
    fillSelector(
        d_itemsSelectorBuildingBlockWidget_variables, dataset, orientation, d_selectedOnly);
    fillSelector(d_itemsSelectorBuildingBlockWidget_items, dataset, other, d_selectedOnly);
    fillOptionalLabels(
        d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeItemIdentifier,
        dataset.annotations(other));
    fillOptionalLabels(
        d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier,
        dataset.annotations(orientation));
    fillOptionalLabels(
        d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets, dataset.annotations(other));
}

// This and the following accessors hand out the blocks themselves, so a change made through them
// is seen by the next initializeParameters.
OrientationBuildingBlockWidget *CreatePiePlotsDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *CreatePiePlotsDialog::variableSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ItemsSelectorBuildingBlockWidget *CreatePiePlotsDialog::itemSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_items;
}

ComboBoxBuildingBlockWidget *CreatePiePlotsDialog::subsetsLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets;
}

ComboBoxBuildingBlockWidget *CreatePiePlotsDialog::alternativeVariableLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier;
}

ComboBoxBuildingBlockWidget *CreatePiePlotsDialog::alternativeItemLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeItemIdentifier;
}

ComboBoxBuildingBlockWidget *CreatePiePlotsDialog::addValueToLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_addValueToLabel;
}

PlotExportParametersBuildingBlockWidget *CreatePiePlotsDialog::plotExportBlock() const
{
    return d_plotExportParametersBuildingBlockWidget;
}

SelectFileBuildingBlockWidget *CreatePiePlotsDialog::templatePlotBlock() const
{
    return d_selectFileBuildingBlockWidget_templatePlot;
}
