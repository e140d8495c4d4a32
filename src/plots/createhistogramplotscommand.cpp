#include "plotcommands.h"

#include "createhistogramplotsdialog.h"
#include "createhistogramplotsworkerclass.h"

#include <QStatusBar>

namespace PlotCommands {

bool createHistogramPlots(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral("could not create histogram plots, no dataset selected"), 5000);
        return false;
    }
    CreateHistogramPlotsDialog dialog(parent, QStringLiteral("Create histogram plots"),
        QStringLiteral("createHistogramPlotsDialog"), dataset, selectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startProcess(new CreateHistogramPlotsWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace PlotCommands
