/*
 * Declares the dialog that gathers the settings for one pie per selected variable. It keeps the
 * dataset and the selected-only flag for as long as it lives, because every change of orientation
 * fills the lists from them again. The block pointers are set in initializeWidgets and read by the
 * slot, by initializeParameters and by the accessors.
 */
#ifndef CREATEPIEPLOTSDIALOG_H
#define CREATEPIEPLOTSDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>

// Forward declarations are enough, as this header uses these types only through pointers; the
// source file includes the full definitions where it calls them.
class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class PlotExportParametersBuildingBlockWidget;
class SelectFileBuildingBlockWidget;

// The choices of the pie-plot command.
class CreatePiePlotsDialog : public BaseDialog
{
    Q_OBJECT

public:
    CreatePiePlotsDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~CreatePiePlotsDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    // Each accessor returns null until initializeWidgets has created its block.
    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *variableSelector() const;
    ItemsSelectorBuildingBlockWidget *itemSelector() const;
    ComboBoxBuildingBlockWidget *subsetsLabelBlock() const;
    ComboBoxBuildingBlockWidget *alternativeVariableLabelBlock() const;
    ComboBoxBuildingBlockWidget *alternativeItemLabelBlock() const;
    ComboBoxBuildingBlockWidget *addValueToLabelBlock() const;
    PlotExportParametersBuildingBlockWidget *plotExportBlock() const;
    SelectFileBuildingBlockWidget *templatePlotBlock() const;

private slots:
    // Refills whatever depends on the orientation; initializeWidgets also calls it directly for
    // the first fill.
    void orientationChanged(BaseMatrix::Orientation orientation);

private:
    // Shared with the parameters once initializeParameters has run.
    QSharedPointer<BaseDataset> d_dataset;
    // Passed on to both selectors at each fill, for variables and items alike.
    bool d_selectedOnly;
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_annotationLabelDefiningSubsets
        = nullptr;
    ComboBoxBuildingBlockWidget
        *d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeVariableIdentifier
        = nullptr;
    ComboBoxBuildingBlockWidget
        *d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeItemIdentifier
        = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_addValueToLabel = nullptr;
    PlotExportParametersBuildingBlockWidget *d_plotExportParametersBuildingBlockWidget = nullptr;
    SelectFileBuildingBlockWidget *d_selectFileBuildingBlockWidget_templatePlot = nullptr;
};

#endif // CREATEPIEPLOTSDIALOG_H
