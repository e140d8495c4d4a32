/*
 * Logs the path and the dataset's name, streams the dataset through RecordFileSaver, and then ends
 * the event loop of the worker's thread.
 */
#include "savedatasetworkerclass.h"

#include "basedataset.h"
#include "logtext.h"
#include "recordfilesaver.h"

#include <QDataStream>
#include <QThread>

// The pointer must lead to a Parameters; it is copied, so the caller's struct need not outlive
// this constructor.
SaveDatasetWorkerClass::SaveDatasetWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

SaveDatasetWorkerClass::~SaveDatasetWorkerClass() = default;

void SaveDatasetWorkerClass::doWork()
{
    const QString &path = d_parameters.pathToFile;
    const QSharedPointer<BaseDataset> dataset = d_parameters.dataset;
    emit processStarted(QStringLiteral("Save dataset"));
    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("path to file: \"") + path + QLatin1Char('"'));
    if (dataset) {
        emit appendLogItem(LogListModel::Parameter,
            QStringLiteral("dataset to save: ") + LogText::quoted(dataset->name()));
        RecordFileSaver::save(this, path, QStringLiteral("Saving dataset"),
            [&dataset](QDataStream &out) { out << *dataset; });
    }
    // Reached with a null dataset and after a failed save too.
    QThread::currentThread()->quit();
}
