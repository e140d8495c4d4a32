/*
 * Shows the dialog modally and, once accepted, passes a new worker to the caller's startProcess;
 * cancelling returns false.
 */
#include "analysiscommands.h"

#include "calculatedistancematrixdialog.h"
#include "calculatedistancematrixworkerclass.h"

namespace AnalysisCommands {

bool calculateDistanceMatrix(
    QWidget *parent, const ProjectListModel *projectListModel, const StartProcess &startProcess)
{
    CalculateDistanceMatrixDialog dialog(parent, QStringLiteral("Calculate distance matrix"),
        QStringLiteral("calculateDistanceMatrixDialog"), projectListModel);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Built while the dialog still exists, because its destructor deletes the parameter record.
    startProcess(new CalculateDistanceMatrixWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace AnalysisCommands
