#ifndef GENESETENRICHMENTANALYSISDIALOG_H
#define GENESETENRICHMENTANALYSISDIALOG_H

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

class GeneSetEnrichmentAnalysisDialog : public BaseDialog
{
    Q_OBJECT

public:
    GeneSetEnrichmentAnalysisDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~GeneSetEnrichmentAnalysisDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *rankedListsSelector() const;
    ItemsSelectorBuildingBlockWidget *probesSelector() const;
    SelectMultipleFilesBuildingBlockWidget *geneSetFilesBlock() const;
    ComboBoxBuildingBlockWidget *matchLabelBlock() const;
    ComboBoxBuildingBlockWidget *testBlock() const;
    SpinBoxBuildingBlockWidget *minimumSizeBlock() const;
    SpinBoxBuildingBlockWidget *maximumSizeBlock() const;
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
    SelectMultipleFilesBuildingBlockWidget *d_selectMultipleFilesBuildingBlockWidget_geneSetDatabases
        = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_testToDefineEnrichment = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_performPermutations = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_numberOfPermutations = nullptr;
    ItemsSelectorBuildingBlockWidget
        *d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningSearchableKeys
        = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_outputFormat = nullptr;
    SelectDirectoryBuildingBlockWidget *d_selectOutputDirectory = nullptr;
};

#endif // GENESETENRICHMENTANALYSISDIALOG_H
