/*
 * Gathers in one dialog the choices a JSON export needs: orientation, variables, items, annotation
 * labels for either, valid item labels, format and output directory. Each choice has its own
 * building block widget, whose pointer starts as null. The slots take a new orientation, item
 * selection or choice of item annotation labels, the three things from which the valid item labels
 * are built.
 */
#ifndef EXPORTTOJSONFILEDIALOG_H
#define EXPORTTOJSONFILEDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>
#include <QStringList>

class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class SelectDirectoryBuildingBlockWidget;

class ExportToJSONFileDialog : public BaseDialog
{
    Q_OBJECT

public:
    ExportToJSONFileDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~ExportToJSONFileDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *variablesSelector() const;
    ItemsSelectorBuildingBlockWidget *itemsSelector() const;
    ItemsSelectorBuildingBlockWidget *annotationLabelsForVariableSelector() const;
    ItemsSelectorBuildingBlockWidget *annotationLabelsForItemSelector() const;
    ItemsSelectorBuildingBlockWidget *validItemLabelsSelector() const;
    ComboBoxBuildingBlockWidget *exportFormatBlock() const;
    SelectDirectoryBuildingBlockWidget *outputDirectoryBlock() const;

private slots:
    // Variables lie along the given orientation and items along the other, so a switch changes
    // what both selections and their annotation labels refer to.
    void orientationChanged(BaseMatrix::Orientation orientation);
    void items_selectionChanged(QStringList selectedItems, QStringList notSelectedItems);
    void annotationLabelsForItem_selectionChanged(
        QStringList selectedItemAnnotationLabels, QStringList notSelectedItemAnnotationLabels);

private:
    QSharedPointer<BaseDataset> d_dataset;
    bool d_selectedOnly;
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_annotationLabelsForVariable
        = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_annotationLabelsForItem
        = nullptr;
    // The worker compares its parameter of this name with joined item labels, not bare
    // identifiers, and the order of the entries decides the order of the labels in the chart
    // files.
    ItemsSelectorBuildingBlockWidget
        *d_itemsSelectorBuildingBlockWidget_annotationIdentifiersForItem
        = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_exportFormat = nullptr;
    SelectDirectoryBuildingBlockWidget *d_selectOutputDirectory = nullptr;
};

#endif // EXPORTTOJSONFILEDIALOG_H
