#include "recordreadahead.h"

#include "elementtraits.h"
#include "recordframe.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

// Small enough to stay in the cache, large enough that the device is asked rarely.
constexpr int blockBytes = 64 * 1024;

// The most UTF-16 code units a QString can hold, with room for its header.
constexpr qint64 longestString = (qint64(std::numeric_limits<int>::max()) - 64) / 2;

// Of the exact size, reusing the string's storage when it is its own and large enough.
void resizeExactly(QString &value, int length)
{
    if (value.isDetached() && value.capacity() >= length)
        value.resize(length);
    else
        value = QString(length, Qt::Uninitialized);
}

} // namespace

RecordReadAhead::RecordReadAhead(QDataStream &in)
    : d_in(in)
    , d_device(in.device())
{
    d_direct = !d_device || d_device->isSequential() || in.version() == QDataStream::Qt_1_0
        || in.status() != QDataStream::Ok;
    if (d_direct)
        return;
    d_swap = ElementBlocks::swapped(in);
    d_deviceLeft = RecordFrame::bytesLeft(in);
}

RecordReadAhead::~RecordReadAhead()
{
    if (d_direct || d_next == d_end)
        return;
    // Give back what was read ahead.
    if (!d_device->seek(d_device->pos() - (d_end - d_next)) && d_in.status() == QDataStream::Ok)
        d_in.setStatus(QDataStream::ReadCorruptData);
}

qint64 RecordReadAhead::bytesLeft() const
{
    return (d_end - d_next) + d_deviceLeft;
}

bool RecordReadAhead::ensure(int bytes)
{
    const int kept = d_end - d_next;
    if (kept >= bytes)
        return true;
    if (d_buffer.isEmpty())
        d_buffer.resize(blockBytes);
    if (kept > 0 && d_next > 0)
        std::memmove(d_buffer.data(), d_buffer.constData() + d_next, size_t(kept));
    d_next = 0;
    d_end = kept;
    // The device's size bounds the read ahead, never the read of what is needed now.
    const qint64 wanted = qMax<qint64>(bytes - kept, qMin<qint64>(blockBytes - kept, d_deviceLeft));
    const qint64 got = d_device->read(d_buffer.data() + kept, wanted);
    if (got > 0) {
        d_end += int(got);
        d_deviceLeft = qMax<qint64>(0, d_deviceLeft - got);
    }
    if (d_end < bytes) {
        d_in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    return true;
}

template <typename T> bool RecordReadAhead::readInteger(T &value)
{
    if (d_direct) {
        d_in >> value;
        return d_in.status() == QDataStream::Ok;
    }
    if (!ensure(int(sizeof(T)))) {
        value = 0;
        return false;
    }
    std::memcpy(&value, d_buffer.constData() + d_next, sizeof(T));
    if (d_swap)
        value = qbswap(value);
    d_next += int(sizeof(T));
    return true;
}

bool RecordReadAhead::read(quint32 &value)
{
    return readInteger(value);
}

bool RecordReadAhead::read(int &value)
{
    return readInteger(value);
}

bool RecordReadAhead::read(bool &value)
{
    // As QDataStream reads a bool: any byte but 0 is true.
    qint8 byte = 0;
    const bool read = readInteger(byte);
    value = byte != 0;
    return read;
}

bool RecordReadAhead::read(QString &value)
{
    if (d_direct) {
        d_in >> value;
        return d_in.status() == QDataStream::Ok;
    }
    quint32 bytes = 0;
    if (!readInteger(bytes)) {
        value.clear();
        return false;
    }
    if (bytes == 0xFFFFFFFFu) {
        value = QString();
        return true;
    }
    if (bytes == 0) {
        // Empty, not null; no allocation.
        value = QString(QLatin1String(""));
        return true;
    }
    if (bytes % 2 != 0) {
        value.clear();
        d_in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    if (bytes > quint64(bytesLeft())) {
        value.clear();
        d_in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    // Only a file of gigabytes holds one; QString cannot.
    if (bytes / 2 > quint64(longestString)) {
        value.clear();
        d_in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    const int length = int(bytes / 2);
    if (bytes > quint32(blockBytes))
        return readLongString(value, length);
    if (!ensure(int(bytes))) {
        value.clear();
        return false;
    }
    resizeExactly(value, length);
    ElementBlocks::decodeRaw<2>(d_in, d_buffer.constData() + d_next, value.data(), length);
    d_next += int(bytes);
    return true;
}

// Longer than a block: what the buffer holds, then the rest straight from the device.
bool RecordReadAhead::readLongString(QString &value, int length)
{
    resizeExactly(value, length);
    char *target = reinterpret_cast<char *>(value.data());
    const qint64 bytes = qint64(length) * 2;
    const qint64 buffered = qMin<qint64>(d_end - d_next, bytes);
    std::memcpy(target, d_buffer.constData() + d_next, size_t(buffered));
    d_next += int(buffered);
    const qint64 rest = bytes - buffered;
    const qint64 got = rest > 0 ? d_device->read(target + buffered, rest) : 0;
    if (got > 0)
        d_deviceLeft = qMax<qint64>(0, d_deviceLeft - got);
    if (got != rest) {
        value.clear();
        d_in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    if (d_swap)
        ElementBlocks::swapInPlace<2>(target, length);
    return true;
}

bool RecordReadAhead::fits(quint64 count, qint64 bytesEach)
{
    if (d_direct)
        return RecordFrame::fits(d_in, count, bytesEach);
    if (bytesEach > 0 && count > quint64(bytesLeft()) / quint64(bytesEach)) {
        d_in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}
