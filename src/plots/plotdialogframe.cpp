/*
 * Builds the widgets that plot dialogs have in common and fills their lists from a dataset. The
 * add functions construct a block with the dialog as parent, put it in the grid row the caller
 * names and hand it back for later filling. The fill functions replace what a block offers, so
 * they can run again when the orientation or label changes. Refilling the labels resets the chosen
 * one, so the subset selector is to be filled after them.
 */
#include "plotdialogframe.h"

#include "annotations.h"
#include "basedataset.h"
#include "basedialog.h"
#include "comboboxbuildingblockwidget.h"
#include "header.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "plotexportparametersbuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>

#include <algorithm>

namespace PlotDialogFrame {

namespace {

// Returns the block under its own type, so callers construct, place and return it in one
// expression. A grid cell can hold several widgets: two blocks given the same row overlap, the
// second does not replace the first.
template <typename Block> Block *added(BaseDialog *dialog, int row, Block *block)
{
    dialog->d_gridLayout->addWidget(block, row, 0);
    return block;
}

} // namespace

OrientationBuildingBlockWidget *addOrientationBlock(BaseDialog *dialog, int row)
{
    return added(dialog, row,
        new OrientationBuildingBlockWidget(
            dialog, QString(), QStringLiteral("Select orientation"), true));
}

ItemsSelectorBuildingBlockWidget *addItemsSelector(
    BaseDialog *dialog, int row, const QString &identifier, const QString &label)
{
    return added(dialog, row,
        new ItemsSelectorBuildingBlockWidget(
            dialog, identifier, label, QStringList(), QList<int>()));
}

ComboBoxBuildingBlockWidget *addComboBox(BaseDialog *dialog, int row, const QString &identifier,
    const QString &label, const QStringList &entries)
{
    return added(dialog, row,
        new ComboBoxBuildingBlockWidget(dialog, identifier, label, entries, QList<QVariant>()));
}

void addOrientationVariablesAndItems(BaseDialog *dialog,
    OrientationBuildingBlockWidget *&orientation, ItemsSelectorBuildingBlockWidget *&variables,
    ItemsSelectorBuildingBlockWidget *&items)
{
    // A dialog's further blocks start at row 3.
    orientation = addOrientationBlock(dialog, 0);
    variables
        = addItemsSelector(dialog, 1, QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
            QStringLiteral("Select variables"));
    items = addItemsSelector(dialog, 2, QStringLiteral("itemsSelectorBuildingBlockWidget_items"),
        QStringLiteral("Select items"));
}

PlotExportParametersBuildingBlockWidget *addPlotExportBlock(BaseDialog *dialog, int row)
{
    return added(dialog, row,
        new PlotExportParametersBuildingBlockWidget(
            dialog, QStringLiteral("plotExportParametersBuildingBlockWidget"), QString()));
}

SelectFileBuildingBlockWidget *addTemplatePlotBlock(BaseDialog *dialog, int row)
{
    return added(dialog, row,
        new SelectFileBuildingBlockWidget(dialog,
            QStringLiteral("selectFileBuildingBlockWidget_templatePlot"),
            QStringLiteral("Select template plot (optional)"), QFileDialog::AcceptOpen, true));
}

void fillSelector(ItemsSelectorBuildingBlockWidget *selector, const BaseDataset &dataset,
    BaseMatrix::Orientation orientation, bool selectedOnly)
{
    const QPair<QStringList, QList<int>> identifiersAndIndexes
        = dataset.header(orientation).identifiersAndIndexes(selectedOnly);
    selector->setItemsIdentifierAndNumber(
        identifiersAndIndexes.first, identifiersAndIndexes.second);
}

void fillOptionalLabels(ComboBoxBuildingBlockWidget *comboBox, const Annotations &annotations)
{
    QComboBox *box = comboBox->pointerToInternalComboBox();
    box->clear();
    // QComboBox makes the first entry added to an empty box current, so each refill puts the
    // choice back to none.
    box->addItem(QString());
    box->addItems(annotations.labels());
}

QStringList subsetIdentifiers(const BaseDataset &dataset, const QString &label,
    BaseMatrix::Orientation itemOrientation, bool selectedOnly)
{
    QSet<QString> values
        = dataset.uniqueAnnotationValues<QString>(label, itemOrientation, selectedOnly);
    values.remove(QString());
    QStringList identifiers(values.begin(), values.end());
    // A QSet has no fixed order, so sorting keeps the list the same between runs. QString compares
    // by character code: "10" comes before "2", and "B" before "a".
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

void fillSubsetSelector(ItemsSelectorBuildingBlockWidget *selector, const BaseDataset &dataset,
    const QString &label, BaseMatrix::Orientation itemOrientation, bool selectedOnly)
{
    // Clearing comes before the label test, so going back to the empty label leaves none of the
    // previous label's subsets on offer.
    selector->clear();
    if (!label.isEmpty())
        selector->setItemsIdentifier(
            subsetIdentifiers(dataset, label, itemOrientation, selectedOnly));
}

} // namespace PlotDialogFrame
