/*
 * Checks how the elements of a typed matrix read back as other types. In the table-driven test
 * each data row goes through single(), which builds a 1 x 1 matrix, and readAll(), which reads its
 * element in every target type; the result is compared position by position with the list from
 * expected(), so both helpers must keep the same order of targets. The other slots fill small
 * matrices of their own to check whole and partial rows and columns, unique texts, writes through
 * pointers and reads from several tasks at once. No slot leaves anything behind for another, so
 * they can run in any order.
 */
#include "functionsformultithreading.h"
#include "matrix.h"
#include "matrixfactory.h"

#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Compares unequal to everything, itself included, so expectations built on it need sameVariant()
// or std::isnan rather than ==.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// A 1 x 1 matrix of the given type holding the value (stored through setValueAsVariant).
std::unique_ptr<BaseMatrix> single(int id, const QVariant &value)
{
    std::unique_ptr<BaseMatrix> matrix(MatrixFactory::create(id));
    // The element has to exist before it can be set: a vector of length 1 inserted as row 0 makes
    // position (0, 0) valid.
    matrix->insertZeroVector(0, 1, BaseMatrix::row);
    matrix->setValueAsVariant(0, 0, value);
    return matrix;
}

// Element (0, 0) read in each of the thirteen targets, wrapped for comparison.
QVariantList readAll(const BaseMatrix &m)
{
    const BaseMatrix::Orientation o = BaseMatrix::row;
    // The position in this list is the target number that a failure message prints: 0 is short, 7
    // is double, 12 is the QVariant read. The last one goes in unwrapped, so its own type takes
    // part in the comparison.
    return { QVariant::fromValue(m.vectorOfShort(0, o).at(0)),
        QVariant::fromValue(m.vectorOfUnsignedShort(0, o).at(0)),
        QVariant::fromValue(m.vectorOfInt(0, o).at(0)),
        QVariant::fromValue(m.vectorOfUnsignedInt(0, o).at(0)),
        QVariant::fromValue(m.vectorOfLongLong(0, o).at(0)),
        QVariant::fromValue(m.vectorOfUnsignedLongLong(0, o).at(0)),
        QVariant::fromValue(m.vectorOfFloat(0, o).at(0)),
        QVariant::fromValue(m.vectorOfDouble(0, o).at(0)),
        QVariant::fromValue(m.vectorOfQChar(0, o).at(0)),
        QVariant::fromValue(m.vectorOfUnsignedChar(0, o).at(0)),
        QVariant::fromValue(m.vectorOfQString(0, o).at(0)),
        QVariant::fromValue(m.vectorOfBool(0, o).at(0)), m.vectorOfQVariant(0, o).at(0) };
}

// The parameter types do the work here: a plain literal such as 65 is converted to short, ushort
// or uchar on the way in, so each variant carries the same type as its counterpart from readAll().
// Wrapping the literals directly would give int variants, which sameVariant() rejects.
QVariantList expected(short s, ushort us, int i, uint ui, qlonglong ll, qulonglong ull, float f,
    double d, QChar c, uchar uc, const QString &text, bool b, const QVariant &v)
{
    return { QVariant::fromValue(s), QVariant::fromValue(us), QVariant::fromValue(i),
        QVariant::fromValue(ui), QVariant::fromValue(ll), QVariant::fromValue(ull),
        QVariant::fromValue(f), QVariant::fromValue(d), QVariant::fromValue(c),
        QVariant::fromValue(uc), QVariant::fromValue(text), QVariant::fromValue(b), v };
}

// Stricter than QVariant's own ==: the types must match, zeros must agree in sign, and a null text
// differs from an empty one. It is looser in one point, as two NaNs count as equal.
bool sameVariant(const QVariant &a, const QVariant &b)
{
    // Has to come first, because == on variants may convert between numeric types and would let an
    // int 65 pass for a short 65.
    if (a.userType() != b.userType())
        return false;
    // Widening a float to double is exact, so one comparison in double serves both types without
    // hiding a difference.
    if (a.userType() == QMetaType::Double || a.userType() == QMetaType::Float) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // Comparing bytes tells -0.0 from 0.0, which == does not. NaNs are handled before that,
        // since their bit patterns may differ.
        return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
    }
    // QString's == treats a null and an empty string as equal, so the null state is compared
    // separately.
    if (a.userType() == QMetaType::QString && a.toString().isNull() != b.toString().isNull())
        return false;
    return a == b;
}

