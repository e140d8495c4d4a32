/*
 * Collects the settings of an independent component analysis through a form of building blocks,
 * for a dataset fixed at construction. The two overrides split the work: initializeWidgets creates
 * the blocks and initializeParameters reads them, so the block pointers are null before the first
 * and the second has to follow it. Private slots adapt the blocks whose content or range depends
 * on another one. The accessors hand out the blocks themselves, so a change made through them runs
 * through the same signals as one made by the user.
 */
#ifndef INDEPENDENTCOMPONENTANALYSISDIALOG_H
#define INDEPENDENTCOMPONENTANALYSISDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>
#include <QStringList>

// Forward declarations suffice because the blocks and the dataset appear here only behind
// pointers; code that uses a block has to include its header.
class BaseDataset;
class ComboBoxBuildingBlockWidget;
class DoubleSpinBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class SelectDirectoryBuildingBlockWidget;
class SpinBoxBuildingBlockWidget;

class IndependentComponentAnalysisDialog : public BaseDialog
{
    Q_OBJECT

public:
    // The dataset must not be null, as the start state is read from its headers. With selectedOnly
    // set, both selectors are filled from the selected identifiers alone.
    IndependentComponentAnalysisDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    // Defined in the source file, where the type of the parameters is complete and can be deleted.
    ~IndependentComponentAnalysisDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    // The blocks, for tests that drive the dialog.
    OrientationBuildingBlockWidget *orientationBlock() const
    {
        return d_orientationBuildingBlockWidget;
    }
    ItemsSelectorBuildingBlockWidget *variablesSelector() const
    {
        return d_itemsSelectorBuildingBlockWidget_variables;
    }
    ItemsSelectorBuildingBlockWidget *itemsSelector() const
    {
        return d_itemsSelectorBuildingBlockWidget_items;
    }
    ComboBoxBuildingBlockWidget *whiteningModeBlock() const
    {
        return d_comboBoxBuildingBlockWidget_whiteningMode;
    }
    ComboBoxBuildingBlockWidget *contrastFunctionBlock() const
    {
        return d_comboBoxBuildingBlockWidget_contrastFunction;
    }
    DoubleSpinBoxBuildingBlockWidget *thresholdCumulativeExplainedVarianceBlock() const
    {
        return d_doubleSpinBoxBuildingBlockWidget_thresholdCumulativeExplainedVariance;
    }
    // A test has to select the variables before it sets a value here, since each change of that
    // selection resets both range and value.
    SpinBoxBuildingBlockWidget *thresholdMaximumNumberOfComponentsBlock() const
    {
        return d_spinBoxBuildingBlockWidget_thresholdMaximumNumberOfComponents;
    }
    SpinBoxBuildingBlockWidget *maximumIterationsBlock() const
    {
        return d_spinBoxBuildingBlockWidget_maximumIterations;
    }
    ComboBoxBuildingBlockWidget *finetuneModeBlock() const
    {
        return d_comboBoxBuildingBlockWidget_finetuneMode;
    }
    ComboBoxBuildingBlockWidget *stabilizationModeBlock() const
    {
        return d_comboBoxBuildingBlockWidget_stabilizationMode;
    }
    DoubleSpinBoxBuildingBlockWidget *muBlock() const
    {
        return d_doubleSpinBoxBuildingBlockWidget_mu;
    }
    SpinBoxBuildingBlockWidget *searchTimeConstantBlock() const
    {
        return d_spinBoxBuildingBlockWidget_searchTimeConstant;
    }
    DoubleSpinBoxBuildingBlockWidget *epsilonBlock() const
    {
        return d_doubleSpinBoxBuildingBlockWidget_epsilon;
    }
    DoubleSpinBoxBuildingBlockWidget *proportionOfSamplesToUseInAnIterationBlock() const
    {
        return d_doubleSpinBoxBuildingBlockWidget_proportionOfSamplesToUseInAnIteration;
    }
    // Setting this to 1 disables multiThreadModeBlock, any other number enables it.
    SpinBoxBuildingBlockWidget *numberOfRunsToPerformBlock() const
    {
        return d_spinBoxBuildingBlockWidget_numberOfRunsToPerform;
    }
    DoubleSpinBoxBuildingBlockWidget *clusteringCorrelationThresholdBlock() const
    {
        return d_doubleSpinBoxBuildingBlockWidget_independentComponentClusteringCorrelationThreshold;
    }
    DoubleSpinBoxBuildingBlockWidget *credibilityIndexThresholdBlock() const
    {
        return d_doubleSpinBoxBuildingBlockWidget_credibilityIndexThreshold;
    }
    DoubleSpinBoxBuildingBlockWidget *distanceCorrelationThresholdBlock() const
    {
        return d_doubleSpinBoxBuildingBlockWidget_distanceCorrelationThreshold;
    }
    SelectDirectoryBuildingBlockWidget *outputDirectoryBlock() const
    {
        return d_selectOutputDirectory;
    }
    ComboBoxBuildingBlockWidget *multiThreadModeBlock() const
    {
        return d_comboBoxBuildingBlockWidget_multiThreadMode;
    }

private slots:
    // Refills both selectors, so it replaces the lists that a selection was made from.
    void orientationChanged(BaseMatrix::Orientation orientation);
    void numberOfRunsChanged(const int &numberOfRuns);
    void selectionOfVariableIdentifiersAndIndexesChanged(
        QStringList selectedItemsIdentifier, QStringList notSelectedItemsIdentifier);

private:
    // Shared by the selection slot and the start state, so both apply the same limits.
    void setMaximumNumberOfComponents(int selectedVariables);

