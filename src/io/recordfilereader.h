#ifndef RECORDFILEREADER_H
#define RECORDFILEREADER_H

#include "countingreaddevice.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

class BaseWorkerClass;
class QDataStream;

// The file around a record being read: opened unbuffered under a counting device, so that a
// progress tick in another thread may report how far the reader has come. A damaged or
// incomplete record is refused whole.
class RecordFileReader
{
public:
    // Whether the failure to open the file is logged with the reason the system gave.
    enum class OpenFailureText { PathOnly, PathAndReason };

    // Opens the progress slot with the label over the file's size, calls startTicks once the
    // bytes consumed can be counted, and hands the stream to readRecord, which returns whether
    // what it read is whole. Logs the failure through the worker and returns false.
    bool read(BaseWorkerClass *worker, const QString &path, const QString &progressLabel,
        OpenFailureText openFailureText, const std::function<void()> &startTicks,
        const std::function<bool(QDataStream &in)> &readRecord);

    // Safe from any thread.
    qint64 bytesConsumed() const;

    // The one of the markers the device's first string is, or an empty string. Reads no more
    // than the longest marker: a stored length beyond it means the file is none of them, so a
    // damaged file that claims a string of gigabytes is never read whole.
    static QString beginMarkerOf(QIODevice &device, const QStringList &markers);

private:
    QFile d_file;
    CountingReadDevice d_countingDevice;
};

#endif // RECORDFILEREADER_H
