/*
 * Checks that one set of conversion rules holds wherever matrix elements change type. Table rows
 * state a source value, the expected stored value and, for direct conversions, the expected
 * success flag. Direct conversions go through convertTo, others through matrices made by
 * MatrixFactory, and sameValue compares the outcome by exact type and value. A last group
 * transposes matrices of twelve element types under several limits of the global thread pool, and
 * each row of that group restores the previous limit.
 */
#include "convertfunctions.h"
#include "matrix.h"
#include "matrixfactory.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// canConvert for the target named by its id, the stored element wrapped for comparison.
QPair<QVariant, bool> convertTo(int id, const QVariant &value)
{
    // Each case declares a zero-initialised element of type T, lets canConvert write to it, and
    // wraps it with fromValue so that the variant keeps exactly type T. The element is returned on
    // failure too, because the tests also check what a failed conversion leaves behind.
    switch (id) {
#define CASE(ID, T)                                                                                \
    case ID: {                                                                                     \
        T element {};                                                                              \
        const bool ok = ConvertFunctions::canConvert(value, element);                              \
        return qMakePair(QVariant::fromValue(element), ok);                                        \
    }
        CASE(QMetaType::Short, short)
        CASE(QMetaType::UShort, ushort)
        CASE(QMetaType::Int, int)
        CASE(QMetaType::UInt, uint)
        CASE(QMetaType::LongLong, qlonglong)
        CASE(QMetaType::ULongLong, qulonglong)
        CASE(QMetaType::Float, float)
        CASE(QMetaType::Double, double)
        CASE(QMetaType::UChar, uchar)
        CASE(QMetaType::QChar, QChar)
        CASE(QMetaType::QString, QString)
        CASE(QMetaType::Bool, bool)
#undef CASE
    }
    // An id without a case gives an invalid variant and a failure. Its type then differs from that
    // of a valid expected value, so sameValue rejects it. A new element type therefore needs a
    // CASE line above.
    return qMakePair(QVariant(), false);
}

// Stricter than QVariant's own ==, which can convert between types before comparing. Here an int 0
// and a ushort 0 differ, so a conversion that yields the right number in the wrong type is caught.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.userType() != b.userType())
        return false;
    // Floating-point values need their own rule: NaN never equals itself under ==, and 0.0 == -0.0
    // holds although the signs differ. Two NaNs count as the same here, while zeros must also
    // agree in sign. Widening a float to double is exact, so both types can share the comparison.
    if (a.userType() == QMetaType::Double || a.userType() == QMetaType::Float) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    return a == b;
}

// Added to a small number, it gives a value whose low 32 bits are just that number. A conversion
// that merely cut off the high bits would turn 2^32+5 into 5, where the rows expect 0 and a
// failure.
const qlonglong twoTo32 = 4294967296LL;

} // namespace

// Qt Test runs the private slots as tests and calls a slot named X_data first to fill the table
// for X. Each test then runs once per row, with QFETCH reading that row's columns.
class TestElementConversions : public QObject
{
    Q_OBJECT

private slots:
    void integerRule_data();
    void integerRule();
    void otherTargets_data();
    void otherTargets();
    void storingPathsAgree();
    void doubleTextRoundTrip();
    void setValueAsVariantExtremes_data();
    void setValueAsVariantExtremes();
    void transposeEveryType_data();
    void transposeEveryType();
};

// Each source travels in its element's QVariant: short, ushort and uchar as int, unsigned int
// as uint, the 64-bit types as qlonglong and qulonglong. Expected values by hand: kept when the
// value (the nearest integer of a float or double, halves up) fits the target, else 0 and a
// failure.
static void addConversionColumns()
{
    // The order and types of these columns must match what the row lambdas stream in: source,
    // target id, stored value, flag. Both conversion tables share them, which lets one test body
    // serve both.
    QTest::addColumn<QVariant>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("ok");
}