// Expects an empty matrix and makes it 2 x 3. The columns are then {1, 4}, {2, 5} and {3, 6}; as
// all six values differ, a mix-up of rows and columns or of indices shows in the result.
void fillGrid(Matrix<int> &matrix)
{
    matrix.insertVector(0, QVector<int> { 1, 2, 3 }, BaseMatrix::row);
    matrix.insertVector(1, QVector<int> { 4, 5, 6 }, BaseMatrix::row);
}

} // namespace

class TestTypedAccess : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without _data, so the two must be renamed
    // together.
    void elementInEveryTarget_data();
    void elementInEveryTarget();
    void forms();
    void sameTypeReads();
    void floatingPointReadsBitForBit();
    void uniqueValues();
    void characterAndByteTables();
    void pointersWriteInPlace();
    void concurrentReadsAgree();
};

// Expected values by hand: integer targets take the value when it fits, else 0; float and
// double NaN when no number; QChar, QString and bool as QVariant gives them (a float becomes
// a character by Qt's qRound, which adds 0.5; a character is true when it is not null; texts of
// doubles are Qt's shortest round-trip form).
void TestTypedAccess::elementInEveryTarget_data()
{
    // Names and types of these columns must match the QFETCH lines in elementInEveryTarget().
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariantList>("reads");
    // The character is the low 16 bits of -1, hence 0xFFFF. The QVariant read of a short holds an
    // int, as QVariant(-1) does.
    QTest::newRow("short -1") << int(QMetaType::Short) << QVariant(-1)
                              << expected(-1, 0, -1, 0, -1, 0, -1.0f, -1.0, QChar(0xFFFF), 0, "-1",
                                     true, QVariant(-1));
    // 5000000000 is 0x12A05F200, so the low 16 bits give the character 0xF200, although the value
    // is too large for the 32-bit targets and they read 0.
    QTest::newRow("long long 5000000000")
        << int(QMetaType::LongLong) << QVariant(5000000000LL)
        << expected(0, 0, 0, 0, 5000000000LL, 5000000000ULL, 5e9f, 5e9, QChar(0xF200), 0,
               "5000000000", true, QVariant(5000000000LL));
    QTest::newRow("text abc") << int(QMetaType::QString) << QVariant("abc")
                              << expected(0, 0, 0, 0, 0, 0, std::nanf(""), notANumber, QChar(), 0,
                                     "abc", true, QVariant("abc"));
    // Digits in a text count as a number for the numeric targets, but the character stays null;
    // 200 still fits a byte, unlike the 70000 of the next row.
    QTest::newRow("text 200") << int(QMetaType::QString) << QVariant("200")
                              << expected(200, 200, 200, 200, 200, 200, 200.0f, 200.0, QChar(), 200,
                                     "200", true, QVariant("200"));
    QTest::newRow("text 70000") << int(QMetaType::QString) << QVariant("70000")
                                << expected(0, 0, 70000, 70000, 70000, 70000, 70000.0f, 70000.0,
                                       QChar(), 0, "70000", true, QVariant("70000"));
    QTest::newRow("text -1") << int(QMetaType::QString) << QVariant("-1")
                             << expected(-1, 0, -1, 0, -1, 0, -1.0f, -1.0, QChar(), 0, "-1", true,
                                    QVariant("-1"));
    // This is 2^32 + 1: cutting it to 32 bits would give 1, so the expected 0 shows that the range
    // is checked. The float literal itself rounds to 4294967296.
    QTest::newRow("text 4294967297")
        << int(QMetaType::QString) << QVariant("4294967297")
        << expected(0, 0, 0, 0, 4294967297LL, 4294967297ULL, 4294967297.0f, 4294967297.0, QChar(),
               0, "4294967297", true, QVariant("4294967297"));
    QTest::newRow("uchar 65") << int(QMetaType::UChar) << QVariant(65)
                              << expected(65, 65, 65, 65, 65, 65, 65.0f, 65.0, QChar('A'), 65, "65",
                                     true, QVariant(65));
    // Above the int maximum of 2147483647 but within unsigned int, so just the signed 32-bit
    // target drops to 0 while its unsigned counterpart keeps the value.
    QTest::newRow("uint 4000000000")
        << int(QMetaType::UInt) << QVariant(4000000000u)
        << expected(0, 0, 0, 4000000000u, 4000000000LL, 4000000000ULL, 4e9f, 4e9,
               QChar(ushort(4000000000u & 0xFFFF)), 0, "4000000000", true, QVariant(4000000000u));
    QTest::newRow("int -1") << int(QMetaType::Int) << QVariant(-1)
                            << expected(-1, 0, -1, 0, -1, 0, -1.0f, -1.0, QChar(0xFFFF), 0, "-1",
                                   true, QVariant(-1));
    // A double gives a null character whatever its value, unlike the float further down.
    QTest::newRow("double 3e9") << int(QMetaType::Double) << QVariant(3e9)
                                << expected(0, 0, 0, 3000000000u, 3000000000LL, 3000000000ULL, 3e9f,
                                       3e9, QChar(), 0, "3e+09", true, QVariant(3e9));
    QTest::newRow("double 65.4") << int(QMetaType::Double) << QVariant(65.4)
                                 << expected(65, 65, 65, 65, 65, 65, 65.4f, 65.4, QChar(), 65,
                                        "65.4", true, QVariant(65.4));
    // NaN has no integer value and reads as 0 there; it is also false as bool, whereas the
    // infinity in the next row is true.
    QTest::newRow("double NaN") << int(QMetaType::Double) << QVariant(notANumber)
                                << expected(0, 0, 0, 0, 0, 0, std::nanf(""), notANumber, QChar(), 0,
                                       "nan", false, QVariant(notANumber));
    QTest::newRow("double +inf") << int(QMetaType::Double)
                                 << QVariant(std::numeric_limits<double>::infinity())
                                 << expected(0, 0, 0, 0, 0, 0,
                                        std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<double>::infinity(), QChar(), 0, "inf",
                                        true, QVariant(std::numeric_limits<double>::infinity()));
    // 8388609 is 2^23 + 1, where neighbouring floats are 1 apart. Adding 0.5 gives a tie that
    // rounds to the even 8388610, so the character is 8388610 & 0xFFFF = 2, while the integer
    // targets keep 8388609.
    QTest::newRow("float 8388609")
        << int(QMetaType::Float) << QVariant(8388609.0f)
        << expected(0, 0, 8388609, 8388609, 8388609, 8388609, 8388609.0f, 8388609.0,
               QChar(ushort(8388610 & 0xFFFF)), 0, "8388609", true, QVariant(8388609.0f));
    // 0x8000 is 32768, one more than a short can hold, so short reads 0 and unsigned short is the
    // first target to keep it.
    QTest::newRow("QChar U+8000") << int(QMetaType::QChar) << QVariant(QChar(0x8000))
                                  << expected(0, 32768, 32768, 32768, 32768, 32768, std::nanf(""),
                                         notANumber, QChar(0x8000), 0, QString(QChar(0x8000)), true,
                                         QVariant(QChar(0x8000)));
    // The text is one null character long, not empty, and the character is false as bool.
    QTest::newRow("QChar U+0000") << int(QMetaType::QChar) << QVariant(QChar())
                                  << expected(0, 0, 0, 0, 0, 0, std::nanf(""), notANumber, QChar(),
                                         0, QString(QChar()), false, QVariant(QChar()));
    QTest::newRow("bool true") << int(QMetaType::Bool) << QVariant(true)
                               << expected(1, 1, 1, 1, 1, 1, 1.0f, 1.0, QChar(), 1, "true", true,
                                      QVariant(true));
    // The nearest double to 2^64 - 1 is 2^64 itself, which is why the expected double ends in 616
    // and not 615.
    QTest::newRow("ull max") << int(QMetaType::ULongLong) << QVariant(18446744073709551615ULL)
                             << expected(0, 0, 0, 0, 0, 18446744073709551615ULL, 1.8446744e19f,
                                    18446744073709551616.0, QChar(0xFFFF), 0,
                                    "18446744073709551615", true,
                                    QVariant(18446744073709551615ULL));
}

