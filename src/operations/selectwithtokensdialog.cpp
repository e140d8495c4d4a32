/*
 * Collects the settings of one token selection in a form and turns them into the parameter struct
 * that the worker copies when it is constructed. Construction allocates that struct and builds the
 * widgets; initializeParameters later reads the widgets back into it, so the struct holds defaults
 * until then. The pasted text is cut into tokens here, so the worker receives a finished list and
 * knows nothing of delimiters. A change of orientation replaces the annotation labels on offer,
 * since rows and columns carry separate annotations.
 */
#include "selectwithtokensdialog.h"

#include "annotations.h"
#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "datasetcommand.h"
#include "itemsselectorbuildingblockwidget.h"
#include "operationcommands.h"
#include "orientationbuildingblockwidget.h"
#include "selectdelimiterbuildingblockwidget.h"
#include "selectwithtokensworkerclass.h"
#include "texteditbuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QTextEdit>

using Parameters = SelectWithTokensWorkerClass::Parameters;

SelectWithTokensDialog::SelectWithTokensDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool showSelectedOnly)
    : SelectIdentifiersDialog(
        parent, title, identifierForSettings, std::move(dataset), showSelectedOnly)
{
    // The widgets are set up from this body and not from a base constructor: virtual calls made
    // during base construction would not reach the overrides of this class, and the nullptr
    // initializers of the widget pointers, which run after the base constructor, would wipe out
    // pointers stored earlier.
    d_parameters = new Parameters;
    setupWidgets();
}

SelectWithTokensDialog::~SelectWithTokensDialog()
{
    // The cast back to the concrete type lets the struct's destructor run, which releases its
    // lists and its share of the dataset.
    delete static_cast<Parameters *>(d_parameters);
}

void SelectWithTokensDialog::initializeWidgets()
{
    initializeOrientationAndIdentifiers();
    // The item data 0 and 1 are the values of Parameters::mode that the worker tests, so they must
    // stay in step with it. The visible texts can change freely, because initializeParameters
    // reads the data.
    d_comboBoxBuildingBlockWidget_mode = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_mode"), QStringLiteral("Select mode"),
        { QStringLiteral("Contains"), QStringLiteral("Exact match") }, { 0, 1 });
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_mode, 2, 0);
    d_comboBoxBuildingBlockWidget_caseSensitivity = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_caseSensitivity"),
        QStringLiteral("Select case sensitivity"),
        { QStringLiteral("Case insensitive"), QStringLiteral("Case sensitive") }, { 0, 1 });
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_caseSensitivity, 3, 0);
    d_comboBoxBuildingBlockWidget_applyToIdentifiers = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_applyToIdentifiers"),
        QStringLiteral("Apply to identifiers"),
        { QStringLiteral("Enabled"), QStringLiteral("Disabled") }, { true, false });
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_applyToIdentifiers, 4, 0);
    // Starts with no labels, as they depend on the orientation; orientationChangedHook supplies
    // them.
    d_itemsSelectorBuildingBlockWidget_annotationLabels = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_ApplyToAnnotationLabels"),
        QStringLiteral("Apply to annotation values with labels"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_annotationLabels, 5, 0);
    d_textEditBuildingBlockWidget_tokensToMatch = new TextEditBuildingBlockWidget(this,
        QStringLiteral("textEditBuildingBlockWidget_tokensToMatch"),
        QStringLiteral("Enter tokens to match"), QString());
    d_gridLayout->addWidget(d_textEditBuildingBlockWidget_tokensToMatch, 6, 0);
    d_selectDelimiterBuildingBlockWidget = new SelectDelimiterBuildingBlockWidget(
        this, QStringLiteral("selectDelimiterBuildingBlockWidget"));
    d_gridLayout->addWidget(d_selectDelimiterBuildingBlockWidget, 7, 0);
    // Kept last because orientationChangedHook uses the label selector without a null check, so
    // that widget has to exist before an orientation is applied.
    applyOrientation();
}

