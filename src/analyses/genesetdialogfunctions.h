#ifndef GENESETDIALOGFUNCTIONS_H
#define GENESETDIALOGFUNCTIONS_H

#include "basematrix.h"

#include <QStringList>

class BaseDataset;
class BaseDialog;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;

// What the dialogs of the gene-set commands do alike.
namespace GeneSetDialogFunctions {

// Lets the user type a name into the block's combo box, with a case-insensitive completer over
// items that matches the typed text anywhere; the typed text is taken as it is.
void makeEditableWithCompletion(
    BaseDialog *dialog, ComboBoxBuildingBlockWidget *block, const QStringList &items);

// Refills, for the orientation of the variables, the variables selector and the probes/genes
// selector from the two headers, and the searchable-key labels and match-label combo from the
// annotation labels of the probes/genes. Every selection ends empty.
void refillFromOrientation(const BaseDataset &dataset, bool selectedOnly,
    BaseMatrix::Orientation orientation, ItemsSelectorBuildingBlockWidget *variables,
    ItemsSelectorBuildingBlockWidget *items, ItemsSelectorBuildingBlockWidget *searchableKeys,
    ComboBoxBuildingBlockWidget *matchLabel);

} // namespace GeneSetDialogFunctions

#endif // GENESETDIALOGFUNCTIONS_H
