#ifndef EXPORTTOFILEFUNCTIONS_H
#define EXPORTTOFILEFUNCTIONS_H

#include <QByteArray>
#include <QIODevice>
#include <QLocale>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextCodec>
#include <QTextStream>
#include <QVariant>
#include <QVector>

#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

// Header-only so that the worker base below the io library can use it without a link cycle.
namespace ExportToFileFunctions {

namespace detail {

inline QString cellText(const QVariant &value)
{
    return value.toString();
}

// Same text as QVariant(double).toString(), without building a QVariant per cell.
inline QString cellText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

template <typename T> inline QString cellText(const T &value)
{
    return QVariant::fromValue(value).toString();
}

} // namespace detail

// Writes at text the text QVariant(value).toString() gives, in ASCII, and returns its end; text
// must hold maxTextLength chars. No QVariant or QString is built: the shortest digits that read
// back as the value (std::to_chars finds the same ones), laid out as Qt lays them out ("0.0001"
// but "1e-05", "100000" but "1e+06", "0" for -0).
constexpr int maxTextLength = 32;

inline char *writeText(char *text, double value)
{
    if (std::isnan(value)) {
        std::memcpy(text, "nan", 3);
        return text + 3;
    }
    if (std::isinf(value)) {
        if (value < 0)
            *text++ = '-';
        std::memcpy(text, "inf", 3);
        return text + 3;
    }
    char scientific[40];
    const char *end = std::to_chars(scientific, scientific + sizeof scientific, value,
        std::chars_format::scientific).ptr;
    const char *p = scientific;
    // Zero prints without its sign, as QVariant does.
    const bool negative = *p == '-' && value != 0.0;
    if (*p == '-')
        ++p;
    // "d.ddde+XX": the digits without the point, and the position of the point after them.
    char digits[24];
    int digitCount = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits[digitCount++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    const int decpt = exponent + 1;
    if (value == 0.0) {
        digitCount = 1;
        digits[0] = '0';
    }

    // Qt's own choice, measured against QVariant::toString over millions of values: down to
    // 0.0001, and up to five zeros beyond the digits, the text stays decimal.
    const bool decimal = decpt <= 0 ? decpt >= -3 : decpt <= digitCount + 5;
    char *n = text;
    if (negative)
        *n++ = '-';
    if (decimal) {
        if (decpt <= 0) {
            *n++ = '0';
            *n++ = '.';
            for (int i = 0; i < -decpt; ++i)
                *n++ = '0';
            std::memcpy(n, digits, size_t(digitCount));
            n += digitCount;
        } else if (decpt >= digitCount) {
            std::memcpy(n, digits, size_t(digitCount));
            n += digitCount;
            for (int i = digitCount; i < decpt; ++i)
                *n++ = '0';
        } else {
            std::memcpy(n, digits, size_t(decpt));
            n += decpt;
            *n++ = '.';
            std::memcpy(n, digits + decpt, size_t(digitCount - decpt));
            n += digitCount - decpt;
        }
    } else {
        *n++ = digits[0];
        if (digitCount > 1) {
            *n++ = '.';
            std::memcpy(n, digits + 1, size_t(digitCount - 1));
            n += digitCount - 1;
        }
        *n++ = 'e';
        const int e = decpt - 1;
        *n++ = e < 0 ? '-' : '+';
        const int magnitude = e < 0 ? -e : e;
        if (magnitude < 10)
            *n++ = '0';
        n = std::to_chars(n, text + maxTextLength, magnitude).ptr;
    }
    return n;
}

// Integers: QVariant's text is the plain decimal one.
template <typename T, typename std::enable_if<std::is_integral<T>::value
                          && !std::is_same<T, bool>::value, int>::type = 0>
inline char *writeText(char *text, T value)
{
    return std::to_chars(text, text + maxTextLength, value).ptr;
}

// The element types writeText takes as they are: no conversion (from float, say) sneaks in.
template <typename T>
constexpr bool hasPlainText = std::is_same<T, double>::value
    || (std::is_integral<T>::value && !std::is_same<T, bool>::value);

template <typename T, typename std::enable_if<hasPlainText<T>, int>::type = 0>
inline void appendText(QString &out, T value)
{
    char text[maxTextLength];
    out += QLatin1String(text, int(writeText(text, value) - text));
}

template <typename T, typename std::enable_if<hasPlainText<T>, int>::type = 0>
inline void appendText(QByteArray &out, T value)
{
    char text[maxTextLength];
    out.append(text, int(writeText(text, value) - text));
}

// Appends text's characters as bytes when every one of them is ASCII, which a codec that keeps
// ASCII as it is encodes to the same bytes; otherwise appends nothing and returns false.
inline bool appendAscii(QByteArray &out, const QString &text)
{
    const ushort *characters = text.utf16();
    const int length = text.size();
    for (int i = 0; i < length; ++i)
        if (characters[i] >= 0x80)
            return false;
    const int start = out.size();
    out.resize(start + length);
    char *bytes = out.data() + start;
    for (int i = 0; i < length; ++i)
        bytes[i] = char(characters[i]);
    return true;
}

// Whether codec encodes every ASCII character as that character's byte, with nothing added.
inline bool keepsAscii(QTextCodec *codec)
{
    QString ascii(0x7f, Qt::Uninitialized);
    for (int i = 0; i < ascii.size(); ++i)
        ascii[i] = QChar(i + 1);
    return codec && codec->fromUnicode(ascii) == ascii.toLatin1();
}

// Puts a file written aside in place only when all of its bytes reached the disk. QSaveFile keeps
// up to 16 KiB in its buffer, and commit() ignores a failure of its own last flush and renames the
// short file over the old one; so the buffer is flushed and checked first. On failure the file
// written aside is removed, the old one stays as it was, and the message says why.
inline bool commitWholeFile(QSaveFile &file, bool streamOk, QString &errorMessage)
{
    if (streamOk && file.flush() && file.commit())
        return true;
    errorMessage = QStringLiteral("could not write file \"") + file.fileName()
        + QStringLiteral("\" : ") + file.errorString();
    file.cancelWriting();
    return false;
}

// The row layout shared by every tab-delimited table the program writes: a header line with a
// tab before each column label (the corner cell stays empty), then per row the label and, for
// each column, a tab and the cell's text. Nothing is quoted or escaped.
inline void writeHeaderLine(QTextStream &out, const QStringList &columnLabels)
{
    for (const QString &columnLabel : columnLabels)
        out << '\t' << columnLabel;
    out << '\n';
}

template <typename T>
inline void writeRowLine(
    QTextStream &out, const QString &rowLabel, const QVector<T> &rowValues, int numberOfColumns)
{
    out << rowLabel;
    for (int column = 0; column < numberOfColumns; ++column)
        out << '\t' << detail::cellText(rowValues.at(column));
    out << '\n';
}

// Writes a header line with a tab before each column label, then per row label the label and,
// for each column label's position, a tab and the cell's text. The file is written aside and
// replaces the old one only when everything was written, so a failure never destroys it.
template <typename T>
bool exportToFile_tabDelimited(const QString &path, const QStringList &columnLabels,
    const QStringList &rowLabels, QVector<QVector<T>> values, QString &errorMessage)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        errorMessage = QStringLiteral("could not open file \"") + path + QStringLiteral("\" : ")
            + file.errorString();
        return false;
    }

    QTextStream out(&file);
    writeHeaderLine(out, columnLabels);
    const int numberOfColumns = columnLabels.count();
    for (int row = 0; row < rowLabels.count(); ++row)
        writeRowLine(out, rowLabels.at(row), values.at(row), numberOfColumns);
    out.flush();
    return commitWholeFile(file, out.status() == QTextStream::Ok, errorMessage);
}

} // namespace ExportToFileFunctions

#endif // EXPORTTOFILEFUNCTIONS_H
