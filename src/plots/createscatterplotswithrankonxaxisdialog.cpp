/*
 * Collects the choices for scatter plots whose x values come from a rank label. The constructor
 * allocates the worker's parameters and builds the blocks; initializeParameters() later copies the
 * widget values over. The orientation drives the contents: it decides which side of the dataset
 * supplies variables and which supplies items, and changing it refills selectors and label lists.
 * The subsets label in turn fills the subset selector.
 */
#include "createscatterplotswithrankonxaxisdialog.h"

#include "annotations.h"
#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "plotdialogframe.h"
#include "plotexportparametersbuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"

#include <QComboBox>
#include <QLineEdit>

using Worker = CreateScatterPlotsWithRankOnXAxisWorkerClass;

CreateScatterPlotsWithRankOnXAxisDialog::CreateScatterPlotsWithRankOnXAxisDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
    d_parameters = new Worker::Parameters;
    // The dataset pointer must be set and non-null by now: building the widgets ends up in
    // orientationChanged(), which dereferences it. Calling this from the constructor body lets
    // virtual calls reach this class.
    setupWidgets();
}

CreateScatterPlotsWithRankOnXAxisDialog::~CreateScatterPlotsWithRankOnXAxisDialog()
{
    // The cast makes the members' destructors run. After initializeParameters() the parameters
    // hold a share of the dataset too, which is released here along with the dialog's own below.
    delete static_cast<Worker::Parameters *>(d_parameters);
    d_dataset.reset();
}

void CreateScatterPlotsWithRankOnXAxisDialog::initializeWidgets()
{
    using namespace PlotDialogFrame;
    d_orientationBuildingBlockWidget = addOrientationBlock(this, 0);
    d_itemsSelectorBuildingBlockWidget_variables
        = addItemsSelector(this, 1, QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
            QStringLiteral("Select variables"));
    d_itemsSelectorBuildingBlockWidget_items = addItemsSelector(this, 2,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"), QStringLiteral("Select items"));
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningRank = addComboBox(this, 3,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningRank"),
        QStringLiteral("Select annotation label defining rank"));
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets = addComboBox(this, 4,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets"),
        QStringLiteral("Select annotation label defining subsets (optional)"));
    d_itemsSelectorBuildingBlockWidget_subsetIdentifiers = addItemsSelector(this, 5,
        QStringLiteral("itemsSelectorBuildingBlockWidget_subsetIdentifiers"),
        QStringLiteral("Select subset identifiers (optional)"));
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier
        = addComboBox(this, 6,
            QStringLiteral(
                "comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier"),
            QStringLiteral("Select annotation label defining title (optional)"));
    // The entries come from the worker, yet initializeParameters() compares with the literal
    // "Cartesian", so renaming that entry means changing both places.
    d_comboBoxBuildingBlockWidget_chartType
        = addComboBox(this, 7, QStringLiteral("comboBoxBuildingBlockWidget_chartType"),
            QStringLiteral("Select chart type"), Worker::chartTypes());
    // The worker's list is used as it stands, and the chosen text itself, not its index, is what
    // reaches the parameters.
    d_comboBoxBuildingBlockWidget_plotMode
        = addComboBox(this, 8, QStringLiteral("comboBoxBuildingBlockWidget_plotMode"),
            QStringLiteral("Select plot mode"), Worker::plotModes());
    d_plotExportParametersBuildingBlockWidget = addPlotExportBlock(this, 9);
    d_selectFileBuildingBlockWidget_templatePlot = addTemplatePlotBlock(this, 10);

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &CreateScatterPlotsWithRankOnXAxisDialog::orientationChanged);
    // Fills the selectors and label lists for the initial orientation, as the connection reports
    // later changes only. It needs the blocks it fills to exist already, so it cannot move further
    // up.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
    // Connected after the first fill, so that fill does not trigger the slot; the subset selector
    // starts out empty and gets its entries once a label is picked.
    connect(
        d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets->pointerToInternalComboBox(),
        &QComboBox::currentTextChanged, this,
        &CreateScatterPlotsWithRankOnXAxisDialog::annotationLabelDefiningSubsetChanged);
}

// Copies the widget values without checking them. An optional label left open arrives as an empty
// string, and an empty selection as empty lists.
void CreateScatterPlotsWithRankOnXAxisDialog::initializeParameters()
{
    auto *parameters = static_cast<Worker::Parameters *>(d_parameters);
    parameters->annotationLabelDefiningAlternativeVariableIdentifier
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier
              ->pointerToInternalComboBox()
              ->currentText();
    // Empty if the items have no annotation labels, since the combo box then has no entry.
    parameters->annotationLabelDefiningRank
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningRank->pointerToInternalComboBox()
              ->currentText();
    parameters->annotationLabelDefiningSubsets
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets->pointerToInternalComboBox()
              ->currentText();
    parameters->baseDataset = d_dataset;
    // "Cartesian" gives 1, and whatever else is selected gives 2.
    parameters->chartType
        = d_comboBoxBuildingBlockWidget_chartType->pointerToInternalComboBox()->currentText()
            == QLatin1String("Cartesian")
        ? 1
        : 2;
    const PlotExportParametersBuildingBlockWidget *exportBlock
        = d_plotExportParametersBuildingBlockWidget;
    parameters->dpiOfPlot = exportBlock->dpiOfPlot();
    parameters->exportDirectory = exportBlock->exportDirectory();
    parameters->typeOfPlot = exportBlock->typeOfPlot();
    parameters->heightOfPlot = exportBlock->heightOfPlot();
    parameters->orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    parameters->templatePlot
        = d_selectFileBuildingBlockWidget_templatePlot->pointerToInternalLineEdit()->text();
    parameters->plotMode
        = d_comboBoxBuildingBlockWidget_plotMode->pointerToInternalComboBox()->currentText();
    // Identifiers and their indexes travel as a pair of parallel lists, here for the items and
    // below for the variables.
    parameters->itemIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    parameters->variableIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
    // Just the identifiers are kept. The numbers were made up by
    // annotationLabelDefiningSubsetChanged() to fill the selector and do not point into the
    // dataset.
    parameters->subsetIdentifiers
        = d_itemsSelectorBuildingBlockWidget_subsetIdentifiers->selectedItemsIdentifierAndNumber()
              .first;
    parameters->widthOfPlot = exportBlock->widthOfPlot();
}