void TestElementConversions::integerRule_data()
{
    addConversionColumns();
    // The target id is taken from the type of the expected value, so that type picks the
    // conversion under test. Small types need QVariant::fromValue(ushort(0)), because
    // QVariant(ushort(0)) would promote to int and test the int target instead.
    const auto row = [](const char *name, const QVariant &source, const QVariant &stored, bool ok) {
        QTest::newRow(name) << source << stored.userType() << stored << ok;
    };
    row("short -1 into ushort", QVariant(-1), QVariant::fromValue(ushort(0)), false);
    row("short -1 into uint", QVariant(-1), QVariant(0u), false);
    row("int 70000 into ushort", QVariant(70000), QVariant::fromValue(ushort(0)), false);
    row("int 65535 into ushort", QVariant(65535), QVariant::fromValue(ushort(65535)), true);
    // 3000000000 lies above the int maximum 2147483647 but within uint, so the unsigned source
    // must not be reinterpreted as a negative int.
    row("uint 3000000000 into int", QVariant(3000000000u), QVariant(0), false);
    row("uint 4294967295 into short", QVariant(4294967295u), QVariant::fromValue(short(0)), false);
    row("uint 4294967295 into uint", QVariant(4294967295u), QVariant(4294967295u), true);
    // The low 16 bits of 2^32+100 hold 100, which would look like a valid ushort. The range must
    // be checked on the full 64-bit value before narrowing.
    row("long long 2^32+100 into ushort", QVariant(twoTo32 + 100), QVariant::fromValue(ushort(0)),
        false);
    row("long long 2^32+5 into int", QVariant(twoTo32 + 5), QVariant(0), false);
    row("long long 2^32+5 into uchar", QVariant(twoTo32 + 5), QVariant::fromValue(uchar(0)), false);
    row("long long min into long long", QVariant(std::numeric_limits<qlonglong>::min()),
        QVariant(std::numeric_limits<qlonglong>::min()), true);
    row("long long -5 into ulonglong", QVariant(-5LL), QVariant(0ULL), false);
    row("long long min into ulonglong", QVariant(std::numeric_limits<qlonglong>::min()),
        QVariant(0ULL), false);
    // 2^63 is one more than the largest qlonglong, 9223372036854775807, so this is the first
    // unsigned value that must fail.
    row("ulonglong 2^63 into long long", QVariant(9223372036854775808ULL), QVariant(0LL), false);
    row("ulonglong max into long long", QVariant(18446744073709551615ULL), QVariant(0LL), false);
    row("ulonglong max into uint", QVariant(18446744073709551615ULL), QVariant(0u), false);
    // 65537 is 256 * 256 + 1, so its low byte is 1. The expected 0 tells a range check from a cut
    // to eight bits.
    row("int 65537 into uchar", QVariant(65537), QVariant::fromValue(uchar(0)), false);
    row("int 255 into uchar", QVariant(255), QVariant::fromValue(uchar(255)), true);
    row("double NaN into int", QVariant(std::nan("")), QVariant(0), false);
    row("double -inf into ulonglong", QVariant(-std::numeric_limits<double>::infinity()),
        QVariant(0ULL), false);
    // Halves go towards positive infinity, not away from zero: 2.5 + 0.5 has the floor 3, and -2.5
    // + 0.5 has the floor -2. Rounding away from zero would give -3 for the second row.
    row("double 2.5 into int", QVariant(2.5), QVariant(3), true);
    row("double -2.5 into int", QVariant(-2.5), QVariant(-2), true);
    // The range applies to the rounded number. 65535.4 becomes 65535 and fits, while 65535.5
    // becomes 65536 and fails.
    row("double 65535.4 into ushort", QVariant(65535.4), QVariant::fromValue(ushort(65535)), true);
    row("double 65535.5 into ushort", QVariant(65535.5), QVariant::fromValue(ushort(0)), false);
    row("double -1.0 into ulonglong", QVariant(-1.0), QVariant(0ULL), false);
    row("double 1.5 into ulonglong", QVariant(1.5), QVariant(2ULL), true);
    // 9.3e18 lies between the signed maximum, about 9.22e18, and the unsigned one, about 1.84e19,
    // so the same double fails for one 64-bit target and fits the other.
    row("double 9.3e18 into long long", QVariant(9.3e18), QVariant(0LL), false);
    row("double 9.3e18 into ulonglong", QVariant(9.3e18), QVariant(9300000000000000000ULL), true);
    // The ulonglong maximum 2^64-1 has no exact double and rounds up to 2^64. A check of the form
    // x <= double(maximum) would let this value through, hence a row exactly on the limit.
    row("double 2^64 into ulonglong", QVariant(18446744073709551616.0), QVariant(0ULL), false);
    row("double 3e9 into int", QVariant(3e9), QVariant(0), false);
    // 8388609 is 2^23+1, where neighbouring floats are 1 apart. Adding 0.5 in float arithmetic
    // would land on a tie and round to the even 8388610, so a naive floor(x + 0.5) changes a
    // number that is already whole. The next row does the same for double with 2^52+1.
    row("float 8388609 into int", QVariant(8388609.0f), QVariant(8388609), true);
    row("double 4503599627370497 into long long", QVariant(4503599627370497.0),
        QVariant(4503599627370497LL), true);
    row("double 65.4 into uchar", QVariant(65.4), QVariant::fromValue(uchar(65)), true);
    // With halves going up, -0.5 becomes 0, which fits an unsigned type. A negative source is
    // therefore no failure in itself; only the rounded result counts.
    row("double -0.5 into uchar", QVariant(-0.5), QVariant::fromValue(uchar(0)), true);
    row("text 70000 into ushort", QVariant("70000"), QVariant::fromValue(ushort(0)), false);
    row("text -1 into ushort", QVariant("-1"), QVariant::fromValue(ushort(0)), false);
    row("text -1 into uint", QVariant("-1"), QVariant(0u), false);
    // 4294967297 is 2^32+1, so a parser that wrapped at 32 bits would return 1 and report success.
    row("text 4294967297 into uint", QVariant("4294967297"), QVariant(0u), false);
    row("text 3000000000 into int", QVariant("3000000000"), QVariant(0), false);
    row("text +7 into int", QVariant("+7"), QVariant(7), true);
    // Blanks around a number are accepted and so is a leading plus sign, as in the row before.
    row("text ' 42 ' into int", QVariant(" 42 "), QVariant(42), true);
    row("text 9223372036854775808 into long long", QVariant("9223372036854775808"), QVariant(0LL),
        false);
    row("text 9223372036854775808 into ulonglong", QVariant("9223372036854775808"),
        QVariant(9223372036854775808ULL), true);
    row("text 18446744073709551616 into ulonglong", QVariant("18446744073709551616"),
        QVariant(0ULL), false);
    // Text going into uchar is read as a number, not as a character: "7" gives 7 and not the code
    // 55, and "A" fails below.
    row("text 7 into uchar", QVariant("7"), QVariant::fromValue(uchar(7)), true);
    row("text ' 200 ' into uchar", QVariant(" 200 "), QVariant::fromValue(uchar(200)), true);
    row("text 300 into uchar", QVariant("300"), QVariant::fromValue(uchar(0)), false);
    row("text A into uchar", QVariant("A"), QVariant::fromValue(uchar(0)), false);
    // A character, unlike text, counts as its UTF-16 code: '7' is 55. That code then passes the
    // same range check, so U+8000, which is 32768, fails for short but fits ushort.
    row("character 7 into int", QVariant(QChar('7')), QVariant(55), true);
    row("character U+8000 into short", QVariant(QChar(0x8000)), QVariant::fromValue(short(0)),
        false);
    row("character U+8000 into ushort", QVariant(QChar(0x8000)), QVariant::fromValue(ushort(32768)),
        true);
    row("character U+0100 into uchar", QVariant(QChar(0x100)), QVariant::fromValue(uchar(0)),
        false);
    row("true into uint", QVariant(true), QVariant(1u), true);
    row("false into uchar", QVariant(false), QVariant::fromValue(uchar(0)), true);
    // An invalid variant has no value to convert, and is expected to give 0 and a failure like
    // unreadable text.
    row("invalid into int", QVariant(), QVariant(0), false);
}

