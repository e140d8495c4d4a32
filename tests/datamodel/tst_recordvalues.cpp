/*
 * Checks that RecordValues::read() takes from a QDataStream the same values QDataStream writes,
 * and not a byte more. Sound input is written by QDataStream itself and ends in a marker string,
 * which reads back whole only if the read before it stopped at the right byte. Damaged input is
 * put together by hand from counts and code units; it must leave the target untouched and a
 * fitting status on the stream.
 */
#include "recordvalues.h"

#include <QBuffer>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Bytes handed out once, front to back, as a pipe or a socket would.
class SequentialBytes : public QIODevice
{
public:
    explicit SequentialBytes(const QByteArray &bytes)
        : d_bytes(bytes)
    {
    }
    bool isSequential() const override
    {
        return true;
    }
    qint64 bytesAvailable() const override
    {
        // Bytes that QIODevice has already pulled into its own buffer lie behind d_offset though
        // the caller has not read them yet, so the base class's count is added; without it they
        // would be missing from the total.
        return d_bytes.size() - d_offset + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // QIODevice may ask for more than is left: at offset 8 of 10 bytes, a request for 100
        // copies 2, and at the end 0 is returned.
        const qint64 n = qMin<qint64>(maxSize, d_bytes.size() - d_offset);
        std::memcpy(data, d_bytes.constData() + d_offset, size_t(n));
        d_offset += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override
    {
        return -1;
    }

private:
    QByteArray d_bytes;
    qint64 d_offset = 0;
};

QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

QStringList numbered(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("id_%1").arg(i);
    return list;
}

// The value written as QDataStream writes it, followed by a marker string.
template <typename T> QByteArray written(const T &value, QDataStream::ByteOrder order, int version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(order);
    out.setVersion(version);
    // The marker goes out in the same byte order and version as the value, so a reader must set
    // both before its first read.
    out << value << QStringLiteral("after");
    return bytes;
}

// A string as stored (big-endian): the byte count, then the given code-unit bytes.
QByteArray storedString(quint32 byteCount, const QByteArray &units)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << byteCount;
    return bytes + units;
}

QByteArray storedCount(quint32 count)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << count;
    return bytes;
}

} // namespace

class TestRecordValues : public QObject
{
    Q_OBJECT

private slots:
    void stringLists_data();
    void stringLists();
    void otherContainers();
    void damagedStringLists_data();
    void damagedStringLists();
};

void TestRecordValues::stringLists_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("sequential");
    const int big = QDataStream::BigEndian;
    const int v19 = QDataStream::Qt_5_15;
    // A null text and an empty one are stored differently, and the emoji takes two UTF-16 code
    // units.
    const QStringList mixed { "a", QString(), QString(""), QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
        QString::fromUtf8("\xf0\x9f\x98\x80 surrogates"), "last" };
    QTest::newRow("empty list") << QStringList() << big << v19 << false;
    QTest::newRow("null, empty and non-Latin texts") << mixed << big << v19 << false;
    // 20,000 short texts span several read-ahead blocks, with texts cut at block ends.
    QTest::newRow("texts over many blocks") << numbered(20000) << big << v19 << false;
    QTest::newRow("a text longer than a block")
        << QStringList { "x", repeated("0123456789", 10000), "y" } << big << v19 << false;
    QTest::newRow("little-endian stream")
        << mixed << int(QDataStream::LittleEndian) << v19 << false;
    // A sequential device cannot seek back, so bytes taken beyond the value's end could not be
    // returned that way.
    QTest::newRow("sequential device") << numbered(3000) << big << v19 << true;
    // Version 1 stores a text as Latin-1 bytes.
    QTest::newRow("version 1 stream")
        << QStringList { "a", "bc" } << big << int(QDataStream::Qt_1_0) << false;
}

void TestRecordValues::stringLists()
{
    QFETCH(QStringList, list);
    QFETCH(int, order);
    QFETCH(int, version);
    QFETCH(bool, sequential);
    // QBuffer works on this array rather than on a copy, so bytes is declared before the device
    // and outlives it.
    QByteArray bytes = written(list, QDataStream::ByteOrder(order), version);
    std::unique_ptr<QIODevice> device;
    if (sequential)
        device.reset(new SequentialBytes(bytes));
    else
        device.reset(new QBuffer(&bytes));
    QVERIFY(device->open(QIODevice::ReadOnly));
    QDataStream in(device.get());
    in.setByteOrder(QDataStream::ByteOrder(order));
    in.setVersion(version);

    // The old entry shows that read() replaces the list's content; in the "empty list" row nothing
    // at all may be left.
    QStringList read { "stale" };
    QVERIFY(RecordValues::read(in, read));
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read, list);
    // QString's == holds a null and an empty text equal, so the comparison above cannot tell them
    // apart.
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(read.at(i).isNull(), list.at(i).isNull());
    // Exactly the value's bytes were consumed.
    QString after;
    in >> after;
    QCOMPARE(after, QStringLiteral("after"));
    QVERIFY(in.atEnd());
}

