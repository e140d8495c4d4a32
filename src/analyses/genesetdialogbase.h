#ifndef GENESETDIALOGBASE_H
#define GENESETDIALOGBASE_H

#include "basedialog.h"
#include "basematrix.h"
#include "genesetworkerbase.h"

#include <QSharedPointer>

class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class SelectDirectoryBuildingBlockWidget;
class SelectMultipleFilesBuildingBlockWidget;
class SpinBoxBuildingBlockWidget;

// The blocks the gene-set dialogs share, made in the order the dialogs show them, and the
// fields of the workers' common record they fill. A subclass adds its own test blocks between.
class GeneSetDialogBase : public BaseDialog
{
    Q_OBJECT

public:
    GeneSetDialogBase(QWidget *parent, const QString &title, const QString &identifierForSettings,
        QSharedPointer<BaseDataset> dataset, bool selectedOnly);
    ~GeneSetDialogBase() override;

    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *probesSelector() const;
    SelectMultipleFilesBuildingBlockWidget *geneSetFilesBlock() const;
    ComboBoxBuildingBlockWidget *matchLabelBlock() const;
    SpinBoxBuildingBlockWidget *minimumSizeBlock() const;
    SpinBoxBuildingBlockWidget *maximumSizeBlock() const;
    ComboBoxBuildingBlockWidget *performPermutationsBlock() const;
    SpinBoxBuildingBlockWidget *numberOfPermutationsBlock() const;
    ItemsSelectorBuildingBlockWidget *searchableKeysSelector() const;
    ComboBoxBuildingBlockWidget *outputFormatBlock() const;
    SelectDirectoryBuildingBlockWidget *outputDirectoryBlock() const;

protected:
    // Rows 0 to 4: the orientation, the variables beside the probes/genes, the gene-set files
    // and the match label.
    void addLeadingBlocks(const QString &variablesText, const QString &filesObjectName,
        const QString &matchLabelText);
    // Rows 6 and 7: the smallest and the largest gene set.
    void addSizeBlocks();
    // From row on: the permutations with their rounds beside, the searchable keys, the output
    // format and the output directory; then the selectors follow the orientation.
    void addTrailingBlocks(int row);
    // Every field of the common record but the gene-set files, which each dialog splits its way.
    void readCommonParameters(GeneSetWorkerBase::GeneSetParameters &parameters) const;

    QSharedPointer<BaseDataset> d_dataset;
    bool d_selectedOnly;
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    SelectMultipleFilesBuildingBlockWidget *d_selectMultipleFilesBuildingBlockWidget = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_annotationLabelUsedToMatch = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_maximumSizeOfGeneSet = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_performPermutations = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_numberOfPermutations = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_searchableKeys = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_outputFormat = nullptr;
    SelectDirectoryBuildingBlockWidget *d_selectOutputDirectory = nullptr;

private slots:
    void orientationChanged(BaseMatrix::Orientation orientation);
};

#endif // GENESETDIALOGBASE_H