void TestTypedAccess::elementInEveryTarget()
{
    QFETCH(int, id);
    QFETCH(QVariant, value);
    QFETCH(QVariantList, reads);
    const auto matrix = single(id, value);
    const QVariantList actual = readAll(*matrix);
    // Returns from the test on a mismatch, so reads.at(t) in the loop below stays within range.
    QCOMPARE(actual.size(), reads.size());
    for (int t = 0; t < actual.size(); ++t)
        QVERIFY2(sameVariant(actual.at(t), reads.at(t)),
            qPrintable(QStringLiteral("target %1: %2 (%3) instead of %4 (%5)")
                           .arg(t)
                           .arg(actual.at(t).toString(), actual.at(t).typeName(),
                               reads.at(t).toString(), reads.at(t).typeName())));
    // The single-element accessor must report the same type as the QVariant vector read, which is
    // the last entry of the list.
    QCOMPARE(matrix->valueAsVariant(0, 0).userType(), reads.last().userType());
}

void TestTypedAccess::forms()
{
    Matrix<int> matrix;
    fillGrid(matrix);
    const BaseMatrix &m = matrix;
    QCOMPARE(m.vectorOfDouble(1, BaseMatrix::row), (QVector<double> { 4, 5, 6 }));
    QCOMPARE(m.vectorOfDouble(2, BaseMatrix::column), (QVector<double> { 3, 6 }));
    // Indices are taken in the order given and may repeat: row 0 is {1, 2, 3}, so {2, 0, 2} picks
    // 3, 1, 3.
    QCOMPARE(m.vectorOfShort(0, { 2, 0, 2 }, BaseMatrix::row), (QVector<short> { 3, 1, 3 }));
    QCOMPARE(m.vectorOfShort(1, { 1, 1, 0 }, BaseMatrix::column), (QVector<short> { 5, 5, 2 }));
    QVERIFY(m.vectorOfQString(0, {}, BaseMatrix::row).isEmpty());
    QVERIFY(m.vectorsOfQString({}, BaseMatrix::row).isEmpty());
    // The outer order follows the index list, so row 1 comes before row 0.
    QCOMPARE(m.vectorsOfLongLong({ 1, 0 }, BaseMatrix::row),
        (QVector<QVector<long long>> { { 4, 5, 6 }, { 1, 2, 3 } }));
    QCOMPARE(m.vectorsOfUnsignedInt({ 2, 0 }, BaseMatrix::column),
        (QVector<QVector<unsigned int>> { { 3, 6 }, { 1, 4 } }));
    // With two lists the first names the vectors and the second the elements inside each: rows 0
    // and 1 at position 2 give {3} and {6}.
    QCOMPARE(m.vectorsOfQString({ 0, 1 }, { 2 }, BaseMatrix::row),
        (QVector<QVector<QString>> { { "3" }, { "6" } }));
    QCOMPARE(m.vectorsOfBool({ 0 }, { 1, 0 }, BaseMatrix::column),
        (QVector<QVector<bool>> { { true, true } }));
    // Any orientation other than row reads a column.
    QCOMPARE(m.vectorOfInt(0, static_cast<BaseMatrix::Orientation>(2)), (QVector<int> { 1, 4 }));
    const QVector<QVariant> variants = m.vectorOfQVariant(0, BaseMatrix::row);
    QCOMPARE(variants.at(0).userType(), int(QMetaType::Int));

    // A float must stay a float in its variant; widening it to double would keep the value 1.5 but
    // change the type.
    Matrix<float> floats;
    floats.insertVector(0, QVector<float> { 1.5f }, BaseMatrix::row);
    QCOMPARE(floats.vectorOfQVariant(0, BaseMatrix::row).at(0).userType(), int(QMetaType::Float));
    // 65535 is the largest unsigned short; read as a signed 16-bit number it would turn into -1.
    Matrix<unsigned short> ushorts;
    ushorts.insertVector(0, QVector<int> { 65535 }, BaseMatrix::row);
    QCOMPARE(ushorts.vectorOfQVariant(0, BaseMatrix::row).at(0), QVariant(65535));
}