void TestElementConversions::integerRule()
{
    QFETCH(QVariant, source);
    QFETCH(int, target);
    QFETCH(QVariant, stored);
    QFETCH(bool, ok);
    // The stored value is compared before the flag and on failures too, so a failed conversion
    // must still leave the expected element, 0 for the integer targets.
    const QPair<QVariant, bool> result = convertTo(target, source);
    QVERIFY2(sameValue(result.first, stored), qPrintable(result.first.toString()));
    QCOMPARE(result.second, ok);
}

// Float and double targets keep Qt's reads (NaN when no number); QChar, QString and bool never
// fail. Expected values by hand from those rules.
void TestElementConversions::otherTargets_data()
{
    addConversionColumns();
    const auto row = [](const char *name, const QVariant &source, const QVariant &stored, bool ok) {
        QTest::newRow(name) << source << stored.userType() << stored << ok;
    };
    const double nan = std::nan("");
    const float nanf = std::nanf("");
    // 1e40 is beyond the largest float, about 3.4e38. Read from text this is a failure with NaN,
    // whereas the double 1e300 a few rows below becomes infinity and counts as converted.
    row("text 1e40 into float", QVariant("1e40"), QVariant(nanf), false);
    row("text 1e40 into double", QVariant("1e40"), QVariant(1e40), true);
    row("text nan into double", QVariant("nan"), QVariant(nan), true);
    row("text inf into double", QVariant("inf"), QVariant(std::numeric_limits<double>::infinity()),
        true);
    row("text abc into double", QVariant("abc"), QVariant(nan), false);
    row("double 1e300 into float", QVariant(1e300),
        QVariant(std::numeric_limits<float>::infinity()), true);
    // Floating-point targets do not take a character's code: 'A' gives NaN and a failure here,
    // though integer targets read characters as codes.
    row("character A into float", QVariant(QChar('A')), QVariant(nanf), false);
    // 2^64-1 needs 64 significant bits and a double has 53, so the nearest double is 2^64. That
    // loss of precision counts as success.
    row("ulonglong max into double", QVariant(18446744073709551615ULL),
        QVariant(18446744073709551616.0), true);
    row("double -0.0 into float", QVariant(-0.0), QVariant(-0.0f), true);
    // The digits are those of the float widened to double. 0.1f is not 0.1, and the text shows the
    // difference instead of the shorter "0.1".
    row("float 0.1 into text", QVariant(0.1f), QVariant("0.10000000149011612"), true);
    row("int 65 into text", QVariant(65), QVariant("65"), true);
    // A double is true when its rounded value is not zero, again with halves up: 0.4 and -0.5
    // round to 0 and give false, 0.5 rounds to 1 and -0.51 to -1, both true.
    row("double 0.4 into bool", QVariant(0.4), QVariant(false), true);
    row("double 0.5 into bool", QVariant(0.5), QVariant(true), true);
    row("double -0.5 into bool", QVariant(-0.5), QVariant(false), true);
    row("double -0.51 into bool", QVariant(-0.51), QVariant(true), true);
    row("double NaN into bool", QVariant(nan), QVariant(false), true);
    row("double inf into bool", QVariant(std::numeric_limits<double>::infinity()), QVariant(true),
        true);
    // Of the texts here only the empty one and "false" in either letter case give false. Nothing
    // is trimmed or parsed as a number, so " false", "0.0" and "00" are all true.
    row("text ' false' into bool", QVariant(" false"), QVariant(true), true);
    row("text 0.0 into bool", QVariant("0.0"), QVariant(true), true);
    row("text false into bool", QVariant("false"), QVariant(false), true);
    row("text FALSE into bool", QVariant("FALSE"), QVariant(false), true);
    row("text 00 into bool", QVariant("00"), QVariant(true), true);
    row("text yes into bool", QVariant("yes"), QVariant(true), true);
    row("empty text into bool", QVariant(""), QVariant(false), true);
    row("invalid into bool", QVariant(), QVariant(false), true);
    row("int 2 into bool", QVariant(2), QVariant(true), true);
    // The character '0' has code 48 and is therefore true. Only the null character, code 0, is
    // false, unlike the text "0", which a later table expects to be false.
    row("character 0 into bool", QVariant(QChar('0')), QVariant(true), true);
    row("null character into bool", QVariant(QChar()), QVariant(false), true);
    // Floats that no 16-bit code can hold, here NaN, infinity and 1e30, become the null character,
    // and the flag still says success.
    row("float NaN into character", QVariant(nanf), QVariant(QChar()), true);
    row("float inf into character", QVariant(std::numeric_limits<float>::infinity()),
        QVariant(QChar()), true);
    row("float 1e30 into character", QVariant(1e30f), QVariant(QChar()), true);
    row("float 65 into character", QVariant(65.0f), QVariant(QChar('A')), true);
    // Integers going into a character are not range checked like the other integer targets: 65537
    // - 65536 leaves code 1, with success.
    row("int 65537 into character", QVariant(65537), QVariant(QChar(1)), true);
    row("text abc into character", QVariant("abc"), QVariant(QChar()), true);
}

