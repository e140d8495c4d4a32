/*
 * Declares the dialog in which a user picks the variables, items, rank label, optional subsets,
 * title label, chart type, plot mode, export settings and template for a scatter plot against
 * rank. The dialog shares ownership of the dataset and holds one pointer per building block, with
 * getters that hand most of those blocks out. Two private slots take a change of orientation and a
 * change of the label that defines the subsets.
 */
#ifndef CREATESCATTERPLOTSWITHRANKONXAXISDIALOG_H
#define CREATESCATTERPLOTSWITHRANKONXAXISDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>

class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class PlotExportParametersBuildingBlockWidget;
class SelectFileBuildingBlockWidget;

// The choices of the rank scatter-plot command.
class CreateScatterPlotsWithRankOnXAxisDialog : public BaseDialog
{
    Q_OBJECT

public:
    CreateScatterPlotsWithRankOnXAxisDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~CreateScatterPlotsWithRankOnXAxisDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    // The getters return the dialog's own pointers, not copies, so changing a block through them
    // changes the dialog itself.
    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *variableSelector() const;
    ItemsSelectorBuildingBlockWidget *itemSelector() const;
    ComboBoxBuildingBlockWidget *rankLabelBlock() const;
    ComboBoxBuildingBlockWidget *subsetsLabelBlock() const;
    ItemsSelectorBuildingBlockWidget *subsetSelector() const;
    ComboBoxBuildingBlockWidget *alternativeVariableLabelBlock() const;
    ComboBoxBuildingBlockWidget *chartTypeBlock() const;
    ComboBoxBuildingBlockWidget *plotModeBlock() const;

private slots:
    void orientationChanged(BaseMatrix::Orientation orientation);
    void annotationLabelDefiningSubsetChanged(const QString &label);

private:
    // Shared ownership keeps the dataset alive for as long as the dialog holds this pointer,
    // whoever else lets go of it.
    QSharedPointer<BaseDataset> d_dataset;
    bool d_selectedOnly;
    // This and the block pointers below start as null, so a getter gives null until its block has
    // been created and assigned.
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    // The worker reads the values under the rank label as doubles, so the label has to name a
    // numeric annotation.
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_annotationLabelDefiningRank
        = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets
        = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_subsetIdentifiers
        = nullptr;
    ComboBoxBuildingBlockWidget
        *d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier
        = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_chartType = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_plotMode = nullptr;
    PlotExportParametersBuildingBlockWidget *d_plotExportParametersBuildingBlockWidget = nullptr;
    SelectFileBuildingBlockWidget *d_selectFileBuildingBlockWidget_templatePlot = nullptr;
};

#endif // CREATESCATTERPLOTSWITHRANKONXAXISDIALOG_H
