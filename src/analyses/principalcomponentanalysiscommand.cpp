/*
 * Asks for the settings of a principal component analysis in a modal dialog and hands a new worker
 * to the caller's startProcess. It returns true only after that hand-over, and false without a
 * dataset or when the dialog is not accepted.
 */
#include "analysiscommands.h"

#include "principalcomponentanalysisdialog.h"
#include "principalcomponentanalysisworkerclass.h"

#include <QStatusBar>

namespace AnalysisCommands {

bool principalComponentAnalysis(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        // The status bar is optional; the message disappears after 5000 milliseconds.
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral(
                    "could not perform principal componenet analysis, no dataset selected"),
                5000);
        return false;
    }
    PrincipalComponentAnalysisDialog dialog(parent, QStringLiteral("Principal component analysis"),
        QStringLiteral("principalComponentAnalysisDialog"), dataset, selectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startProcess(new PrincipalComponentAnalysisWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace AnalysisCommands
