/*
 * Logs the path and the project's name, streams the project through RecordFileSaver, and then ends
 * the event loop of the worker's thread.
 */
#include "saveprojectworkerclass.h"

#include "logtext.h"
#include "project.h"
#include "recordfilesaver.h"

#include <QDataStream>
#include <QThread>

// The pointer must lead to a Parameters; it is copied, so the caller's struct need not outlive
// this constructor.
SaveProjectWorkerClass::SaveProjectWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

SaveProjectWorkerClass::~SaveProjectWorkerClass() = default;

void SaveProjectWorkerClass::doWork()
{
    const QString &path = d_parameters.pathToFile;
    const QSharedPointer<Project> project = d_parameters.project;
    emit processStarted(QStringLiteral("Save project"));
    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("path to file: \"") + path + QLatin1Char('"'));
    if (project) {
        emit appendLogItem(LogListModel::Parameter,
            QStringLiteral("project to save: ") + LogText::quoted(project->name()));
        RecordFileSaver::save(this, path, QStringLiteral("Saving project"),
            [&project](QDataStream &out) { out << *project; });
    }
    // Reached with a null project and after a failed save too.
    QThread::currentThread()->quit();
}
