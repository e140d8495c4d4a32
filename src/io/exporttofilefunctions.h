#ifndef EXPORTTOFILEFUNCTIONS_H
#define EXPORTTOFILEFUNCTIONS_H

#include <QIODevice>
#include <QLocale>
#include <QSaveFile>
#include <QString>
#include <QStringList>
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

// Appends the text QVariant(value).toString() gives, without building the QVariant or a QString
// per cell: the shortest digits that read back as the value (std::to_chars finds the same ones),
// laid out as Qt lays them out ("0.0001" but "1e-05", "100000" but "1e+06", "0" for -0).
inline void appendText(QString &out, double value)
{
    if (std::isnan(value)) {
        out += QLatin1String("nan");
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? QLatin1String("-inf") : QLatin1String("inf");
        return;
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
    char text[48];
    int n = 0;
    if (negative)
        text[n++] = '-';
    if (decimal) {
        if (decpt <= 0) {
            text[n++] = '0';
            text[n++] = '.';
            for (int i = 0; i < -decpt; ++i)
                text[n++] = '0';
            std::memcpy(text + n, digits, size_t(digitCount));
            n += digitCount;
        } else if (decpt >= digitCount) {
            std::memcpy(text + n, digits, size_t(digitCount));
            n += digitCount;
            for (int i = digitCount; i < decpt; ++i)
                text[n++] = '0';
        } else {
            std::memcpy(text + n, digits, size_t(decpt));
            n += decpt;
            text[n++] = '.';
            std::memcpy(text + n, digits + decpt, size_t(digitCount - decpt));
            n += digitCount - decpt;
        }
    } else {
        text[n++] = digits[0];
        if (digitCount > 1) {
            text[n++] = '.';
            std::memcpy(text + n, digits + 1, size_t(digitCount - 1));
            n += digitCount - 1;
        }
        text[n++] = 'e';
        const int e = decpt - 1;
        text[n++] = e < 0 ? '-' : '+';
        const int magnitude = e < 0 ? -e : e;
        if (magnitude < 10)
            text[n++] = '0';
        n = int(std::to_chars(text + n, text + sizeof text, magnitude).ptr - text);
    }
    out += QLatin1String(text, n);
}

// Integers: QVariant's text is the plain decimal one.
template <typename T, typename std::enable_if<std::is_integral<T>::value
                          && !std::is_same<T, bool>::value, int>::type = 0>
inline void appendText(QString &out, T value)
{
    char text[24];
    const char *end = std::to_chars(text, text + sizeof text, value).ptr;
    out += QLatin1String(text, int(end - text));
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
