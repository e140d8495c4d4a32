/*
 * Asks the user for the settings of a continuous samples comparison in a modal dialog and hands a
 * new worker to the startProcess callback. The return value tells whether a worker was handed
 * over: it is false when there is no dataset or the dialog is not accepted.
 */
#include "analysiscommands.h"

#include "basedataset.h"
#include "comparesamplescontinuousdialog.h"
#include "comparesamplesworkerclass.h"

#include <QStatusBar>

namespace AnalysisCommands {

bool compareSamplesContinuous(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess)
{
    if (!currentDataset()) {
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral(
                    "could not perform samples comparison (continuous), no dataset selected"),
                5000);
        return false;
    }

    CompareSamplesContinuousDialog dialog(parent, QStringLiteral("Compare samples (continuous)"),
        QStringLiteral("compareSamplesContinuousDialog"), currentDataset(), showSelectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // The dialog never writes the title; the second call refreshes every other field.
    static_cast<CompareSamplesWorkerClass::Parameters *>(dialog.parameters())->nameOfProcess
        = QStringLiteral("Samples comparison (continuous)");
    // The worker has to be built before returning, because the local dialog deletes its parameter
    // record when it goes out of scope.
    startProcess(new CompareSamplesWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace AnalysisCommands
