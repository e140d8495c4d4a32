#ifndef DATASETCOMMAND_H
#define DATASETCOMMAND_H

#include "operationcommands.h"

#include <QDialog>
#include <QStatusBar>
#include <QString>

namespace OperationCommands {

// The body shared by the Data menu commands on the current dataset: without one, the message
// in the status bar for 5000 ms; otherwise the modal dialog on that dataset and, when it is
// accepted, a parentless worker made from its parameters. Returns whether a worker started.
template <typename Dialog, typename Worker>
bool runDatasetCommand(QWidget *parent, QStatusBar *statusBar, const QString &message,
    const QString &title, const QString &identifierForSettings,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        if (statusBar)
            statusBar->showMessage(message, 5000);
        return false;
    }
    Dialog dialog(parent, title, identifierForSettings, dataset, showSelectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startProcess(new Worker(nullptr, dialog.parameters()));
    return true;
}

} // namespace OperationCommands

#endif // DATASETCOMMAND_H
