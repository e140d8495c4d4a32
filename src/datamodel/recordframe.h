#ifndef RECORDFRAME_H
#define RECORDFRAME_H

#include <QString>

#include <functional>

class QDataStream;

// The frame every record of a project or dataset file shares: the begin marker
// "_<Name>_begin#", then pairs of a key and its value, then the end marker "_<Name>_end#".
//
// Writing:
//     RecordFrame::writeBegin(out, "Header");
//     out << QString("d_identifiers") << d->d_identifiers;
//     ...
//     RecordFrame::writeEnd(out, "Header");
//
// Reading: RecordFrame::read probes the begin marker and loops over the keys, calling readValue
// once per key met (in stream order). readValue reads the value of a key it knows and returns
// true; for any other key it reads nothing and returns false, so that the unknown key is
// passed over alone and the next key is read from the bytes that follow. A key of the form of a
// begin or end marker (in any case) that is not the record's own end marker is damage. readValue
// reads into locals, guards every stored count with fits() before reserving, and may set the stream
// status itself (ReadCorruptData) when a value is inconsistent. The caller commits the locals
// only when read returns Complete; any other result leaves the object as it was.
//
//     QStringList identifiers = d->d_identifiers;
//     const RecordFrame::Result result = RecordFrame::read(in, "Header",
//             [&](const QString &key) {
//                 if (key == QLatin1String("d_identifiers")) {
//                     in >> identifiers;
//                     return true;
//                 }
//                 return false;
//             });
//     if (result == RecordFrame::Complete)
//         d->d_identifiers = identifiers;
class RecordFrame
{
public:
    enum Result {
        // No begin marker (or a stream too short for one): the device is back at the position
        // it had, the status is unchanged and nothing was read.
        Absent,
        // The end marker was read and the status is Ok.
        Complete,
        // The stream ended before the end marker (status ReadPastEnd), or a value failed to
        // read or was refused (status not Ok).
        Damaged
    };

    static QString beginMarker(const QString &recordName);
    static QString endMarker(const QString &recordName);

    static void writeBegin(QDataStream &out, const QString &recordName);
    static void writeEnd(QDataStream &out, const QString &recordName);

    static Result read(QDataStream &in, const QString &recordName,
        const std::function<bool(const QString &key)> &readValue);

    // Bytes between the device's position and its end (0 without a device).
    static qint64 bytesLeft(const QDataStream &in);

    // Whether count values of at least bytesEach bytes can still follow; when they cannot, the
    // status becomes ReadCorruptData and false is returned, so that no stored count is ever
    // reserved before the data are known to be there.
    static bool fits(QDataStream &in, quint64 count, qint64 bytesEach);
};

#endif // RECORDFRAME_H