void SelectWithTokensDialog::orientationChangedHook(BaseMatrix::Orientation orientation)
{
    // Labels of the previous orientation must not stay on offer: the worker looks them up in the
    // annotations of the chosen orientation.
    d_itemsSelectorBuildingBlockWidget_annotationLabels->setItemsIdentifier(
        d_baseDataset->annotations(orientation).labels());
}

void SelectWithTokensDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    // The labels alone are kept, without their numbers, because the worker looks annotation values
    // up by label text.
    parameters->annotationLabels
        = d_itemsSelectorBuildingBlockWidget_annotationLabels->selectedItemsIdentifierAndNumber()
              .first;
    parameters->applyToIdentifiers
        = d_comboBoxBuildingBlockWidget_applyToIdentifiers->pointerToInternalComboBox()
              ->currentData()
              .toBool();
    parameters->caseSensitivity
        = d_comboBoxBuildingBlockWidget_caseSensitivity->pointerToInternalComboBox()
              ->currentData()
              .toInt();
    parameters->mode
        = d_comboBoxBuildingBlockWidget_mode->pointerToInternalComboBox()->currentData().toInt();
    parameters->baseDataset = d_baseDataset;
    parameters->orientation = orientationBlock()->selectedOrientation();
    parameters->identifiersAndIndexes = identifiersBlock()->selectedItemsIdentifierAndNumber();

    SelectDelimiterBuildingBlockWidget *delimiter = d_selectDelimiterBuildingBlockWidget;
    // The check box governs how the delimiter is matched in the pasted text and is independent of
    // the case sensitivity chosen for matching tokens. The index of the combo box serves as the
    // delimiter type, so the order of its entries matters. Duplicate tokens may remain in the
    // result; the worker's table copes with them.
    parameters->tokens = SelectDelimiterBuildingBlockWidget::split(
        d_textEditBuildingBlockWidget_tokensToMatch->pointerToInternalTextEdit()->toPlainText(),
        delimiter->pointerToInternalComboBox()->currentIndex(), delimiter->delimiter(),
        delimiter->pointerToInternalCheckBox()->isChecked() ? Qt::CaseSensitive
                                                            : Qt::CaseInsensitive,
        false);
}

ComboBoxBuildingBlockWidget *SelectWithTokensDialog::modeBlock() const
{
    return d_comboBoxBuildingBlockWidget_mode;
}

ComboBoxBuildingBlockWidget *SelectWithTokensDialog::caseSensitivityBlock() const
{
    return d_comboBoxBuildingBlockWidget_caseSensitivity;
}

ComboBoxBuildingBlockWidget *SelectWithTokensDialog::applyToIdentifiersBlock() const
{
    return d_comboBoxBuildingBlockWidget_applyToIdentifiers;
}

ItemsSelectorBuildingBlockWidget *SelectWithTokensDialog::annotationLabelsBlock() const
{
    return d_itemsSelectorBuildingBlockWidget_annotationLabels;
}

TextEditBuildingBlockWidget *SelectWithTokensDialog::tokensBlock() const
{
    return d_textEditBuildingBlockWidget_tokensToMatch;
}

SelectDelimiterBuildingBlockWidget *SelectWithTokensDialog::delimiterBlock() const
{
    return d_selectDelimiterBuildingBlockWidget;
}

namespace OperationCommands {

bool selectWithTokens(QWidget *parent, QStatusBar *statusBar, const CurrentDataset &currentDataset,
    bool showSelectedOnly, const StartProcess &startProcess)
{
    // Dialog and worker are paired here by type. Both have to use the same Parameters struct,
    // since it reaches the worker as an untyped pointer that is cast without a check.
    return runDatasetCommand<SelectWithTokensDialog, SelectWithTokensWorkerClass>(parent, statusBar,
        QStringLiteral("could not select with tokens, no dataset selected"),
        QStringLiteral("Select with tokens"), QStringLiteral("selectWithTokensDialog"),
        currentDataset, showSelectedOnly, startProcess);
}

} // namespace OperationCommands
