#include "recordfilesaver.h"

#include "baseworkerclass.h"
#include "io/exporttofilefunctions.h"

#include <QDataStream>
#include <QSaveFile>

bool RecordFileSaver::save(BaseWorkerClass *worker, const QString &path,
    const QString &progressLabel, const std::function<void(QDataStream &out)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        emit worker->appendLogItem(LogListModel::Error,
            QStringLiteral("could not open file \"") + path + QLatin1Char('"'));
        return false;
    }

    emit worker->startProgress(0, progressLabel, 0.0, 0.0);
    QDataStream out(&file);
    write(out);
    // A stream that failed to write is never committed: the old file stays as it was.
    QString errorMessage;
    if (!ExportToFileFunctions::commitWholeFile(
            file, out.status() == QDataStream::Ok, errorMessage)) {
        emit worker->appendLogItem(LogListModel::Error, errorMessage);
        return false;
    }
    emit worker->stopProgress(0);
    return true;
}