void TestTypedAccess::sameTypeReads()
{
    Matrix<int> matrix;
    fillGrid(matrix);
    QCOMPARE(matrix.vector(1, { 2, 0 }, BaseMatrix::row), matrix(1, { 2, 0 }));
    QCOMPARE(matrix(1, { 2, 0, 2 }), (QVector<int> { 6, 4, 6 }));
    QCOMPARE(matrix.vector(2, { 1, 0 }, BaseMatrix::column),
        matrix.vectorOfInt(2, { 1, 0 }, BaseMatrix::column));
    // A copied QVector shares its buffer until one side writes, so equal addresses would mean the
    // read handed out the matrix's own storage. constData() is used because it does not detach.
    const QVector<int> row = matrix.vectorOfInt(0, BaseMatrix::row);
    QVERIFY(row.constData() != matrix.elements().at(0).constData());
}

void TestTypedAccess::floatingPointReadsBitForBit()
{
    // Builds a NaN with extra bits set in its mantissa. The copy through memcpy keeps the pattern
    // exactly, so a read that replaced it with a standard NaN would be noticed.
    double payload;
    const quint64 bits = 0x7FF8000000000ABCULL;
    std::memcpy(&payload, &bits, sizeof payload);
    Matrix<double> matrix;
    matrix.insertVector(0, QVector<double> { -0.0, payload }, BaseMatrix::row);
    // Covers the whole-row form and the index-list form. The bytes are compared because == would
    // accept 0.0 for -0.0 and reject a NaN that was read correctly.
    for (const QVector<double> &read : { matrix.vectorOfDouble(0, BaseMatrix::row),
             matrix.vectorOfDouble(0, { 0, 1 }, BaseMatrix::row) }) {
        QCOMPARE(
            std::memcmp(read.constData(), matrix.elements().at(0).constData(), 2 * sizeof(double)),
            0);
    }
    const QVector<double> column = matrix.vectorOfDouble(1, BaseMatrix::column);
    QCOMPARE(std::memcmp(column.constData(), &payload, sizeof payload), 0);
}

