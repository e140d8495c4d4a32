#ifndef PLOTCOMMANDRUN_H
#define PLOTCOMMANDRUN_H

#include "plotcommands.h"

#include <QDialog>
#include <QStatusBar>
#include <QString>

namespace PlotCommands {

// The body of a plot command on the current dataset: without one the message for 5000 ms;
// otherwise the dialog, run modally, and on acceptance its worker started.
template <typename Dialog, typename Worker>
bool runPlotCommand(QWidget *parent, QStatusBar *statusBar, const CurrentDataset &currentDataset,
    bool selectedOnly, const StartProcess &startProcess, const QString &noDatasetMessage,
    const QString &title, const QString &identifierForSettings)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        if (statusBar)
            statusBar->showMessage(noDatasetMessage, 5000);
        return false;
    }
    Dialog dialog(parent, title, identifierForSettings, dataset, selectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startProcess(new Worker(nullptr, dialog.parameters()));
    return true;
}

} // namespace PlotCommands

#endif // PLOTCOMMANDRUN_H
