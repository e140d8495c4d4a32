/*
 * Adds two choices, a separate y axis and a plot name prefix, to the blocks inherited from
 * GenomicScatterPlotsDialog. The constructor allocates the worker's parameters and sets up the
 * widgets, initializeParameters() later copies the widget values into them, and the destructor
 * frees them. The y axis block is switched on and off by both the subsets label and the plot mode,
 * so the handlers of both end in updateSeparateYAxisBlock().
 */
#include "createscatterplotswithgenomicmappingonxaxishomosapiensdialog.h"

#include "createscatterplotswithgenomicmappingonxaxishomosapiensworkerclass.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"
#include "lineeditbuildingblockwidget.h"
#include "plotdialogframe.h"

#include <QGridLayout>

using Worker = CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass;

CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::
    CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog(QWidget *parent,
        const QString &title, const QString &identifierForSettings,
        QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : GenomicScatterPlotsDialog(parent, title, identifierForSettings, dataset, selectedOnly)
{
    d_parameters = new Worker::Parameters;
    // Called from this constructor's body because virtual calls made while a base constructor runs
    // would not reach the overrides of this class.
    setupWidgets();
}

CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::
    ~CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog()
{
    // The cast back to the real type is needed: deleting through the untyped pointer would not run
    // the destructors of the strings, lists and dataset pointer inside.
    delete static_cast<Worker::Parameters *>(d_parameters);
}

void CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::initializeWidgets()
{
    // Created ahead of the shared blocks, because the overridden subsets label slot dereferences
    // this pointer.
    d_comboBoxBuildingBlockWidget_seperateYAxisForEachSubset = PlotDialogFrame::addComboBox(this, 7,
        QStringLiteral("comboBoxBuildingBlockWidget_seperateYAxisForEachSubset"),
        QStringLiteral("Create seperate Y-axis for each subset"),
        { QStringLiteral("Enabled"), QStringLiteral("Disabled") });
    d_comboBoxBuildingBlockWidget_seperateYAxisForEachSubset->setEnabled(false);
    // No persistence switch: the prefix starts empty every time and is never saved.
    d_lineEditBuildingBlockWidget_prefixStringToUseInPlotName = new LineEditBuildingBlockWidget(
        this, QStringLiteral("lineEditBuildingBlockWidget_prefixStringToUseInPlotName"),
        QStringLiteral("Prefix string to use in plot name (optionale)"), QString());
    d_gridLayout->addWidget(d_lineEditBuildingBlockWidget_prefixStringToUseInPlotName, 12, 0);
    // These rows leave out 7 and 12, which the two blocks above occupy. The call has to come
    // before plotModeBlock() is used below.
    addSharedBlocks(8, 9, 10, 11, 13);

    QComboBox *plotMode = plotModeBlock()->pointerToInternalComboBox();
    connect(plotMode, &QComboBox::currentTextChanged, this,
        &CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::plotModeChanged);
    // The connection reports later changes only, so the initial mode is applied by hand; until
    // then the y axis block stays disabled.
    plotModeChanged(plotMode->currentText());
}

void CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::initializeParameters()
{
    auto &p = *static_cast<Worker::Parameters *>(d_parameters);
    // Fills the members this worker shares with the rank worker; the two members set below exist
    // in this worker's Parameters alone.
    fillSharedParameters(p);
    p.prefixStringToUseInPlotName
        = d_lineEditBuildingBlockWidget_prefixStringToUseInPlotName->pointerToInternalLineEdit()
              ->text();
    // Stored whether or not the block is enabled.
    p.seperateYAxisForEachSubset
        = d_comboBoxBuildingBlockWidget_seperateYAxisForEachSubset->pointerToInternalComboBox()
              ->currentText()
        == QLatin1String("Enabled");
}

void CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::
    annotationLabelDefiningSubsetChanged(const QString &currentAnnotationLabel)
{
    // The base class handles the new label first, then the y axis block follows. The plot mode is
    // read from its combo box because this signal carries just the label.
    GenomicScatterPlotsDialog::annotationLabelDefiningSubsetChanged(currentAnnotationLabel);
    updateSeparateYAxisBlock(plotModeBlock()->pointerToInternalComboBox()->currentText());
}

void CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::plotModeChanged(
    const QString &plotMode)
{
    updateSeparateYAxisBlock(plotMode);
}

void CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::updateSeparateYAxisBlock(
    const QString &plotMode)
{
    // A chosen subsets label enables the block in whichever mode. With an empty label it is
    // enabled for the first plot mode, the single plot, and disabled for a different one.
    // Disabling leaves the chosen text as it was.
    d_comboBoxBuildingBlockWidget_seperateYAxisForEachSubset->setEnabled(
        !subsetsLabelBlock()->pointerToInternalComboBox()->currentText().isEmpty()
        || plotMode == CreateScatterPlotsWithRankOnXAxisWorkerClass::plotModes().at(0));
}

ComboBoxBuildingBlockWidget *
CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::separateYAxisBlock() const
{
    return d_comboBoxBuildingBlockWidget_seperateYAxisForEachSubset;
}

LineEditBuildingBlockWidget *
CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog::prefixBlock() const
{
    return d_lineEditBuildingBlockWidget_prefixStringToUseInPlotName;
}