// Variables lie along the chosen orientation and items along the other one. With rows chosen, the
// title labels come from the row annotations, while rank and subsets labels come from the column
// annotations.
void CreateScatterPlotsWithRankOnXAxisDialog::orientationChanged(
    BaseMatrix::Orientation orientation)
{
    using namespace PlotDialogFrame;
    const BaseDataset &dataset = *d_dataset;
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(orientation);
    // Passing d_selectedOnly here and for the items applies the same restriction to both sides.
    fillSelector(
        d_itemsSelectorBuildingBlockWidget_variables, dataset, orientation, d_selectedOnly);
    fillSelector(d_itemsSelectorBuildingBlockWidget_items, dataset, other, d_selectedOnly);
    // No empty entry: a rank label is always chosen when the items have any label.
    QComboBox *rank
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningRank->pointerToInternalComboBox();
    // Without clearing, labels of the previous orientation would remain. Qt makes the first entry
    // added to an empty combo box the current one, so labels "a" and "b" leave "a" chosen.
    rank->clear();
    rank->addItems(dataset.annotations(other).labels());
    fillOptionalLabels(
        d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets, dataset.annotations(other));
    // The title replaces a variable's identifier, so its labels are taken from the variables'
    // side, unlike the two lists above.
    fillOptionalLabels(
        d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier,
        dataset.annotations(orientation));
    // Comes last because refilling the subsets combo box can trigger
    // annotationLabelDefiningSubsetChanged(), which may put identifiers into this selector.
    d_itemsSelectorBuildingBlockWidget_subsetIdentifiers->clear();
}

// Rebuilds the subset selector for the new label. An empty label, meaning no subsets, leaves it
// empty.
void CreateScatterPlotsWithRankOnXAxisDialog::annotationLabelDefiningSubsetChanged(
    const QString &label)
{
    ItemsSelectorBuildingBlockWidget *selector
        = d_itemsSelectorBuildingBlockWidget_subsetIdentifiers;
    // Cleared before the early return, so identifiers of the previous label do not linger when the
    // label is removed.
    selector->clear();
    if (label.isEmpty())
        return;
    // Subsets divide the items, hence the switched orientation; it must match the side from which
    // orientationChanged() takes the subsets labels.
    const QStringList identifiers = PlotDialogFrame::subsetIdentifiers(*d_dataset, label,
        BaseMatrix::switchOrientation(d_orientationBuildingBlockWidget->selectedOrientation()),
        d_selectedOnly);
    // The selector takes a number with each identifier, so running numbers are supplied: three
    // identifiers get 0, 1 and 2. Both lists must have the same length.
    QList<int> numbers;
    for (int i = 0; i < identifiers.size(); ++i)
        numbers.append(i);
    selector->setItemsIdentifierAndNumber(identifiers, numbers);
}

// This and the accessors below hand out the dialog's own widgets, which callers must not delete.
// The pointers are set in initializeWidgets().
OrientationBuildingBlockWidget *CreateScatterPlotsWithRankOnXAxisDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *CreateScatterPlotsWithRankOnXAxisDialog::variableSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ItemsSelectorBuildingBlockWidget *CreateScatterPlotsWithRankOnXAxisDialog::itemSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_items;
}

ComboBoxBuildingBlockWidget *CreateScatterPlotsWithRankOnXAxisDialog::rankLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelDefiningRank;
}

ComboBoxBuildingBlockWidget *CreateScatterPlotsWithRankOnXAxisDialog::subsetsLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets;
}

ItemsSelectorBuildingBlockWidget *CreateScatterPlotsWithRankOnXAxisDialog::subsetSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_subsetIdentifiers;
}

ComboBoxBuildingBlockWidget *
CreateScatterPlotsWithRankOnXAxisDialog::alternativeVariableLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier;
}

ComboBoxBuildingBlockWidget *CreateScatterPlotsWithRankOnXAxisDialog::chartTypeBlock() const
{
    return d_comboBoxBuildingBlockWidget_chartType;
}

ComboBoxBuildingBlockWidget *CreateScatterPlotsWithRankOnXAxisDialog::plotModeBlock() const
{
    return d_comboBoxBuildingBlockWidget_plotMode;
}