void TestElementConversions::otherTargets()
{
    // QFETCH reads from the current row by column name, so the other test's body works on this
    // table because addConversionColumns gave both the same columns.
    integerRule();
}

void TestElementConversions::storingPathsAgree()
{
    // convertVector, the converting insertVector and setValueAsVariant store the same values.
    const QVector<QString> texts { "12", "abc", "70000", " 7 ", "" };
    // The factory's own list of ids drives the loop, so convertTo must know each id in it;
    // otherwise it would report failures for all five texts.
    for (int id : MatrixFactory::metaTypeIdentifiers()) {
        std::unique_ptr<BaseMatrix> inserted(MatrixFactory::create(id));
        QString errors;
        // Expected to return false as soon as one text does not convert, while still storing the
        // whole row with replacement values for the bad ones.
        const bool ok = inserted->insertVector(0, texts, BaseMatrix::row, &errors);
        std::unique_ptr<BaseMatrix> edited(MatrixFactory::create(id));
        // setValueAsVariant writes to an existing cell, so the row must first be created with one
        // zero per text.
        edited->insertZeroVector(0, texts.size(), BaseMatrix::row);
        bool anyFailed = false;
        for (int c = 0; c < texts.size(); ++c) {
            edited->setValueAsVariant(0, c, texts.at(c));
            // The direct conversion supplies the expected verdict for the whole row. For short,
            // "abc", "70000" and the empty text fail; for QString nothing does, so the error text
            // must stay null.
            anyFailed |= !convertTo(id, texts.at(c)).second;
            QVERIFY(sameValue(inserted->valueAsVariant(0, c), edited->valueAsVariant(0, c)));
        }
        QCOMPARE(ok, !anyFailed);
        QCOMPARE(errors.isNull(), !anyFailed);
    }
    Matrix<int> ints;
    QString errors;
    QVERIFY(!ints.insertVector(0, texts, BaseMatrix::row, &errors));
    // 70000 fits an int and survives, while "abc" and the empty text are stored as 0. The message
    // collected in errors is compared at the end of this test.
    QCOMPARE(ints.vectorOfInt(0, BaseMatrix::row), (QVector<int> { 12, 0, 70000, 7, 0 }));

    // Reads apply the same rule and report nothing.
    Matrix<QString> textMatrix;
    // A text matrix keeps the strings as they are, so conversion happens only when a typed vector
    // is read. 70000 then reads as 0 for both uchar and ushort.
    textMatrix.insertVector(0, texts, BaseMatrix::row);
    QCOMPARE(textMatrix.vectorOfUnsignedChar(0, BaseMatrix::row),
        (QVector<unsigned char> { 12, 0, 0, 7, 0 }));
    QCOMPARE(textMatrix.vectorOfUnsignedShort(0, BaseMatrix::row),
        (QVector<unsigned short> { 12, 0, 0, 7, 0 }));
    Matrix<bool> bools;
    bools.insertVector(0, QVector<bool> { true, false, true }, BaseMatrix::column);
    QCOMPARE(
        bools.vectorOfUnsignedChar(0, BaseMatrix::column), (QVector<unsigned char> { 1, 0, 1 }));
    // The message quotes just the failing tokens, in input order, with the empty one shown as a
    // pair of quotes.
    QCOMPARE(errors,
        QStringLiteral("conversion error(s) to type int for the following tokens: \"abc\" \"\""));
}

