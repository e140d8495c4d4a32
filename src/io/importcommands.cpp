/*
 * Runs the import commands: each shows its dialog, and on acceptance builds a worker from the
 * dialog's parameters and passes it to startProcess. The return value tells whether that point was
 * reached. The dialogs live on the stack and own their parameters, which works because the workers
 * copy them when constructed.
 */
#include "importcommands.h"

#include "importannotationsdialog.h"
#include "importannotationsworkerclass.h"
#include "importdatasetfromsinglefiledialog.h"
#include "importdatasetfromsinglefileworkerclass.h"

#include <QStatusBar>

namespace ImportCommands {

bool importDataMatrixFromSingleFile(QWidget *parent, const StartProcess &startProcess)
{
    ImportDatasetFromSingleFileDialog dialog(parent,
        QStringLiteral("Import dataset from single file"),
        QStringLiteral("importDatasetFromSingleFileDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Created without a parent, since a QObject that has one cannot be moved to another thread.
    startProcess(new ImportDatasetFromSingleFileWorkerClass(nullptr, dialog.parameters()));
    return true;
}

bool importAnnotations(QWidget *parent, QStatusBar *statusBar, BaseMatrix::Orientation orientation,
    const CurrentDataset &currentDataset, const StartProcess &startProcess)
{
    const bool row = orientation == BaseMatrix::row;
    const QString message = row
        ? QStringLiteral("could not import row annotations, no dataset selected")
        : QStringLiteral("could not import column annotations, no dataset selected");
    // Shared by both checks of the dataset; without a status bar the command is refused silently.
    const auto refuse = [&]() {
        if (statusBar)
            statusBar->showMessage(message, 5000);
        return false;
    };
    // Asked before the dialog opens, so that nobody fills it in for nothing.
    if (!currentDataset())
        return refuse();

    ImportAnnotationsDialog dialog(parent,
        row ? QStringLiteral("Import row annotations")
            : QStringLiteral("Import column annotations"),
        row ? QStringLiteral("importRowAnnotationsDialog")
            : QStringLiteral("importColumnAnnotationsDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // This is the dialog's own block, completed in place; both fields must be set before the
    // worker is constructed, as it copies them then.
    auto *parameters = static_cast<ImportAnnotationsWorkerClass::Parameters *>(dialog.parameters());
    parameters->orientation = orientation;
    // Asked again: a command that ended while the dialog was open may have changed the choice.
    parameters->dataset = currentDataset();
    if (!parameters->dataset)
        return refuse();
    startProcess(new ImportAnnotationsWorkerClass(nullptr, parameters));
    return true;
}

} // namespace ImportCommands
