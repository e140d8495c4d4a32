/*
 * Gathers the settings for transforming a data matrix: an orientation, the variables and items
 * taking part, how to treat invalid numbers, and a sequence of functions. The orientation drives
 * both selectors, with variables taken from the chosen dimension and items from the other one.
 * Construction creates the parameter struct and the widgets; initializeParameters copies the
 * widget state into the struct for the worker.
 */
#include "transformdatamatrixdialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "datasetcommand.h"
#include "header.h"
#include "itemsselectorbuildingblockwidget.h"
#include "operationcommands.h"
#include "orientationbuildingblockwidget.h"
#include "transformdatamatrixworkerclass.h"
#include "transformsequencebuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>

using Parameters = TransformDataMatrixWorkerClass::Parameters;

TransformDataMatrixDialog::TransformDataMatrixDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool showSelectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_baseDataset(std::move(dataset))
    , d_showSelectedOnly(showSelectedOnly)
{
    // Called from this body because initializeWidgets is virtual and needs d_baseDataset and
    // d_showSelectedOnly, which are set after the base constructor has finished.
    d_parameters = new Parameters;
    setupWidgets();
}

TransformDataMatrixDialog::~TransformDataMatrixDialog()
{
    // The cast restores the type, so that the lists, the functions and the share of the dataset
    // are released.
    delete static_cast<Parameters *>(d_parameters);
}

void TransformDataMatrixDialog::initializeWidgets()
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);
    // Both selectors start empty and are filled by orientationChanged.
    d_itemsSelectorBuildingBlockWidget_variables = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
        QStringLiteral("Select variables"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_variables, 1, 0);
    d_itemsSelectorBuildingBlockWidget_items = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"), QStringLiteral("Select items"),
        QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_items, 2, 0);
    // No item data is given, so the choice is read back by its visible text.
    d_comboBoxBuildingBlockWidget_processOnlyValidNumbers = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_processOnlyValidNumbers"),
        QStringLiteral("Process valid number only"),
        { QStringLiteral("Enabled"), QStringLiteral("Disabled") }, QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_processOnlyValidNumbers, 3, 0);
    d_transformSequenceBuildingBlockWidget = new TransformSequenceBuildingBlockWidget(
        this, QStringLiteral("transformSequenceBuildingBlockWidget"), QString());
    d_gridLayout->addWidget(d_transformSequenceBuildingBlockWidget, 4, 0);

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &TransformDataMatrixDialog::orientationChanged);
    // The signal reports later changes, so the first filling needs a direct call. It has to follow
    // the creation of both selectors, which orientationChanged uses without a null check.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

void TransformDataMatrixDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    // With row orientation the variables are the rows and the items are the columns; column
    // orientation swaps them. Both lists are replaced together, so the selectors cannot end up
    // showing the same dimension. The flag restricts each list to identifiers already selected in
    // the dataset.
    d_itemsSelectorBuildingBlockWidget_variables->setItemsIdentifierAndNumber(
        d_baseDataset->header(orientation).identifiersAndIndexes(d_showSelectedOnly));
    d_itemsSelectorBuildingBlockWidget_items->setItemsIdentifierAndNumber(
        d_baseDataset->header(BaseMatrix::switchOrientation(orientation))
            .identifiersAndIndexes(d_showSelectedOnly));
}

void TransformDataMatrixDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    parameters->baseDataset = d_baseDataset;
    parameters->orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    parameters->itemsIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    parameters->variablesIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
    // Compares with the text given in initializeWidgets. Renaming or translating that entry
    // without changing this line would turn the option off for good.
    parameters->processOnlyValidNumbers
        = d_comboBoxBuildingBlockWidget_processOnlyValidNumbers->pointerToInternalComboBox()
              ->currentText()
        == QLatin1String("Enabled");
    // The functions and their descriptions are read from the same block one after the other, so
    // both reflect the same sequence and parameter values.
    parameters->transformFunctions
        = d_transformSequenceBuildingBlockWidget->formatedTransformFunctionList();
    parameters->transformFunctionDescriptions
        = d_transformSequenceBuildingBlockWidget->functionDescriptionsWithParametersReplacement();
}

OrientationBuildingBlockWidget *TransformDataMatrixDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *TransformDataMatrixDialog::variablesBlock() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ItemsSelectorBuildingBlockWidget *TransformDataMatrixDialog::itemsBlock() const
{
    return d_itemsSelectorBuildingBlockWidget_items;
}

ComboBoxBuildingBlockWidget *TransformDataMatrixDialog::processOnlyValidNumbersBlock() const
{
    return d_comboBoxBuildingBlockWidget_processOnlyValidNumbers;
}

TransformSequenceBuildingBlockWidget *TransformDataMatrixDialog::transformSequenceBlock() const
{
    return d_transformSequenceBuildingBlockWidget;
}

namespace OperationCommands {

bool transformDataMatrix(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess)
{
    // Names the dialog and worker types together because they share the Parameters struct: the
    // dialog creates and deletes it under the type that the worker class declares.
    return runDatasetCommand<TransformDataMatrixDialog, TransformDataMatrixWorkerClass>(parent,
        statusBar, QStringLiteral("could not transform data matrix, no dataset selected"),
        QStringLiteral("Transform data matrix"), QStringLiteral("transformDataMatrixDialog"),
        currentDataset, showSelectedOnly, startProcess);
}

} // namespace OperationCommands
