/*
 * Collects the settings for a gene network run and stores them in a
 * CreateGeneNetworkWorkerClass::Parameters object. The constructor allocates that object and then
 * sets up the widgets; initializeParameters() later copies the widget contents into it. The
 * choices for test and distance measurement come from the worker's own name lists, so the dialog
 * and the worker agree on spelling.
 */
#include "creategenenetworkdialog.h"

#include "comboboxbuildingblockwidget.h"
#include "creategenenetworkworkerclass.h"
#include "genesetdialogfunctions.h"
#include "selectmultiplefilesbuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QRegularExpression>

CreateGeneNetworkDialog::CreateGeneNetworkDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : GeneSetDialogBase(parent, title, identifierForSettings, dataset, selectedOnly)
{
    d_parameters = new CreateGeneNetworkWorkerClass::Parameters;
    // Called from this constructor's body, where virtual calls already reach the overrides below;
    // during base construction they would not.
    setupWidgets();
}

CreateGeneNetworkDialog::~CreateGeneNetworkDialog()
{
    // Cast back to the type allocated in the constructor, so that delete runs the matching
    // destructor.
    delete static_cast<CreateGeneNetworkWorkerClass::Parameters *>(d_parameters);
    d_dataset.reset();
}

// Rows are fixed by hand: 5 for the test, 8 for the distance measurement, and 9 as the start of
// the trailing blocks. Inserting a block means renumbering what follows it.
void CreateGeneNetworkDialog::initializeWidgets()
{
    addLeadingBlocks(QStringLiteral("Select components"),
        QStringLiteral("selectMultipleFilesBuildingBlockWidget"),
        QStringLiteral("Select annotation label to match members of gene sets with datat"));

    d_comboBoxBuildingBlockWidget_testToDefineEnrichmentVector
        = new ComboBoxBuildingBlockWidget(this,
            QStringLiteral(
                "comboBoxBuildingBlockWidget_testToUseToDefineEnrichmentVectorForEachGeneSet"),
            QStringLiteral("Select test to define enrichment vector for each gene set"),
            CreateGeneNetworkWorkerClass::enrichmentTestNames(), QList<QVariant>());
    GeneSetDialogFunctions::makeEditableWithCompletion(this,
        d_comboBoxBuildingBlockWidget_testToDefineEnrichmentVector,
        CreateGeneNetworkWorkerClass::enrichmentTestNames());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_testToDefineEnrichmentVector, 5, 0);

    addSizeBlocks();

    d_comboBoxBuildingBlockWidget_distanceMeasurement = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_distanceMeasurementForGuiltByAssociation"),
        QStringLiteral("Select distance measurement to determine guilt-by-association"),
        CreateGeneNetworkWorkerClass::associationMeasureNames(), QList<QVariant>());
    GeneSetDialogFunctions::makeEditableWithCompletion(this,
        d_comboBoxBuildingBlockWidget_distanceMeasurement,
        CreateGeneNetworkWorkerClass::associationMeasureNames());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_distanceMeasurement, 8, 0);

    addTrailingBlocks(9);
}

void CreateGeneNetworkDialog::initializeParameters()
{
    auto *parameters = static_cast<CreateGeneNetworkWorkerClass::Parameters *>(d_parameters);
    readCommonParameters(*parameters);
    // Both combo boxes are read as text, not as an index, because an editable box can hold text
    // that matches no entry. The worker checks the names.
    parameters->d_distanceMeasurementForGuiltByAssociation
        = d_comboBoxBuildingBlockWidget_distanceMeasurement->pointerToInternalComboBox()
              ->currentText();
    // The pattern matches one character at a time, so "a\r\nb" splits into "a", an empty part and
    // "b"; SkipEmptyParts drops the empty one, as it does for blank lines.
    parameters->d_geneSetFiles
        = d_selectMultipleFilesBuildingBlockWidget->pointerToInternalPlainTextEdit()
              ->toPlainText()
              .split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    parameters->d_testToDefineEnrichmentVector
        = d_comboBoxBuildingBlockWidget_testToDefineEnrichmentVector->pointerToInternalComboBox()
              ->currentText();
}

ItemsSelectorBuildingBlockWidget *CreateGeneNetworkDialog::componentsSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ComboBoxBuildingBlockWidget *CreateGeneNetworkDialog::testBlock() const
{
    return d_comboBoxBuildingBlockWidget_testToDefineEnrichmentVector;
}

ComboBoxBuildingBlockWidget *CreateGeneNetworkDialog::measurementBlock() const
{
    return d_comboBoxBuildingBlockWidget_distanceMeasurement;
}
