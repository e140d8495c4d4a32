#ifndef ELEMENTTRAITS_H
#define ELEMENTTRAITS_H

#include <QChar>
#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QSysInfo>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Rows of fixed-size elements move as blocks of raw bytes, byte-swapped in place when the
// stream's byte order is not the processor's: the bytes are exactly those one QDataStream call
// per element gives, at a fraction of the cost.
namespace ElementBlocks {

inline bool swapped(const QDataStream &stream)
{
    return (stream.byteOrder() == QDataStream::BigEndian)
        != (QSysInfo::ByteOrder == QSysInfo::BigEndian);
}

// The bytes QDataStream gives a double (and a float, which the record widens to a double).
inline int floatingPointBytes(const QDataStream &stream)
{
    return stream.version() >= QDataStream::Qt_4_6
            && stream.floatingPointPrecision() == QDataStream::SinglePrecision
        ? 4
        : 8;
}

#if defined(__SSE2__)
// Sixteen bytes of values of Bytes bytes each, the bytes of each value reversed: the bytes of
// every 16-bit word swapped, then the words of each value reversed.
template <int Bytes> inline __m128i swappedLanes(__m128i v)
{
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    if constexpr (Bytes == 4) {
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    } else if constexpr (Bytes == 8) {
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    }
    return v;
}
#endif

// Copies count values of Bytes bytes each from `from` to `to`, the bytes of each reversed, in one
// pass: sixteen bytes at a time where SSE2 is there, else each value loaded, swapped and stored
// alone (staging a few in a local array to copy them out as one block stalls every wide load on
// the narrow stores before it). from and to may be the same.
template <int Bytes> void swappedCopy(const char *from, char *to, qint64 count)
{
    using Unsigned = typename QIntegerForSize<Bytes>::Unsigned;
    qint64 i = 0;
#if defined(__SSE2__)
    if constexpr (Bytes > 1) {
        constexpr qint64 each = 16 / Bytes;
        for (; i + each <= count; i += each) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i * Bytes));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i * Bytes), swappedLanes<Bytes>(v));
        }
    }
#endif
    for (; i < count; ++i) {
        Unsigned value;
        std::memcpy(&value, from + i * Bytes, Bytes);
        value = qbswap(value);
        std::memcpy(to + i * Bytes, &value, Bytes);
    }
}

template <int Bytes> void swapInPlace(char *data, qint64 count)
{
    swappedCopy<Bytes>(data, data, count);
}

// Decoding count values of Bytes bytes each, as stored, into data.
template <int Bytes>
void decodeRaw(const QDataStream &in, const char *bytes, void *data, qint64 count)
{
    if (Bytes == 1 || !swapped(in))
        std::memcpy(data, bytes, size_t(count * Bytes));
    else
        swappedCopy<Bytes>(bytes, static_cast<char *>(data), count);
}

template <int Bytes> void writeRaw(QDataStream &out, const void *data, qint64 count)
{
    const char *bytes = static_cast<const char *>(data);
    if (Bytes == 1 || !swapped(out)) {
        const qint64 piece = qint64(INT_MAX / Bytes) * Bytes;
        for (qint64 left = count * Bytes; left > 0 && out.status() == QDataStream::Ok;) {
            const int length = int(std::min(left, piece));
            out.writeRawData(bytes, length);
            bytes += length;
            left -= length;
        }
        return;
    }
    char buffer[4096];
    const qint64 each = sizeof buffer / Bytes;
    for (qint64 done = 0; done < count && out.status() == QDataStream::Ok;) {
        const qint64 n = std::min(each, count - done);
        swappedCopy<Bytes>(bytes + done * Bytes, buffer, n);
        out.writeRawData(buffer, int(n * Bytes));
        done += n;
    }
}

// Values whose stored form Wire differs from T: decoded one by one, written through a small
// buffer.
template <typename Wire, typename T, typename Convert>
void decodeConverted(
    const QDataStream &in, const char *bytes, T *data, qint64 count, Convert convert)
{
    using Unsigned = typename QIntegerForSize<sizeof(Wire)>::Unsigned;
    const bool swap = sizeof(Wire) > 1 && swapped(in);
    for (qint64 i = 0; i < count; ++i, bytes += sizeof(Wire)) {
        Unsigned bits;
        std::memcpy(&bits, bytes, sizeof bits);
        if (swap)
            bits = qbswap(bits);
        Wire wire;
        std::memcpy(&wire, &bits, sizeof wire);
        data[i] = convert(wire);
    }
}

