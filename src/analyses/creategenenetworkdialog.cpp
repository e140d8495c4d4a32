#include "creategenenetworkdialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "creategenenetworkworkerclass.h"
#include "genesetdialogfunctions.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "selectdirectorybuildingblockwidget.h"
#include "selectmultiplefilesbuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>

CreateGeneNetworkDialog::CreateGeneNetworkDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
    d_parameters = new CreateGeneNetworkWorkerClass::Parameters;
    setupWidgets();
}

CreateGeneNetworkDialog::~CreateGeneNetworkDialog()
{
    delete static_cast<CreateGeneNetworkWorkerClass::Parameters *>(d_parameters);
    d_dataset.reset();
}

void CreateGeneNetworkDialog::initializeWidgets()
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);

    d_itemsSelectorBuildingBlockWidget_variables = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
        QStringLiteral("Select components"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_variables, 1, 0);

    d_itemsSelectorBuildingBlockWidget_items = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"),
        QStringLiteral("Select probes/genes"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_items, 1, 1);

    d_selectMultipleFilesBuildingBlockWidget = new SelectMultipleFilesBuildingBlockWidget(this,
        QStringLiteral("selectMultipleFilesBuildingBlockWidget"),
        QStringLiteral("Select files containing gene set definitions"), QFileDialog::AcceptOpen,
        true);
    d_gridLayout->addWidget(d_selectMultipleFilesBuildingBlockWidget, 3, 0);

    d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelUsedToMatch"),
        QStringLiteral("Select annotation label to match members of gene sets with datat"),
        QStringList(), QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch, 4, 0);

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

    d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_minimumSizeOfGeneSet"),
        QStringLiteral("Select minimum number of genes in a gene set"), true, 10, 2, 100000, 10, 1,
        QString(), QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet, 6, 0);

    d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_maximumSizeOfGeneSet"),
        QStringLiteral("Select maximum number of genes in a gene set"), true, 10, 2, 100000, 500, 1,
        QString(), QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet, 7, 0);

    d_comboBoxBuildingBlockWidget_distanceMeasurement = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_distanceMeasurementForGuiltByAssociation"),
        QStringLiteral("Select distance measurement to determine guilt-by-association"),
        CreateGeneNetworkWorkerClass::associationMeasureNames(), QList<QVariant>());
    GeneSetDialogFunctions::makeEditableWithCompletion(this,
        d_comboBoxBuildingBlockWidget_distanceMeasurement,
        CreateGeneNetworkWorkerClass::associationMeasureNames());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_distanceMeasurement, 8, 0);

    d_comboBoxBuildingBlockWidget_performPermutations = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_performPermutations"),
        QStringLiteral("Perform permutations"),
        { QStringLiteral("Enabled"), QStringLiteral("Disabled") }, QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_performPermutations, 9, 0);

    d_spinBoxBuildingBlockWidget_numberOfPermutations = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_numberOfPermutations"),
        QStringLiteral("Number of permutation rounds"), true, 10, 1, 100000000, 1000, 1, QString(),
        QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_numberOfPermutations, 9, 1);

    d_itemsSelectorBuildingBlockWidget_searchableKeys = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_annotationLabelsDefiningSearchableKeys"),
        QStringLiteral("Select annotation labels to define searchable keywords"), QStringList(),
        QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_searchableKeys, 10, 0);

    d_comboBoxBuildingBlockWidget_outputFormat = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_outputFormat"),
        QStringLiteral("Select output format"),
        { QStringLiteral("Tab-delimited"), QStringLiteral("JSON") }, QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_outputFormat, 11, 0);

    d_selectOutputDirectory = new SelectDirectoryBuildingBlockWidget(this,
        QStringLiteral("d_selectOutputDirectory"), QStringLiteral("Select output directory"), true);
    d_gridLayout->addWidget(d_selectOutputDirectory, 12, 0);

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &CreateGeneNetworkDialog::orientationChanged);
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

void CreateGeneNetworkDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    GeneSetDialogFunctions::refillFromOrientation(*d_dataset, d_selectedOnly, orientation,
        d_itemsSelectorBuildingBlockWidget_variables, d_itemsSelectorBuildingBlockWidget_items,
        d_itemsSelectorBuildingBlockWidget_searchableKeys,
        d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch);
}

