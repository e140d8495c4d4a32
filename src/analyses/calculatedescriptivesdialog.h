#ifndef CALCULATEDESCRIPTIVESDIALOG_H
#define CALCULATEDESCRIPTIVESDIALOG_H

#include "basedataset.h"
#include "basedialog.h"
#include "basematrix.h"

#include <QFutureWatcher>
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

public:
    // True while the values of the chosen variables are being collected.
    bool collectingValues() const;

private:
    void collectValues();
    void showCollectedValues();

    QSharedPointer<BaseDataset> d_baseDataset;
    bool d_showSelectedOnly;
    bool d_valuesEnabled = false;
    bool d_countOrPercentageChosen = false;
    // Collections that a later choice made stale are left to finish, and their result dropped.
    // The running one's texts and hand-off are shared with its task, which may outlive the dialog.
    struct CollectedValues;
    QSharedPointer<CollectedValues> d_collectedValues;
    QFutureWatcher<void> d_valuesWatcher;
    int d_valuesGeneration = 0;
    int d_runningGeneration = 0;
    int d_shownGeneration = 0;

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
