#include "plotcommands.h"

#include "createpieplotsdialog.h"
#include "createpieplotsworkerclass.h"

#include <QStatusBar>

namespace PlotCommands {

bool createPiePlots(QWidget *parent, QStatusBar *statusBar, const CurrentDataset &currentDataset,
    bool selectedOnly, const StartProcess &startProcess)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral("could not create pie plots, no dataset selected"), 5000);
        return false;
    }
    CreatePiePlotsDialog dialog(parent, QStringLiteral("Create pie plots"),
        QStringLiteral("createPiePlotsDialog"), dataset, selectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startProcess(new CreatePiePlotsWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace PlotCommands
