/*
 * Declares the dialog in which the user chooses the data, labels, plot mode and export settings
 * for bar plots. The blocks are created in initializeWidgets and their state is copied to the
 * parameter record in initializeParameters; in between, a change of orientation refills the
 * selectors and the alternative label boxes.
 */
#ifndef CREATEBARPLOTSDIALOG_H
#define CREATEBARPLOTSDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>
#include <QtCharts/QAbstractSeries>

class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class PlotExportParametersBuildingBlockWidget;
class SelectFileBuildingBlockWidget;

// The choices of the six bar-plot commands; the series type only seeds the record, the menu
// command writes its own after acceptance.
class CreateBarPlotsDialog : public BaseDialog
{
    Q_OBJECT

public:
    // The dataset must not be null, because filling the selectors dereferences it.
    CreateBarPlotsDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly, QtCharts::QAbstractSeries::SeriesType seriesType);
    ~CreateBarPlotsDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    // These accessors give direct access to the building blocks, so a change made through them
    // ends up in the parameters.
    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *barSetSelector() const;
    ItemsSelectorBuildingBlockWidget *barCategorySelector() const;
    ComboBoxBuildingBlockWidget *alternativeBarSetLabelBlock() const;
    ComboBoxBuildingBlockWidget *alternativeBarCategoryLabelBlock() const;
    ComboBoxBuildingBlockWidget *plotModeBlock() const;
    PlotExportParametersBuildingBlockWidget *plotExportBlock() const;
    SelectFileBuildingBlockWidget *templatePlotBlock() const;

private slots:
    // Takes the side that supplies the bar sets; the bar categories use the opposite one.
    void orientationChanged(BaseMatrix::Orientation orientation);

private:
    QSharedPointer<BaseDataset> d_dataset;
    // Fixed at construction and passed to both selectors at each refill.
    bool d_selectedOnly;
    // This pointer and those below are set by initializeWidgets.
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_barSetLabels = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_barCategoryLabels
        = nullptr;
    // Lists annotation labels of the bar set side; its counterpart below lists those of the
    // category side.
    ComboBoxBuildingBlockWidget
        *d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarSetLabels
        = nullptr;
    ComboBoxBuildingBlockWidget
        *d_comboBoxBuildingBlockWidget_annotationLabelDefiningAlternativeBarCategoryLabels
        = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_plotMode = nullptr;
    PlotExportParametersBuildingBlockWidget *d_plotExportParametersBuildingBlockWidget = nullptr;
    SelectFileBuildingBlockWidget *d_selectFileBuildingBlockWidget_templatePlot = nullptr;
};

#endif // CREATEBARPLOTSDIALOG_H
