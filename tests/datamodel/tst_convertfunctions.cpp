/*
 * Pins down how ConvertFunctions turns vectors of one element type into another, which values it
 * refuses, and how refusals come back through a flag and an error text. Most conversion slots hand
 * literal sources to check(), which compares result, flag and text together; calls that pass a
 * null flag or text are written out directly. A separate sweep pairs twelve element types with
 * each other and demands that the direct conversion agrees with the one that goes through a
 * QVariant. The remaining slots cover parsing text to double, string views, number validity,
 * quoting and recoding. The slots share no mutable state, so their order does not matter.
 */
#include "convertfunctions.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace {

// NaN is unequal to itself, so expectations holding it have to be compared with sameElement() or
// std::isnan.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Stricter than operator==. Floating-point values must match bit for bit, so -0.0 differs from
// 0.0, while two NaNs match whatever their payload. Strings must also agree on being null, because
// QString's == treats a null and an empty string as equal.
template <typename T> bool sameElement(const T &a, const T &b)
{
    // The branches need `if constexpr`: std::isnan and isNull() are then instantiated just for the
    // types that support them.
    if constexpr (std::is_floating_point<T>::value)
        return std::memcmp(&a, &b, sizeof(T)) == 0 || (std::isnan(a) && std::isnan(b));
    else if constexpr (std::is_same<T, QString>::value)
        return a == b && a.isNull() == b.isNull();
    else
        return a == b;
}

// Converts `source` into T and checks the stored values and the reported tokens.
template <typename T, typename U>
void check(const QVector<U> &source, const QVector<T> &expected, const QStringList &failed)
{
    // Both outputs start with values that a successful conversion has to overwrite, so a
    // convertVector that leaves them untouched is caught.
    bool ok = false;
    QString errors = QStringLiteral("junk");
    const QVector<T> result = ConvertFunctions::convertVector<T, U>(source, &ok, &errors);
    // The sizes come first because the loop indexes `expected` by the size of `result`. A failing
    // QCOMPARE or QFAIL returns from this helper alone; the calling slot goes on with its next
    // check, already marked as failed.
    QCOMPARE(result.size(), expected.size());
    for (int i = 0; i < result.size(); ++i) {
        // QCOMPARE is not used for the elements because it compares floating-point values with a
        // tolerance and would let a slightly wrong result pass.
        if (!sameElement(result.at(i), expected.at(i)))
            QFAIL(qPrintable(QStringLiteral("element %1: %2 instead of %3")
                                 .arg(i)
                                 .arg(QVariant::fromValue(result.at(i)).toString(),
                                     QVariant::fromValue(expected.at(i)).toString())));
    }
    QCOMPARE(ok, failed.isEmpty());
    if (failed.isEmpty()) {
        // Success must leave a null text, not merely an empty one.
        QVERIFY(errors.isNull());
    } else {
        // The expected text is the heading followed by each token in source order, with a blank
        // before it and double quotes around it. For { -5, 40000 } into short that is the heading
        // plus ` "40000"`.
        QString text = ConvertFunctions::errorHeading(ElementTraits<T>::id);
        for (const QString &token : failed)
            text += QStringLiteral(" \"%1\"").arg(token);
        QCOMPARE(errors, text);
    }
}

template <typename T> QVector<T> values(std::initializer_list<T> list)
{
    return QVector<T>(list);
}

} // namespace

// QtTest runs each private slot as a test, except that textIntoDoubleAsVariant_data() supplies the
// rows for the slot of the same name without the suffix.
class TestConvertFunctions : public QObject
{
    Q_OBJECT

private slots:
    void intoShort();
    void intoWiderIntegers();
    void integerRounding();
    void intoUnsignedChar();
    void intoFloatingPoint();
    void neverFailingTargets();
    void intoQVariant();
    void identityAndEmpty();
    void errorTextContract();
    void fastPathsAgreeWithVariantPath();
    void textIntoDoubleAsVariant_data();
    void textIntoDoubleAsVariant();
    void viewsIntoDoubles();
    void isValidNumber();
    void toString();
    void recode();
};

