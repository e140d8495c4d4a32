/*
 * Runs the pie command through the shared runPlotCommand template. Its dialog and worker must stay
 * paired, since both cast the untyped parameters to CreatePiePlotsWorkerClass::Parameters.
 */
#include "plotcommandrun.h"

#include "createpieplotsdialog.h"
#include "createpieplotsworkerclass.h"

namespace PlotCommands {

bool createPiePlots(QWidget *parent, QStatusBar *statusBar, const CurrentDataset &currentDataset,
    bool selectedOnly, const StartProcess &startProcess)
{
    return runPlotCommand<CreatePiePlotsDialog, CreatePiePlotsWorkerClass>(parent, statusBar,
        currentDataset, selectedOnly, startProcess,
        QStringLiteral("could not create pie plots, no dataset selected"),
        QStringLiteral("Create pie plots"), QStringLiteral("createPiePlotsDialog"));
}

} // namespace PlotCommands
