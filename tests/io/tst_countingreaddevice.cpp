/*
 * Checks a read-only device wrapped around another one: after each read or seek, its position, its
 * count of consumed bytes and its end flag must agree with a position the test keeps by itself.
 * The scripted steps run over a patterned buffer whose bytes reveal the offset they were read
 * from. Two further tests cover a stream that runs out in the middle of a value and the open calls
 * that must fail.
 */
#include "countingreaddevice.h"

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

namespace {

// Byte i of the fixture is i mod 251, so every read can be checked by position alone.
QByteArray fixture(int size)
{
    QByteArray bytes(size, '\0');
    // 65536 mod 251 is 25, so bytes served from one 64 KiB buffer too early or too late differ
    // from the expected ones.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

bool matchesPosition(const QByteArray &read, qint64 from)
{
    // An empty read passes, so the caller has to check the size first.
    for (int i = 0; i < read.size(); ++i)
        if (uchar(read.at(i)) != uchar((from + i) % 251))
            return false;
    return true;
}

} // namespace

class TestCountingReadDevice : public QObject
{
    Q_OBJECT

private slots:
    void readsAndSeeks_data();
    void readsAndSeeks();
    void streamPastEnd();
    void refusesWriting();
};

void TestCountingReadDevice::readsAndSeeks_data()
{
    // Steps "r<n>" read n bytes, "s<p>" seeks to p; the buffer holds 64 KiB.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("small reads") << QStringList { "r4", "r8", "r1" };
    // The second read covers bytes 65530 to 65549 and so crosses offset 65536.
    QTest::newRow("across the buffer end") << QStringList { "r65530", "r20" };
    QTest::newRow("one read larger than the buffer") << QStringList { "r3", "r150000" };
    QTest::newRow("back within the buffer") << QStringList { "r100", "s10", "r5" };
    QTest::newRow("back before the buffer") << QStringList { "r140000", "s5", "r70000" };
    QTest::newRow("forward past the buffer") << QStringList { "r2", "s190000", "r20000" };
    QTest::newRow("read at the end") << QStringList { "s200000", "r10" };
}

void TestCountingReadDevice::readsAndSeeks()
{
    QFETCH(QStringList, steps);
    const int size = 200000;
    QByteArray bytes = fixture(size);
    QBuffer inner(&bytes);
    QVERIFY(inner.open(QIODevice::ReadOnly));
    CountingReadDevice device;
    device.setDevice(&inner);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.size(), qint64(size));
    QVERIFY(!device.isSequential());

    qint64 position = 0;
    for (const QString &step : steps) {
        const qint64 n = step.mid(1).toLongLong();
        if (step.startsWith('s')) {
            QVERIFY(device.seek(n));
            position = n;
        } else {
            const QByteArray read = device.read(n);
            // A read is cut short only by the end: at 200000, "r10" must give 0 bytes.
            const qint64 expected = qMin<qint64>(n, size - position);
            QCOMPARE(qint64(read.size()), expected);
            QVERIFY2(matchesPosition(read, position), qPrintable(step));
            position += expected;
        }
        QCOMPARE(device.pos(), position);
        // The count follows the position instead of adding up the reads: after "r100" and "s10" it
        // must be 10.
        QCOMPARE(device.bytesConsumed(), position);
        QCOMPARE(device.atEnd(), position == size);
    }
}

void TestCountingReadDevice::streamPastEnd()
{
    // The length is given because the literal holds zero bytes. QDataStream reads big-endian by
    // default, so the first four bytes make 7 and one is left for the second value.
    QByteArray bytes("\x00\x00\x00\x07\x00", 5);
    QBuffer inner(&bytes);
    QVERIFY(inner.open(QIODevice::ReadOnly));
    CountingReadDevice device;
    device.setDevice(&inner);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QDataStream in(&device);
    qint32 first = 0;
    qint32 second = 0;
    in >> first >> second;
    QCOMPARE(first, 7);
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    // The lone fifth byte counts as consumed although it gave no value.
    QCOMPARE(device.bytesConsumed(), qint64(5));
}

void TestCountingReadDevice::refusesWriting()
{
    QByteArray bytes("abc");
    QBuffer inner(&bytes);
    QVERIFY(inner.open(QIODevice::ReadOnly));
    CountingReadDevice device;
    device.setDevice(&inner);
    QVERIFY(!device.open(QIODevice::ReadWrite));
    QVERIFY(!device.isOpen());
    // Without an inner device even read-only opening must fail.
    CountingReadDevice withoutDevice;
    QVERIFY(!withoutDevice.open(QIODevice::ReadOnly));
}

QTEST_MAIN(TestCountingReadDevice)
#include "tst_countingreaddevice.moc"
