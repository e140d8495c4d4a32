/*
 * Reads one value at a time and takes success from the stream status, so an error already on the
 * stream makes a read fail too. The variant reader looks at the stored type id, goes back and lets
 * Qt decode the whole value.
 */
#include "recordvalues.h"

#include <QIODevice>

bool RecordValues::read(QDataStream &in, QString &value)
{
    in >> value;
    return in.status() == QDataStream::Ok;
}

bool RecordValues::read(QDataStream &in, int &value)
{
    in >> value;
    return in.status() == QDataStream::Ok;
}

bool RecordValues::read(QDataStream &in, bool &value)
{
    in >> value;
    return in.status() == QDataStream::Ok;
}

bool RecordValues::read(QDataStream &in, QVariant &value)
{
    QIODevice *device = in.device();
    if (!device)
        return false;
    const qint64 start = device->pos();
    quint32 type = 0;
    in >> type;
    if (in.status() != QDataStream::Ok)
        return false;
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        break;
    default:
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // Qt's variant reader expects the type id again; a device that cannot go back to it ends as
    // ReadCorruptData.
    if (!device->seek(start)) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // A local, so that a failed read leaves the caller's value alone.
    QVariant result;
    in >> result;
    if (in.status() != QDataStream::Ok)
        return false;
    value = result;
    return true;
}
