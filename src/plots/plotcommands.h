#ifndef PLOTCOMMANDS_H
#define PLOTCOMMANDS_H

#include <QSharedPointer>

#include <functional>

class BaseDataset;
class BaseWorkerClass;
class QStatusBar;
class QWidget;

// The bodies of the main window's Plots commands, one function per command. The window passes
// itself as parent, its status bar, a function answering the overview's current dataset (null
// when none), the overview's show-selected-only flag and one handing a new worker to its process
// controller. Each returns whether a worker was started.
namespace PlotCommands {

using CurrentDataset = std::function<QSharedPointer<BaseDataset>()>;
using StartProcess = std::function<void(BaseWorkerClass *)>;

// Plots > Bar plots, one function per bar series type.
bool createVerticalBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);
bool createVerticalStackedBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);
bool createVerticalPercentBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);
bool createHorizontalBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);
bool createHorizontalStackedBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);
bool createHorizontalPercentBarPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);

// Plots > Pie plots.
bool createPiePlots(QWidget *parent, QStatusBar *statusBar, const CurrentDataset &currentDataset,
    bool selectedOnly, const StartProcess &startProcess);

// Plots > Scatter plots > Rank on x-axis plots.
bool createScatterPlotsWithRankOnXAxis(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);
// Plots > Scatter plots > Genomic mapping rank on x-axis and Genomic mapping on x-axis.
bool createScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiens(QWidget *parent,
    QStatusBar *statusBar, const CurrentDataset &currentDataset, bool selectedOnly,
    const StartProcess &startProcess);
bool createScatterPlotsWithGenomicMappingOnXAxisHomoSapiens(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);

bool createHistogramPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);
bool createBoxAndWhiskersPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);

} // namespace PlotCommands

#endif // PLOTCOMMANDS_H