// Expected values below are worked out by hand from the integer rule: the value when it fits
// the target, else 0 and a listed failure. Tokens are the source in its QVariant as text
// (Qt's shortest round-trip form for doubles, so 1e10 reads "1e+10").
void TestConvertFunctions::intoShort()
{
    // Text is not rounded on its way into an integer: "3.5" is refused, although a double 2.5
    // converts to 3 in integerRounding(). Empty text is refused too and is listed as an empty pair
    // of quotes.
    check<short, QString>({ "12", "abc", "3.5", "" }, { 12, 0, 0, 0 }, { "abc", "3.5", "" });
    // 40000 is above 32767 and must be refused, not wrapped to 40000 - 65536 = -25536.
    check<short, unsigned short>({ 40000 }, { 0 }, { "40000" });
    check<short, int>({ -5, 40000 }, { -5, 0 }, { "40000" });
    // A QChar becomes its code, not the digit it shows, so '0' gives 48.
    check<short, QChar>({ QChar('A'), QChar('0') }, { 65, 48 }, {});
    check<short, bool>({ true, false }, { 1, 0 }, {});
    // Both ends of the range are accepted, and the first value below it is refused.
    check<short, int>({ -32768, 32767, -32769 }, { -32768, 32767, 0 }, { "-32769" });
}

void TestConvertFunctions::intoWiderIntegers()
{
    check<int, QString>({ "5000000000" }, { 0 }, { "5000000000" });
    check<int, double>({ 1e10 }, { 0 }, { "1e+10" });
    // 4294967301 is 2^32 + 5, so cutting it to 32 bits would give a plausible 5; the range has to
    // be tested on the wide value.
    check<int, long long>({ 4294967301LL }, { 0 }, { "4294967301" });
    // Integer text must be plain decimal digits with an optional sign. Fractions, exponents,
    // hexadecimal prefixes and group separators are refused even where the value would be whole,
    // as in "4.0", while surrounding blanks are allowed.
    check<int, QString>({ "4.0", "1e3", "0x1F", "1,000", "", " 7 " }, { 0, 0, 0, 0, 0, 7 },
        { "4.0", "1e3", "0x1F", "1,000", "" });
    check<unsigned int, int>({ -1 }, { 0 }, { "-1" });
    check<unsigned int, QString>(
        { "-1", "4294967295", "4294967296" }, { 0, 4294967295u, 0 }, { "-1", "4294967296" });
    // A negative source is refused instead of wrapping to 2^64 - 5.
    check<unsigned long long, long long>({ -5 }, { 0 }, { "-5" });
    // NaN and the infinities have no nearest integer. They have to be caught before a cast, since
    // casting them to an integer is undefined behaviour in C++.
    check<long long, double>({ notANumber, inf, -inf }, { 0, 0, 0 }, { "nan", "inf", "-inf" });
    check<long long, unsigned long long>(
        { 18446744073709551615ULL }, { 0 }, { "18446744073709551615" });
    // The two texts differ by sign alone: 2^63 is one above the largest long long, while -2^63 is
    // exactly the smallest.
    check<long long, QString>({ "9223372036854775808", "-9223372036854775808" },
        { 0, std::numeric_limits<long long>::min() }, { "9223372036854775808" });
    // The same 2^63 fits the unsigned type, so this text must not pass through a signed 64-bit
    // value.
    check<unsigned long long, QString>({ "9223372036854775808" }, { 9223372036854775808ULL }, {});
    check<unsigned short, int>({ 70000, 5, 65535 }, { 0, 5, 65535 }, { "70000" });
}

