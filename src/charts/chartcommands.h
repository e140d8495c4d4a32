#ifndef CHARTCOMMANDS_H
#define CHARTCOMMANDS_H

#include <functional>

class BaseWorkerClass;

namespace QtCharts {
class QChartView;
}

// The bodies of the main window's commands on the plot on show. The window passes a function
// answering the viewer's current chart view (null when no plot is on show) and one handing a new
// worker to its process controller. Each returns whether a worker was started.
namespace ChartCommands {

using CurrentChartView = std::function<QtCharts::QChartView *()>;
using StartProcess = std::function<void(BaseWorkerClass *)>;

// Plots > Edit plot appearance: restyles the chart on show in place, when a plot item is the
// current item and a chart is on show; otherwise it does nothing and says nothing. Returns
// whether the editor ran.
bool editPlotAppearance(bool plotItemCurrent, const CurrentChartView &currentChartView);

// File > Export > Plot to image file: asks for the file, the size (pre-filled from the view) and
// the resolution, then exports the plot on show.
bool exportPlotToImageFile(
    const CurrentChartView &currentChartView, const StartProcess &startProcess);

// Millimetres that a length in pixels spans at the resolution, the fraction dropped. A
// resolution of 0, which the dialog allows, counts as 1200.
int millimetersOfPixels(int pixels, int dpi);

} // namespace ChartCommands

#endif // CHARTCOMMANDS_H
