/*
 * Checks the bytes a Matrix is stored as, and how its reader treats good, reordered, cut and
 * damaged records. Expected bytes do not come from the matrix code: they are put together by hand
 * from text() and hex(), or written value by value with QDataStream's own operators. Helpers fill
 * a matrix, write it to a byte array, read it back and compare stream status, stream position and
 * contents. A read that fails must leave the matrix as it was, so the failure tests use an empty
 * and a filled one.
 */
#include "matrix.h"
#include "matrixfactory.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The record encoding written out by hand: a string is its byte count (big-endian quint32)
// and its UTF-16 code units, big-endian.
QByteArray text(const QString &value)
{
    // text("A") gives 00 00 00 02 00 41. The length counts bytes, not characters, hence the
    // doubling. A null string comes out like an empty one, as four zero bytes, so a null element
    // has to be spelled out with hex().
    QByteArray bytes;
    const quint32 size = quint32(value.size()) * 2;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((size >> shift) & 0xFF));
    for (QChar c : value) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

template <typename T> QByteArray recordOf(const Matrix<T> &matrix)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    matrix.writeToDataStream(out);
    return bytes;
}

template <typename T> void fill(Matrix<T> &matrix, const QVector<QVector<T>> &rows)
{
    for (int r = 0; r < rows.size(); ++r)
        matrix.insertVectorThatMatchesTypeOfMatrix(r, rows.at(r), BaseMatrix::row);
}

// Stricter than operator==, because a round trip has to keep differences that == hides. Row
// lengths are compared one by one, so ragged rows are handled too.
template <typename T> bool identical(const QVector<QVector<T>> &a, const QVector<QVector<T>> &b)
{
    if (a.size() != b.size())
        return false;
    for (int r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (int c = 0; c < a[r].size(); ++c) {
            // memcmp tells -0.0 from 0.0, which == calls equal, and accepts a NaN with the same
            // bits, which == calls unequal to itself.
            if constexpr (std::is_floating_point<T>::value) {
                if (std::memcmp(&a[r][c], &b[r][c], sizeof(T)) != 0)
                    return false;
            } else if constexpr (std::is_same<T, QString>::value) {
                // A null and an empty QString are equal under ==, so the null flag is compared as
                // well; the record keeps them apart as lengths FFFFFFFF and 0.
                if (a[r][c] != b[r][c] || a[r][c].isNull() != b[r][c].isNull())
                    return false;
            } else if (a[r][c] != b[r][c]) {
                return false;
            }
        }
    }
    return true;
}

// The reading matrix is made by the factory from the type id, and the static_cast below holds only
// if that id yields a Matrix<T>. A failed check returns from this helper alone; the calling test
// goes on.
template <typename T> void roundTrip(const QVector<QVector<T>> &rows)
{
    Matrix<T> written;
    fill(written, rows);
    QCOMPARE(written.count(BaseMatrix::row), rows.size());
    QByteArray bytes = recordOf(written);
    // Four bytes follow the record, so the position must end at size minus 4, right behind the end
    // marker. Without them, a reader that drained the stream could not be told from one that
    // stopped by itself.
    bytes.append("tail");
    QDataStream in(bytes);
    BaseMatrix *read = MatrixFactory::create(ElementTraits<T>::id);
    in >> *read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(in.device()->pos(), qint64(bytes.size() - 4));
    QVERIFY(identical(static_cast<Matrix<T> *>(read)->elements(), rows));
    QCOMPARE(read->count(BaseMatrix::row), written.count(BaseMatrix::row));
    QCOMPARE(read->count(BaseMatrix::column), written.count(BaseMatrix::column));
    delete read;
}

