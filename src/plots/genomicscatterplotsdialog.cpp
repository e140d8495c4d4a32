/*
 * Builds and fills the blocks common to the genomic scatter-plot dialogs. addSharedBlocks creates
 * the widgets row by row, connects the orientation and fills everything once; from then on a
 * change of orientation refills the selectors and labels, and a change of the subsets label
 * refills the subset identifiers. Variables follow the chosen orientation, while items, mapping
 * labels and subsets follow the opposite one. A derived dialog has to call addSharedBlocks before
 * it uses a getter's block or fills a parameter record.
 */
#include "genomicscatterplotsdialog.h"

#include "annotations.h"
#include "basedataset.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"
#include "plotdialogframe.h"

GenomicScatterPlotsDialog::GenomicScatterPlotsDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
}

GenomicScatterPlotsDialog::~GenomicScatterPlotsDialog()
{
    d_dataset.reset();
}

// The caller's rows have to lie beyond row 6 and differ from each other, since rows 0 to 6 are
// taken by the blocks placed here.
void GenomicScatterPlotsDialog::addSharedBlocks(
    int titleRow, int chartTypeRow, int plotModeRow, int exportRow, int templateRow)
{
    using namespace PlotDialogFrame;
    using RankWorker = CreateScatterPlotsWithRankOnXAxisWorkerClass;
    addOrientationVariablesAndItems(this, d_orientation, d_variables, d_items);
    d_chromosomeLabel = addComboBox(this, 3,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningChromosomeMapping"),
        QStringLiteral("Select annotation label defining chromosome mapping"));
    d_basepairLabel = addComboBox(this, 4,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningBasepairMapping"),
        QStringLiteral("Select annotation label defining basepair mapping"));
    d_subsetsLabel = addComboBox(this, 5,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets"),
        QStringLiteral("Select annotation label defining subsets (optional)"));
    d_subsetIdentifiers = addItemsSelector(this, 6,
        QStringLiteral("itemsSelectorBuildingBlockWidget_subsetIdentifiers"),
        QStringLiteral("Select subset identifiers (optional)"));
    d_alternativeLabel = addComboBox(this, titleRow,
        QStringLiteral(
            "comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier"),
        QStringLiteral("Select annotation label defining title (optional)"));
    // Chart types and plot modes come from the rank worker's lists, so all these commands offer
    // the same texts.
    d_chartType
        = addComboBox(this, chartTypeRow, QStringLiteral("comboBoxBuildingBlockWidget_chartType"),
            QStringLiteral("Select chart type"), RankWorker::chartTypes());
    d_plotMode
        = addComboBox(this, plotModeRow, QStringLiteral("comboBoxBuildingBlockWidget_plotMode"),
            QStringLiteral("Select plot mode"), RankWorker::plotModes());
    d_plotExport = addPlotExportBlock(this, exportRow);
    d_templatePlot = addTemplatePlotBlock(this, templateRow);

    connect(d_orientation, &OrientationBuildingBlockWidget::orientationChanged, this,
        &GenomicScatterPlotsDialog::orientationChanged);
    // Connecting does not run the slot, so the first filling is done by hand with the orientation
    // selected now.
    orientationChanged(d_orientation->selectedOrientation());
    // Connected after the first filling, which leaves the subset identifiers empty.
    connect(d_subsetsLabel->pointerToInternalComboBox(), &QComboBox::currentTextChanged, this,
        &GenomicScatterPlotsDialog::annotationLabelDefiningSubsetChanged);
}

// Refills all that depends on the orientation. With variables in rows, the title labels come from
// the row annotations, and the mapping and subsets labels from the column annotations.
void GenomicScatterPlotsDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    using namespace PlotDialogFrame;
    const BaseDataset &dataset = *d_dataset;
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(orientation);
    fillSelector(d_variables, dataset, orientation, d_selectedOnly);
    fillSelector(d_items, dataset, other, d_selectedOnly);
    // Required labels: no empty entry.
    for (ComboBoxBuildingBlockWidget *block : { d_basepairLabel, d_chromosomeLabel }) {
        QComboBox *box = block->pointerToInternalComboBox();
        // The old labels belong to the other orientation and have to go before the new ones are
        // added.
        box->clear();
        box->addItems(dataset.annotations(other).labels());
    }
    fillOptionalLabels(d_subsetsLabel, dataset.annotations(other));
    fillOptionalLabels(d_alternativeLabel, dataset.annotations(orientation));
    // Cleared last: refilling the subsets combo box above can run
    // annotationLabelDefiningSubsetChanged, and the selector is to end up empty whatever that put
    // in.
    d_subsetIdentifiers->clear();
}

void GenomicScatterPlotsDialog::annotationLabelDefiningSubsetChanged(
    const QString &currentAnnotationLabel)
{
    // Subsets divide the items, so their identifiers are looked up in the orientation opposite to
    // the one selected at this moment.
    PlotDialogFrame::fillSubsetSelector(d_subsetIdentifiers, *d_dataset, currentAnnotationLabel,
        BaseMatrix::switchOrientation(d_orientation->selectedOrientation()), d_selectedOnly);
}

// This and the getters below lend out widgets that are null until addSharedBlocks has run.
OrientationBuildingBlockWidget *GenomicScatterPlotsDialog::orientationBlock() const
{
    return d_orientation;
}

ItemsSelectorBuildingBlockWidget *GenomicScatterPlotsDialog::variableSelector() const
{
    return d_variables;
}

ItemsSelectorBuildingBlockWidget *GenomicScatterPlotsDialog::itemSelector() const
{
    return d_items;
}

ComboBoxBuildingBlockWidget *GenomicScatterPlotsDialog::chromosomeLabelBlock() const
{
    return d_chromosomeLabel;
}

ComboBoxBuildingBlockWidget *GenomicScatterPlotsDialog::basepairLabelBlock() const
{
    return d_basepairLabel;
}

ComboBoxBuildingBlockWidget *GenomicScatterPlotsDialog::subsetsLabelBlock() const
{
    return d_subsetsLabel;
}

ItemsSelectorBuildingBlockWidget *GenomicScatterPlotsDialog::subsetSelector() const
{
    return d_subsetIdentifiers;
}

ComboBoxBuildingBlockWidget *GenomicScatterPlotsDialog::alternativeVariableLabelBlock() const
{
    return d_alternativeLabel;
}

ComboBoxBuildingBlockWidget *GenomicScatterPlotsDialog::chartTypeBlock() const
{
    return d_chartType;
}

ComboBoxBuildingBlockWidget *GenomicScatterPlotsDialog::plotModeBlock() const
{
    return d_plotMode;
}