    // Keeps the dataset alive while the dialog is open; the parameters receive a reference of
    // their own.
    QSharedPointer<BaseDataset> d_dataset;
    // Read on every change of orientation, not just at the start.
    bool d_selectedOnly;
    // This and the following pointers are set once, in initializeWidgets; the destructor of this
    // class deletes none of the blocks.
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    // Ends up as a number in the parameters, 1 or 0, whereas the contrast function and the thread
    // mode are passed on as text.
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_whiteningMode = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_contrastFunction = nullptr;
    DoubleSpinBoxBuildingBlockWidget
        *d_doubleSpinBoxBuildingBlockWidget_thresholdCumulativeExplainedVariance
        = nullptr;
    // Follows the number of selected variables and is 0 while none is selected.
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_thresholdMaximumNumberOfComponents
        = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_maximumIterations = nullptr;
    // Reduced to a bool in the parameters, like the stabilization mode.
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_finetuneMode = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_stabilizationMode = nullptr;
    DoubleSpinBoxBuildingBlockWidget *d_doubleSpinBoxBuildingBlockWidget_mu = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_searchTimeConstant = nullptr;
    DoubleSpinBoxBuildingBlockWidget *d_doubleSpinBoxBuildingBlockWidget_epsilon = nullptr;
    DoubleSpinBoxBuildingBlockWidget
        *d_doubleSpinBoxBuildingBlockWidget_proportionOfSamplesToUseInAnIteration
        = nullptr;
    // Also decides whether the thread mode can be chosen.
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_numberOfRunsToPerform = nullptr;
    DoubleSpinBoxBuildingBlockWidget
        *d_doubleSpinBoxBuildingBlockWidget_independentComponentClusteringCorrelationThreshold
        = nullptr;
    DoubleSpinBoxBuildingBlockWidget *d_doubleSpinBoxBuildingBlockWidget_credibilityIndexThreshold
        = nullptr;
    DoubleSpinBoxBuildingBlockWidget
        *d_doubleSpinBoxBuildingBlockWidget_distanceCorrelationThreshold
        = nullptr;
    // Its text is read directly from the line edit and may be empty.
    SelectDirectoryBuildingBlockWidget *d_selectOutputDirectory = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_multiThreadMode = nullptr;
};

#endif // INDEPENDENTCOMPONENTANALYSISDIALOG_H
