#ifndef JSONTEXT_H
#define JSONTEXT_H

#include <QString>

// The two pieces of text every JSON file of the program is written from, so that outside text
// can neither break a file nor add structure to it.
namespace JsonText {

// text as a JSON string literal in double quotes: '"' and '\' escaped with a backslash,
// characters below U+0020 as \b \f \n \r \t or \u00XX, everything else as it is. This is the
// escaping QJsonDocument applies.
QString string(const QString &text);

// A finite value in QTextStream's default text (C locale, shorter of fixed and scientific
// notation, six significant digits); NaN and infinities, which JSON cannot hold, as null.
QString number(double value);

} // namespace JsonText

#endif // JSONTEXT_H
