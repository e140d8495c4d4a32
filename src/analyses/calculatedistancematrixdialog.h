/*
 * Declares the form that collects two datasets and the settings for relating them. Each dataset
 * has its own block of widgets, while the distance function, p-values, permutations and output
 * directory are shared. The slots keep selectors and enabled states in step with the choices, and
 * the accessors expose the widgets.
 */
#ifndef CALCULATEDISTANCEMATRIXDIALOG_H
#define CALCULATEDISTANCEMATRIXDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>

class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class ProjectListModel;
class SelectDirectoryBuildingBlockWidget;
class SpinBoxBuildingBlockWidget;

// Lets the user relate any two datasets of any projects, each with its own orientation,
// variables and items.
class CalculateDistanceMatrixDialog : public BaseDialog
{
    Q_OBJECT

public:
    CalculateDistanceMatrixDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, const ProjectListModel *model);
    ~CalculateDistanceMatrixDialog() override;

    void initializeWidgets() override;
    // Expects the widgets to exist, so it can run only after initializeWidgets.
    void initializeParameters() override;

    // These four take the dataset number, 1 or 2. The pointers stay owned by the dialog.
    ComboBoxBuildingBlockWidget *datasetBlock(int dataset) const;
    OrientationBuildingBlockWidget *orientationBlock(int dataset) const;
    ItemsSelectorBuildingBlockWidget *variablesSelector(int dataset) const;
    ItemsSelectorBuildingBlockWidget *itemsSelector(int dataset) const;
    ComboBoxBuildingBlockWidget *distanceFunctionBlock() const;
    SpinBoxBuildingBlockWidget *numberOfPermutationsBlock() const;
    ComboBoxBuildingBlockWidget *calculatePValuesBlock() const;
    SelectDirectoryBuildingBlockWidget *outputDirectoryBlock() const;

private slots:
    void orientationDataset1Changed(BaseMatrix::Orientation orientation);
    void orientationDataset2Changed(BaseMatrix::Orientation orientation);
    void setEnableStatusOfSpinBoxNumberOfPermutations();
    void comboBoxBuildingBlockWidget_dataSet1_currentIndexChanged(int index);
    void comboBoxBuildingBlockWidget_dataSet2_currentIndexChanged(int index);

private:
    // The widgets of one dataset; null until createDatasetBlocks fills them.
    struct DatasetBlocks
    {
        ComboBoxBuildingBlockWidget *dataset = nullptr;
        OrientationBuildingBlockWidget *orientation = nullptr;
        ItemsSelectorBuildingBlockWidget *variables = nullptr;
        ItemsSelectorBuildingBlockWidget *items = nullptr;
    };

    void createDatasetBlocks(int number, int row);
    // Takes the orientation as an argument, so a slot can pass on the value its signal delivered.
    void fillSelectors(const DatasetBlocks &blocks, int index, BaseMatrix::Orientation orientation);
    void updateOkButton();

    const ProjectListModel *d_projectListModel;
    // This list and the next two run in parallel: entry i of each belongs to combo box index i.
    QList<QSharedPointer<BaseDataset>> d_datasets;
    QStringList d_datasetNames;
    // Read once at construction; a check box changed later has no effect on an open dialog.
    QList<bool> d_showSelectedOnly;
    // Slot 0 holds dataset 1 and slot 1 dataset 2.
    DatasetBlocks d_blocks[2];
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_distanceFunction = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_numberOfPermutations = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_calculatePValues = nullptr;
    SelectDirectoryBuildingBlockWidget *d_selectOutputDirectory = nullptr;
};

#endif // CALCULATEDISTANCEMATRIXDIALOG_H
