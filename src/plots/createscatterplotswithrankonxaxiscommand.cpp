/*
 * Starts the scatter-plot command that takes its x values from a rank annotation, by passing its
 * dialog, worker and texts to runPlotCommand() and returning the result.
 */
#include "plotcommandrun.h"

#include "createscatterplotswithrankonxaxisdialog.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"

namespace PlotCommands {

bool createScatterPlotsWithRankOnXAxis(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    // The dialog allocates the Parameters type of this worker, so the two types have to be changed
    // together.
    return runPlotCommand<CreateScatterPlotsWithRankOnXAxisDialog,
        CreateScatterPlotsWithRankOnXAxisWorkerClass>(parent, statusBar, currentDataset,
        selectedOnly, startProcess,
        QStringLiteral("could not create scatter plots with ranke on "
                       "x-axis, no dataset selected"),
        QStringLiteral("Create scatter plots with rank on x-axis"),
        QStringLiteral("createScatterPlotsWithRankOnXAxisDialog"));
}

} // namespace PlotCommands