double doubleWithBits(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float floatWithBits(quint32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The 2 x 3 short matrix {1, -2, 3 / 4, 5, -32768}, byte by byte.
QByteArray shortRecord()
{
    // In two's complement -2 is FFFE and -32768 is 8000. The record has 170 bytes: 32 for the
    // begin marker, 24 for the elements key, 24 for the rows, 28 and 34 for the two counts, 28 for
    // the end marker.
    return text("_Matrix_begin#") + text("d_elements") + hex("00000002")
        + hex("00000003"
              "0001"
              "FFFE"
              "0003")
        + hex("00000003"
              "0004"
              "0005"
              "8000")
        + text("d_rowCount") + hex("00000002") + text("d_columnCount") + hex("00000003")
        + text("_Matrix_end#");
}

// The value of element i of a test row: every bit pattern class a type has, spread out.
template <typename T> T sample(int i)
{
    // The last branch multiplies in 64 bits and keeps the low bits that fit T: i = 1 gives the
    // short 0x7C15, i = 2 the negative short 0xF82A. bool needs its own branch, since that one
    // would give true for every i but 0. Floating values change sign at i = 300.
    if constexpr (std::is_same<T, bool>::value)
        return i % 3 == 0;
    else if constexpr (std::is_same<T, QChar>::value)
        return QChar(ushort(i * 40503u));
    else if constexpr (std::is_same<T, QString>::value)
        return QString::number(i);
    else if constexpr (std::is_floating_point<T>::value)
        return T((i - 300) * 0.1) / T(7);
    else
        return T(quint64(i) * 0x9E3779B97F4A7C15ULL);
}

// The record of rows as a stream with those settings encodes it one value at a time with
// QDataStream's own operators.
template <typename T>
QByteArray recordOneByOne(const QVector<QVector<T>> &rows, QDataStream::ByteOrder order,
    QDataStream::FloatingPointPrecision precision)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(order);
    out.setFloatingPointPrecision(precision);
    // Markers and keys go through the same stream, so the byte order applies to them too: on a
    // little-endian stream the length of the begin marker is 1C 00 00 00. text() would not do
    // here, as it writes big-endian only.
    out << QString("_Matrix_begin#") << QString("d_elements") << quint32(rows.size());
    for (const QVector<T> &elements : rows) {
        out << quint32(elements.size());
        for (const T &element : elements) {
            // Each cast picks the operator of the wanted width. A float is handed over as a
            // double, so the stream's precision alone decides its size: eight bytes at double
            // precision, four at single.
            if constexpr (std::is_same<T, float>::value)
                out << double(element);
            else if constexpr (std::is_same<T, short>::value)
                out << qint16(element);
            else if constexpr (std::is_same<T, unsigned short>::value)
                out << quint16(element);
            else if constexpr (std::is_same<T, long long>::value)
                out << qint64(element);
            else if constexpr (std::is_same<T, unsigned long long>::value)
                out << quint64(element);
            else if constexpr (std::is_same<T, unsigned char>::value)
                out << quint8(element);
            else
                out << element;
        }
    }
    const int columns = rows.isEmpty() ? 0 : rows.first().size();
    out << QString("d_rowCount") << qint32(rows.size()) << QString("d_columnCount")
        << qint32(columns) << QString("_Matrix_end#");
    return bytes;
}

// Writes and reads rows of columns values on a stream with the given settings.
template <typename T>
void checkStreamSettings(int rowCount, int columns, QDataStream::ByteOrder order,
    QDataStream::FloatingPointPrecision precision)
{
    QVector<QVector<T>> rows(rowCount);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columns; ++c)
            rows[r].append(sample<T>(r * columns + c));
    Matrix<T> written;
    fill(written, rows);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(order);
        out.setFloatingPointPrecision(precision);
        written.writeToDataStream(out);
        QCOMPARE(out.status(), QDataStream::Ok);
    }
    // The bytes are checked before anything is read back, because a writer and a reader that share
    // a mistake would still round-trip.
    QVERIFY(bytes == recordOneByOne(rows, order, precision));

    bytes.append("tail");
    // The record does not say which byte order or precision it was written with, so the reading
    // stream must be given the same two settings before the first read.
    QDataStream in(bytes);
    in.setByteOrder(order);
    in.setFloatingPointPrecision(precision);
    Matrix<T> read;
    read.readFromDataStream(in);
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(in.device()->pos(), qint64(bytes.size() - 4));
    // A double stored at single precision comes back as the nearest float.
    if constexpr (std::is_same<T, double>::value) {
        // It is the expected rows that are rounded here, not the values read. Float elements need
        // no such step, since they fit single precision exactly.
        if (precision == QDataStream::SinglePrecision)
            for (QVector<double> &elements : rows)
                for (double &element : elements)
                    element = double(float(element));
    }
    QVERIFY(identical(read.elements(), rows));
}

