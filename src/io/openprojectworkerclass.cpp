/*
 * Loads a whole project from a file, logs its name and the size of each dataset, and hands it on.
 * The reading is driven by d_reader, which gets one callback to start the progress ticks and one
 * to stream the project. Until announceProject takes it, the project belongs to a unique_ptr, so a
 * failed read leaves nothing behind. Both outcomes end by telling the thread to quit.
 */
#include "openprojectworkerclass.h"

#include "basedataset.h"
#include "header.h"
#include "logtext.h"
#include "project.h"

#include <QDataStream>
#include <QThread>

#include <memory>

OpenProjectWorkerClass::OpenProjectWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_pathToFile(*static_cast<QString *>(parameters))
{
}

OpenProjectWorkerClass::~OpenProjectWorkerClass()
{
    // The progress tick reads the counting device: stop it before the reader goes.
    stopProgressThread();
}

void OpenProjectWorkerClass::updateFileProgress()
{
    // The count comes from the reader, not from the project, so a tick does not touch the object
    // being filled.
    emit updateProgress(0, double(d_reader.bytesConsumed()));
}

void OpenProjectWorkerClass::doWork()
{
    const QString &path = d_pathToFile;
    const QString quotedPath = LogText::quotedPath(path);
    emit processStarted(QStringLiteral("Open project"));
    emit appendLogItem(LogListModel::Parameter, QStringLiteral("path to file: ") + quotedPath);

    auto project = std::make_unique<Project>(nullptr);
    const bool read = d_reader.read(
        this, path, QStringLiteral("Opening project"),
        RecordFileReader::OpenFailureText::PathAndReason,
        [this] {
            // The slot has to run directly in the timer's thread: while doWork is busy reading, a
            // queued call to this object would not be delivered.
            connect(d_progressTimer, &QTimer::timeout, this,
                &OpenProjectWorkerClass::updateFileProgress, Qt::DirectConnection);
            startProgressThread();
        },
        [&project](QDataStream &in) {
            in >> *project;
            // This callback sets no condition of its own on the content: a project without
            // datasets is accepted, and the loop below then logs nothing.
            return true;
        });
    if (!read) {
        QThread::currentThread()->quit();
        return;
    }

    emit appendLogItem(
        LogListModel::Message, QStringLiteral("project name: ") + LogText::quoted(project->name()));
    const int numberOfDatasets = project->numberOfDatasets();
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("number of datasets present: ") + QString::number(numberOfDatasets));
    for (int i = 0; i < numberOfDatasets; ++i) {
        // The shared pointer keeps the dataset alive while its lines are written.
        const QSharedPointer<BaseDataset> dataset = project->baseDatasetAt(i);
        const QString quotedName = LogText::quoted(dataset->name());
        // Numbers in the log start at 1, so index 0 appears as "dataset 1".
        emit appendLogItem(LogListModel::Message,
            QStringLiteral("dataset ") + QString::number(i + 1) + QStringLiteral(": ")
                + quotedName);
        emit appendLogItem(LogListModel::Message,
            quotedName + QStringLiteral(" -> number of rows: ")
                + QString::number(dataset->header(BaseMatrix::row).count(false)));
        emit appendLogItem(LogListModel::Message,
            quotedName + QStringLiteral(" -> number of columns: ")
                + QString::number(dataset->header(BaseMatrix::column).count(false)));
    }

    // Taken before release, since the project may not be used here once it is handed over.
    const QString name = project->name();
    announceProject(project.release());
    emit addToRecentlyOpenedFiles(name, path);
    QThread::currentThread()->quit();
}
