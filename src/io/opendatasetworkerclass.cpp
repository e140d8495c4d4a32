#include "opendatasetworkerclass.h"

#include "annotations.h"
#include "basedataset.h"
#include "header.h"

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
    // The progress tick reads the counting device: stop it before the device and file go.
    stopProgressThread();
}

void OpenDatasetWorkerClass::updateFileProgress()
{
    emit updateProgress(0, double(d_countingDevice.bytesConsumed()));
}

void OpenDatasetWorkerClass::doWork()
{
    const QString &path = d_pathToFile;
    const QString quotedPath = QLatin1Char('"') + path + QLatin1Char('"');
    emit processStarted(QStringLiteral("Open dataset"));
    emit appendLogItem(LogListModel::Parameter, QStringLiteral("path to file: ") + quotedPath);

    d_file.setFileName(path);
    // The counting device buffers: a second buffer in the file would only copy twice.
    if (!d_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        emit appendLogItem(
            LogListModel::Error, QStringLiteral("could not open file ") + quotedPath);
        QThread::currentThread()->quit();
        return;
    }

    emit startProgress(0, QStringLiteral("Opening dataset"), 0.0, double(d_file.size()));
    d_countingDevice.setDevice(&d_file);
    const bool deviceOpen = d_countingDevice.open(QIODevice::ReadOnly);
    connect(d_progressTimer, &QTimer::timeout, this, &OpenDatasetWorkerClass::updateFileProgress,
        Qt::DirectConnection);
    d_progressThread.start(QThread::InheritPriority);

    auto dataset = std::make_unique<BaseDataset>(nullptr);
    bool complete = false;
    if (deviceOpen) {
        QDataStream in(&d_countingDevice);
        in >> *dataset;
        // A reader that found no begin marker leaves the device at the start.
        complete
            = in.status() == QDataStream::Ok && d_countingDevice.pos() > 0 && dataset->baseMatrix();
    }
    emit stopProgress(0);

    if (!complete) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("could not read file ") + quotedPath
                + QStringLiteral(" -> damaged or incomplete record"));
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

    const QString name = dataset->name();
    announceDataset(dataset.release());
    emit addToRecentlyOpenedFiles(name, path);
    QThread::currentThread()->quit();
}
