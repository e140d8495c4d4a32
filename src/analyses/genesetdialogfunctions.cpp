/*
 * Two stateless helpers for the gene-set dialogs: one turns a block's combo box into a text field
 * with suggestions, the other reloads the selectors that depend on the orientation. They work only
 * on the widgets and the dataset passed in.
 */
#include "genesetdialogfunctions.h"

#include "annotations.h"
#include "basedataset.h"
#include "basedialog.h"
#include "comboboxbuildingblockwidget.h"
#include "header.h"
#include "itemsselectorbuildingblockwidget.h"

#include <QComboBox>
#include <QCompleter>

namespace GeneSetDialogFunctions {

void makeEditableWithCompletion(
    BaseDialog *dialog, ComboBoxBuildingBlockWidget *block, const QStringList &items)
{
    // Typed names are taken as they are; none is added to the drop-down list.
    QComboBox *comboBox = block->pointerToInternalComboBox();
    // Has to come before setCompleter, since a combo box takes a completer only when it has a line
    // edit.
    comboBox->setEditable(true);
    comboBox->setInsertPolicy(QComboBox::NoInsert);
    // The dialog is the parent and deletes the completer with itself.
    auto *completer = new QCompleter(items, dialog);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Typing "test" also finds "Welch t-test", not just names that begin with it.
    completer->setFilterMode(Qt::MatchContains);
    comboBox->setCompleter(completer);
}

void refillFromOrientation(const BaseDataset &dataset, bool selectedOnly,
    BaseMatrix::Orientation orientation, ItemsSelectorBuildingBlockWidget *variables,
    ItemsSelectorBuildingBlockWidget *items, ItemsSelectorBuildingBlockWidget *searchableKeys,
    ComboBoxBuildingBlockWidget *matchLabel)
{
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(orientation);
    const QPair<QStringList, QList<int>> variableIdentifiers
        = dataset.header(orientation).identifiersAndIndexes(selectedOnly);
    variables->setItemsIdentifierAndNumber(variableIdentifiers.first, variableIdentifiers.second);
    const QPair<QStringList, QList<int>> itemIdentifiers
        = dataset.header(other).identifiersAndIndexes(selectedOnly);
    items->setItemsIdentifierAndNumber(itemIdentifiers.first, itemIdentifiers.second);
    // Labels come from the probes/genes side, the same side as the items.
    const QStringList labels = dataset.annotations(other).labels();
    searchableKeys->setItemsIdentifier(labels);
    QComboBox *comboBox = matchLabel->pointerToInternalComboBox();
    // Without this, the labels of the previous orientation would stay in the list ahead of the new
    // ones.
    comboBox->clear();
    comboBox->addItems(labels);
}

} // namespace GeneSetDialogFunctions
