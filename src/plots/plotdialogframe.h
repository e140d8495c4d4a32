#ifndef PLOTDIALOGFRAME_H
#define PLOTDIALOGFRAME_H

#include "basematrix.h"

#include <QString>
#include <QStringList>

class Annotations;
class BaseDataset;
class BaseDialog;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class PlotExportParametersBuildingBlockWidget;
class SelectFileBuildingBlockWidget;

// The blocks every plot dialog shares, each added to the dialog's grid in its row, and the
// fillings that follow the orientation.
namespace PlotDialogFrame {

OrientationBuildingBlockWidget *addOrientationBlock(BaseDialog *dialog, int row);
// Constructed empty: the lists are filled by the orientation and never remembered.
ItemsSelectorBuildingBlockWidget *addItemsSelector(
    BaseDialog *dialog, int row, const QString &identifier, const QString &label);
// Without entries the block neither restores nor saves its index.
ComboBoxBuildingBlockWidget *addComboBox(BaseDialog *dialog, int row, const QString &identifier,
    const QString &label, const QStringList &entries = QStringList());
// Rows 0 to 2: the orientation, "Select variables" and "Select items".
void addOrientationVariablesAndItems(BaseDialog *dialog,
    OrientationBuildingBlockWidget *&orientation, ItemsSelectorBuildingBlockWidget *&variables,
    ItemsSelectorBuildingBlockWidget *&items);
PlotExportParametersBuildingBlockWidget *addPlotExportBlock(BaseDialog *dialog, int row);
SelectFileBuildingBlockWidget *addTemplatePlotBlock(BaseDialog *dialog, int row);

// The identifiers and indexes of the dataset's header of the orientation, all or the selected
// ones, into the not-selected list; the selected list is emptied.
void fillSelector(ItemsSelectorBuildingBlockWidget *selector, const BaseDataset &dataset,
    BaseMatrix::Orientation orientation, bool selectedOnly);

// An empty entry, meaning none, then the labels in their order.
void fillOptionalLabels(ComboBoxBuildingBlockWidget *comboBox, const Annotations &annotations);

// The distinct texts under the label among the items of that orientation, without the empty
// text, in ascending order.
QStringList subsetIdentifiers(const BaseDataset &dataset, const QString &label,
    BaseMatrix::Orientation itemOrientation, bool selectedOnly);

// Empties the selector; for a label, offers the subset identifiers under it as not-selected
// entries without numbers.
void fillSubsetSelector(ItemsSelectorBuildingBlockWidget *selector, const BaseDataset &dataset,
    const QString &label, BaseMatrix::Orientation itemOrientation, bool selectedOnly);

} // namespace PlotDialogFrame

#endif // PLOTDIALOGFRAME_H
