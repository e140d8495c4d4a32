/*
 * Serves reads from another device through a 64 KiB buffer and keeps count of the position
 * reached. setDevice() must come before open(), which rewinds the device and resets the buffer;
 * readData() and seek() then move d_position and publish it for bytesConsumed().
 */
#include "countingreaddevice.h"

#include <cstring>

namespace {
constexpr qint64 bufferSize = 64 * 1024;
}

CountingReadDevice::CountingReadDevice(QObject *parent)
    : QIODevice(parent)
{
}

CountingReadDevice::~CountingReadDevice() = default;

void CountingReadDevice::setDevice(QIODevice *device)
{
    d_device = device;
}

bool CountingReadDevice::open(OpenMode mode)
{
    if (!d_device || !d_device->isReadable() || d_device->isSequential()
        || (mode & (WriteOnly | Append | Truncate)))
        return false;
    if (!d_device->seek(0))
        return false;
    d_size = d_device->size();
    d_buffer.resize(int(bufferSize));
    d_bufferStart = 0;
    d_bufferLength = 0;
    d_position = 0;
    publish();
    // Text is dropped because line-end translation would make the bytes handed out differ from
    // those counted. Unbuffered keeps QIODevice from reading ahead of its caller.
    return QIODevice::open((mode & ~Text) | Unbuffered);
}

void CountingReadDevice::close()
{
    QIODevice::close();
    d_buffer.clear();
    // The published count is left alone, so bytesConsumed() still gives the last position after
    // closing.
    d_bufferStart = d_bufferLength = d_position = 0;
}

bool CountingReadDevice::isSequential() const
{
    return false;
}

qint64 CountingReadDevice::size() const
{
    return d_size;
}

bool CountingReadDevice::seek(qint64 position)
{
    if (!QIODevice::seek(position))
        return false;
    // The end of the buffer counts as inside. With start 100 and length 50, a seek to 150 keeps
    // the buffer, because the device already stands at 150 and the next read goes on from there.
    if (position < d_bufferStart || position > d_bufferStart + d_bufferLength) {
        if (!d_device->seek(position))
            return false;
        d_bufferStart = position;
        d_bufferLength = 0;
    }
    d_position = position;
    publish();
    return true;
}

qint64 CountingReadDevice::bytesConsumed() const
{
    return d_bytesConsumed.load(std::memory_order_relaxed);
}

qint64 CountingReadDevice::readData(char *data, qint64 maxSize)
{
    // Most reads are a few bytes that the buffer holds.
    if (d_bufferStart + d_bufferLength - d_position >= maxSize) {
        std::memcpy(data, d_buffer.constData() + (d_position - d_bufferStart), size_t(maxSize));
        d_position += maxSize;
        publish();
        return maxSize;
    }
    qint64 done = 0;
    bool failed = false;
    while (done < maxSize) {
        const qint64 available = d_bufferStart + d_bufferLength - d_position;
        if (available > 0) {
            const qint64 n = qMin(available, maxSize - done);
            std::memcpy(
                data + done, d_buffer.constData() + (d_position - d_bufferStart), size_t(n));
            d_position += n;
            done += n;
            continue;
        }
        // Buffer used up: the device stands at d_position.
        d_bufferStart = d_position;
        d_bufferLength = 0;
        if (maxSize - done >= bufferSize) {
            // Large reads skip the copy through the buffer.
            const qint64 n = d_device->read(data + done, maxSize - done);
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            d_position += n;
            d_bufferStart = d_position;
            done += n;
            continue;
        }
        const qint64 n = d_device->read(d_buffer.data(), bufferSize);
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        d_bufferLength = n;
    }
    publish();
    // An error after some bytes were copied still returns those bytes; -1 is for a failure with
    // nothing delivered, and 0 means the end of the data.
    return (done == 0 && failed) ? -1 : done;
}

qint64 CountingReadDevice::writeData(const char *, qint64)
{
    return -1;
}

void CountingReadDevice::publish()
{
    // Relaxed order is enough, since no other data is handed over along with the counter.
    d_bytesConsumed.store(d_position, std::memory_order_relaxed);
}
