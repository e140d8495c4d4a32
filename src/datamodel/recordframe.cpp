#include "recordframe.h"

#include <QDataStream>
#include <QIODevice>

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
    return qMax<qint64>(0, device->size() - device->pos());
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