void TestTypedAccess::uniqueValues()
{
    // NaN is unequal to itself, so collecting distinct doubles by == would keep all 90000 of them;
    // the result must still be the single text "nan".
    Matrix<double> nans;
    for (int r = 0; r < 300; ++r)
        nans.insertVector(r, QVector<double>(300, notANumber), BaseMatrix::row);
    QCOMPARE(nans.uniqueValuesOfQString(), QSet<QString> { "nan" });

    // Both zeros must end up as one "0", with no separate "-0".
    Matrix<double> zeros;
    zeros.insertVector(0, QVector<double> { 0.0, -0.0, 1.5 }, BaseMatrix::row);
    QCOMPARE(zeros.uniqueValuesOfQString(), (QSet<QString> { "0", "1.5" }));

    Matrix<int> repeated;
    repeated.insertVector(0, QVector<int> { -3, 7, -3 }, BaseMatrix::row);
    QCOMPARE(repeated.uniqueValuesOfQString(), (QSet<QString> { "-3", "7" }));

    // The maximum lies outside the signed 64-bit range, so a detour through long long would show
    // up as a wrong text.
    Matrix<unsigned long long> largest;
    largest.insertVector(
        0, QVector<unsigned long long>(2, 18446744073709551615ULL), BaseMatrix::column);
    QCOMPARE(largest.uniqueValuesOfQString(), QSet<QString> { "18446744073709551615" });

    Matrix<bool> bools;
    bools.insertVector(0, QVector<bool> { true, true }, BaseMatrix::row);
    QCOMPARE(bools.uniqueValuesOfQString(), QSet<QString> { "true" });

    Matrix<QString> texts;
    texts.insertVector(0, QVector<QString> { "a", "b", "a" }, BaseMatrix::row);
    QCOMPARE(texts.uniqueValuesOfQString(), (QSet<QString> { "a", "b" }));

    Matrix<unsigned char> bytes;
    bytes.insertVector(0, QVector<int> { 65, 65 }, BaseMatrix::row);
    QCOMPARE(bytes.uniqueValuesOfQString(), QSet<QString> { "65" });

    // A row without elements and a matrix that was never filled must both give an empty set.
    Matrix<double> rowless;
    rowless.insertZeroVector(0, 0, BaseMatrix::row);
    QVERIFY(rowless.uniqueValuesOfQString().isEmpty());
    QVERIFY(Matrix<short>().uniqueValuesOfQString().isEmpty());
}

