#ifndef COUNTINGREADDEVICE_H
#define COUNTINGREADDEVICE_H

#include <QByteArray>
#include <QIODevice>

#include <atomic>

// A read-only, random-access device over another one that publishes how many bytes the reader
// has consumed in an atomic, so that another thread may report progress without touching the
// file. It buffers itself and opens unbuffered, so that the reader's position is exact.
class CountingReadDevice : public QIODevice
{
    Q_OBJECT

public:
    explicit CountingReadDevice(QObject *parent = nullptr);
    ~CountingReadDevice() override;

    // The device must be open for reading and stay so while this one is open.
    void setDevice(QIODevice *device);

    // Opens for reading only, over the set device's current size.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override;
    qint64 size() const override;
    bool seek(qint64 position) override;

    // Safe from any thread.
    qint64 bytesConsumed() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    void publish();

    QIODevice *d_device = nullptr;
    qint64 d_size = 0;
    QByteArray d_buffer;
    // The buffer holds the bytes [d_bufferStart, d_bufferStart + d_bufferLength) of the device,
    // and the next byte handed out is at d_position.
    qint64 d_bufferStart = 0;
    qint64 d_bufferLength = 0;
    qint64 d_position = 0;
    std::atomic<qint64> d_bytesConsumed { 0 };
};

#endif // COUNTINGREADDEVICE_H
