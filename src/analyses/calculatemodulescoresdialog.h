/*
 * Declares a dialog that gathers the variables, items, module file and output choices for a module
 * score run, with its widgets created by initializeWidgets, read back by initializeParameters and
 * refilled by a private slot when the orientation changes.
 */
#ifndef CALCULATEMODULESCORESDIALOG_H
#define CALCULATEMODULESCORESDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>

class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class SelectDirectoryBuildingBlockWidget;
class SelectFileBuildingBlockWidget;

class CalculateModuleScoresDialog : public BaseDialog
{
    Q_OBJECT

public:
    CalculateModuleScoresDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~CalculateModuleScoresDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    // Each accessor hands out the dialog's own widget, or nullptr until initializeWidgets has
    // created it.
    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *variablesSelector() const;
    ItemsSelectorBuildingBlockWidget *itemsSelector() const;
    SelectFileBuildingBlockWidget *fileBlock() const;
    ComboBoxBuildingBlockWidget *formatBlock() const;
    ItemsSelectorBuildingBlockWidget *annotationLabelsSelector() const;
    SelectDirectoryBuildingBlockWidget *outputDirectoryBlock() const;

private slots:
    // Needs the selectors to exist and the dataset to be non-null, as it dereferences them.
    void orientationChanged(BaseMatrix::Orientation orientation);

private:
    QSharedPointer<BaseDataset> d_dataset;
    bool d_selectedOnly;
    // These nullptr defaults are applied after the base constructor returns, so widgets created
    // during it would be lost from the pointers.
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    SelectFileBuildingBlockWidget *d_selectFileBuildingBlockWidget = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_formatFileDefiningModules = nullptr;
    ItemsSelectorBuildingBlockWidget
        *d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables
        = nullptr;
    SelectDirectoryBuildingBlockWidget *d_selectOutputDirectory = nullptr;
};

#endif // CALCULATEMODULESCORESDIALOG_H