void TestElementConversions::doubleTextRoundTrip()
{
    // Values that expose a lossy text form: 5e-324 is the smallest positive double, and 1.0 / 3.0
    // does not survive a short decimal form. Infinity and NaN must also come back from their own
    // text.
    const QVector<double> values { 5e-324, std::numeric_limits<double>::min(), 1.0 / 3.0, 1e300,
        std::numeric_limits<double>::infinity(), std::nan(""), -0.0 };
    const QVector<QString> texts = ConvertFunctions::convertVector<QString>(values);
    bool ok = false;
    const QVector<double> back = ConvertFunctions::convertVector<double>(texts, &ok);
    QVERIFY(ok);
    // sameValue would reject a zero whose sign changed, so the second condition accepts a zero of
    // either sign. Every other value must return exactly.
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(sameValue(QVariant(back.at(i)), QVariant(values.at(i)))
                || (values.at(i) == 0.0 && back.at(i) == 0.0),
            qPrintable(texts.at(i)));
}

void TestElementConversions::setValueAsVariantExtremes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    // The stored column holds what valueAsVariant returns, and that is an int for ushort and uchar
    // elements. A fromValue(ushort(...)) here would fail on its type alone.
    QTest::newRow("ushort 65535") << int(QMetaType::UShort) << QVariant(65535) << QVariant(65535);
    QTest::newRow("ushort 65536") << int(QMetaType::UShort) << QVariant(65536) << QVariant(0);
    QTest::newRow("int min") << int(QMetaType::Int) << QVariant(std::numeric_limits<int>::min())
                             << QVariant(std::numeric_limits<int>::min());
    QTest::newRow("int from 2^31") << int(QMetaType::Int) << QVariant(2147483648LL) << QVariant(0);
    QTest::newRow("uint max") << int(QMetaType::UInt) << QVariant(4294967295u)
                              << QVariant(4294967295u);
    QTest::newRow("uint from -1") << int(QMetaType::UInt) << QVariant(-1) << QVariant(0u);
    QTest::newRow("long long from ull max")
        << int(QMetaType::LongLong) << QVariant(18446744073709551615ULL) << QVariant(0LL);
    QTest::newRow("ull max text") << int(QMetaType::ULongLong) << QVariant("18446744073709551615")
                                  << QVariant(18446744073709551615ULL);
    QTest::newRow("ull from inf") << int(QMetaType::ULongLong)
                                  << QVariant(std::numeric_limits<double>::infinity())
                                  << QVariant(0ULL);
    QTest::newRow("float from abc")
        << int(QMetaType::Float) << QVariant("abc") << QVariant(std::nanf(""));
    QTest::newRow("float from 2.5") << int(QMetaType::Float) << QVariant("2.5") << QVariant(2.5f);
    QTest::newRow("uchar from 256") << int(QMetaType::UChar) << QVariant(256) << QVariant(0);
    QTest::newRow("uchar from text 200")
        << int(QMetaType::UChar) << QVariant("200") << QVariant(200);
    // Even a text of one character does not become that character; the element ends up as the null
    // character.
    QTest::newRow("QChar from text") << int(QMetaType::QChar) << QVariant("A") << QVariant(QChar());
    QTest::newRow("text from double")
        << int(QMetaType::QString) << QVariant(0.5) << QVariant("0.5");
    QTest::newRow("bool from text 0") << int(QMetaType::Bool) << QVariant("0") << QVariant(false);
}

