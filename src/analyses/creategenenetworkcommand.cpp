/*
 * Asks for gene network settings in a modal dialog and hands a new worker with them to
 * startProcess. Returns true only after that hand-over, and false without a dataset or when the
 * dialog is not accepted.
 */
#include "analysiscommands.h"

#include "creategenenetworkdialog.h"
#include "creategenenetworkworkerclass.h"

#include <QStatusBar>

namespace AnalysisCommands {

bool createGeneNetwork(QWidget *parent, QStatusBar *statusBar, const CurrentDataset &currentDataset,
    bool selectedOnly, const StartProcess &startProcess)
{
    // This shared pointer keeps the dataset alive while the dialog is open.
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral("could not construct gene network, no dataset selected"), 5000);
        return false;
    }
    CreateGeneNetworkDialog dialog(parent, QStringLiteral("Create gene network"),
        QStringLiteral("createGeneNetworkDialog"), dataset, selectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startProcess(new CreateGeneNetworkWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace AnalysisCommands
