#ifndef RECORDFILESAVER_H
#define RECORDFILESAVER_H

#include <QString>

#include <functional>

class BaseWorkerClass;
class QDataStream;

// The file around a saved record: written aside and put in place only when every byte was
// written, so that a failed save never destroys the file it was to replace.
class RecordFileSaver
{
public:
    // Logs the failure through the worker and returns false; on success the progress slot
    // opened with the label is closed again.
    static bool save(BaseWorkerClass *worker, const QString &path, const QString &progressLabel,
        const std::function<void(QDataStream &out)> &write);
};

#endif // RECORDFILESAVER_H