void TestElementConversions::setValueAsVariantExtremes()
{
    QFETCH(int, id);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    std::unique_ptr<BaseMatrix> matrix(MatrixFactory::create(id));
    // Creates the single cell, one row with one zero, that the next call overwrites.
    matrix->insertZeroVector(0, 1, BaseMatrix::row);
    matrix->setValueAsVariant(0, 0, value);
    QVERIFY2(sameValue(matrix->valueAsVariant(0, 0), stored),
        qPrintable(matrix->valueAsVariant(0, 0).toString()));
}

namespace {

// Picks elements that are easily damaged when moved: the limits of integers, a negative zero and
// NaN for floating point, a null next to an empty string. The integer branch comes last because it
// catches whatever type the earlier tests did not.
template <typename T> QVector<T> extremesOf()
{
    if constexpr (std::is_same<T, bool>::value)
        return { true, false, true };
    else if constexpr (std::is_same<T, QChar>::value)
        return { QChar(), QChar(0xFFFF), QChar('a') };
    else if constexpr (std::is_same<T, QString>::value)
        return { QString(), QString(""), QStringLiteral("x") };
    else if constexpr (std::is_floating_point<T>::value)
        return { -T(0), std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::max(),
            -std::numeric_limits<T>::infinity() };
    else
        return { std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(1) };
}

// Compares more strictly than ==. Floating-point elements must match bit for bit, so NaN matches
// its own copy and -0.0 differs from 0.0. A null and an empty QString are equal under ==, so their
// null state is compared as well.
template <typename T> bool sameElement(const T &a, const T &b)
{
    if constexpr (std::is_floating_point<T>::value)
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    else if constexpr (std::is_same<T, QString>::value)
        return a == b && a.isNull() == b.isNull();
    else
        return a == b;
}

template <typename T> void transposeShapes()
{
    const QVector<T> pool = extremesOf<T>();
    const QList<QPair<int, int>> shapes { { 0, 0 }, { 1, 1 }, { 1, 4 }, { 4, 1 }, { 2, 3 },
        { 5, 5 }, { 7, 3 }, { 3, 7 } };
    // A failing check in this helper returns from the helper alone. The remaining shapes of that
    // type are skipped, but the caller goes on with the next type.
    for (const auto &shape : shapes) {
        Matrix<T> matrix;
        QVector<QVector<T>> rows(shape.first, QVector<T>(shape.second));
        // Repeats the pool over the cells with a shifted start per row: with three values row 1
        // starts at index 7 % 3 = 1, with four at 7 % 4 = 3.
        for (int r = 0; r < shape.first; ++r)
            for (int c = 0; c < shape.second; ++c)
                rows[r][c] = pool.at((r * 7 + c) % pool.size());
        for (int r = 0; r < shape.first; ++r)
            matrix.insertVectorThatMatchesTypeOfMatrix(r, rows.at(r), BaseMatrix::row);
        // QVector copies share their data until one side writes. Keeping a copy across the
        // transposition shows that rows shared with someone else are not changed.
        const QVector<QVector<T>> copy = matrix.elements();
        matrix.transpose();
        // Rows and columns swap: a 2 by 3 matrix must report 3 rows and 2 columns. The conditions
        // keep both counts at 0 when a dimension is empty.
        QCOMPARE(matrix.count(BaseMatrix::row), shape.first ? shape.second : 0);
        QCOMPARE(matrix.count(BaseMatrix::column), shape.second ? shape.first : 0);
        for (int r = 0; r < shape.first; ++r)
            for (int c = 0; c < shape.second; ++c) {
                QVERIFY(sameElement(matrix.elements().at(c).at(r), rows.at(r).at(c)));
                QVERIFY(sameElement(copy.at(r).at(c), rows.at(r).at(c)));
            }
    }
}

} // namespace

