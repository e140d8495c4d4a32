/*
 * Carries out the commands on the chart on show: one opens an editor on it, the other asks for
 * export settings and hands a worker to startProcess. Both get the view through a callback at the
 * time of the command.
 */
#include "chartcommands.h"

#include "editplotappearancedialog.h"
#include "exportplotworkerclass.h"
#include "selectfileandplotparametersdialog.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>

namespace ChartCommands {

bool editPlotAppearance(bool plotItemCurrent, const CurrentChartView &currentChartView)
{
    // Tested first, so the view is not asked for when another kind of item is current.
    if (!plotItemCurrent)
        return false;
    QtCharts::QChartView *view = currentChartView();
    if (!view || !view->chart())
        return false;
    EditPlotAppearanceDialog dialog(nullptr, view->chart());
    dialog.exec();
    return true;
}

bool exportPlotToImageFile(
    const CurrentChartView &currentChartView, const StartProcess &startProcess)
{
    QtCharts::QChartView *view = currentChartView();
    if (!view)
        return false;

    SelectFileAndPlotParametersDialog dialog(nullptr);
    dialog.setWidthOfPlot(millimetersOfPixels(view->width(), dialog.dpiOfPlot()));
    dialog.setHeightOfPlot(millimetersOfPixels(view->height(), dialog.dpiOfPlot()));
    if (dialog.exec() != QDialog::Accepted)
        return false;

    ExportPlotWorkerClass::Parameters parameters;
    parameters.path = dialog.pathOfPlot();
    parameters.heightInMillimeters = dialog.heigthOfPlot();
    parameters.widthInMillimeters = dialog.widthOfPlot();
    parameters.dpi = dialog.dpiOfPlot();
    if (parameters.path.isEmpty())
        return false;
    // Asked again: the view is held weakly, and its title read here, in the GUI thread.
    parameters.chartView = currentChartView();
    // The view may be gone after the dialog has been open, in which case the title stays unset.
    if (parameters.chartView && parameters.chartView->chart())
        parameters.chartTitle = parameters.chartView->chart()->title();
    startProcess(new ExportPlotWorkerClass(nullptr, &parameters));
    return true;
}

int millimetersOfPixels(int pixels, int dpi)
{
    const double dotsPerInch = dpi > 0 ? double(dpi) : 1200.0;
    // The cast drops the fraction: 1200 pixels at 300 dpi are 4 inches or 101.6 mm, returned as
    // 101. A negative resolution counts as 1200, like 0.
    return int(double(pixels) / dotsPerInch * 25.4);
}

} // namespace ChartCommands