template <typename Wire, typename T, typename Convert>
void writeConverted(QDataStream &out, const T *data, qint64 count, Convert convert)
{
    Wire buffer[512];
    for (qint64 done = 0; done < count && out.status() == QDataStream::Ok;) {
        const qint64 n = std::min<qint64>(512, count - done);
        for (qint64 i = 0; i < n; ++i)
            buffer[i] = convert(data[done + i]);
        writeRaw<sizeof(Wire)>(out, buffer, n);
        done += n;
    }
}

// Doubles and floats as QDataStream stores a double: 8 bytes, or 4 at single precision.
template <typename T>
void decodeFloatingPoint(const QDataStream &in, const char *bytes, T *data, qint64 count)
{
    if (floatingPointBytes(in) == 8) {
        if constexpr (sizeof(T) == 8)
            decodeRaw<8>(in, bytes, data, count);
        else
            decodeConverted<double>(in, bytes, data, count, [](double v) { return T(v); });
    } else {
        if constexpr (sizeof(T) == 4)
            decodeRaw<4>(in, bytes, data, count);
        else
            decodeConverted<float>(in, bytes, data, count, [](float v) { return T(v); });
    }
}

template <typename T> void writeFloatingPoint(QDataStream &out, const T *data, qint64 count)
{
    if (floatingPointBytes(out) == 8) {
        if constexpr (sizeof(T) == 8)
            writeRaw<8>(out, data, count);
        else
            writeConverted<double>(out, data, count, [](T v) { return double(v); });
        return;
    }
    if constexpr (sizeof(T) == 4)
        writeRaw<4>(out, data, count);
    else
        writeConverted<float>(out, data, count, [](T v) { return float(v); });
}

} // namespace ElementBlocks

// What differs between the element types of a typed matrix: the type id, the QVariant an
// element travels in, the element of a zero vector and the record encoding of one element
// (with the fewest bytes it can take, for checking stored counts against the bytes left).
// Fixed-size elements also give their exact bytes on a stream, decode rows from the bytes
// read as one block and write whole rows as blocks.
template <typename T> struct ElementTraits;

#define CORVALA_INTEGER_TRAITS(T, ID, VARIANT, WIRE, BYTES)                                        \
    template <> struct ElementTraits<T>                                                            \
    {                                                                                              \
        static constexpr int id = ID;                                                              \
        static constexpr int minimumStreamBytes = BYTES;                                           \
        static QVariant toVariant(T value)                                                         \
        {                                                                                          \
            return QVariant(VARIANT(value));                                                       \
        }                                                                                          \
        static T zero()                                                                            \
        {                                                                                          \
            return static_cast<T>(0);                                                              \
        }                                                                                          \
        static void write(QDataStream &out, T value)                                               \
        {                                                                                          \
            out << WIRE(value);                                                                    \
        }                                                                                          \
        static void read(QDataStream &in, T &value)                                                \
        {                                                                                          \
            WIRE wire = 0;                                                                         \
            in >> wire;                                                                            \
            value = static_cast<T>(wire);                                                          \
        }                                                                                          \
        static constexpr bool fixedSize = true;                                                    \
        static_assert(sizeof(T) == BYTES && sizeof(WIRE) == BYTES, "stored as in memory");         \
        static qint64 streamBytes(const QDataStream &)                                             \
        {                                                                                          \
            return BYTES;                                                                          \
        }                                                                                          \
        static void decode(const QDataStream &in, const char *bytes, T *data, qint64 count)        \
        {                                                                                          \
            ElementBlocks::decodeRaw<BYTES>(in, bytes, data, count);                               \
        }                                                                                          \
        static void writeBlock(QDataStream &out, const T *data, qint64 count)                      \
        {                                                                                          \
            ElementBlocks::writeRaw<BYTES>(out, data, count);                                      \
        }                                                                                          \
    };

// Short, unsigned short and unsigned char travel as int, so that they read as numbers.
CORVALA_INTEGER_TRAITS(short, QMetaType::Short, int, qint16, 2)
CORVALA_INTEGER_TRAITS(unsigned short, QMetaType::UShort, int, quint16, 2)
CORVALA_INTEGER_TRAITS(int, QMetaType::Int, int, qint32, 4)
CORVALA_INTEGER_TRAITS(unsigned int, QMetaType::UInt, uint, quint32, 4)
CORVALA_INTEGER_TRAITS(long long, QMetaType::LongLong, qlonglong, qint64, 8)
CORVALA_INTEGER_TRAITS(unsigned long long, QMetaType::ULongLong, qulonglong, quint64, 8)
CORVALA_INTEGER_TRAITS(unsigned char, QMetaType::UChar, int, quint8, 1)

#undef CORVALA_INTEGER_TRAITS

