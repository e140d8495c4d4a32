/*
 * Collects the choices for bar plots: what to draw, how to label it and how to export it. The
 * constructor allocates the parameter record before it sets up the widgets, and
 * initializeParameters copies the widgets' state into that record for the worker. The selectors
 * and the alternative label boxes depend on the orientation: bar sets come from the chosen side of
 * the dataset and bar categories from the other, and all four are refilled when the orientation
 * changes.
 */
#include "createbarplotsdialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "createbarplotsworkerclass.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "plotdialogframe.h"
#include "plotexportparametersbuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"

#include <QComboBox>
#include <QLineEdit>

CreateBarPlotsDialog::CreateBarPlotsDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly,
    QtCharts::QAbstractSeries::SeriesType seriesType)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
    // The record belongs to this dialog, which frees it in the destructor; whoever needs the
    // values for longer must copy them.
    auto *parameters = new CreateBarPlotsWorkerClass::Parameters;
    parameters->seriesType = seriesType;
    d_parameters = parameters;
    // Comes last, when the dataset and the record are in place. Called from this constructor's
    // body, virtual calls reach the overrides of this class, which they would not do from the base
    // constructor.
    setupWidgets();
}

CreateBarPlotsDialog::~CreateBarPlotsDialog()
{
    // The pointer is untyped, so it is cast back to the type it was created with; otherwise the
    // strings, lists and shared pointer in the record would not be destroyed.
    delete static_cast<CreateBarPlotsWorkerClass::Parameters *>(d_parameters);
    d_dataset.reset();
}

void CreateBarPlotsDialog::initializeWidgets()
{
    using namespace PlotDialogFrame;
    d_orientationBuildingBlockWidget = addOrientationBlock(this, 0);
    d_itemsSelectorBuildingBlockWidget_barSetLabels
        = addItemsSelector(this, 1, QStringLiteral("itemsSelectorBuildingBlockWidget_barSetLabels"),
            QStringLiteral("Select bar set labels"));
    d_itemsSelectorBuildingBlockWidget_barCategoryLabels = addItemsSelector(this, 2,
        QStringLiteral("itemsSelectorBuildingBlockWidget_barCategoryLabels"),
        QStringLiteral("Select bar category labels"));
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarSetLabels = addComboBox(this,
        3,
        QStringLiteral(
            "comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarSetLabels"),
        QStringLiteral("Select annotation label defining alternative bar set labels (optional)"));
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarCategoryLabels
        = addComboBox(this, 4,
            QStringLiteral(
                "comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarCategoryLabels"),
            QStringLiteral(
                "Select annotation label defining alternative bar category labels (optional)"));
    // The choices come from the worker's own list, so the text read back in initializeParameters
    // is one the worker knows.
    d_comboBoxBuildingBlockWidget_plotMode
        = addComboBox(this, 5, QStringLiteral("comboBoxBuildingBlockWidget_plotMode"),
            QStringLiteral("Select plot mode"), CreateBarPlotsWorkerClass::plotModes());
    d_plotExportParametersBuildingBlockWidget = addPlotExportBlock(this, 6);
    d_selectFileBuildingBlockWidget_templatePlot = addTemplatePlotBlock(this, 7);

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &CreateBarPlotsDialog::orientationChanged);
    // Fills the dependent blocks for the orientation selected at the start, without waiting for a
    // change signal. It must follow the creation of both selectors and both label boxes, because
    // orientationChanged uses all four and their pointers are null until then.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

// Copies the widgets' state into the record. The series type is left alone, because it comes from
// the constructor and then from the command.
void CreateBarPlotsDialog::initializeParameters()
{
    auto *parameters = static_cast<CreateBarPlotsWorkerClass::Parameters *>(d_parameters);
    // An empty text means no alternative: the worker then labels the bar sets with their
    // identifiers. The category label below works the same way.
    parameters->annotationLabelDefiningAlternativeBarSetLabels
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarSetLabels
              ->pointerToInternalComboBox()
              ->currentText();
    parameters->annotationLabelDefiningAlternativeBarCategoryLabels
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarCategoryLabels
              ->pointerToInternalComboBox()
              ->currentText();
    // Identifiers and indexes travel as two parallel lists. The worker takes labels from the first
    // and matrix values from the second, so position i must mean the same item in both.
    parameters->barCategoryIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_barCategoryLabels->selectedItemsIdentifierAndNumber();
    parameters->barSetIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_barSetLabels->selectedItemsIdentifierAndNumber();
    // Shares ownership, so the dataset lives at least as long as the record or a copy of it.
    parameters->baseDataset = d_dataset;
    const PlotExportParametersBuildingBlockWidget *exportBlock
        = d_plotExportParametersBuildingBlockWidget;
    parameters->exportDirectory = exportBlock->exportDirectory();
    parameters->typeOfPlot = exportBlock->typeOfPlot();
    parameters->dpiOfPlot = exportBlock->dpiOfPlot();
    parameters->heightOfPlot = exportBlock->heightOfPlot();
    parameters->orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    parameters->templatePlot
        = d_selectFileBuildingBlockWidget_templatePlot->pointerToInternalLineEdit()->text();
    parameters->plotMode
        = d_comboBoxBuildingBlockWidget_plotMode->pointerToInternalComboBox()->currentText();
    parameters->widthOfPlot = exportBlock->widthOfPlot();
}

// Refills what depends on the orientation. With rows chosen, rows are offered as bar sets and
// columns as bar categories, and each label box gets the annotations of the same side as its
// selector. Mixing the sides would offer labels that belong to other items.
void CreateBarPlotsDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    using namespace PlotDialogFrame;
    const BaseDataset &dataset = *d_dataset;
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(orientation);
    fillSelector(
        d_itemsSelectorBuildingBlockWidget_barSetLabels, dataset, orientation, d_selectedOnly);
    fillSelector(
        d_itemsSelectorBuildingBlockWidget_barCategoryLabels, dataset, other, d_selectedOnly);
    fillOptionalLabels(d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarSetLabels,
        dataset.annotations(orientation));
    fillOptionalLabels(
        d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarCategoryLabels,
        dataset.annotations(other));
}

// Like the accessors below, hands out a block created by initializeWidgets; the pointer is null
// before that has run.
OrientationBuildingBlockWidget *CreateBarPlotsDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *CreateBarPlotsDialog::barSetSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_barSetLabels;
}

ItemsSelectorBuildingBlockWidget *CreateBarPlotsDialog::barCategorySelector() const
{
    return d_itemsSelectorBuildingBlockWidget_barCategoryLabels;
}

ComboBoxBuildingBlockWidget *CreateBarPlotsDialog::alternativeBarSetLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarSetLabels;
}

ComboBoxBuildingBlockWidget *CreateBarPlotsDialog::alternativeBarCategoryLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarCategoryLabels;
}

ComboBoxBuildingBlockWidget *CreateBarPlotsDialog::plotModeBlock() const
{
    return d_comboBoxBuildingBlockWidget_plotMode;
}

PlotExportParametersBuildingBlockWidget *CreateBarPlotsDialog::plotExportBlock() const
{
    return d_plotExportParametersBuildingBlockWidget;
}

SelectFileBuildingBlockWidget *CreateBarPlotsDialog::templatePlotBlock() const
{
    return d_selectFileBuildingBlockWidget_templatePlot;
}
