/*
 * Runs the gene set enrichment command: it fetches the current dataset, shows the dialog and, once
 * accepted, hands a new worker to startProcess. It returns true only in that last case.
 */
#include "analysiscommands.h"

#include "genesetenrichmentanalysisdialog.h"
#include "genesetenrichmentanalysisworkerclass.h"

#include <QStatusBar>

namespace AnalysisCommands {

bool geneSetEnrichmentAnalysis(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess)
{
    // Held here so that the dataset outlives the modal dialog.
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral(
                    "could not perform gene set enrichment analysis, no dataset selected"),
                5000);
        return false;
    }
    GeneSetEnrichmentAnalysisDialog dialog(parent,
        QStringLiteral("Perform gene set enrichment analysis"),
        QStringLiteral("geneSetEnrichmentAnalysisDialog"), dataset, showSelectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The parameters are read while the dialog, a local object, still exists.
    startProcess(new GeneSetEnrichmentAnalysisWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace AnalysisCommands