// A character reads as its UTF-16 code in the integer types (short only up to 32767, a byte
// only up to 255), as NaN in float and double; a byte reads as its number everywhere.
void TestTypedAccess::characterAndByteTables()
{
    // The codes sit on both sides of each limit: 0xFF and 0x100 for a byte, 0x7FFF and 0x8000 for
    // a short.
    Matrix<QChar> chars;
    chars.insertVector(0,
        QVector<QChar> { QChar(0), QChar(0x41), QChar(0xFF), QChar(0x100), QChar(0x7FFF),
            QChar(0x8000), QChar(0xFFFF) },
        BaseMatrix::row);
    QCOMPARE(
        chars.vectorOfShort(0, BaseMatrix::row), (QVector<short> { 0, 65, 255, 256, 32767, 0, 0 }));
    QCOMPARE(chars.vectorOfUnsignedLongLong(0, BaseMatrix::row),
        (QVector<unsigned long long> { 0, 65, 255, 256, 32767, 32768, 65535 }));
    QCOMPARE(chars.vectorOfUnsignedChar(0, BaseMatrix::row),
        (QVector<unsigned char> { 0, 65, 255, 0, 0, 0, 0 }));
    QCOMPARE(chars.vectorOfBool(0, BaseMatrix::row),
        (QVector<bool> { false, true, true, true, true, true, true }));
    // U+0000 has to become a text of length 1; an empty string would lose the character.
    const QVector<QString> texts = chars.vectorOfQString(0, BaseMatrix::row);
    QCOMPARE(texts.at(0), QString(QChar(0)));
    QCOMPARE(texts.at(0).size(), 1);
    for (double value : chars.vectorOfDouble(0, BaseMatrix::row))
        QVERIFY(std::isnan(value));
    QCOMPARE(chars.vectorOfQVariant(0, BaseMatrix::row).at(1).userType(), int(QMetaType::QChar));

    Matrix<unsigned char> bytes;
    bytes.insertVector(0, QVector<int> { 0, 7, 65, 255 }, BaseMatrix::row);
    QCOMPARE(bytes.vectorOfInt(0, BaseMatrix::row), (QVector<int> { 0, 7, 65, 255 }));
    QCOMPARE(bytes.vectorOfFloat(0, BaseMatrix::row), (QVector<float> { 0, 7, 65, 255 }));
    QCOMPARE(bytes.vectorOfQChar(0, BaseMatrix::row),
        (QVector<QChar> { QChar(0), QChar(7), QChar(0x41), QChar(0xFF) }));
    QCOMPARE(bytes.vectorOfBool(0, BaseMatrix::row), (QVector<bool> { false, true, true, true }));
    QCOMPARE(
        bytes.vectorOfQString(0, BaseMatrix::row), (QVector<QString> { "0", "7", "65", "255" }));

    Matrix<bool> bools;
    bools.insertVector(0, QVector<bool> { true, false, true }, BaseMatrix::column);
    QCOMPARE(bools.vectorOfQString(0, BaseMatrix::column),
        (QVector<QString> { "true", "false", "true" }));
    // QVector<QChar>(3) holds three null characters, so true does not become the character with
    // code 1.
    QCOMPARE(bools.vectorOfQChar(0, BaseMatrix::column), QVector<QChar>(3));
    QCOMPARE(bools.vectorOfDouble(0, BaseMatrix::column), (QVector<double> { 1, 0, 1 }));
}

