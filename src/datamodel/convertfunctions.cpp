/*
 * Converts single variants and whole lists of texts into typed elements, tests values for being
 * finite numbers, and builds quoted lists and text codes. Integer targets share one path: the
 * source is first read into an Integer, wide enough for the signed and unsigned 64-bit ranges, and
 * only then tested against the range of the target. Floating-point targets take Qt's result, with
 * NaN for failure. Text to double has a fast path for plain decimals and falls back to Qt for the
 * rest. Nothing is kept between calls.
 */
#include "convertfunctions.h"

#include <QHash>

#include <algorithm>
#include <charconv>

namespace {

// Powers of two are exact as doubles, whereas the largest 64-bit integers are not and would round
// up to these values; bounds are therefore tested against the powers themselves.
constexpr double twoToThe63 = 9223372036854775808.0;
constexpr double twoToThe64 = 18446744073709551616.0;

// Reads and range check are separate steps: the first depends on the target only for how text is
// read, and the second stores 0 on failure.
template <typename I> bool canConvertToInteger(const QVariant &value, I &element)
{
    return ConvertFunctions::storeInteger(
        ConvertFunctions::integerFromVariant(value, ConvertFunctions::readsTextUnsigned<I>()),
        element);
}

bool holdsFloatingPoint(const QVariant &value)
{
    const int type = value.userType();
    return type == QMetaType::Double || type == QMetaType::Float;
}

} // namespace

ConvertFunctions::Integer ConvertFunctions::integerFromSigned(qint64 value)
{
    Integer result;
    result.valid = true;
    result.negative = value < 0;
    result.signedValue = value;
    // For a negative number only signedValue counts; storeInteger looks at the negative flag
    // before it chooses which field to compare.
    result.unsignedValue = value < 0 ? 0 : quint64(value);
    return result;
}

ConvertFunctions::Integer ConvertFunctions::integerFromUnsigned(quint64 value)
{
    Integer result;
    result.valid = true;
    result.unsignedValue = value;
    // Above the signed maximum signedValue is left at 0, which does no harm because storeInteger
    // uses unsignedValue for every number that is not negative.
    result.signedValue = value <= quint64(std::numeric_limits<qint64>::max()) ? qint64(value) : 0;
    return result;
}

ConvertFunctions::Integer ConvertFunctions::integerFromDouble(double value)
{
    if (!std::isfinite(value))
        return Integer();
    // Exact nearest integer, halves toward +infinity; adding 0.5 first would round the float
    // 8388609 up to 8388610. The bounds are tested in double, before any cast.
    double rounded = std::floor(value);
    // The difference from the floor decides the rounding: 2.5 gives 3, while -2.5 has floor -3 and
    // difference 0.5 and so gives -2.
    if (value - rounded >= 0.5)
        rounded += 1.0;
    // The sign is tested after rounding, so -0.4 has become 0 and fits unsigned targets. The lower
    // bound is inclusive because -2^63 is itself a valid qint64.
    if (rounded < 0.0)
        return rounded >= -twoToThe63 ? integerFromSigned(qint64(rounded)) : Integer();
    // The bound is strict since 2^64 no longer fits. Values from 2^63 upwards stay valid here and
    // are refused later by narrower targets.
    return rounded < twoToThe64 ? integerFromUnsigned(quint64(rounded)) : Integer();
}

ConvertFunctions::Integer ConvertFunctions::integerFromText(const QString &text, bool unsignedRead)
{
    bool ok = false;
    // The unsigned read is needed for texts above the signed 64-bit maximum, such as
    // 18446744073709551615, which the signed read rejects.
    if (unsignedRead) {
        const qulonglong value = text.toULongLong(&ok);
        return ok ? integerFromUnsigned(value) : Integer();
    }
    const qlonglong value = text.toLongLong(&ok);
    return ok ? integerFromSigned(value) : Integer();
}