void TestConvertFunctions::integerRounding()
{
    // Nearest integer, halves toward +infinity; computed exactly, without adding 0.5 first.
    check<int, double>({ 2.5, -2.5, 1.5, -0.5, -0.51 }, { 3, -2, 2, 0, -1 }, {});
    // 8388609 is 2^23 + 1, where neighbouring floats are 1 apart. Adding 0.5f would land on a tie
    // and round to 8388610.
    check<int, float>({ 8388609.0f }, { 8388609 }, {});
    // 4503599627370497 is 2^52 + 1, the same trap for doubles. 9.3e18 lies above 2^63, about
    // 9.22e18, and is refused.
    check<long long, double>(
        { 4503599627370497.0, 9.3e18 }, { 4503599627370497LL, 0 }, { "9.3e+18" });
    // The range applies to the rounded value: 65535.4 becomes 65535 and fits, while 65535.5
    // becomes 65536 and does not.
    check<unsigned short, double>({ 65535.4, 65535.5 }, { 65535, 0 }, { "65535.5" });
    check<long long, double>(
        { -9223372036854775808.0 }, { std::numeric_limits<long long>::min() }, {});
    // The first source is 2^64 - 2048, the largest double below 2^64, and the second is 2^64
    // itself. An upper limit written as the largest unsigned long long converted to double would
    // round up to 2^64, so the comparison there has to exclude equality.
    check<unsigned long long, double>({ 18446744073709549568.0, 18446744073709551616.0 },
        { 18446744073709549568ULL, 0 }, { "18446744073709552000" });
}

void TestConvertFunctions::intoUnsignedChar()
{
    // Text is read as a number from 0 to 255, so "A" is refused, whereas a QChar 'A' below yields
    // its code 65.
    check<unsigned char, QString>({ "200", "300", "A", " 200 ", "2.0", "" },
        { 200, 0, 0, 200, 0, 0 }, { "300", "A", "2.0", "" });
    check<unsigned char, bool>({ true, false }, { 1, 0 }, {});
    check<unsigned char, double>({ 65.0, 65.4, -1.0 }, { 65, 65, 0 }, { "-1" });
    // 65601 is 256 * 256 + 65, so keeping just the low byte would give 65 and hide the overflow.
    check<unsigned char, int>({ 65, 256, -1, 65601 }, { 65, 0, 0, 0 }, { "256", "-1", "65601" });
    check<unsigned char, QChar>({ QChar('A'), QChar(0x100) }, { 65, 0 }, { QString(QChar(0x100)) });
}

void TestConvertFunctions::intoFloatingPoint()
{
    // A failed floating-point target holds NaN where an integer target holds 0. A QChar has no
    // floating-point reading here, although it converts to integers by its code.
    check<double, QChar>({ QChar('A') }, { notANumber }, { "A" });
    // A double too large for float turns into infinity and counts as success; the text "1e40"
    // below is refused instead.
    check<float, double>({ 1e300 }, { std::numeric_limits<float>::infinity() }, {});
    // "nan" and "abc" both store NaN, but just "abc" is a failure. The flag and the tokens tell
    // them apart, the stored value cannot.
    check<double, QString>({ "abc", "1e400", "1.5", "nan", "inf" },
        { notANumber, notANumber, 1.5, notANumber, inf }, { "abc", "1e400" });
    check<float, QString>(
        { "1e40", "0.5" }, { std::numeric_limits<float>::quiet_NaN(), 0.5f }, { "1e40" });
    check<double, bool>({ true }, { 1.0 }, {});
    // 2^64 - 1 has no exact double and rounds to 2^64. Lost precision is not a failure.
    check<double, unsigned long long>({ 18446744073709551615ULL }, { 18446744073709551616.0 }, {});
}

void TestConvertFunctions::neverFailingTargets()
{
    // Of these texts just "false", "0" and the empty one read as false. The match is exact: a
    // leading blank or "0.0" already makes the result true.
    check<bool, QString>({ "abc", " false", "0.0", "false", "0", "" },
        { true, true, true, false, false, false }, {});
    // As a bool a number is its nearest integer other than 0; NaN false, infinities true.
    check<bool, double>({ 0.4, 0.5, -0.5, -0.51, notANumber, inf, -inf, 1e300 },
        { false, true, false, true, false, true, true, true }, {});
    // Text gives a null QChar even when it is a single character, and this is not reported.
    check<QChar, QString>({ "abc", "A" }, { QChar(), QChar() }, {});
    check<QChar, int>({ 65 }, { QChar('A') }, {});
    // Values without a character code also end as a null QChar with success, while 65.0 goes by
    // its integer value.
    check<QChar, float>({ std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), 1e30f, 65.0f },
        { QChar(), QChar(), QChar(), QChar('A') }, {});
    check<QString, QString>({ "abc" }, { "abc" }, {});
    check<QString, unsigned char>({ 65 }, { "65" }, {});
    // The float is widened to double before it is written, which exposes the digits that 0.1f
    // really holds.
    check<QString, float>({ 0.1f }, { "0.10000000149011612" }, {});
    // QString(QChar()) is one character long with code 0, so it is neither empty nor null.
    check<QString, QChar>({ QChar() }, { QString(QChar()) }, {});
    check<QString, double>({ 0.5 }, { "0.5" }, {});
}

