/*
 * Feeds a file's bytes through a counting device to a caller's parsing function, and accepts the
 * result only when the parser, the stream status and the device position agree. The byte count can
 * be polled for progress while parsing runs. A separate static helper consumes the first string of
 * a device to tell which of several known markers it is.
 */
#include "recordfilereader.h"

#include "baseworkerclass.h"
#include "logtext.h"

#include <QDataStream>

bool RecordFileReader::read(BaseWorkerClass *worker, const QString &path,
    const QString &progressLabel, OpenFailureText openFailureText,
    const std::function<void()> &startTicks, const std::function<bool(QDataStream &in)> &readRecord)
{
    const QString quotedPath = LogText::quotedPath(path);
    d_file.setFileName(path);
    // The counting device buffers: a second buffer in the file would only copy twice.
    if (!d_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        QString text = QStringLiteral("could not open file ") + quotedPath;
        if (openFailureText == OpenFailureText::PathAndReason)
            text += QStringLiteral(" -> ") + d_file.errorString();
        emit worker->appendLogItem(LogListModel::Error, text);
        return false;
    }

    emit worker->startProgress(0, progressLabel, 0.0, double(d_file.size()));
    d_countingDevice.setDevice(&d_file);
    const bool deviceOpen = d_countingDevice.open(QIODevice::ReadOnly);
    startTicks();

    bool complete = false;
    // If the counting device did not open, readRecord is not called and complete stays false, so
    // this ends in the same message as a damaged record.
    if (deviceOpen) {
        QDataStream in(&d_countingDevice);
        const bool whole = readRecord(in);
        // A reader that found no begin marker leaves the device at the start.
        complete = whole && in.status() == QDataStream::Ok && d_countingDevice.pos() > 0;
    }
    // Closed before the outcome is judged, so a refused record does not leave the slot open. A
    // failed file open returned before the slot was started.
    emit worker->stopProgress(0);

    if (!complete) {
        emit worker->appendLogItem(LogListModel::Error,
            QStringLiteral("could not read file ") + quotedPath
                + QStringLiteral(" -> damaged or incomplete record"));
        return false;
    }
    return true;
}

qint64 RecordFileReader::bytesConsumed() const
{
    return d_countingDevice.bytesConsumed();
}

QString RecordFileReader::beginMarkerOf(QIODevice &device, const QStringList &markers)
{
    int longest = 0;
    for (const QString &marker : markers)
        longest = qMax(longest, marker.size());

    // A string as QDataStream stores it: a quint32 byte count, then UTF-16, big-endian.
    QDataStream in(&device);
    quint32 byteCount = 0;
    in >> byteCount;
    // With a longest marker of 10 characters, at most 20 bytes are accepted. An odd count cannot
    // be UTF-16, and that test also turns away the 0xFFFFFFFF QDataStream stores for a null
    // string.
    if (in.status() != QDataStream::Ok || byteCount % 2 != 0 || byteCount > quint32(longest) * 2)
        return QString();
    QByteArray bytes(int(byteCount), Qt::Uninitialized);
    if (in.readRawData(bytes.data(), bytes.size()) != bytes.size())
        return QString();
    QString text(bytes.size() / 2, Qt::Uninitialized);
    // The bytes 0x00 0x41 become 0x0041, 'A'. The uchar casts keep bytes from 0x80 up from being
    // sign-extended into the other half.
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(ushort(uchar(bytes.at(2 * i)) << 8 | uchar(bytes.at(2 * i + 1))));
    return markers.contains(text) ? text : QString();
}