ConvertFunctions::Integer ConvertFunctions::integerFromVariant(
    const QVariant &value, bool unsignedRead)
{
    // Each source is read through a getter of its own signedness, so no value wraps before the
    // range check. The stored type decides, not the target.
    switch (value.userType()) {
    case QMetaType::Bool:
        return integerFromSigned(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return integerFromSigned(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return integerFromUnsigned(value.toULongLong());
    // The UTF-16 code is taken, not the digit shown: the character '7' gives 55.
    case QMetaType::QChar:
        return integerFromUnsigned(value.toChar().unicode());
    // Taken as double, which holds each float exactly, so that rounding and bounds follow
    // integerFromDouble and not the variant's own integer conversion.
    case QMetaType::Double:
    case QMetaType::Float:
        return integerFromDouble(value.toDouble());
    case QMetaType::QString:
        return integerFromText(value.toString(), unsignedRead);
    default:
        break;
    }
    // Remaining types depend on whether QVariant can convert them to an integer; a failed
    // conversion gives an invalid Integer, which ends as 0 and false.
    bool ok = false;
    if (unsignedRead) {
        const qulonglong number = value.toULongLong(&ok);
        return ok ? integerFromUnsigned(number) : Integer();
    }
    const qlonglong number = value.toLongLong(&ok);
    return ok ? integerFromSigned(number) : Integer();
}

bool ConvertFunctions::canConvert(const QVariant &value, short &element)
{
    return canConvertToInteger(value, element);
}

bool ConvertFunctions::canConvert(const QVariant &value, unsigned short &element)
{
    return canConvertToInteger(value, element);
}

bool ConvertFunctions::canConvert(const QVariant &value, int &element)
{
    return canConvertToInteger(value, element);
}

bool ConvertFunctions::canConvert(const QVariant &value, unsigned int &element)
{
    return canConvertToInteger(value, element);
}

bool ConvertFunctions::canConvert(const QVariant &value, long long &element)
{
    return canConvertToInteger(value, element);
}

bool ConvertFunctions::canConvert(const QVariant &value, unsigned long long &element)
{
    return canConvertToInteger(value, element);
}

bool ConvertFunctions::canConvert(const QVariant &value, unsigned char &element)
{
    return canConvertToInteger(value, element);
}

// The ok flag tells whether the value could be read as a number, not whether it is finite: a
// double of 1e300 gives infinity and true.
bool ConvertFunctions::canConvert(const QVariant &value, float &element)
{
    bool ok = false;
    const float number = value.toFloat(&ok);
    element = ok ? number : std::numeric_limits<float>::quiet_NaN();
    return ok;
}

bool ConvertFunctions::canConvert(const QVariant &value, double &element)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    element = ok ? number : std::numeric_limits<double>::quiet_NaN();
    return ok;
}

double ConvertFunctions::textToDouble(const QChar *in, int size, bool *ok)
{
    // Only [+-]digits[.digits][(e|E)[+-]digits] with a non-zero digit before the exponent, and a
    // normal finite result, is read here. White space, inf, nan, zeros, subnormals, overflow and
    // underflow keep Qt's rules by going the slow way. Both reads round correctly.
    constexpr int maximumLength = 64;
    if (size > 0 && size <= maximumLength) {
        // Cannot overflow: each character written stands for one character of the input, and the
        // input has at most 64. It is not null-terminated, so its end is always passed along.
        char buffer[maximumLength];
        int n = 0;
        int i = 0;
        bool nonZeroDigit = false;
        // Copies a run of ASCII digits and returns its length; 0 means that a required digit is
        // missing and the text is not plain.
        const auto digits = [&]() {
            const int start = i;
            for (; i < size; ++i) {
                const ushort c = in[i].unicode();
                if (c < '0' || c > '9')
                    break;
                buffer[n++] = char(c);
            }
            return i - start;
        };
        if (in[0] == QLatin1Char('-'))
            buffer[n++] = '-';
        // A leading plus is skipped without being copied, because std::from_chars does not accept
        // one there.
        if (in[0] == QLatin1Char('-') || in[0] == QLatin1Char('+'))
            ++i;
        const int integerStart = n;
        bool plain = digits() > 0;
        if (plain && i < size && in[i] == QLatin1Char('.')) {
            buffer[n++] = '.';
            ++i;
            // A point needs digits after it, so "1." is left to the slow way.
            plain = digits() > 0;
        }
        // Runs before the exponent is copied, so that "0e5" counts as zero despite the 5.
        for (int k = integerStart; k < n; ++k)
            nonZeroDigit |= buffer[k] >= '1' && buffer[k] <= '9';
        if (plain && i < size && (in[i] == QLatin1Char('e') || in[i] == QLatin1Char('E'))) {
            buffer[n++] = 'e';
            ++i;
            // Here the plus may be copied, since std::from_chars allows it in an exponent.
            if (i < size && (in[i] == QLatin1Char('-') || in[i] == QLatin1Char('+')))
                buffer[n++] = char(in[i++].unicode());
            plain = digits() > 0;
        }
        // Reaching the end of the input rules out trailing characters: "12abc" stops at i = 2 and
        // takes the slow way.
        if (plain && nonZeroDigit && i == size) {
            double value = 0.0;
            const std::from_chars_result read = std::from_chars(buffer, buffer + n, value);
            // Requiring the whole buffer to be used guards against a partial read, and isnormal
            // sends subnormal results to Qt.
            if (read.ec == std::errc() && read.ptr == buffer + n && std::isnormal(value)) {
                if (ok)
                    *ok = true;
                return value;
            }
        }
    }
    // The characters are wrapped, not copied; they need to live only for the duration of this
    // call.
    return QString::fromRawData(in, size).toDouble(ok);
}

double ConvertFunctions::textToDouble(const QString &text, bool *ok)
{
    return textToDouble(text.constData(), text.size(), ok);
}

// The result is parallel to texts: a text that fails leaves NaN in its place, and reading goes on
// to the end, so that errors names every failed text.
QVector<double> ConvertFunctions::textsToDoubles(
    const QVector<QStringRef> &texts, bool *ok, QString *errors)
{
    if (errors)
        *errors = errorHeading(ElementTraits<double>::id);
    if (ok)
        *ok = true;
    const int size = texts.size();
    QVector<double> result(size);
    double *out = result.data();
    for (int i = 0; i < size; ++i) {
        const QStringRef &text = texts.at(i);
        bool read = false;
        const double value = textToDouble(text.constData(), text.size(), &read);
        out[i] = read ? value : std::numeric_limits<double>::quiet_NaN();
        if (!read) {
            if (errors) {
                errors->append(QLatin1Char(' '));
                LogText::appendQuoted(*errors, text);
            }
            if (ok)
                *ok = false;
        }
    }
    // The heading was written in advance and is dropped when nothing failed. This needs the ok
    // flag, so a caller passing only errors gets the bare heading on success.
    if (ok && errors && *ok)
        *errors = QString();
    return result;
}

bool ConvertFunctions::canConvert(const QVariant &value, QChar &element)
{
    // Qt turns a float into a character by an unchecked cast; NaN, infinities and values
    // beyond 64 bits give the null character instead.
    if (value.userType() == QMetaType::Float) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::fabs(number) >= twoToThe63) {
            element = QChar();
            return true;
        }
    }
    element = value.toChar();
    return true;
}

