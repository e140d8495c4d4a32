#include "recordframe.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// The size of the device of the outermost record being read in this thread. Asking a file its
// size costs a system call, and the readers check a count against it for every row and list.
// A random-access device is asked once per outermost record; a sequential one every time, for
// what it holds can grow.
struct DeviceSize
{
    const QIODevice *device = nullptr;
    qint64 size = 0;
    int depth = 0;
};

thread_local DeviceSize deviceSize;

class DeviceSizeScope
{
public:
    explicit DeviceSizeScope(const QIODevice *device)
    {
        if (deviceSize.depth++ == 0 || deviceSize.device != device) {
            deviceSize.device = device->isSequential() ? nullptr : device;
            deviceSize.size = deviceSize.device ? device->size() : 0;
        }
    }
    ~DeviceSizeScope()
    {
        if (--deviceSize.depth == 0)
            deviceSize.device = nullptr;
    }
    DeviceSizeScope(const DeviceSizeScope &) = delete;
    DeviceSizeScope &operator=(const DeviceSizeScope &) = delete;
};

bool hasMarkerForm(const QString &key)
{
    return key.startsWith(QLatin1Char('_'))
        && (key.endsWith(QLatin1String("_begin#"), Qt::CaseInsensitive)
            || key.endsWith(QLatin1String("_end#"), Qt::CaseInsensitive));
}

} // namespace

QString RecordFrame::beginMarker(const QString &recordName)
{
    return QLatin1Char('_') + recordName + QLatin1String("_begin#");
}

QString RecordFrame::endMarker(const QString &recordName)
{
    return QLatin1Char('_') + recordName + QLatin1String("_end#");
}

void RecordFrame::writeBegin(QDataStream &out, const QString &recordName)
{
    out << beginMarker(recordName);
}

void RecordFrame::writeEnd(QDataStream &out, const QString &recordName)
{
    out << endMarker(recordName);
}

RecordFrame::Result RecordFrame::read(QDataStream &in, const QString &recordName,
    const std::function<bool(const QString &key)> &readValue)
{
    QIODevice *device = in.device();
    if (!device || in.status() != QDataStream::Ok)
        return Absent;

    const DeviceSizeScope scope(device);
    const qint64 start = device->pos();
    QString marker;
    in >> marker;
    if (in.status() != QDataStream::Ok || marker != beginMarker(recordName)) {
        // Absent marker, or too few bytes for one: nothing of this record is here.
        in.resetStatus();
        device->seek(start);
        return Absent;
    }

    const QString end = endMarker(recordName);
    for (;;) {
        if (in.atEnd()) {
            in.setStatus(QDataStream::ReadPastEnd);
            return Damaged;
        }
        QString key;
        in >> key;
        if (in.status() != QDataStream::Ok)
            return Damaged;
        if (key == end)
            return Complete;
        // No key has the form of a marker: one here is a damaged end marker (the record would
        // read on into the next) or a nested record where no value holds one.
        if (hasMarkerForm(key)) {
            in.setStatus(QDataStream::ReadCorruptData);
            return Damaged;
        }
        readValue(key);
        if (in.status() != QDataStream::Ok)
            return Damaged;
    }
}

qint64 RecordFrame::bytesLeft(const QDataStream &in)
{
    const QIODevice *device = in.device();
    if (!device)
        return 0;
    const qint64 size = device == deviceSize.device ? deviceSize.size : device->size();
    return qMax<qint64>(0, size - device->pos());
}

bool RecordFrame::fits(QDataStream &in, quint64 count, qint64 bytesEach)
{
    const qint64 left = bytesLeft(in);
    if (bytesEach > 0 && count > quint64(left) / quint64(bytesEach)) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}