void TestConvertFunctions::intoQVariant()
{
    bool ok = false;
    QString errors;
    // Wrapping into a QVariant cannot fail, so NaN passes without a token and the variant keeps
    // the source's own type.
    const QVector<QVariant> fromDouble
        = ConvertFunctions::convertVector<QVariant, double>({ 1.5, notANumber }, &ok, &errors);
    QVERIFY(ok);
    QVERIFY(errors.isNull());
    QCOMPARE(fromDouble.size(), 2);
    QCOMPARE(fromDouble.at(0).userType(), int(QMetaType::Double));
    QCOMPARE(fromDouble.at(0).toDouble(), 1.5);
    const QVector<QVariant> fromULongLong
        = ConvertFunctions::convertVector<QVariant, unsigned long long>({ 7 }, &ok, nullptr);
    QCOMPARE(fromULongLong.at(0).userType(), int(QMetaType::ULongLong));
    QString onlyErrors;
    ConvertFunctions::convertVector<QVariant, double>({ 1.0 }, nullptr, &onlyErrors);
    QCOMPARE(onlyErrors,
        QStringLiteral("conversion error(s) to type QVariant for the following tokens:"));
}

void TestConvertFunctions::identityAndEmpty()
{
    const QVector<double> source { 1.0, 2.0 };
    bool ok = false;
    QString errors = QStringLiteral("junk");
    const QVector<double> same
        = ConvertFunctions::convertVector<double, double>(source, &ok, &errors);
    QVERIFY(ok);
    QVERIFY(errors.isNull());
    // Equal data pointers show that converting to the same type hands back the implicitly shared
    // vector instead of copying it. Both vectors are const, so reading them does not detach.
    QCOMPARE(same.constData(), source.constData());

    ok = false;
    errors = QStringLiteral("junk");
    // No elements means success, and both outputs must still be written. The extra parentheses
    // keep the macro from splitting its argument at the comma between the template arguments.
    QVERIFY((ConvertFunctions::convertVector<short, QString>({}, &ok, &errors).isEmpty()));
    QVERIFY(ok);
    QVERIFY(errors.isNull());

    short target = 3;
    ConvertFunctions::convert<short>(short(9), target);
    QCOMPARE(target, short(9));
}

void TestConvertFunctions::errorTextContract()
{
    check<unsigned int, QString>({ "a", "1", "b" }, { 0, 1, 0 }, { "a", "b" });

    // Without a flag the text keeps its heading; with a flag only, failures just clear it.
    QString errors = QStringLiteral("junk");
    ConvertFunctions::convertVector<double, int>({ 1 }, nullptr, &errors);
    QCOMPARE(
        errors, QStringLiteral("conversion error(s) to type double for the following tokens:"));
    errors = QStringLiteral("junk");
    ConvertFunctions::convertVector<unsigned short, QString>({ "x" }, nullptr, &errors);
    QCOMPARE(errors,
        QStringLiteral("conversion error(s) to type ushort for the following tokens: \"x\""));
    bool ok = true;
    // A null error pointer is allowed. The refused element stays in place as 0 and later elements
    // are still converted, so positions match the source.
    const QVector<int> result
        = ConvertFunctions::convertVector<int, QString>({ "x", "2" }, &ok, nullptr);
    QVERIFY(!ok);
    QCOMPARE(result, (QVector<int> { 0, 2 }));
    QCOMPARE(
        (ConvertFunctions::convertVector<qulonglong, QString>({ "2" })), QVector<qulonglong> { 2 });
    // The blanks around the name matter: " type int for" cannot match inside a heading for uint.
    for (int id : { 33, 36, 2, 3, 4, 5, 38, 6, 37, 7, 10, 1 })
        QVERIFY(ConvertFunctions::errorHeading(id).contains(
            QStringLiteral(" type %1 for").arg(QMetaType::typeName(id))));
}