bool ConvertFunctions::canConvert(const QVariant &value, QString &element)
{
    element = value.toString();
    return true;
}

// Rounds as integerFromDouble does but without its range limits, so huge numbers are true as well.
// 0.5 rounds to 1 and is true; 0.4 and -0.5 round to 0 and are false.
bool ConvertFunctions::canConvert(const QVariant &value, bool &element)
{
    // A number is true when its nearest integer is not 0; NaN is false, infinities true.
    if (holdsFloatingPoint(value)) {
        const double number = value.toDouble();
        if (std::isnan(number))
            element = false;
        else if (std::isinf(number))
            element = true;
        else {
            double rounded = std::floor(number);
            if (number - rounded >= 0.5)
                rounded += 1.0;
            element = rounded != 0.0;
        }
        return true;
    }
    element = value.toBool();
    return true;
}

bool ConvertFunctions::canConvert(const QVariant &value, QVariant &element)
{
    element = value;
    return true;
}

// Ends with a colon and no space, because each token is appended with a space before it.
QString ConvertFunctions::errorHeading(int metaTypeIdentifier)
{
    return QLatin1String("conversion error(s) to type ")
        + QString::fromLatin1(QMetaType::typeName(metaTypeIdentifier))
        + QLatin1String(" for the following tokens:");
}

bool ConvertFunctions::isValidNumber(short)
{
    return true;
}

bool ConvertFunctions::isValidNumber(unsigned short)
{
    return true;
}

