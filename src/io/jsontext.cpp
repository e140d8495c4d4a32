/*
 * Writes strings and doubles as JSON text. Strings are escaped one UTF-16 unit at a time; number
 * goes through appendNumber, which turns non-finite values into null and leaves the finite ones to
 * writeFiniteNumber. Code that calls writeFiniteNumber directly must keep NaN and infinities away
 * from it.
 */
#include "jsontext.h"

#include <charconv>
#include <cmath>

namespace JsonText {

QString stringLiteral(const QString &text)
{
    static const char hexDigits[] = "0123456789abcdef";
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    for (const QChar character : text) {
        const ushort code = character.unicode();
        switch (code) {
        case '"':
            literal += QLatin1String("\\\"");
            break;
        case '\\':
            literal += QLatin1String("\\\\");
            break;
        case '\b':
            literal += QLatin1String("\\b");
            break;
        case '\f':
            literal += QLatin1String("\\f");
            break;
        case '\n':
            literal += QLatin1String("\\n");
            break;
        case '\r':
            literal += QLatin1String("\\r");
            break;
        case '\t':
            literal += QLatin1String("\\t");
            break;
        default:
            if (code < 0x20) {
                literal += QLatin1String("\\u00");
                literal += QLatin1Char(hexDigits[code >> 4]);
                literal += QLatin1Char(hexDigits[code & 0xf]);
            } else {
                // Both halves of a surrogate pair come through here unchanged and stay adjacent.
                literal += character;
            }
        }
    }
    literal += QLatin1Char('"');
    return literal;
}

void appendNumber(QString &text, double value)
{
    if (!std::isfinite(value)) {
        text += QLatin1String("null");
        return;
    }
    char buffer[32];
    const char *end = writeFiniteNumber(buffer, value);
    // The length is passed because to_chars writes no terminating zero.
    text += QLatin1String(buffer, int(end - buffer));
}

char *writeFiniteNumber(char *buffer, double value)
{
    // The shortest form of %.6g is what QTextStream writes, except that it drops the sign of
    // a negative zero.
    if (value == 0.0) {
        *buffer = '0';
        return buffer + 1;
    }
    // Six digits turn 1234567 into 1.23457e+06. The longest results, such as -1.23457e-308, have
    // 13 characters, so 32 suffice and the error code needs no check.
    return std::to_chars(buffer, buffer + 32, value, std::chars_format::general, 6).ptr;
}

QString number(double value)
{
    QString text;
    appendNumber(text, value);
    return text;
}

} // namespace JsonText