namespace {

// Source values for comparePaths(), picked around the limits of the target types, where two
// conversion routes are most likely to part.
template <typename T> QVector<T> extremes()
{
    if constexpr (std::is_same<T, bool>::value) {
        return { false, true };
    } else if constexpr (std::is_same<T, QChar>::value) {
        return { QChar(), QChar('A'), QChar('7'), QChar(0xFF), QChar(0x100), QChar(0xFFFF) };
    } else if constexpr (std::is_same<T, QString>::value) {
        // Null and empty strings are separate entries, and 4294967297 is 2^32 + 1, which would
        // read as 1 if cut to 32 bits.
        return { QString(), "", "12", "-1", "abc", "70000", "4294967297", "1e3", "2.5", " 7 ",
            "18446744073709551615", "-9223372036854775808", "nan", "inf", "1e40" };
    } else if constexpr (std::is_floating_point<T>::value) {
        const T big = std::numeric_limits<T>::max();
        // -T(0) is there because sameElement() sees the sign of zero. 9.3e18 exceeds long long but
        // fits unsigned long long.
        return { T(0), -T(0), T(0.5), T(-0.5), T(2.5), T(-2.5), T(65535.5), T(8388609),
            T(4294967296.0), T(-2147483649.0), T(9.3e18), T(1.8e19), big, -big,
            std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
            -std::numeric_limits<T>::infinity(), std::numeric_limits<T>::denorm_min() };
    } else {
        // For unsigned char T(256) wraps to 0, which merely repeats an entry.
        return { std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1),
            T(std::numeric_limits<T>::max() / 2), T(255), T(256) };
    }
}

// Sends each source through convertElement directly and through canConvert on its QVariant.
// Verdict and stored value must agree on refused input too, so a route that leaves its target at
// T{} where the other stores NaN is reported. The first difference ends this pair of types; the
// other pairs still run.
template <typename T, typename U> void comparePaths()
{
    for (const U &source : extremes<U>()) {
        T fast {};
        T slow {};
        const bool fastOk = ConvertFunctions::convertElement<T, U>(source, fast);
        const bool slowOk = ConvertFunctions::canConvert(ElementTraits<U>::toVariant(source), slow);
        if (fastOk != slowOk || !sameElement(fast, slow))
            QFAIL(qPrintable(QStringLiteral("%1 -> %2 differs for %3")
                                 .arg(QMetaType::typeName(ElementTraits<U>::id),
                                     QMetaType::typeName(ElementTraits<T>::id),
                                     ElementTraits<U>::toVariant(source).toString())));
    }
}

// The tuple pointer carries the source types for deduction and is not dereferenced, so a null
// pointer will do.
template <typename T, typename... Us> void comparePathsInto(std::tuple<Us...> *)
{
    (comparePaths<T, Us>(), ...);
}

// The outer fold picks the target and the inner one the source, which gives 12 * 12 = 144 pairs,
// same-type pairs included.
template <typename... Ts> void compareAllPaths(std::tuple<Ts...> *types)
{
    (comparePathsInto<Ts>(types), ...);
}

} // namespace

void TestConvertFunctions::fastPathsAgreeWithVariantPath()
{
    using Types = std::tuple<short, unsigned short, int, unsigned int, long long,
        unsigned long long, float, double, unsigned char, QChar, QString, bool>;
    compareAllPaths(static_cast<Types *>(nullptr));
}

