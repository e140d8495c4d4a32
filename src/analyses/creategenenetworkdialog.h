#ifndef CREATEGENENETWORKDIALOG_H
#define CREATEGENENETWORKDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>

class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class SelectDirectoryBuildingBlockWidget;
class SelectMultipleFilesBuildingBlockWidget;
class SpinBoxBuildingBlockWidget;

class CreateGeneNetworkDialog : public BaseDialog
{
    Q_OBJECT

public:
    CreateGeneNetworkDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~CreateGeneNetworkDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *componentsSelector() const;
    ItemsSelectorBuildingBlockWidget *probesSelector() const;
    SelectMultipleFilesBuildingBlockWidget *geneSetFilesBlock() const;
    ComboBoxBuildingBlockWidget *matchLabelBlock() const;
    ComboBoxBuildingBlockWidget *testBlock() const;
    SpinBoxBuildingBlockWidget *minimumSizeBlock() const;
    SpinBoxBuildingBlockWidget *maximumSizeBlock() const;
    ComboBoxBuildingBlockWidget *measurementBlock() const;
    ComboBoxBuildingBlockWidget *performPermutationsBlock() const;
    SpinBoxBuildingBlockWidget *numberOfPermutationsBlock() const;
    ItemsSelectorBuildingBlockWidget *searchableKeysSelector() const;
    ComboBoxBuildingBlockWidget *outputFormatBlock() const;
    SelectDirectoryBuildingBlockWidget *outputDirectoryBlock() const;

private slots:
    void orientationChanged(BaseMatrix::Orientation orientation);

private:
    QSharedPointer<BaseDataset> d_dataset;
    bool d_selectedOnly;
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    SelectMultipleFilesBuildingBlockWidget *d_selectMultipleFilesBuildingBlockWidget = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_testToDefineEnrichmentVector
        = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_distanceMeasurement = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_performPermutations = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_numberOfPermutations = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_searchableKeys = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_outputFormat = nullptr;
    SelectDirectoryBuildingBlockWidget *d_selectOutputDirectory = nullptr;
};

#endif // CREATEGENENETWORKDIALOG_H
