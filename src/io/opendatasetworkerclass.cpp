/*
 * Loads one dataset from a file and then ends the thread it runs in. The reader gets two callbacks
 * from doWork: one starts the progress ticks, the other streams the record into the dataset. After
 * a successful read the sizes are logged and the dataset is passed on through announceDataset;
 * after a failed one it is destroyed with its unique_ptr.
 */
#include "opendatasetworkerclass.h"

#include "annotations.h"
#include "basedataset.h"
#include "header.h"
#include "logtext.h"

#include <QDataStream>
#include <QThread>

#include <memory>

OpenDatasetWorkerClass::OpenDatasetWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_pathToFile(*static_cast<QString *>(parameters))
{
}

OpenDatasetWorkerClass::~OpenDatasetWorkerClass()
{
    // The progress tick reads the counting device: stop it before the reader goes.
    stopProgressThread();
}

void OpenDatasetWorkerClass::updateFileProgress()
{
    emit updateProgress(0, double(d_reader.bytesConsumed()));
}

void OpenDatasetWorkerClass::doWork()
{
    const QString &path = d_pathToFile;
    const QString quotedPath = LogText::quotedPath(path);
    emit processStarted(QStringLiteral("Open dataset"));
    emit appendLogItem(LogListModel::Parameter, QStringLiteral("path to file: ") + quotedPath);

    auto dataset = std::make_unique<BaseDataset>(nullptr);
    const bool read = d_reader.read(
        this, path, QStringLiteral("Opening dataset"), RecordFileReader::OpenFailureText::PathOnly,
        [this] {
            // A direct connection runs the slot in the thread where the timer fires; a queued one
            // would wait until doWork had returned.
            connect(d_progressTimer, &QTimer::timeout, this,
                &OpenDatasetWorkerClass::updateFileProgress, Qt::DirectConnection);
            startProgressThread();
        },
        [&dataset](QDataStream &in) {
            in >> *dataset;
            // A dataset without a matrix counts as a failed read and never reaches the logging
            // below.
            return dataset->baseMatrix() != nullptr;
        });
    if (!read) {
        // The event loop has to be told to quit on this path as well, or the thread would go on
        // running.
        QThread::currentThread()->quit();
        return;
    }

    auto count = [](const char *text, int number) {
        return QLatin1String(text) + QString::number(number);
    };
    emit appendLogItem(LogListModel::Message,
        count("number of rows: ", dataset->header(BaseMatrix::row).count(false)));
    emit appendLogItem(LogListModel::Message,
        count("number of columns: ", dataset->header(BaseMatrix::column).count(false)));
    emit appendLogItem(LogListModel::Message,
        count("number row annotation labels: ",
            dataset->annotations(BaseMatrix::row).labels().size()));
    emit appendLogItem(LogListModel::Message,
        count("number column annotation labels: ",
            dataset->annotations(BaseMatrix::column).labels().size()));

    // The name is copied first, because after release this method no longer owns the dataset and
    // must not touch it.
    const QString name = dataset->name();
    announceDataset(dataset.release());
    emit addToRecentlyOpenedFiles(name, path);
    QThread::currentThread()->quit();
}
