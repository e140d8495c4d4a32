/*
 * The gene set enrichment dialog: it adds an editable choice of test to the shared gene-set blocks
 * and turns the widgets into the worker's parameters. A single function, refusal(), decides
 * whether the choices can be accepted; the OK button and accept() both follow it, so they cannot
 * disagree.
 */
#include "genesetenrichmentanalysisdialog.h"

#include "comboboxbuildingblockwidget.h"
#include "genesetdialogfunctions.h"
#include "genesetenrichmentanalysisworkerclass.h"
#include "itemsselectorbuildingblockwidget.h"
#include "okbuttonrefusal.h"
#include "orientationbuildingblockwidget.h"
#include "selectmultiplefilesbuildingblockwidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPlainTextEdit>

using Parameters = GeneSetEnrichmentAnalysisWorkerClass::Parameters;

// The parameters exist before setupWidgets runs. Calling it from this body, not from a base
// constructor, lets virtual calls made inside it reach this class's overrides.
GeneSetEnrichmentAnalysisDialog::GeneSetEnrichmentAnalysisDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool selectedOnly)
    : GeneSetDialogBase(parent, title, identifierForSettings, dataset, selectedOnly)
{
    d_parameters = new Parameters;
    setupWidgets();
}

// The cast gives back the concrete type, so that delete runs the destructor of Parameters.
GeneSetEnrichmentAnalysisDialog::~GeneSetEnrichmentAnalysisDialog()
{
    delete static_cast<Parameters *>(d_parameters);
    d_dataset.reset();
}

void GeneSetEnrichmentAnalysisDialog::initializeWidgets()
{
    addLeadingBlocks(QStringLiteral("Select ranked gene lists"),
        QStringLiteral("selectMultipleFilesBuildingBlockWidget_geneSetDatabases"),
        QStringLiteral("Select annotation label to match members of gene sets with genes in the "
                       "ranked lists"));

    d_comboBoxBuildingBlockWidget_testToDefineEnrichment = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_testToDefineEnrichment"),
        QStringLiteral("Select test to define enrichment"),
        GeneSetEnrichmentAnalysisWorkerClass::testNames(), QList<QVariant>());
    GeneSetDialogFunctions::makeEditableWithCompletion(this,
        d_comboBoxBuildingBlockWidget_testToDefineEnrichment,
        GeneSetEnrichmentAnalysisWorkerClass::testNames());
    // Row 5 is the gap between the leading blocks, which end at row 4, and the size blocks at rows
    // 6 and 7.
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_testToDefineEnrichment, 5, 0);

    addSizeBlocks();
    // Comes before the connections below: the base class connects its refill here, so on a change
    // of orientation the labels are emptied first and updateOkButton then sees the empty
    // selection.
    addTrailingBlocks(8);

    // Checked here as well as in the worker: refused after OK, every choice would be lost.
    connect(d_itemsSelectorBuildingBlockWidget_searchableKeys,
        &ItemsSelectorBuildingBlockWidget::selectionChanged, this,
        &GeneSetEnrichmentAnalysisDialog::updateOkButton);
    // A refill empties the selected labels without a selection signal.
    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &GeneSetEnrichmentAnalysisDialog::updateOkButton);
    // Sets the button for the starting state, for which neither signal has called the slot.
    updateOkButton();
}

// Returns the reason to show the user, or an empty string when nothing stands in the way.
QString GeneSetEnrichmentAnalysisDialog::refusal() const
{
    if (d_itemsSelectorBuildingBlockWidget_searchableKeys->selectedItemsIdentifierAndNumber()
            .first.isEmpty())
        return QStringLiteral(
            "At least one annotation label is required to create searchable keys");
    return QString();
}

// Without a selected label the call does nothing and the dialog stays open, also when accept() is
// reached other than through the button.
void GeneSetEnrichmentAnalysisDialog::accept()
{
    if (refusal().isEmpty())
        GeneSetDialogBase::accept();
}

// The button box is looked up by object name, so this depends on the name "buttonBox" staying as
// it is.
void GeneSetEnrichmentAnalysisDialog::updateOkButton()
{
    OkButtonRefusal::refuse(findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")), refusal());
}

// Fills the shared fields first, then the two that this dialog handles itself. Empty lines among
// the files are dropped: "a", an empty line and "b" give two paths.
void GeneSetEnrichmentAnalysisDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    readCommonParameters(*parameters);
    // One path per line, kept as typed: a line of spaces is a path the worker refuses.
    parameters->d_geneSetFiles
        = d_selectMultipleFilesBuildingBlockWidget->pointerToInternalPlainTextEdit()
              ->toPlainText()
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The combo box is editable, so this may be a text that testNames() does not contain.
    parameters->d_testToDefineEnrichment
        = d_comboBoxBuildingBlockWidget_testToDefineEnrichment->pointerToInternalComboBox()
              ->currentText();
}

// The ranked lists are the base class's variables selector under this dialog's own label.
ItemsSelectorBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::rankedListsSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ComboBoxBuildingBlockWidget *GeneSetEnrichmentAnalysisDialog::testBlock() const
{
    return d_comboBoxBuildingBlockWidget_testToDefineEnrichment;
}