bool ConvertFunctions::isValidNumber(int)
{
    return true;
}

bool ConvertFunctions::isValidNumber(unsigned int)
{
    return true;
}

bool ConvertFunctions::isValidNumber(long long)
{
    return true;
}

bool ConvertFunctions::isValidNumber(unsigned long long)
{
    return true;
}

bool ConvertFunctions::isValidNumber(float value)
{
    return std::isfinite(value);
}

bool ConvertFunctions::isValidNumber(double value)
{
    return std::isfinite(value);
}

// A byte is an integer element like the others, so every byte is a number.
bool ConvertFunctions::isValidNumber(unsigned char)
{
    return true;
}

bool ConvertFunctions::isValidNumber(const QChar &value)
{
    // Accepts decimal digits of any script, not just 0 to 9.
    return value.isDigit();
}

bool ConvertFunctions::isValidNumber(const QString &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The finite test is needed besides ok, as Qt reads texts such as "inf" and "nan"
    // successfully.
    return ok && std::isfinite(number);
}

bool ConvertFunctions::isValidNumber(bool)
{
    return true;
}

bool ConvertFunctions::isValidNumber(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number);
}

// Elements pass through QVariant to get their text, so bools appear as true and false. An empty
// list gives a null string.
template <typename L> QString ConvertFunctions::quotedList(const L &list)
{
    if (list.isEmpty())
        return QString();
    QString text;
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            text.append(QLatin1String(", "));
        LogText::appendQuoted(text, QVariant(list.at(i)).toString());
    }
    return text;
}

QString ConvertFunctions::toString(const QList<int> &list)
{
    return quotedList(list);
}

QString ConvertFunctions::toString(const QStringList &list)
{
    QString text;
    appendQuoted(text, list);
    return text;
}

void ConvertFunctions::appendQuoted(QString &text, const QStringList &list)
{
    // Grown once: logs quote lists of many thousands of texts.
    if (list.isEmpty())
        return;
    // Room for the separators of two characters each: three texts need 4. The list is not empty
    // here, so the count cannot go negative.
    qsizetype added = 2 * qsizetype(list.size() - 1);
    for (const QString &each : list)
        added += LogText::quotedLength(each);
    // The present length is included because text may already hold the start of a log line, which
    // is kept.
    text.reserve(int(text.size() + added));
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            text.append(QLatin1String(", "));
        LogText::appendQuoted(text, list.at(i));
    }
}

QString ConvertFunctions::toString(const QList<bool> &list)
{
    return quotedList(list);
}

// Works in two ways. With codes given, they are a fixed table that is only looked up; with codes
// empty, the table is built from the values in order of first appearance and handed back. Either
// way the result has one code per value, and a code is an index into codes.
template <typename C>
QVector<unsigned int> ConvertFunctions::recode(const QVector<QString> &values, C &codes)
{
    QVector<unsigned int> result;
    result.reserve(values.size());
    QHash<QString, unsigned int> codeOfText;
    if (!codes.isEmpty()) {
        // Goes backwards because a later insert replaces an earlier one: for a text listed twice,
        // the lowest index remains.
        for (int p = codes.size() - 1; p >= 0; --p)
            codeOfText.insert(codes.at(p), unsigned(p));
        // A text not in the table gets 0, the same code as the first entry, so the result alone
        // does not tell the two apart.
        for (const QString &value : values)
            result.append(codeOfText.value(value, 0u));
        return result;
    }
    for (const QString &value : values) {
        auto it = codeOfText.constFind(value);
        if (it == codeOfText.constEnd()) {
            // The code is the size before the append, hence this order. The values b, a, b give
            // codes b, a and the result 0, 1, 0.
            it = codeOfText.insert(value, unsigned(codes.size()));
            codes.append(value);
        }
        result.append(it.value());
    }
    return result;
}

QVector<unsigned int> ConvertFunctions::recodeToVectorOfUnsignedInt(
    const QVector<QString> &values, QList<QString> &codes)
{
    return recode(values, codes);
}

QVector<unsigned int> ConvertFunctions::recodeToVectorOfUnsignedInt(
    const QVector<QString> &values, QVector<QString> &codes)
{
    return recode(values, codes);
}