void readInto(BaseMatrix &matrix, const QByteArray &bytes, QDataStream::Status expected)
{
    QDataStream in(bytes);
    matrix.readFromDataStream(in);
    QCOMPARE(in.status(), expected);
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data is not a test
// itself but supplies the data rows for the one it is named after.
class TestMatrixRecord : public QObject
{
    Q_OBJECT

private slots:
    void shortRecordBytes();
    void elementEncodings();
    void roundTripEveryType();
    void streamSettings_data();
    void streamSettings();
    void missingBeginMarker();
    void shuffledKeysAndUnknownKey();
    void cutRecords();
    void raggedRowsReadExactly();
    void damagedRecords_data();
    void damagedRecords();
    void operatorsCallVirtuals();
};

void TestMatrixRecord::shortRecordBytes()
{
    Matrix<short> matrix;
    fill(matrix, QVector<QVector<short>> { { 1, -2, 3 }, { 4, 5, -32768 } });
    const QByteArray bytes = recordOf(matrix);
    // The begin marker has 14 characters, so its length field is 28, or 0x1C. The next key starts
    // behind it at 28 + 4 = 32 and has 10 characters: 20 bytes, or 0x14. Both checks hold text()
    // itself against literal numbers.
    QCOMPARE(bytes.left(4), hex("0000001C"));
    QCOMPARE(bytes.mid(28 + 4, 4), hex("00000014"));
    QCOMPARE(bytes, shortRecord());

    Matrix<short> read;
    readInto(read, bytes, QDataStream::Ok);
    QCOMPARE(read.elements(), matrix.elements());
}

void TestMatrixRecord::elementEncodings()
{
    const QByteArray head = text("_Matrix_begin#") + text("d_elements");
    const auto tail = [](int rows, int columns) {
        QByteArray bytes = text("d_rowCount");
        // Append makes the temporary stream write behind the key already in bytes; WriteOnly would
        // start again at offset 0. The stream is gone at the end of the statement, before the next
        // key is added.
        QDataStream(&bytes, QIODevice::Append) << qint32(rows);
        bytes += text("d_columnCount");
        QDataStream(&bytes, QIODevice::Append) << qint32(columns);
        return bytes + text("_Matrix_end#");
    };

    // A float takes eight bytes at the default precision. Widening its 23-bit fraction to 52 bits
    // adds 29 zero bits, which is why the second value ends in seven zero digits.
    Matrix<float> floats;
    fill(floats, QVector<QVector<float>> { { 0.5f, 0.1f } });
    // 0.5 and the float 0.1 widened to double: 0x3FB99999A0000000 (IEEE 754 by hand).
    QCOMPARE(recordOf(floats),
        head
            + hex("00000001"
                  "00000002"
                  "3FE0000000000000"
                  "3FB99999A0000000")
            + tail(1, 2));

    Matrix<QString> texts;
    fill(texts, QVector<QVector<QString>> { { QString(), QString(""), QString("A") } });
    QCOMPARE(recordOf(texts),
        head
            + hex("00000001"
                  "00000003"
                  "FFFFFFFF"
                  "00000000"
                  "00000002"
                  "0041")
            + tail(1, 3));

    Matrix<unsigned char> bytes;
    fill(bytes, QVector<QVector<unsigned char>> { { 0, 127, 128, 255 } });
    QCOMPARE(recordOf(bytes),
        head
            + hex("00000001"
                  "00000004"
                  "007F80FF")
            + tail(1, 4));

    Matrix<bool> bools;
    fill(bools, QVector<QVector<bool>> { { true, false } });
    QCOMPARE(recordOf(bools),
        head
            + hex("00000001"
                  "00000002"
                  "0100")
            + tail(1, 2));
    // One byte per bool: 32 + 24 for the begin marker and elements key, 4 + 4 for row count and
    // row length, 2 for the elements, 28 + 34 for the counts and 28 for the end marker make 156.
    QCOMPARE(recordOf(bools).size(), 156);
    Matrix<bool> fromByteTwo; // any byte but 0 reads as true
    readInto(fromByteTwo,
        head
            + hex("00000001"
                  "00000002"
                  "0200")
            + tail(1, 2),
        QDataStream::Ok);
    QCOMPARE(fromByteTwo.elements(), (QVector<QVector<bool>> { { true, false } }));

    Matrix<QChar> chars;
    fill(chars, QVector<QVector<QChar>> { { QChar(0x41) } });
    QCOMPARE(recordOf(chars),
        head
            + hex("00000001"
                  "00000001"
                  "0041")
            + tail(1, 1));

    Matrix<unsigned short> ushorts;
    fill(ushorts, QVector<QVector<unsigned short>> { { 1, 65535 } });
    QCOMPARE(recordOf(ushorts),
        head
            + hex("00000001"
                  "00000002"
                  "0001FFFF")
            + tail(1, 2));

    Matrix<int> ints;
    fill(ints, QVector<QVector<int>> { { std::numeric_limits<int>::min() } });
    QCOMPARE(recordOf(ints),
        head
            + hex("00000001"
                  "00000001"
                  "80000000")
            + tail(1, 1));

    Matrix<unsigned int> uints;
    fill(uints, QVector<QVector<unsigned int>> { { 4294967295u } });
    QCOMPARE(recordOf(uints),
        head
            + hex("00000001"
                  "00000001"
                  "FFFFFFFF")
            + tail(1, 1));

    Matrix<long long> longs;
    fill(longs, QVector<QVector<long long>> { { -2 } });
    QCOMPARE(recordOf(longs),
        head
            + hex("00000001"
                  "00000001"
                  "FFFFFFFFFFFFFFFE")
            + tail(1, 1));

    Matrix<unsigned long long> ulongs;
    fill(ulongs, QVector<QVector<unsigned long long>> { { 18446744073709551615ULL } });
    QCOMPARE(recordOf(ulongs),
        head
            + hex("00000001"
                  "00000001"
                  "FFFFFFFFFFFFFFFF")
            + tail(1, 1));

    Matrix<double> doubles;
    fill(doubles, QVector<QVector<double>> { { 1.0 } });
    QCOMPARE(recordOf(doubles),
        head
            + hex("00000001"
                  "00000001"
                  "3FF0000000000000")
            + tail(1, 1));

    // A matrix without rows still writes all its keys, with a row count of 0 and no row lengths
    // behind it.
    Matrix<double> empty;
    QCOMPARE(recordOf(empty), head + hex("00000000") + tail(0, 0));
}

void TestMatrixRecord::roundTripEveryType()
{
    // The quiet bit is set in this NaN and in the float one below. The float is stored as a
    // double, so its payload 0xABC moves up 29 bits on writing and back down on reading.
    const double nanWithPayload = doubleWithBits(0x7FF8000000000ABCULL);
    roundTrip<short>({ { -32768, 32767 }, { 0, -1 } });
    roundTrip<unsigned short>({ { 0, 65535 } });
    roundTrip<int>({ { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() } });
    roundTrip<unsigned int>({ { 0u, 4294967295u } });
    roundTrip<long long>(
        { { std::numeric_limits<long long>::min() }, { std::numeric_limits<long long>::max() } });
    roundTrip<unsigned long long>({ { 0ULL, 18446744073709551615ULL } });
    roundTrip<float>({ { -0.0f, floatWithBits(0x7FC00ABCu), 0.1f,
        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity() } });
    roundTrip<double>({ { -0.0, nanWithPayload, 5e-324, std::numeric_limits<double>::max() } });
    roundTrip<unsigned char>({ { 0, 255 }, { 128, 1 } });
    roundTrip<QChar>({ { QChar(), QChar(0xFFFF), QChar('x') } });
    roundTrip<QString>({ { QString(), QString(""), QString::fromUtf8("ä€") } });
    roundTrip<bool>({ { true, false, true } });
    roundTrip<double>({});

    // Rows without elements.
    Matrix<int> rowsOnly;
    // No element is stored, yet the shape must survive: two row lengths of 0 read back as 2 rows
    // and 0 columns.
    rowsOnly.insertZeroVector(0, 0, BaseMatrix::row);
    rowsOnly.insertZeroVector(0, 0, BaseMatrix::row);
    Matrix<int> read;
    readInto(read, recordOf(rowsOnly), QDataStream::Ok);
    QCOMPARE(read.count(BaseMatrix::row), 2);
    QCOMPARE(read.count(BaseMatrix::column), 0);
}

void TestMatrixRecord::streamSettings_data()
{
    // The enum values travel as int, a type the Qt meta-type system knows already;
    // streamSettings() casts them back.
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // Rows of 600 take more than one write buffer; rows of 3 share a read block; 300 rows of
    // 600 doubles fill two read blocks; a row of 140000 doubles takes two blocks of its own.
    const int big = QDataStream::BigEndian;
    const int little = QDataStream::LittleEndian;
    const int twice = QDataStream::DoublePrecision;
    const int single = QDataStream::SinglePrecision;
    QTest::newRow("big-endian, double") << big << twice << 3 << 600;
    QTest::newRow("little-endian, double") << little << twice << 3 << 600;
    QTest::newRow("big-endian, single") << big << single << 3 << 600;
    QTest::newRow("little-endian, single") << little << single << 3 << 600;
    QTest::newRow("many short rows") << big << twice << 400 << 3;
    // 13 elements: whole 16-byte groups and a few left over, for every element size.
    QTest::newRow("rows of 13") << big << twice << 5 << 13;
    // 13 shorts are 26 bytes, one group and 10 bytes over; 13 ints are 52, three groups and 4
    // over; 13 doubles are 104, six groups and 8 over.
    QTest::newRow("rows of 13, little-endian") << little << twice << 5 << 13;
    QTest::newRow("rows over two read blocks") << little << twice << 300 << 600;
    QTest::newRow("one long row") << little << twice << 1 << 140000;
}

void TestMatrixRecord::streamSettings()
{
    QFETCH(int, order);
    QFETCH(int, precision);
    QFETCH(int, rows);
    QFETCH(int, columns);
    const auto byteOrder = QDataStream::ByteOrder(order);
    const auto floatingPoint = QDataStream::FloatingPointPrecision(precision);
    // Only the two largest data rows get here, with 180000 and 140000 elements; 3 x 600 is just
    // 1800. They run for double alone, the type their sizes are worked out for. The product is
    // formed in 64 bits so that it cannot overflow int.
    if (qint64(rows) * columns > 10000) {
        checkStreamSettings<double>(rows, columns, byteOrder, floatingPoint);
        return;
    }
    checkStreamSettings<short>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<unsigned short>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<int>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<unsigned int>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<long long>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<unsigned long long>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<float>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<double>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<unsigned char>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<QChar>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<QString>(rows, columns, byteOrder, floatingPoint);
    checkStreamSettings<bool>(rows, columns, byteOrder, floatingPoint);
}

void TestMatrixRecord::missingBeginMarker()
{
    // Another marker, two bytes where a length field needs four, and nothing at all. None of them
    // counts as an error: the status stays Ok, the position is back at 0 for whoever reads next,
    // and the 7 is still in the matrix.
    for (const QByteArray &bytes :
        { text("_Project_begin#") + text("d_name"), hex("0000"), QByteArray() }) {
        QDataStream in(bytes);
        Matrix<short> matrix;
        fill(matrix, QVector<QVector<short>> { { 7 } });
        matrix.readFromDataStream(in);
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(in.device()->pos(), qint64(0));
        QCOMPARE(matrix.elements(), (QVector<QVector<short>> { { 7 } }));
    }
}

void TestMatrixRecord::shuffledKeysAndUnknownKey()
{
    const QByteArray elements = text("d_elements")
        + hex("00000001"
              "00000002"
              "0001"
              "0002");
    const QByteArray rows = text("d_rowCount") + hex("00000001");
    const QByteArray columns = text("d_columnCount") + hex("00000002");
    // An unknown key is passed over alone: the next key follows right after it.
    const QByteArray bytes = text("_Matrix_begin#") + columns + text("d_unknown") + rows + elements
        + text("_Matrix_end#");
    // Both counts arrive before the rows they describe, so a reader cannot hold them against the
    // rows as soon as it meets them; that has to wait until the rows are in.
    Matrix<short> matrix;
    readInto(matrix, bytes, QDataStream::Ok);
    QCOMPARE(matrix.elements(), (QVector<QVector<short>> { { 1, 2 } }));
    QCOMPARE(matrix.count(BaseMatrix::row), 1);
    QCOMPARE(matrix.count(BaseMatrix::column), 2);
}

void TestMatrixRecord::cutRecords()
{
    const QByteArray bytes = shortRecord();
    const int beginLength = text("_Matrix_begin#").size();
    // Starts at 32, with the begin marker complete, since a shorter cut counts as no record and
    // leaves the status Ok, as in missingBeginMarker(). The last cut is at 169, one byte short. At
    // 142 just the end marker is missing, and even then nothing may reach the matrix.
    for (int length = beginLength; length < bytes.size(); ++length) {
        QDataStream in(bytes.left(length));
        Matrix<short> matrix;
        matrix.readFromDataStream(in);
        QVERIFY2(in.status() != QDataStream::Ok, qPrintable(QString::number(length)));
        QVERIFY(matrix.isEmpty());
        QCOMPARE(matrix.count(BaseMatrix::column), 0);

        // A matrix that held something keeps it.
        QDataStream again(bytes.left(length));
        Matrix<short> held;
        fill(held, QVector<QVector<short>> { { 9, 9 } });
        held.readFromDataStream(again);
        QVERIFY(again.status() != QDataStream::Ok);
        QCOMPARE(held.elements(), (QVector<QVector<short>> { { 9, 9 } }));
    }
}

void TestMatrixRecord::raggedRowsReadExactly()
{
    // Rows that are not all as long are read value by value as written; a later entry of the
    // same key then replaces them, which it can only do when not a byte too many was taken.
    const QByteArray bytes = text("_Matrix_begin#") + text("d_elements")
        + hex("00000003"
              "00000003"
              "000100020003"
              "00000002"
              "00040005"
              "00000003"
              "000600070008")
        + text("d_elements")
        + hex("00000001"
              "00000002"
              "0009000A")
        + text("d_rowCount") + hex("00000001") + text("d_columnCount") + hex("00000002")
        + text("_Matrix_end#");
    // The counts 1 and 2 fit the second d_elements only, so they are held against the rows left at
    // the end. Ragged rows that stay are refused, as "row of 2 under d_columnCount 3" in
    // damagedRecords_data() shows.
    Matrix<short> matrix;
    readInto(matrix, bytes, QDataStream::Ok);
    QCOMPARE(matrix.elements(), (QVector<QVector<short>> { { 9, 10 } }));
}

void TestMatrixRecord::damagedRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray begin = text("_Matrix_begin#");
    const QByteArray end = text("_Matrix_end#");
    const QByteArray counts23
        = text("d_rowCount") + hex("00000002") + text("d_columnCount") + hex("00000003");
    const QByteArray twoRows = text("d_elements")
        + hex("00000002"
              "00000003"
              "000100020003"
              "00000003"
              "000400050006");
    // Only 36 bytes follow this count, while 2147483647 rows would need four bytes each for their
    // lengths alone. The status must be ReadCorruptData, not the ReadPastEnd of a stream that
    // simply ran out.
    QTest::newRow("row count 0x7FFFFFFF")
        << begin + text("d_elements") + hex("7FFFFFFF") + hex("0000000000000000") + end;
    // 0x40000000 shorts are 2147483648 bytes, one more than a signed 32-bit int can hold; a size
    // computed in such an int would not compare as larger than the 30 bytes left.
    QTest::newRow("row length beyond bytes left") << begin + text("d_elements")
            + hex("00000001"
                  "40000000"
                  "0001")
            + end;
    // The column count is right here, so the row count alone has to cause the refusal. The next
    // case is the reverse: two rows as announced, but one too short.
    QTest::newRow("d_rowCount 3 for 2 rows") << begin + twoRows + text("d_rowCount")
            + hex("00000003") + text("d_columnCount") + hex("00000003") + end;
    QTest::newRow("row of 2 under d_columnCount 3") << begin + text("d_elements")
            + hex("00000002"
                  "00000003"
                  "000100020003"
                  "00000002"
                  "00040005")
            + counts23 + end;
    // Without rows the column count must be 0, whereas rows without columns are valid, as at the
    // end of roundTripEveryType().
    QTest::newRow("d_columnCount 5 without rows") << begin + text("d_elements") + hex("00000000")
            + text("d_rowCount") + hex("00000000") + text("d_columnCount") + hex("00000005") + end;
    QTest::newRow("negative d_rowCount") << begin + text("d_elements") + hex("00000000")
            + text("d_rowCount") + hex("FFFFFFFF") + end;
    QTest::newRow("counts without elements") << begin + counts23 + end;
}