void TestTypedAccess::pointersWriteInPlace()
{
    Matrix<int> matrix;
    fillGrid(matrix);
    // Shares its data with the matrix at first. The writes below must not reach it, which the last
    // comparison of this test confirms.
    const QVector<QVector<int>> copy = matrix.elements();
    // The pointers refer to the matrix's own elements, here those holding 4 and 6, so assigning
    // through them changes the matrix without a setter.
    const QVector<int *> pointers = matrix.vectorOfPointers(1, { 0, 2 }, BaseMatrix::row);
    *pointers.at(0) = 40;
    *pointers.at(1) = 60;
    // Column 1 at row 0 is the element holding 2; one pointer from each orientation shows that
    // both lead to the same storage.
    const QVector<int *> column = matrix.vectorOfPointers(1, { 0 }, BaseMatrix::column);
    *column.at(0) = 20;
    QCOMPARE(matrix.vectorOfInt(1, BaseMatrix::row), (QVector<int> { 40, 5, 60 }));
    QCOMPARE(matrix.vectorOfDouble(0, BaseMatrix::column), (QVector<double> { 1, 40 }));
    QCOMPARE(matrix.vectorOfQString(0, BaseMatrix::row), (QVector<QString> { "1", "20", "3" }));
    QCOMPARE(matrix.valueAsVariant(1, 2), QVariant(60));
    QCOMPARE(copy, (QVector<QVector<int>> { { 1, 2, 3 }, { 4, 5, 6 } }));
}

void TestTypedAccess::concurrentReadsAgree()
{
    // The values run from -1024003072 at row 0, column 31 to 992002976 at row 63, column 31.
    // Doubles represent all of them exactly, so the reads can be compared without a tolerance.
    Matrix<long long> matrix;
    for (int r = 0; r < 64; ++r) {
        QVector<long long> values;
        for (int c = 0; c < 32; ++c)
            values.append((r - 32) * 1000003LL * (c + 1));
        matrix.insertVector(r, values, BaseMatrix::row);
    }
    QList<int> columns;
    for (int c = 0; c < 32; ++c)
        columns.append(c);
    // Read on this thread before a task starts, as the reference for the concurrent results.
    const QVector<QVector<double>> single = matrix.vectorsOfDouble(columns, BaseMatrix::column);
    const BaseMatrix &base = matrix;
    // Sized in advance so that each task writes to a slot of its own. Resizing it while tasks run
    // would invalidate the references they hold.
    QVector<QVector<QVector<double>>> read(8);
    FunctionsForMultiThreading::TaskHandOff handOff;
    // Declared after the matrix, the slots and the hand-off, so it is destroyed before them. Its
    // destructor waits for the futures, which keeps the captured references valid even if the test
    // leaves early.
    QFutureSynchronizer<void> readers;
    for (QVector<QVector<double>> &slot : read)
        readers.addFuture(handOff.run(
            [&base, columns, &slot]() { slot = base.vectorsOfDouble(columns, BaseMatrix::column); }));
    // The slots may be read only after this wait; until then tasks may still be assigning to them.
    readers.waitForFinished();
    handOff.collect();
    for (const QVector<QVector<double>> &vectors : qAsConst(read))
        QCOMPARE(vectors, single);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTypedAccess)
#include "tst_typedaccess.moc"
