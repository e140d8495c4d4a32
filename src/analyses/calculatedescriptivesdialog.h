#ifndef CALCULATEDESCRIPTIVESDIALOG_H
#define CALCULATEDESCRIPTIVESDIALOG_H

#include "basedataset.h"
#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class SelectDirectoryBuildingBlockWidget;

// The parameters of the Descriptives command. It remembers only its geometry, the orientation,
// the output directory and the chosen descriptives; every other list is filled from the dataset.
class CalculateDescriptivesDialog : public BaseDialog
{
    Q_OBJECT

public:
    CalculateDescriptivesDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool showSelectedOnly);
    ~CalculateDescriptivesDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

private slots:
    void orientationChanged(BaseMatrix::Orientation orientation);
    void annotationLabelDefiningItemSubsetsChanged(QString currentAnnotationLabel);
    void selectionOfDescriptivesChanged(
        QStringList selectedDescriptives, QStringList notSelectedDescriptives);

private:
    QSharedPointer<BaseDataset> d_baseDataset;
    bool d_showSelectedOnly;
    bool d_valuesEnabled = false;

    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets
        = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_itemSubsetIdentifiers
        = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_descriptives = nullptr;
    ItemsSelectorBuildingBlockWidget
        *d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables
        = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_values = nullptr;
    SelectDirectoryBuildingBlockWidget *d_selectOutputDirectory = nullptr;
};

#endif // CALCULATEDESCRIPTIVESDIALOG_H