void CreateGeneNetworkDialog::initializeParameters()
{
    auto *parameters = static_cast<CreateGeneNetworkWorkerClass::Parameters *>(d_parameters);
    parameters->d_annotationLabelsDefiningSearchableKeys
        = d_itemsSelectorBuildingBlockWidget_searchableKeys->selectedItemsIdentifierAndNumber()
              .first;
    parameters->d_annotationLabelUsedToMatch
        = d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch->pointerToInternalComboBox()
              ->currentText();
    parameters->d_dataset = d_dataset;
    parameters->d_distanceMeasurementForGuiltByAssociation
        = d_comboBoxBuildingBlockWidget_distanceMeasurement->pointerToInternalComboBox()
              ->currentText();
    parameters->d_exportDirectory = d_selectOutputDirectory->pointerToInternalLineEdit()->text();
    parameters->d_geneSetFiles
        = d_selectMultipleFilesBuildingBlockWidget->pointerToInternalPlainTextEdit()
              ->toPlainText()
              .split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    parameters->d_maximumSizeOfGeneSet
        = d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet->pointerToInternalSpinBox()->value();
    parameters->d_minimumSizeOfGeneSet
        = d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet->pointerToInternalSpinBox()->value();
    parameters->d_numberOfPermutations
        = d_spinBoxBuildingBlockWidget_numberOfPermutations->pointerToInternalSpinBox()->value();
    parameters->d_orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    parameters->d_outputFormat
        = d_comboBoxBuildingBlockWidget_outputFormat->pointerToInternalComboBox()->currentText();
    parameters->d_performPermutations
        = d_comboBoxBuildingBlockWidget_performPermutations->pointerToInternalComboBox()
              ->currentText()
        == QLatin1String("Enabled");
    parameters->d_selectedItemIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    parameters->d_selectedVariableIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
    parameters->d_testToDefineEnrichmentVector
        = d_comboBoxBuildingBlockWidget_testToDefineEnrichmentVector->pointerToInternalComboBox()
              ->currentText();
}

OrientationBuildingBlockWidget *CreateGeneNetworkDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *CreateGeneNetworkDialog::componentsSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ItemsSelectorBuildingBlockWidget *CreateGeneNetworkDialog::probesSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_items;
}

SelectMultipleFilesBuildingBlockWidget *CreateGeneNetworkDialog::geneSetFilesBlock() const
{
    return d_selectMultipleFilesBuildingBlockWidget;
}

ComboBoxBuildingBlockWidget *CreateGeneNetworkDialog::matchLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch;
}

ComboBoxBuildingBlockWidget *CreateGeneNetworkDialog::testBlock() const
{
    return d_comboBoxBuildingBlockWidget_testToDefineEnrichmentVector;
}

SpinBoxBuildingBlockWidget *CreateGeneNetworkDialog::minimumSizeBlock() const
{
    return d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet;
}

SpinBoxBuildingBlockWidget *CreateGeneNetworkDialog::maximumSizeBlock() const
{
    return d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet;
}

ComboBoxBuildingBlockWidget *CreateGeneNetworkDialog::measurementBlock() const
{
    return d_comboBoxBuildingBlockWidget_distanceMeasurement;
}

ComboBoxBuildingBlockWidget *CreateGeneNetworkDialog::performPermutationsBlock() const
{
    return d_comboBoxBuildingBlockWidget_performPermutations;
}

SpinBoxBuildingBlockWidget *CreateGeneNetworkDialog::numberOfPermutationsBlock() const
{
    return d_spinBoxBuildingBlockWidget_numberOfPermutations;
}

ItemsSelectorBuildingBlockWidget *CreateGeneNetworkDialog::searchableKeysSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_searchableKeys;
}

ComboBoxBuildingBlockWidget *CreateGeneNetworkDialog::outputFormatBlock() const
{
    return d_comboBoxBuildingBlockWidget_outputFormat;
}

SelectDirectoryBuildingBlockWidget *CreateGeneNetworkDialog::outputDirectoryBlock() const
{
    return d_selectOutputDirectory;
}
