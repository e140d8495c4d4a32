/*
 * Asks for the settings of an independent component analysis on the current dataset in a modal
 * dialog and, once they are accepted, hands a worker built from them to the caller's startProcess.
 */
#include "analysiscommands.h"

#include "independentcomponentanalysisdialog.h"
#include "independentcomponentanalysisworkerclass.h"

#include <QStatusBar>

namespace AnalysisCommands {

bool independentComponentAnalysis(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        // The status bar may be null; the refusal is then reported by the return value alone.
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral(
                    "could not perform independent componenet analysis, no dataset selected"),
                5000);
        return false;
    }
    IndependentComponentAnalysisDialog dialog(parent,
        QStringLiteral("Independent component analysis"),
        QStringLiteral("independentComponentAnalysisDialog"), dataset, selectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startProcess(new IndependentComponentAnalysisWorkerClass(nullptr, dialog.parameters()));
    // True tells that a worker was handed over, not how the analysis ended.
    return true;
}

} // namespace AnalysisCommands
