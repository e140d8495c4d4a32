/*
 * Builds the bytes of single values with shifts and reads them back through a cursor,
 * independently of Qt's own stream classes. Decoder reads start at pos and move it on, so they
 * must follow the order in which the values were written. A read past the end clears ok, which no
 * later read sets again.
 */
#ifndef PLOTBYTES_H
#define PLOTBYTES_H

// An independent reading of the plot file bytes: QString as a quint32 byte length and UTF-16
// big-endian, bool one byte, qint32 and double big-endian.

#include <QByteArray>
#include <QString>

#include <cstring>

// The text "A" gives 00 00 00 02 00 41.
inline QByteArray encodedString(const QString &text)
{
    QByteArray bytes;
    const quint32 length = quint32(text.size()) * 2;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((length >> shift) & 0xFF));
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

inline QByteArray encodedInt(qint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((quint32(value) >> shift) & 0xFF));
    return bytes;
}

inline QByteArray encodedDouble(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes;
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.append(char((bits >> shift) & 0xFF));
    return bytes;
}

struct PlotBytesDecoder
{
    QByteArray bytes;
    int pos = 0;
    bool ok = true;

    quint32 unsignedInt()
    {
        if (pos + 4 > bytes.size()) {
            ok = false;
            return 0;
        }
        // Without uchar, a byte from 0x80 up could sign-extend and overwrite the bits already
        // gathered.
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | uchar(bytes.at(pos + i));
        pos += 4;
        return value;
    }
    qint32 integer()
    {
        return qint32(unsignedInt());
    }
    bool boolean()
    {
        if (pos + 1 > bytes.size()) {
            ok = false;
            return false;
        }
        return bytes.at(pos++) != 0;
    }
    double real()
    {
        // Two statements fix the order: the operands of one | may be evaluated either way round,
        // which could swap the halves.
        const quint64 high = unsignedInt();
        const quint64 bits = high << 32 | unsignedInt();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QString string()
    {
        const quint32 length = unsignedInt();
        // This length marks a null string with no characters after it, so it is tested before the
        // length checks.
        if (length == 0xFFFFFFFF)
            return QString();
        if (length % 2 != 0 || pos + int(length) > bytes.size()) {
            ok = false;
            return QString();
        }
        QString text;
        for (quint32 i = 0; i < length; i += 2)
            text.append(QChar(
                ushort(uchar(bytes.at(pos + int(i))) << 8 | uchar(bytes.at(pos + int(i) + 1)))));
        pos += int(length);
        return text;
    }
    // Moves just past the next encoded occurrence of the string; false when there is none.
    bool skipPast(const QString &text)
    {
        // The length prefix is part of the search, so "ab" does not match the start of "abc". A
        // miss leaves pos and ok unchanged.
        const QByteArray encoded = encodedString(text);
        const int at = bytes.indexOf(encoded, pos);
        if (at < 0)
            return false;
        pos = at + encoded.size();
        return true;
    }
};

#endif // PLOTBYTES_H