// Each record must be refused and leave no trace. The empty matrix would show parts of the record
// that got in; the filled one would show that it had been cleared before the record was checked.
void TestMatrixRecord::damagedRecords()
{
    QFETCH(QByteArray, bytes);
    Matrix<short> fresh;
    readInto(fresh, bytes, QDataStream::ReadCorruptData);
    QVERIFY(fresh.isEmpty());
    QCOMPARE(fresh.count(BaseMatrix::column), 0);

    Matrix<short> held;
    fill(held, QVector<QVector<short>> { { 9 } });
    readInto(held, bytes, QDataStream::ReadCorruptData);
    QCOMPARE(held.elements(), (QVector<QVector<short>> { { 9 } }));
    QCOMPARE(held.count(BaseMatrix::row), 1);
}

void TestMatrixRecord::operatorsCallVirtuals()
{
    Matrix<QString> written;
    fill(written, QVector<QVector<QString>> { { "a", "b" } });
    // Through this reference the stream operator sees only the base type, so equal bytes prove
    // that it reached the writer of Matrix<QString>.
    const BaseMatrix &base = written;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << base;
    }
    QCOMPARE(bytes, recordOf(written));

    // A text element of odd byte length is refused by the string reader itself.
    Matrix<QString> odd;
    readInto(odd,
        text("_Matrix_begin#") + text("d_elements")
            + hex("00000001"
                  "00000001"
                  "00000003"
                  "004100")
            + text("_Matrix_end#"),
        QDataStream::ReadCorruptData);
    QVERIFY(odd.isEmpty());

    QDataStream in(bytes);
    // The caller owns what the factory returns; the smart pointer deletes it even when a check
    // below returns early.
    std::unique_ptr<BaseMatrix> read(MatrixFactory::create(QMetaType::QString));
    in >> *read;
    QCOMPARE(read->vectorOfQString(0, BaseMatrix::row), (QVector<QString> { "a", "b" }));
}

// The moc include below is needed because a Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestMatrixRecord)
#include "tst_matrixrecord.moc"
