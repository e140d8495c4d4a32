#include "plotcommandrun.h"

#include "createboxandwhiskersplotdialog.h"
#include "createboxandwhiskersplotworkerclass.h"

namespace PlotCommands {

bool createBoxAndWhiskersPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    // Shares its settings group with the histogram dialog, as the main window has always passed.
    return runPlotCommand<CreateBoxAndWhiskersPlotDialog, CreateBoxAndWhiskersPlotWorkerClass>(
        parent, statusBar, currentDataset, selectedOnly, startProcess,
        QStringLiteral("could not create box and whiskers plots, no dataset selected"),
        QStringLiteral("Create box and whiskers plots"),
        QStringLiteral("createHistogramPlotsDialog"));
}

} // namespace PlotCommands