void TestRecordValues::otherContainers()
{
    const QList<int> ints { 0, -1, 2147483647, -2147483647 - 1, 42 };
    // Any byte but 0 reads as true, as QDataStream reads a bool.
    QByteArray flags = storedCount(4) + QByteArray::fromHex("00 01 02 ff");
    // Append starts behind the eight bytes already in flags; WriteOnly alone would start at byte 0
    // and overwrite them.
    QDataStream out(&flags, QIODevice::Append);
    out << ints << QSet<QString> { "p", "q", "r" }
        << QHash<QString, QList<int>> { { "a", { 0, 2 } }, { "b", { 1 } } }
        << QMap<int, QString> { { 0, "a" }, { 2, "a" } } << QStringLiteral("after");

    QDataStream in(flags);
    QList<bool> readFlags;
    QList<int> readInts;
    QSet<QString> readSet;
    QHash<QString, QList<int>> readHash;
    QMap<int, QString> readMap;
    QVERIFY(RecordValues::read(in, readFlags));
    QVERIFY(RecordValues::read(in, readInts));
    QVERIFY(RecordValues::read(in, readSet));
    QVERIFY(RecordValues::read(in, readHash));
    QVERIFY(RecordValues::read(in, readMap));
    QCOMPARE(readFlags, QList<bool>({ false, true, true, true }));
    QCOMPARE(readInts, ints);
    QCOMPARE(readSet, QSet<QString>({ "p", "q", "r" }));
    QCOMPARE(readHash, (QHash<QString, QList<int>> { { "a", { 0, 2 } }, { "b", { 1 } } }));
    QCOMPARE(readMap, (QMap<int, QString> { { 0, "a" }, { 2, "a" } }));
    QString after;
    in >> after;
    QCOMPARE(after, QStringLiteral("after"));
}

void TestRecordValues::damagedStringLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    const QByteArray a = storedString(2, QByteArray::fromHex("0061"));
    // The first text is whole, the second claims 4 bytes and has 1: a list read halfway must not
    // reach the caller.
    QTest::newRow("second text cut short")
        << storedCount(2) + a + storedString(4, QByteArray::fromHex("00"))
        << int(QDataStream::ReadPastEnd);
    QTest::newRow("text cut short")
        << storedCount(1) + storedString(6, QByteArray::fromHex("00610062"))
        << int(QDataStream::ReadPastEnd);
    // All three bytes are there, but a UTF-16 code unit takes two, so this is corrupt data rather
    // than a stream that ends early.
    QTest::newRow("odd byte count")
        << storedCount(1) + storedString(3, QByteArray::fromHex("006100"))
        << int(QDataStream::ReadCorruptData);
    // Claims two gigabytes: refused before anything of that size is made.
    QTest::newRow("text beyond the bytes left")
        << storedCount(1) + storedString(0x7FFFFFFE, QByteArray::fromHex("0061"))
        << int(QDataStream::ReadPastEnd);
    // One below 0xFFFFFFFF, the count that QDataStream stores for a null text, so this is still a
    // length. Held in a signed 32-bit number it would turn into -2.
    QTest::newRow("text of 4 GB") << storedCount(1) + storedString(0xFFFFFFFE, QByteArray())
                                  << int(QDataStream::ReadPastEnd);
    // A stored text takes at least its four-byte count, so the six bytes that follow cannot hold
    // 2,147,483,647 of them.
    QTest::newRow("count beyond the bytes left")
        << storedCount(0x7FFFFFFF) + a << int(QDataStream::ReadCorruptData);
    QTest::newRow("count cut short")
        << QByteArray::fromHex("0000") << int(QDataStream::ReadPastEnd);
}

void TestRecordValues::damagedStringLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QDataStream in(bytes);
    QStringList read { "kept" };
    QVERIFY(!RecordValues::read(in, read));
    QCOMPARE(int(in.status()), status);
    QCOMPARE(read, QStringList { "kept" });
}

QTEST_GUILESS_MAIN(TestRecordValues)
#include "tst_recordvalues.moc"
