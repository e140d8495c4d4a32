/*
 * Builds the widget blocks that the derived plot dialogs have in common and keeps their lists in
 * step with the chosen orientation. The constructor only stores the dataset and the flag; a
 * derived dialog must call addSharedBlocks() before it uses any block, since the accessors return
 * null until then. After that, two signals drive the refilling: a new orientation refills
 * variables, items and both label lists, and a new subsets label refills the subset identifiers.
 */
#include "subsetplotsdialog.h"

#include "basedataset.h"
#include "createhistogramplotsworkerclass.h"
#include "plotdialogframe.h"

SubsetPlotsDialog::SubsetPlotsDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
}

SubsetPlotsDialog::~SubsetPlotsDialog()
{
    d_dataset.reset();
}

void SubsetPlotsDialog::addSharedBlocks(
    int alternativeLabelRow, int plotModeRow, int exportRow, int templateRow)
{
    using namespace PlotDialogFrame;
    // Sets the three members passed to it; d_orientation must exist before the connection and the
    // first filling below.
    addOrientationVariablesAndItems(this, d_orientation, d_variables, d_items);
    d_subsetsLabel = addComboBox(this, 3,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets"),
        QStringLiteral("Select annotation label defining subsets (optional)"));
    d_subsetIdentifiers = addItemsSelector(this, 4,
        QStringLiteral("itemsSelectorBuildingBlockWidget_subsetIdentifiers"),
        QStringLiteral("Select subset identifiers (optional)"));
    d_alternativeLabel = addComboBox(this, alternativeLabelRow,
        QStringLiteral(
            "comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier"),
        QStringLiteral("Select annotation label defining alternative variable label (optional)"));
    d_plotMode
        = addComboBox(this, plotModeRow, QStringLiteral("comboBoxBuildingBlockWidget_plotMode"),
            QStringLiteral("Select plot mode"), CreateHistogramPlotsWorkerClass::plotModes());
    d_plotExport = addPlotExportBlock(this, exportRow);
    d_templatePlot = addTemplatePlotBlock(this, templateRow);

    connect(d_orientation, &OrientationBuildingBlockWidget::orientationChanged, this,
        &SubsetPlotsDialog::orientationChanged);
    // Connecting emits nothing, so the slot is called once by hand to fill the lists for the
    // orientation the block starts with.
    orientationChanged(d_orientation->selectedOrientation());
    // Connected after the first filling, which leaves the subset identifiers empty.
    connect(d_subsetsLabel->pointerToInternalComboBox(), &QComboBox::currentTextChanged, this,
        &SubsetPlotsDialog::annotationLabelDefiningSubsetChanged);
}

// Variables run along the chosen orientation and items along the other one. Subsets divide the
// items, so their label comes from the annotations of the other orientation, while the alternative
// label renames variables and comes from the chosen one. With rows as variables, for instance, the
// subsets label is picked from the column annotations.
void SubsetPlotsDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    using namespace PlotDialogFrame;
    const BaseDataset &dataset = *d_dataset;
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(orientation);
    fillSelector(d_variables, dataset, orientation, d_selectedOnly);
    fillSelector(d_items, dataset, other, d_selectedOnly);
    fillOptionalLabels(d_subsetsLabel, dataset.annotations(other));
    fillOptionalLabels(d_alternativeLabel, dataset.annotations(orientation));
}

// Only the label arrives with the signal, so the orientation is read from its block; it is
// switched because the subset identifiers belong to the items, not to the variables.
void SubsetPlotsDialog::annotationLabelDefiningSubsetChanged(const QString &currentAnnotationLabel)
{
    PlotDialogFrame::fillSubsetSelector(d_subsetIdentifiers, *d_dataset, currentAnnotationLabel,
        BaseMatrix::switchOrientation(d_orientation->selectedOrientation()), d_selectedOnly);
}

OrientationBuildingBlockWidget *SubsetPlotsDialog::orientationBlock() const
{
    return d_orientation;
}

ItemsSelectorBuildingBlockWidget *SubsetPlotsDialog::variablesSelector() const
{
    return d_variables;
}

ItemsSelectorBuildingBlockWidget *SubsetPlotsDialog::itemsSelector() const
{
    return d_items;
}

ComboBoxBuildingBlockWidget *SubsetPlotsDialog::subsetsLabelBlock() const
{
    return d_subsetsLabel;
}

ItemsSelectorBuildingBlockWidget *SubsetPlotsDialog::subsetIdentifiersSelector() const
{
    return d_subsetIdentifiers;
}

ComboBoxBuildingBlockWidget *SubsetPlotsDialog::alternativeLabelBlock() const
{
    return d_alternativeLabel;
}

ComboBoxBuildingBlockWidget *SubsetPlotsDialog::plotModeBlock() const
{
    return d_plotMode;
}

PlotExportParametersBuildingBlockWidget *SubsetPlotsDialog::plotExportBlock() const
{
    return d_plotExport;
}

SelectFileBuildingBlockWidget *SubsetPlotsDialog::templatePlotBlock() const
{
    return d_templatePlot;
}
