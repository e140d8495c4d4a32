#ifndef EXPORTCELLTEXT_H
#define EXPORTCELLTEXT_H

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <charconv>
#include <cmath>
#include <type_traits>

// The texts of a table's cells as the export writes them, in bytes where they allow it.
namespace ExportToFileFunctions {

// Room writeText needs at its text for any value.
constexpr int maxTextLength = 32;

// Writes at text the text QVariant(value).toString() gives, in ASCII, and returns its end. No
// QVariant or QString is built: the shortest digits that read back as the value (std::to_chars
// finds the same ones), laid out as Qt lays them out ("0.0001" but "1e-05", "100000" but
// "1e+06", "0" for -0).
inline char *writeText(char *text, double value)
{
    if (std::isnan(value)) {
        *text++ = 'n';
        *text++ = 'a';
        *text++ = 'n';
        return text;
    }
    if (std::isinf(value)) {
        if (value < 0)
            *text++ = '-';
        *text++ = 'i';
        *text++ = 'n';
        *text++ = 'f';
        return text;
    }
    // Zero prints without its sign, as QVariant does.
    if (value == 0.0) {
        *text++ = '0';
        return text;
    }
    // "d.ddde+XX" or "de-XXX": the same digits and exponent layout Qt uses when it chooses the
    // exponent form.
    char scientific[maxTextLength];
    const char *end = std::to_chars(
        scientific, scientific + sizeof scientific, value, std::chars_format::scientific)
                          .ptr;
    const char *p = scientific;
    char *n = text;
    if (*p == '-')
        *n++ = *p++;
    const char *e = end[-4] == 'e' ? end - 4 : end - 5;
    int exponent = (e[2] - '0') * 10 + (e[3] - '0');
    if (e + 4 < end)
        exponent = exponent * 10 + (e[4] - '0');
    if (e[1] == '-')
        exponent = -exponent;
    // The digits are p[0] and, after the point, p[2] up to e.
    const int digitCount = e - p > 1 ? int(e - p) - 1 : 1;
    const int decpt = exponent + 1;

    // Qt's own choice, measured against QVariant::toString over millions of values: down to
    // 0.0001, and up to five zeros beyond the digits, the text stays decimal.
    const bool decimal = decpt <= 0 ? decpt >= -3 : decpt <= digitCount + 5;
    if (!decimal) {
        while (p < end)
            *n++ = *p++;
        return n;
    }
    if (decpt <= 0) {
        *n++ = '0';
        *n++ = '.';
        for (int i = 0; i < -decpt; ++i)
            *n++ = '0';
        *n++ = p[0];
        for (const char *d = p + 2; d < e; ++d)
            *n++ = *d;
        return n;
    }
    *n++ = p[0];
    const char *d = p + 2;
    if (decpt >= digitCount) {
        for (; d < e; ++d)
            *n++ = *d;
        for (int i = digitCount; i < decpt; ++i)
            *n++ = '0';
        return n;
    }
    const char *point = p + 1 + decpt;
    for (; d < point; ++d)
        *n++ = *d;
    *n++ = '.';
    for (; d < e; ++d)
        *n++ = *d;
    return n;
}

// The element types writeText takes as they are: no conversion (from float, say) sneaks in.
template <typename T>
constexpr bool hasPlainText = std::is_same<T, double>::value
    || (std::is_integral<T>::value && !std::is_same<T, bool>::value);

// Integers: QVariant's text is the plain decimal one.
template <typename T,
    typename std::enable_if<hasPlainText<T> && std::is_integral<T>::value, int>::type = 0>
inline char *writeText(char *text, T value)
{
    return std::to_chars(text, text + maxTextLength, value).ptr;
}

template <typename T, typename std::enable_if<hasPlainText<T>, int>::type = 0>
inline void appendText(QString &out, T value)
{
    char text[maxTextLength];
    out += QLatin1String(text, int(writeText(text, value) - text));
}

// Appends text's characters as bytes when every one of them is ASCII, which a codec that keeps
// ASCII as it is encodes to the same bytes; otherwise appends nothing and returns false.
inline bool appendAscii(QByteArray &out, const QString &text)
{
    const QChar *characters = text.constData();
    const int length = text.size();
    for (int i = 0; i < length; ++i)
        if (characters[i].unicode() >= 0x80)
            return false;
    const int start = out.size();
    out.resize(start + length);
    char *bytes = out.data() + start;
    for (int i = 0; i < length; ++i)
        bytes[i] = char(characters[i].unicode());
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

} // namespace ExportToFileFunctions

#endif // EXPORTCELLTEXT_H
