#include "plotcommands.h"

#include "createboxandwhiskersplotdialog.h"
#include "createboxandwhiskersplotworkerclass.h"

#include <QStatusBar>

namespace PlotCommands {

bool createBoxAndWhiskersPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral("could not create box and whiskers plots, no dataset selected"),
                5000);
        return false;
    }
    // Shares its settings group with the histogram dialog, as the main window has always passed.
    CreateBoxAndWhiskersPlotDialog dialog(parent, QStringLiteral("Create box and whiskers plots"),
        QStringLiteral("createHistogramPlotsDialog"), dataset, selectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startProcess(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace PlotCommands