void TestConvertFunctions::textIntoDoubleAsVariant_data()
{
    // Columns have to exist before the rows, and each row streams its values in this order. The
    // names must match those in QFETCH.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Values by hand (IEEE round to nearest, ties to even); the accepted and refused forms are
    // those of QVariant::toDouble in Qt 5.15, which the last check also asks.
    QTest::newRow("plain") << "1.5" << true << 1.5;
    QTest::newRow("exponent") << "-2.5e-3" << true << -0.0025;
    QTest::newRow("capital exponent") << "1E5" << true << 1e5;
    QTest::newRow("signed exponent") << "7e+02" << true << 700.0;
    QTest::newRow("inexact") << "0.1" << true << 0.1;
    // 2^53 + 1 lies midway between the doubles 2^53 and 2^53 + 2; the tie goes to the even
    // significand, 2^53.
    QTest::newRow("tie to even") << "9007199254740993" << true << 9007199254740992.0;
    QTest::newRow("plus") << "+3" << true << 3.0;
    QTest::newRow("white space") << " 2\t" << true << 2.0;
    QTest::newRow("no integer digits") << ".5" << true << 0.5;
    QTest::newRow("no fraction digits") << "5." << true << 5.0;
    QTest::newRow("negative zero") << "-0" << true << -0.0;
    QTest::newRow("zero with exponent") << "0.00e7" << true << 0.0;
    QTest::newRow("subnormal") << "4.9e-324" << true << std::numeric_limits<double>::denorm_min();
    QTest::newRow("largest") << "1.7976931348623157e308" << true
                             << std::numeric_limits<double>::max();
    QTest::newRow("inf") << "inf" << true << inf;
    QTest::newRow("minus inf") << "-inf" << true << -inf;
    QTest::newRow("nan") << "nan" << true << notANumber;
    // From here on the texts are refused, and their value column is not compared. "1e-400" is
    // refused although it is merely too small, whereas a written zero such as "0.00e7" is
    // accepted.
    QTest::newRow("Infinity") << "Infinity" << false << 0.0;
    QTest::newRow("overflow") << "1e400" << false << 0.0;
    QTest::newRow("underflow") << "1e-400" << false << 0.0;
    QTest::newRow("group separator") << "1,5" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
    QTest::newRow("open exponent") << "1e" << false << 0.0;
    QTest::newRow("trailing junk") << "1.5e3x" << false << 0.0;
    QTest::newRow("two signs") << "+-1" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestConvertFunctions::textIntoDoubleAsVariant()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);

    // The flag starts as the opposite of the expected answer, so a function that forgets to set it
    // fails the row.
    bool read = !ok;
    const double number = ConvertFunctions::textToDouble(text, &read);
    QCOMPARE(read, ok);
    if (ok)
        QVERIFY2(sameElement(number, value), qPrintable(QString::number(number, 'g', 17)));

    double element = 0.0;
    QCOMPARE((ConvertFunctions::convertElement<double, QString>(text, element)), ok);
    // textToDouble's number is not checked after a refusal, but convertElement must store NaN
    // then.
    QVERIFY(sameElement(element, ok ? value : notANumber));

    bool variantOk = !ok;
    const double variantNumber = QVariant(text).toDouble(&variantOk);
    QCOMPARE(variantOk, ok);
    if (ok)
        QVERIFY(sameElement(variantNumber, value));
}

void TestConvertFunctions::viewsIntoDoubles()
{
    const QString line = QStringLiteral("2.5,x,-1e2,,7");
    // The views point into `line`, which therefore has to outlive them. The fields are 2.5, x,
    // -1e2, an empty one and 7, so two of the five are refused.
    const QVector<QStringRef> views = line.splitRef(QLatin1Char(','));
    bool ok = true;
    QString errors;
    const QVector<double> values = ConvertFunctions::textsToDoubles(views, &ok, &errors);
    const QVector<double> expected { 2.5, notANumber, -100.0, notANumber, 7.0 };
    QCOMPARE(values.size(), expected.size());
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(sameElement(values.at(i), expected.at(i)), qPrintable(QString::number(i)));
    QVERIFY(!ok);
    // The same report as the conversion of the copied texts.
    QString textErrors;
    ConvertFunctions::convertVector<double, QString>(
        line.split(QLatin1Char(',')).toVector(), nullptr, &textErrors);
    QCOMPARE(errors, textErrors);
    QVERIFY(errors.endsWith(QStringLiteral(" \"x\" \"\"")));

    const QString good = QStringLiteral("1 2");
    // `ok` and `errors` still hold the failure from above, so success has to reset both.
    QVERIFY(
        !ConvertFunctions::textsToDoubles(good.splitRef(QLatin1Char(' ')), &ok, &errors).isEmpty());
    QVERIFY(ok);
    QVERIFY(errors.isNull());
}

