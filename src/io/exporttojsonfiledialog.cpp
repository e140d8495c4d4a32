/*
 * Lets the user choose which part of a dataset goes into a JSON export, and in which format. The
 * choices form a cascade: the orientation decides which header supplies the variables and which
 * the items, and the selected items with the selected annotation labels decide which identifiers
 * the last selector offers. orientationChanged() refills the first four selectors, while both
 * selection slots end in annotationLabelsForItem_selectionChanged(), which rebuilds the
 * identifiers. initializeParameters() copies the final state of the blocks into the worker's
 * parameters.
 */
#include "exporttojsonfiledialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "exporttojsonfileworkerclass.h"
#include "header.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "selectdirectorybuildingblockwidget.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLineEdit>

namespace {
// These texts are also the values handed on: initializeParameters() passes the box's current text
// as exportFormat, so a new wording here reaches the worker.
const QStringList exportFormatTexts { QStringLiteral("json for distroChart"),
    QStringLiteral("json for JEasyUI DataGrid") };
} // namespace

ExportToJSONFileDialog::ExportToJSONFileDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
    // The dataset must not be null and is stored before setupWidgets() runs, because building the
    // widgets already reads it: initializeWidgets() ends in orientationChanged(), which
    // dereferences it.
    d_parameters = new ExportToJSONFileWorkerClass::Parameters;
    setupWidgets();
}

ExportToJSONFileDialog::~ExportToJSONFileDialog()
{
    // Deleted through its concrete type, so that the destructors of the struct's members run.
    delete static_cast<ExportToJSONFileWorkerClass::Parameters *>(d_parameters);
    d_dataset.reset();
}

void ExportToJSONFileDialog::initializeWidgets()
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);

    // The selectors start with empty lists. orientationChanged() fills four of them, and
    // annotationLabelsForItem_selectionChanged() fills the one for valid identifiers.
    const auto selector = [this](const char *identifier, const char *label) {
        return new ItemsSelectorBuildingBlockWidget(
            this, QLatin1String(identifier), QLatin1String(label), QStringList(), QList<int>());
    };
    d_itemsSelectorBuildingBlockWidget_variables
        = selector("itemsSelectorBuildingBlockWidget_variables", "Select variables");
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_variables, 1, 0);
    d_itemsSelectorBuildingBlockWidget_items
        = selector("itemsSelectorBuildingBlockWidget_items", "Select items");
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_items, 1, 1);
    d_itemsSelectorBuildingBlockWidget_annotationLabelsForVariable
        = selector("itemsSelectorBuildingBlockWidget_annotationLabelsForVariable",
            "Select annotation labels for variables (optional)");
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_annotationLabelsForVariable, 2, 0);
    d_itemsSelectorBuildingBlockWidget_annotationLabelsForItem
        = selector("itemsSelectorBuildingBlockWidget_annotationLabelsForItem",
            "Select annotation labels for items (optional)");
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_annotationLabelsForItem, 2, 1);
    d_itemsSelectorBuildingBlockWidget_annotationIdentifiersForItem
        = selector("itemsSelectorBuildingBlockWidget_annotationIdentifiersForItem",
            "Select valid annotation identifiers for items");
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_annotationIdentifiersForItem, 3, 1);

    d_comboBoxBuildingBlockWidget_exportFormat = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_exportFormat"),
        QStringLiteral("Select export format"), exportFormatTexts, QList<QVariant>());
    QComboBox *comboBox = d_comboBoxBuildingBlockWidget_exportFormat->pointerToInternalComboBox();
    // Must come before setCompleter(), since a combo box hands its completer to the line edit that
    // only an editable box has.
    comboBox->setEditable(true);
    auto *completer = new QCompleter(exportFormatTexts, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches typed text anywhere in an entry, so typing "easy" offers "json for JEasyUI
    // DataGrid".
    completer->setFilterMode(Qt::MatchContains);
    comboBox->setCompleter(completer);
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_exportFormat, 3, 0);

    d_selectOutputDirectory
        = new SelectDirectoryBuildingBlockWidget(this, QStringLiteral("d_selectOutputDirectory"),
            QStringLiteral("Select output directory (optional)"), true);
    d_gridLayout->addWidget(d_selectOutputDirectory, 4, 0);

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &ExportToJSONFileDialog::orientationChanged);
    connect(d_itemsSelectorBuildingBlockWidget_annotationLabelsForItem,
        &ItemsSelectorBuildingBlockWidget::selectionChanged, this,
        &ExportToJSONFileDialog::annotationLabelsForItem_selectionChanged);
    connect(d_itemsSelectorBuildingBlockWidget_items,
        &ItemsSelectorBuildingBlockWidget::selectionChanged, this,
        &ExportToJSONFileDialog::items_selectionChanged);

    // Called directly to fill the selectors for the starting orientation, without waiting for the
    // user to change it. It follows the connections, so that selection changes it sets off reach
    // the slots.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

