/*
 * Declares a dialog that gathers the settings of a continuous samples comparison and keeps them in
 * a CompareSamplesWorkerClass::Parameters record. The widgets are created in initializeWidgets()
 * and read back in initializeParameters(), while the private slots keep the dependent selectors in
 * step with the orientation and labels. The accessors give other code direct reach to the building
 * blocks.
 */
#ifndef COMPARESAMPLESCONTINUOUSDIALOG_H
#define COMPARESAMPLESCONTINUOUSDIALOG_H

#include "basedialog.h"
#include "basematrix.h"
#include "comparesamplesworkerclass.h"

#include <QSharedPointer>
#include <QString>

// Forward declarations are enough, because this header handles these classes only through
// pointers.
class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class PermutationOptionsBuildingBlockWidget;
class SelectDirectoryBuildingBlockWidget;

// Collects the parameters of "Compare samples (continuous)". The selectors and label boxes
// follow the orientation and the chosen labels; the test box also takes typed names.
class CompareSamplesContinuousDialog : public BaseDialog
{
    Q_OBJECT

public:
    CompareSamplesContinuousDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool showSelectedOnly);
    ~CompareSamplesContinuousDialog() override;

    // Must run before initializeParameters(), which reads the blocks created here without checking
    // for null.
    void initializeWidgets() override;
    void initializeParameters() override;

    // This accessor and the ones after it return null until initializeWidgets() has run.
    OrientationBuildingBlockWidget *orientationBlock() const
    {
        return d_orientation;
    }
    ItemsSelectorBuildingBlockWidget *variablesBlock() const
    {
        return d_variables;
    }
    ItemsSelectorBuildingBlockWidget *itemsBlock() const
    {
        return d_items;
    }
    ComboBoxBuildingBlockWidget *sampleLabelBlock() const
    {
        return d_sampleLabel;
    }
    ItemsSelectorBuildingBlockWidget *sampleIdentifiersBlock() const
    {
        return d_sampleIdentifiers;
    }
    ComboBoxBuildingBlockWidget *statisticalTestBlock() const
    {
        return d_statisticalTest;
    }
    ComboBoxBuildingBlockWidget *subsetLabelBlock() const
    {
        return d_subsetLabel;
    }
    ItemsSelectorBuildingBlockWidget *subsetIdentifiersBlock() const
    {
        return d_subsetIdentifiers;
    }
    ComboBoxBuildingBlockWidget *metaAnalysisBlock() const
    {
        return d_metaAnalysis;
    }
    PermutationOptionsBuildingBlockWidget *permutationOptionsBlock() const
    {
        return d_permutationOptions;
    }
    ItemsSelectorBuildingBlockWidget *annotationLabelsBlock() const
    {
        return d_annotationLabels;
    }
    SelectDirectoryBuildingBlockWidget *outputDirectoryBlock() const
    {
        return d_outputDirectory;
    }

private slots:
    // Refilling the label boxes in this slot triggers the two slots below through the signals of
    // those boxes.
    void orientationChanged(BaseMatrix::Orientation orientation);
    void annotationLabelDefiningItemSamplesChanged(QString currentAnnotationLabel);
    void annotationLabelDefiningItemSubsetsChanged(QString currentAnnotationLabel);

private:
    // The distinct non-empty values of an item label, ascending.
    QStringList sortedItemAnnotationValues(const QString &label) const;
    // The base class's parameter pointer under its concrete type, valid until the destructor
    // deletes the record.
    CompareSamplesWorkerClass::Parameters *record() const;

    // Dereferenced without a null check, so the caller must pass a dataset. The shared pointer
    // keeps it alive as long as the dialog.
    QSharedPointer<BaseDataset> d_dataset;
    // Passed to the header and annotation value queries alike, so the selectors and identifier
    // lists follow the same setting.
    bool d_showSelectedOnly;

    // The destructor does not delete the blocks; it only cuts the connections that lead from them
    // to the slots.
    OrientationBuildingBlockWidget *d_orientation = nullptr;
    ItemsSelectorBuildingBlockWidget *d_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_items = nullptr;
    ComboBoxBuildingBlockWidget *d_sampleLabel = nullptr;
    ItemsSelectorBuildingBlockWidget *d_sampleIdentifiers = nullptr;
    ComboBoxBuildingBlockWidget *d_statisticalTest = nullptr;
    ComboBoxBuildingBlockWidget *d_subsetLabel = nullptr;
    ItemsSelectorBuildingBlockWidget *d_subsetIdentifiers = nullptr;
    ComboBoxBuildingBlockWidget *d_metaAnalysis = nullptr;
    PermutationOptionsBuildingBlockWidget *d_permutationOptions = nullptr;
    ItemsSelectorBuildingBlockWidget *d_annotationLabels = nullptr;
    SelectDirectoryBuildingBlockWidget *d_outputDirectory = nullptr;
};

#endif // COMPARESAMPLESCONTINUOUSDIALOG_H