template <> struct ElementTraits<float>
{
    static constexpr int id = QMetaType::Float;
    static constexpr int minimumStreamBytes = 8;
    static QVariant toVariant(float value)
    {
        return QVariant(value);
    }
    static float zero()
    {
        return 0.0f;
    }
    // The record keeps a float widened to a double (the stream's double precision).
    static void write(QDataStream &out, float value)
    {
        out << double(value);
    }
    static void read(QDataStream &in, float &value)
    {
        double wire = 0.0;
        in >> wire;
        value = float(wire);
    }
    static constexpr bool fixedSize = true;
    static qint64 streamBytes(const QDataStream &stream)
    {
        return ElementBlocks::floatingPointBytes(stream);
    }
    static void decode(const QDataStream &in, const char *bytes, float *data, qint64 count)
    {
        ElementBlocks::decodeFloatingPoint(in, bytes, data, count);
    }
    static void writeBlock(QDataStream &out, const float *data, qint64 count)
    {
        ElementBlocks::writeFloatingPoint(out, data, count);
    }
};

template <> struct ElementTraits<double>
{
    static constexpr int id = QMetaType::Double;
    static constexpr int minimumStreamBytes = 8;
    static QVariant toVariant(double value)
    {
        return QVariant(value);
    }
    static double zero()
    {
        return 0.0;
    }
    static void write(QDataStream &out, double value)
    {
        out << value;
    }
    static void read(QDataStream &in, double &value)
    {
        in >> value;
    }
    static constexpr bool fixedSize = true;
    static qint64 streamBytes(const QDataStream &stream)
    {
        return ElementBlocks::floatingPointBytes(stream);
    }
    static void decode(const QDataStream &in, const char *bytes, double *data, qint64 count)
    {
        ElementBlocks::decodeFloatingPoint(in, bytes, data, count);
    }
    static void writeBlock(QDataStream &out, const double *data, qint64 count)
    {
        ElementBlocks::writeFloatingPoint(out, data, count);
    }
};

template <> struct ElementTraits<QChar>
{
    static constexpr int id = QMetaType::QChar;
    static constexpr int minimumStreamBytes = 2;
    static QVariant toVariant(QChar value)
    {
        return QVariant(value);
    }
    static QChar zero()
    {
        return QChar();
    }
    static void write(QDataStream &out, QChar value)
    {
        out << value;
    }
    static void read(QDataStream &in, QChar &value)
    {
        in >> value;
    }
    // A QChar is its UTF-16 code unit, stored as a quint16.
    static constexpr bool fixedSize = true;
    static_assert(sizeof(QChar) == 2, "stored as in memory");
    static qint64 streamBytes(const QDataStream &)
    {
        return 2;
    }
    static void decode(const QDataStream &in, const char *bytes, QChar *data, qint64 count)
    {
        ElementBlocks::decodeRaw<2>(in, bytes, data, count);
    }
    static void writeBlock(QDataStream &out, const QChar *data, qint64 count)
    {
        ElementBlocks::writeRaw<2>(out, data, count);
    }
};

template <> struct ElementTraits<QString>
{
    static constexpr int id = QMetaType::QString;
    static constexpr int minimumStreamBytes = 4;
    static QVariant toVariant(const QString &value)
    {
        return QVariant(value);
    }
    static QString zero()
    {
        return QString();
    }
    static void write(QDataStream &out, const QString &value)
    {
        out << value;
    }
    static void read(QDataStream &in, QString &value)
    {
        in >> value;
    }
    static constexpr bool fixedSize = false;
};

template <> struct ElementTraits<bool>
{
    static constexpr int id = QMetaType::Bool;
    static constexpr int minimumStreamBytes = 1;
    static QVariant toVariant(bool value)
    {
        return QVariant(value);
    }
    static bool zero()
    {
        return false;
    }
    static void write(QDataStream &out, bool value)
    {
        out << value;
    }
    static void read(QDataStream &in, bool &value)
    {
        in >> value;
    }
    // One byte, 1 for true; any other nonzero byte reads as true, as QDataStream reads it.
    static constexpr bool fixedSize = true;
    static qint64 streamBytes(const QDataStream &)
    {
        return 1;
    }
    static void decode(const QDataStream &in, const char *bytes, bool *data, qint64 count)
    {
        ElementBlocks::decodeConverted<quint8>(
            in, bytes, data, count, [](quint8 v) { return v != 0; });
    }
    static void writeBlock(QDataStream &out, const bool *data, qint64 count)
    {
        ElementBlocks::writeConverted<quint8>(
            out, data, count, [](bool v) { return quint8(v ? 1 : 0); });
    }
};

// QVariant is a conversion target only; it never is a matrix element.
template <> struct ElementTraits<QVariant>
{
    static constexpr int id = QMetaType::QVariant;
    static QVariant toVariant(const QVariant &value)
    {
        return value;
    }
    static QVariant zero()
    {
        return QVariant();
    }
};

#endif // ELEMENTTRAITS_H
