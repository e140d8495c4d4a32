#ifndef JSONTEXT_H
#define JSONTEXT_H

#include <QString>

// The two pieces of JSON text the JSON export writes by hand: it keeps its own key order and
// equal keys, which QJsonObject would sort and merge.
namespace JsonText {

// A JSON string literal, quotes included, escaped as QJsonDocument escapes: '"' and '\' with a
// backslash, characters below U+0020 as \b \f \n \r \t or \u00XX, everything else as is.
QString stringLiteral(const QString &text);

// The text a QTextStream with default settings writes for the value (C locale, six significant
// digits, smart notation), or null for NaN and the infinities, which JSON cannot hold.
QString number(double value);

// number(value) appended to text, without a temporary string.
void appendNumber(QString &text, double value);

// For a finite value, the text of number(value) written at buffer (room for 32 characters);
// returns its end.
char *writeFiniteNumber(char *buffer, double value);

} // namespace JsonText

#endif // JSONTEXT_H