void ExportToJSONFileDialog::initializeParameters()
{
    auto *parameters = static_cast<ExportToJSONFileWorkerClass::Parameters *>(d_parameters);
    parameters->dataset = d_dataset;
    parameters->exportDirectory = d_selectOutputDirectory->pointerToInternalLineEdit()->text();
    parameters->orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    // Items and variables are passed on with both their identifiers and their numbers, whereas the
    // annotation selections below keep only the identifiers, the first half of the pair.
    parameters->items
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    parameters->variables
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
    parameters->annotationLabelsForVariable
        = d_itemsSelectorBuildingBlockWidget_annotationLabelsForVariable
              ->selectedItemsIdentifierAndNumber()
              .first;
    parameters->annotationLabelsForItem = d_itemsSelectorBuildingBlockWidget_annotationLabelsForItem
                                              ->selectedItemsIdentifierAndNumber()
                                              .first;
    parameters->annotationIdentifiersForItem
        = d_itemsSelectorBuildingBlockWidget_annotationIdentifiersForItem
              ->selectedItemsIdentifierAndNumber()
              .first;
    parameters->exportFormat
        = d_comboBoxBuildingBlockWidget_exportFormat->pointerToInternalComboBox()->currentText();
}

void ExportToJSONFileDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    const BaseDataset &dataset = *d_dataset;
    // Variables lie along the chosen orientation and items along the other: if the variables are
    // the rows of the matrix, the items are its columns. The headers and the annotations below
    // must use the same pairing, or labels would be offered for the wrong side.
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(orientation);
    // With d_selectedOnly set, the header is asked for its selected entries only; the numbers that
    // come along tie each identifier to its place in the header.
    const QPair<QStringList, QList<int>> variables
        = dataset.header(orientation).identifiersAndIndexes(d_selectedOnly);
    d_itemsSelectorBuildingBlockWidget_variables->setItemsIdentifierAndNumber(
        variables.first, variables.second);
    const QPair<QStringList, QList<int>> items
        = dataset.header(other).identifiersAndIndexes(d_selectedOnly);
    d_itemsSelectorBuildingBlockWidget_items->setItemsIdentifierAndNumber(
        items.first, items.second);
    // Annotation labels are set without numbers, as they do not stand for positions in the matrix.
    d_itemsSelectorBuildingBlockWidget_annotationLabelsForVariable->setItemsIdentifier(
        dataset.annotations(orientation).labels());
    d_itemsSelectorBuildingBlockWidget_annotationLabelsForItem->setItemsIdentifier(
        dataset.annotations(other).labels());
}

void ExportToJSONFileDialog::items_selectionChanged(
    QStringList selectedItems, QStringList notSelectedItems)
{
    // The arguments are not needed, because the slot called below reads the selected items from
    // the selector itself. It gets the current annotation labels, and an empty list for the
    // argument it ignores.
    Q_UNUSED(selectedItems)
    Q_UNUSED(notSelectedItems)
    annotationLabelsForItem_selectionChanged(
        d_itemsSelectorBuildingBlockWidget_annotationLabelsForItem
            ->selectedItemsIdentifierAndNumber()
            .first,
        QStringList());
}

void ExportToJSONFileDialog::annotationLabelsForItem_selectionChanged(
    QStringList selectedItemAnnotationLabels, QStringList notSelectedItemAnnotationLabels)
{
    // The selected labels come from the argument, but the items and the orientation are read from
    // the widgets, so these must be up to date when the slot runs.
    Q_UNUSED(notSelectedItemAnnotationLabels)
    const BaseMatrix::Orientation itemOrientation
        = BaseMatrix::switchOrientation(d_orientationBuildingBlockWidget->selectedOrientation());
    QStringList candidates;
    // Each selected item adds one candidate, built from its texts under the selected labels. The
    // worker class's static functions form it, so the format of an identifier is not decided here.
    for (int index :
        d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber().second)
        candidates.append(
            ExportToJSONFileWorkerClass::matchingLabel(ExportToJSONFileWorkerClass::labelTexts(
                *d_dataset, index, selectedItemAnnotationLabels, itemOrientation)));

    const int firstEmpty = candidates.indexOf(QString());
    if (firstEmpty >= 0)
        candidates.removeAt(firstEmpty);
    // Several items may share a label. The first occurrence stays, so labels x, y, x become x, y
    // in the order of the selected items.
    candidates.removeDuplicates();
    d_itemsSelectorBuildingBlockWidget_annotationIdentifiersForItem->setItemsIdentifier(candidates);
}

// This accessor and those below return the widgets the dialog itself goes on using, so a caller
// must not delete them.
OrientationBuildingBlockWidget *ExportToJSONFileDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *ExportToJSONFileDialog::variablesSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ItemsSelectorBuildingBlockWidget *ExportToJSONFileDialog::itemsSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_items;
}

ItemsSelectorBuildingBlockWidget *
ExportToJSONFileDialog::annotationLabelsForVariableSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_annotationLabelsForVariable;
}

ItemsSelectorBuildingBlockWidget *ExportToJSONFileDialog::annotationLabelsForItemSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_annotationLabelsForItem;
}

// Gives the selector of annotation identifiers, not of items. Its list is replaced at each change
// of the selected items or their labels, so entries set through this pointer last only until then.
ItemsSelectorBuildingBlockWidget *ExportToJSONFileDialog::validItemLabelsSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_annotationIdentifiersForItem;
}

ComboBoxBuildingBlockWidget *ExportToJSONFileDialog::exportFormatBlock() const
{
    return d_comboBoxBuildingBlockWidget_exportFormat;
}

// The directory is optional; when the field is left empty, an empty string goes into the
// parameters.
SelectDirectoryBuildingBlockWidget *ExportToJSONFileDialog::outputDirectoryBlock() const
{
    return d_selectOutputDirectory;
}
