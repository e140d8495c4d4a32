/*
 * Collects the settings for a module score run in one dialog. The chosen orientation drives the
 * rest: it decides which header of the dataset supplies the variables, which the items, and which
 * annotation labels are offered, and a change refills those three selectors. initializeParameters
 * copies the state of the widgets into a parameter object that the dialog allocates and frees
 * itself, so the widgets must exist before it is called.
 */
#include "calculatemodulescoresdialog.h"

#include "basedataset.h"
#include "calculatemodulescoresworkerclass.h"
#include "comboboxbuildingblockwidget.h"
#include "header.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "selectdirectorybuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

CalculateModuleScoresDialog::CalculateModuleScoresDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
    // Allocated here and freed in the destructor; initializeParameters only fills it in.
    d_parameters = new CalculateModuleScoresWorkerClass::Parameters;
    // The initializer list has set the dataset and the selected-only flag by now, which
    // orientationChanged reads when initializeWidgets first fills the selectors.
    setupWidgets();
}

CalculateModuleScoresDialog::~CalculateModuleScoresDialog()
{
    // The cast restores the type allocated in the constructor, so that the destructor of
    // Parameters runs.
    delete static_cast<CalculateModuleScoresWorkerClass::Parameters *>(d_parameters);
    d_dataset.reset();
}

void CalculateModuleScoresDialog::initializeWidgets()
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);

    // This selector and the one for items start empty; orientationChanged supplies their contents.
    d_itemsSelectorBuildingBlockWidget_variables = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
        QStringLiteral("Select variables"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_variables, 1, 0);

    d_itemsSelectorBuildingBlockWidget_items = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"), QStringLiteral("Select items"),
        QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_items, 2, 0);

    d_selectFileBuildingBlockWidget
        = new SelectFileBuildingBlockWidget(this, QStringLiteral("selectFileBuildingBlockWidget"),
            QStringLiteral("Select file defining modules"), QFileDialog::AcceptOpen, true);
    d_gridLayout->addWidget(d_selectFileBuildingBlockWidget, 3, 0);

    // The choices are the worker's own texts, which it compares with the chosen text to pick a
    // file layout, so a reworded copy here would match none.
    d_comboBoxBuildingBlockWidget_formatFileDefiningModules = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_formatFileDefiningModules"),
        QStringLiteral("Select format of file defining modules"),
        CalculateModuleScoresWorkerClass::formatTexts(), QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_formatFileDefiningModules, 4, 0);

    // Left empty, the selection adds no annotation columns in front of the scores.
    d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables
        = new ItemsSelectorBuildingBlockWidget(this,
            QStringLiteral("itemsSelectorBuildingBlockWidget_"
                           "annotationLabelsDefiningAnnotationValuesForVariables"),
            QStringLiteral("Select annotation labels (optional)"), QStringList(), QList<int>());
    d_gridLayout->addWidget(
        d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables, 5,
        0);

    // Left empty, the worker announces a result and skips its check that the directory exists.
    d_selectOutputDirectory
        = new SelectDirectoryBuildingBlockWidget(this, QStringLiteral("d_selectOutputDirectory"),
            QStringLiteral("Select output directory (optional)"), true);
    d_gridLayout->addWidget(d_selectOutputDirectory, 6, 0);

    // Connected only after the three selectors exist, because the slot dereferences them.
    // Connecting does not replay an earlier signal, so the direct call below fills them for the
    // orientation already chosen.
    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &CalculateModuleScoresDialog::orientationChanged);
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

void CalculateModuleScoresDialog::initializeParameters()
{
    auto *parameters = static_cast<CalculateModuleScoresWorkerClass::Parameters *>(d_parameters);
    // Only the labels are kept, because the worker looks up annotation values by label.
    parameters->d_annotationLabels
        = d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables
              ->selectedItemsIdentifierAndNumber()
              .first;
    parameters->d_dataset = d_dataset;
    parameters->d_exportDirectory = d_selectOutputDirectory->pointerToInternalLineEdit()->text();
    parameters->d_fileDefiningModules
        = d_selectFileBuildingBlockWidget->pointerToInternalLineEdit()->text();
    parameters->d_formatOfFileDefiningModules
        = d_comboBoxBuildingBlockWidget_formatFileDefiningModules->pointerToInternalComboBox()
              ->currentText();
    parameters->d_orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    // Identifiers and indexes stay paired by position: the worker takes a member's position from
    // the identifiers and fetches its value through the indexes.
    parameters->d_selectedItemIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    parameters->d_selectedVariableIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
}

// Refills the selectors from the dataset's two headers: the given orientation supplies the
// variables and the switched one the items, so choosing rows offers row identifiers as variables
// and column identifiers as items. The selected-only flag goes to both lookups, so it applies to
// variables and items alike.
void CalculateModuleScoresDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    const BaseDataset &dataset = *d_dataset;
    const QPair<QStringList, QList<int>> variables
        = dataset.header(orientation).identifiersAndIndexes(d_selectedOnly);
    d_itemsSelectorBuildingBlockWidget_variables->setItemsIdentifierAndNumber(
        variables.first, variables.second);
    const QPair<QStringList, QList<int>> items
        = dataset.header(BaseMatrix::switchOrientation(orientation))
              .identifiersAndIndexes(d_selectedOnly);
    d_itemsSelectorBuildingBlockWidget_items->setItemsIdentifierAndNumber(
        items.first, items.second);
    // Labels follow the variables' orientation, because annotation values are looked up per
    // variable.
    d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables
        ->setItemsIdentifier(dataset.annotations(orientation).labels());
}

OrientationBuildingBlockWidget *CalculateModuleScoresDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *CalculateModuleScoresDialog::variablesSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ItemsSelectorBuildingBlockWidget *CalculateModuleScoresDialog::itemsSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_items;
}

SelectFileBuildingBlockWidget *CalculateModuleScoresDialog::fileBlock() const
{
    return d_selectFileBuildingBlockWidget;
}

ComboBoxBuildingBlockWidget *CalculateModuleScoresDialog::formatBlock() const
{
    return d_comboBoxBuildingBlockWidget_formatFileDefiningModules;
}

ItemsSelectorBuildingBlockWidget *CalculateModuleScoresDialog::annotationLabelsSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables;
}

SelectDirectoryBuildingBlockWidget *CalculateModuleScoresDialog::outputDirectoryBlock() const
{
    return d_selectOutputDirectory;
}
