#include "genesetenrichmentanalysisdialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "genesetdialogfunctions.h"
#include "genesetenrichmentanalysisworkerclass.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "selectdirectorybuildingblockwidget.h"
#include "selectmultiplefilesbuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

using Parameters = GeneSetEnrichmentAnalysisWorkerClass::Parameters;

GeneSetEnrichmentAnalysisDialog::GeneSetEnrichmentAnalysisDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
    d_parameters = new Parameters;
    setupWidgets();
}

GeneSetEnrichmentAnalysisDialog::~GeneSetEnrichmentAnalysisDialog()
{
    delete static_cast<Parameters *>(d_parameters);
    d_dataset.reset();
}

void GeneSetEnrichmentAnalysisDialog::initializeWidgets()
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);

    d_itemsSelectorBuildingBlockWidget_variables = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
        QStringLiteral("Select ranked gene lists"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_variables, 1, 0);

    d_itemsSelectorBuildingBlockWidget_items = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"),
        QStringLiteral("Select probes/genes"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_items, 1, 1);

    d_selectMultipleFilesBuildingBlockWidget_geneSetDatabases
        = new SelectMultipleFilesBuildingBlockWidget(this,
            QStringLiteral("selectMultipleFilesBuildingBlockWidget_geneSetDatabases"),
            QStringLiteral("Select files containing gene set definitions"), QFileDialog::AcceptOpen,
            true);
    d_gridLayout->addWidget(d_selectMultipleFilesBuildingBlockWidget_geneSetDatabases, 3, 0);

    d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelUsedToMatch"),
        QStringLiteral("Select annotation label to match members of gene sets with genes in the "
                       "ranked lists"),
        QStringList(), QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch, 4, 0);

    d_comboBoxBuildingBlockWidget_testToDefineEnrichment = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_testToDefineEnrichment"),
        QStringLiteral("Select test to define enrichment"),
        GeneSetEnrichmentAnalysisWorkerClass::testNames(), QList<QVariant>());
    GeneSetDialogFunctions::makeEditableWithCompletion(this,
        d_comboBoxBuildingBlockWidget_testToDefineEnrichment,
        GeneSetEnrichmentAnalysisWorkerClass::testNames());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_testToDefineEnrichment, 5, 0);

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

    d_comboBoxBuildingBlockWidget_performPermutations = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_performPermutations"),
        QStringLiteral("Perform permutations"),
        { QStringLiteral("Enabled"), QStringLiteral("Disabled") }, QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_performPermutations, 8, 0);

    d_spinBoxBuildingBlockWidget_numberOfPermutations = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_numberOfPermutations"),
        QStringLiteral("Number of permutation rounds"), true, 10, 1, 100000000, 1000, 1, QString(),
        QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_numberOfPermutations, 8, 1);

    d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningSearchableKeys
        = new ItemsSelectorBuildingBlockWidget(this,
            QStringLiteral(
                "itemsSelectorBuildingBlockWidget_annotationLabelsDefiningSearchableKeys"),
            QStringLiteral("Select annotation labels to define searchable keywords"), QStringList(),
            QList<int>());
    d_gridLayout->addWidget(
        d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningSearchableKeys, 9, 0);

    d_comboBoxBuildingBlockWidget_outputFormat = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_outputFormat"),
        QStringLiteral("Select output format"),
        { QStringLiteral("Tab-delimited"), QStringLiteral("JSON") }, QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_outputFormat, 10, 0);

    d_selectOutputDirectory = new SelectDirectoryBuildingBlockWidget(this,
        QStringLiteral("d_selectOutputDirectory"), QStringLiteral("Select output directory"), true);
    d_gridLayout->addWidget(d_selectOutputDirectory, 11, 0);

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &GeneSetEnrichmentAnalysisDialog::orientationChanged);
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

void GeneSetEnrichmentAnalysisDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    GeneSetDialogFunctions::refillFromOrientation(*d_dataset, d_selectedOnly, orientation,
        d_itemsSelectorBuildingBlockWidget_variables, d_itemsSelectorBuildingBlockWidget_items,
        d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningSearchableKeys,
        d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch);
}

void GeneSetEnrichmentAnalysisDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    parameters->d_annotationLabelsDefiningSearchableKeys
        = d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningSearchableKeys
              ->selectedItemsIdentifierAndNumber()
              .first;
    parameters->d_annotationLabelUsedToMatch
        = d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch->pointerToInternalComboBox()
              ->currentText();
    parameters->d_dataset = d_dataset;
    parameters->d_exportDirectory = d_selectOutputDirectory->pointerToInternalLineEdit()->text();
    // One path per line, kept as typed: a line of spaces is a path the worker refuses.
    parameters->d_geneSetFiles = d_selectMultipleFilesBuildingBlockWidget_geneSetDatabases
                                     ->pointerToInternalPlainTextEdit()
                                     ->toPlainText()
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    parameters->d_maximumSizeOfGeneSet
        = d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet->pointerToInternalSpinBox()->value();
    parameters->d_minimumSizeOfGeneSet
        = d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet->pointerToInternalSpinBox()->value();
    parameters->d_orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    parameters->d_outputFormat
        = d_comboBoxBuildingBlockWidget_outputFormat->pointerToInternalComboBox()->currentText();
    parameters->d_performPermutations
        = d_comboBoxBuildingBlockWidget_performPermutations->pointerToInternalComboBox()
              ->currentText()
        == QLatin1String("Enabled");
    parameters->d_numberOfPermutations
        = d_spinBoxBuildingBlockWidget_numberOfPermutations->pointerToInternalSpinBox()->value();
    parameters->d_selectedItemIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    parameters->d_selectedVariableIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
    parameters->d_testToDefineEnrichment
        = d_comboBoxBuildingBlockWidget_testToDefineEnrichment->pointerToInternalComboBox()
              ->currentText();
}

OrientationBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::rankedListsSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ItemsSelectorBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::probesSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_items;
}

SelectMultipleFilesBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::geneSetFilesBlock() const
{
    return d_selectMultipleFilesBuildingBlockWidget_geneSetDatabases;
}

ComboBoxBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::matchLabelBlock() const
{
    return d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch;
}

ComboBoxBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::testBlock() const
{
    return d_comboBoxBuildingBlockWidget_testToDefineEnrichment;
}

SpinBoxBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::minimumSizeBlock() const
{
    return d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet;
}

SpinBoxBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::maximumSizeBlock() const
{
    return d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet;
}

ComboBoxBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::performPermutationsBlock() const
{
    return d_comboBoxBuildingBlockWidget_performPermutations;
}

SpinBoxBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::numberOfPermutationsBlock() const
{
    return d_spinBoxBuildingBlockWidget_numberOfPermutations;
}

ItemsSelectorBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::searchableKeysSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningSearchableKeys;
}

ComboBoxBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::outputFormatBlock() const
{
    return d_comboBoxBuildingBlockWidget_outputFormat;
}

SelectDirectoryBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::outputDirectoryBlock() const
{
    return d_selectOutputDirectory;
}