void TestElementConversions::transposeEveryType_data()
{
    QTest::addColumn<int>("maximum");
    // One thread, a few and many, then a zero and a negative limit, which must not stall or break
    // the transposition.
    for (int maximum : { 1, 3, 64, 0, -1 })
        QTest::addRow("pool %d", maximum) << maximum;
}

void TestElementConversions::transposeEveryType()
{
    QFETCH(int, maximum);
    // The global pool belongs to the whole process, so its limit is saved here and put back after
    // the last type. As a failed check only leaves the helper, that last step is still reached.
    const int saved = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(maximum);
    transposeShapes<short>();
    transposeShapes<unsigned short>();
    transposeShapes<int>();
    transposeShapes<unsigned int>();
    transposeShapes<long long>();
    transposeShapes<unsigned long long>();
    transposeShapes<float>();
    transposeShapes<double>();
    transposeShapes<unsigned char>();
    transposeShapes<QChar>();
    transposeShapes<QString>();
    transposeShapes<bool>();
    QThreadPool::globalInstance()->setMaxThreadCount(saved);
}

// Supplies main() with a QCoreApplication and no GUI. The .moc file is included below because a
// class with Q_OBJECT defined in a .cpp file needs its generated code in the same translation
// unit.
QTEST_GUILESS_MAIN(TestElementConversions)
#include "tst_elementconversions.moc"
