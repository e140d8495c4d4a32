/*
 * Runs the histogram command by giving the shared runPlotCommand template its dialog and worker.
 * The two belong together: both cast the untyped parameters to
 * CreateHistogramPlotsWorkerClass::Parameters.
 */
#include "plotcommandrun.h"

#include "createhistogramplotsdialog.h"
#include "createhistogramplotsworkerclass.h"

namespace PlotCommands {

bool createHistogramPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    return runPlotCommand<CreateHistogramPlotsDialog, CreateHistogramPlotsWorkerClass>(parent,
        statusBar, currentDataset, selectedOnly, startProcess,
        QStringLiteral("could not create histogram plots, no dataset selected"),
        QStringLiteral("Create histogram plots"), QStringLiteral("createHistogramPlotsDialog"));
}

} // namespace PlotCommands
