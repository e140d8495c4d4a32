#ifndef RECORDREADAHEAD_H
#define RECORDREADAHEAD_H

#include <QByteArray>
#include <QDataStream>
#include <QString>

class QIODevice;

// Decodes the values of one record entry from blocks read ahead from the device, where the
// stream would make a device call for every value: the header of 20,000 identifiers holds some
// 250,000 of them. When it goes, the device is set back to just after the last byte decoded, so
// the bytes consumed, the values and the stream status are those of reading value by value with
// QDataStream. Over a sequential device, or a stream of version 1 (which stores strings
// otherwise), every value is read through the stream itself.
class RecordReadAhead
{
public:
    explicit RecordReadAhead(QDataStream &in);
    ~RecordReadAhead();
    RecordReadAhead(const RecordReadAhead &) = delete;
    RecordReadAhead &operator=(const RecordReadAhead &) = delete;

    // Each returns false, with the stream status set, when the value cannot be read.
    bool read(quint32 &value);
    bool read(int &value);
    bool read(bool &value);
    // Into the string's own storage when that is unshared and large enough, else into one new
    // allocation of the stored length, checked against the bytes left first.
    bool read(QString &value);

    // Whether count values of at least bytesEach bytes can still follow; when they cannot, the
    // status becomes ReadCorruptData (as RecordFrame::fits).
    bool fits(quint64 count, qint64 bytesEach);

private:
    qint64 bytesLeft() const;
    // Whether the buffer holds at least bytes undecoded bytes, reading ahead when it does not;
    // bytes is at most the block size.
    bool ensure(int bytes);
    template <typename T> bool readInteger(T &value);
    bool readLongString(QString &value, int length);

    QDataStream &d_in;
    QIODevice *d_device = nullptr;
    bool d_direct = true;
    bool d_swap = false;
    // What the device holds beyond the bytes read into the buffer.
    qint64 d_deviceLeft = 0;
    QByteArray d_buffer;
    // The undecoded bytes are [d_next, d_end) of the buffer.
    int d_next = 0;
    int d_end = 0;
};

#endif // RECORDREADAHEAD_H