void TestConvertFunctions::isValidNumber()
{
    QVERIFY(!ConvertFunctions::isValidNumber(notANumber));
    QVERIFY(!ConvertFunctions::isValidNumber(std::numeric_limits<float>::infinity()));
    QVERIFY(ConvertFunctions::isValidNumber(1.5));
    QVERIFY(!ConvertFunctions::isValidNumber(QStringLiteral("1e400")));
    // Stricter than conversion: "nan" converts to double without failure, yet it is not a valid
    // number.
    QVERIFY(!ConvertFunctions::isValidNumber(QStringLiteral("nan")));
    QVERIFY(ConvertFunctions::isValidNumber(QStringLiteral("2.5")));
    // A QChar is judged by the digit it shows, while an unsigned char below counts as an integer
    // whatever character it stands for.
    QVERIFY(!ConvertFunctions::isValidNumber(QChar('x')));
    QVERIFY(ConvertFunctions::isValidNumber(QChar('7')));
    QVERIFY(ConvertFunctions::isValidNumber(std::numeric_limits<int>::min()));
    QVERIFY(ConvertFunctions::isValidNumber(static_cast<unsigned char>('A')));
    QVERIFY(ConvertFunctions::isValidNumber(static_cast<unsigned char>(255)));
    QVERIFY(ConvertFunctions::isValidNumber(QVariant(3)));
    QVERIFY(!ConvertFunctions::isValidNumber(QVariant(QStringLiteral("x"))));
    QVERIFY(!ConvertFunctions::isValidNumber(QVariant()));
}

void TestConvertFunctions::toString()
{
    QCOMPARE(ConvertFunctions::toString(QList<int> { 1, 2 }), QStringLiteral("\"1\", \"2\""));
    // An empty list gives a null string, not a pair of quotes; a list with one empty string would
    // give the quotes.
    QVERIFY(ConvertFunctions::toString(QStringList()).isNull());
    QVERIFY(ConvertFunctions::toString(QList<int>()).isNull());
    QCOMPARE(ConvertFunctions::toString(QList<bool> { true, false }),
        QStringLiteral("\"true\", \"false\""));
    QCOMPARE(ConvertFunctions::toString(QStringList { "a b" }), QStringLiteral("\"a b\""));
    // The quotes keep an element containing a comma apart from its neighbours.
    QCOMPARE(ConvertFunctions::toString(QStringList { "a", "", "b, c" }),
             QStringLiteral("\"a\", \"\", \"b, c\""));
    QString line = QStringLiteral("tokens (3): ");
    ConvertFunctions::appendQuoted(line, QStringList { "x", "", "\u00DF" });
    QCOMPARE(line, QStringLiteral("tokens (3): \"x\", \"\", \"\u00DF\""));
    // Appending an empty list leaves the line as it was, without a stray separator.
    ConvertFunctions::appendQuoted(line, QStringList());
    QCOMPARE(line, QStringLiteral("tokens (3): \"x\", \"\", \"\u00DF\""));
}

void TestConvertFunctions::recode()
{
    // With an empty table, codes are handed out in order of first appearance and the table is
    // filled along the way: red 0, blue 1, green 2.
    const QVector<QString> values { "red", "blue", "red", "green" };
    QList<QString> codes;
    QCOMPARE(ConvertFunctions::recodeToVectorOfUnsignedInt(values, codes),
        (QVector<unsigned int> { 0, 1, 0, 2 }));
    QCOMPARE(codes, (QList<QString> { "red", "blue", "green" }));

    // A table that is already filled dictates the codes by position, so blue is now 0 and red 1,
    // and the table itself stays unchanged.
    QVector<QString> given { "blue", "red", "green" };
    QCOMPARE(ConvertFunctions::recodeToVectorOfUnsignedInt(values, given),
        (QVector<unsigned int> { 1, 0, 1, 2 }));
    QCOMPARE(given, (QVector<QString> { "blue", "red", "green" }));

    // "green" is missing from this table and gets 0, the same code as "blue", so a 0 alone does
    // not prove a match.
    QVector<QString> partial { "blue", "red" };
    QCOMPARE(ConvertFunctions::recodeToVectorOfUnsignedInt(values, partial).at(3), 0u);
}

QTEST_GUILESS_MAIN(TestConvertFunctions)
#include "tst_convertfunctions.moc"
