/*
 * Transposes the current dataset in place on a worker's thread. The command function stops with a
 * status message when no dataset is selected; otherwise it hands a new worker to the process
 * starter. The worker logs the dataset's name, puts the transposition between the begin and end
 * change signals, and finally quits its thread.
 */
#include "transposedatasetworkerclass.h"

#include "basedataset.h"
#include "importdelimitedtext.h"
#include "logtext.h"
#include "operationcommands.h"

#include <QStatusBar>
#include <QThread>

TransposeDatasetWorkerClass::TransposeDatasetWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

TransposeDatasetWorkerClass::~TransposeDatasetWorkerClass() = default;

void TransposeDatasetWorkerClass::doWork()
{
    BaseDataset &dataset = *d_parameters.baseDataset;
    emit processStarted(QStringLiteral("Transpose dataset"));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("dataset to transpose: ") + LogText::quoted(dataset.name()));
    emit startProgress(0, QStringLiteral("Transposing"), 0.0, 0.0);
    // Read once, so both change signals carry the same identifier.
    const QUuid uuid = dataset.universallyUniqueIdentifier();
    emit datasetBeginChange(uuid);
    dataset.transpose();
    emit datasetEndChange(uuid);
    emit stopProgress(0);
    QThread::currentThread()->quit();
}

namespace OperationCommands {

bool transpose(
    QStatusBar *statusBar, const CurrentDataset &currentDataset, const StartProcess &startProcess)
{
    TransposeDatasetWorkerClass::Parameters parameters;
    parameters.baseDataset = currentDataset();
    if (!parameters.baseDataset) {
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral("could not transpose, no dataset selected"), 5000);
        return false;
    }
    // The worker copies these local parameters, so its shared pointer keeps the dataset alive
    // after this function returns.
    startProcess(new TransposeDatasetWorkerClass(nullptr, &parameters));
    return true;
}

} // namespace OperationCommands
