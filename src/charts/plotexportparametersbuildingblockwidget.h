#ifndef PLOTEXPORTPARAMETERSBUILDINGBLOCKWIDGET_H
#define PLOTEXPORTPARAMETERSBUILDINGBLOCKWIDGET_H

#include <QString>
#include <QWidget>

class BaseDialog;
class Ui_PlotExportParametersBuildingBlockWidget;

// Tells a plot command to write its charts into a directory instead of showing them: the type of
// file, the size in millimetres (-1 for the chart's own size), the resolution and the directory.
// The five values are remembered per dialog; the directory dialog's state is shared by all.
class PlotExportParametersBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    PlotExportParametersBuildingBlockWidget(
        BaseDialog *dialog, const QString &identifier, const QString &label);
    ~PlotExportParametersBuildingBlockWidget() override;

    QString typeOfPlot() const;
    int widthOfPlot() const;
    int heightOfPlot() const;
    int dpiOfPlot() const;
    // Empty means no export.
    QString exportDirectory() const;

    // The file types offered, in the order of the plot export dialog's filters.
    static QStringList typesOfPlot();

private slots:
    void pushButton_browseClicked();

private:
    Ui_PlotExportParametersBuildingBlockWidget *ui;
    QString d_identifierForSettings;
};

#endif // PLOTEXPORTPARAMETERSBUILDINGBLOCKWIDGET_H
