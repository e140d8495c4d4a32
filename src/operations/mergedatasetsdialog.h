/*
 * Declares the dialog that collects the input of a dataset merge. The datasets are gathered once,
 * at construction, and the widgets refer to them by position in the parallel lists. The chosen
 * options reach the worker through the parameters that initializeParameters() fills.
 */
#ifndef MERGEDATASETSDIALOG_H
#define MERGEDATASETSDIALOG_H

#include "basedialog.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>

class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class ProjectListModel;

// The datasets of every project to merge, the merge orientation, the element type of the new
// dataset and the annotation options.
class MergeDatasetsDialog : public BaseDialog
{
    Q_OBJECT

public:
    // The model is used during construction only and may be null, which gives an empty choice of
    // datasets.
    MergeDatasetsDialog(QWidget *parent, const QString &title, const QString &identifierForSettings,
        const ProjectListModel *projectListModel);
    ~MergeDatasetsDialog() override;

    void initializeWidgets() override;
    // Can be called again after the user changes a choice; the dataset lists in the parameters are
    // rebuilt each time.
    void initializeParameters() override;

    ItemsSelectorBuildingBlockWidget *datasetsBlock() const;
    OrientationBuildingBlockWidget *orientationBlock() const;
    ComboBoxBuildingBlockWidget *dataTypeBlock() const;
    ComboBoxBuildingBlockWidget *mergeRowAnnotationsBlock() const;
    ComboBoxBuildingBlockWidget *mergeColumnAnnotationsBlock() const;
    ComboBoxBuildingBlockWidget *createUniqueIdentifiersBlock() const;
    ComboBoxBuildingBlockWidget *createUniqueAnnotationLabelsBlock() const;

private:
    // Parallel: every dataset of every project, its display name and its show-selected-only state.
    QList<QSharedPointer<BaseDataset>> d_baseDatasets;
    QStringList d_baseDatasetNames;
    // Taken from the check state in the model; false for a dataset without an item there.
    QList<bool> d_selectedOnly;

    // These pointers are set in initializeWidgets(), and initializeParameters() uses them without
    // a null check, so the widgets must exist first.
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_baseDatasets = nullptr;
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_mergedDatasetDataType = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_mergeRowAnnotations = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_mergeColumnAnnotations = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_createUniqueIdentifiers = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_createUniqueAnnotationLabels
        = nullptr;
};

#endif // MERGEDATASETSDIALOG_H
