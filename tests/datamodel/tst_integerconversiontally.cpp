/*
 * Checks how doubles, texts and integers are converted into integer elements, and how the tally
 * counts the values it rounded apart from those the type cannot hold. Table rows send one double
 * each through a helper into a fresh tally and state the stored value and both counts. Another
 * test lets one tally gather several conversions, adds a second tally to it and compares the
 * warning built from the sums.
 */
#include "integerconversiontally.h"

#include <QtTest>

#include <limits>

namespace {

const double infinity = std::numeric_limits<double>::infinity();

template <typename T>
qlonglong convertCounting(double value, IntegerConversionTally &tally, bool *ok)
{
    // Starts at 1, so a failed conversion that left the element untouched would show up where the
    // table expects 0.
    T element = T(1);
    *ok = tally.convert(value, element);
    // qlonglong holds the full range of both short and unsigned int, so one "stored" column serves
    // both types.
    return qlonglong(element);
}

} // namespace

class TestIntegerConversionTally : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot with the suffix _data first and then runs the test once for each row
    // it added.
    void doublesIntoIntegers_data();
    void doublesIntoIntegers();
    void textsAndIntegersAreNeverRounded();
    void nothingCountedGivesNoLine();
};

void TestIntegerConversionTally::doublesIntoIntegers_data()
{
    QTest::addColumn<bool>("unsignedInt"); // else short
    QTest::addColumn<double>("value");
    QTest::addColumn<qlonglong>("stored");
    QTest::addColumn<int>("rounded");
    QTest::addColumn<int>("unheld");

    // Nearest integer, halves toward +infinity; what the type cannot hold is 0.
    QTest::newRow("short -inf") << false << -infinity << 0ll << 0 << 1;
    QTest::newRow("short +inf") << false << infinity << 0ll << 0 << 1;
    QTest::newRow("short NaN") << false << std::numeric_limits<double>::quiet_NaN() << 0ll << 0
                               << 1;
    QTest::newRow("short 1e6") << false << 1e6 << 0ll << 0 << 1;
    QTest::newRow("short 32767.4") << false << 32767.4 << 32767ll << 1 << 0;
    QTest::newRow("short 32767.5 rounds past the range") << false << 32767.5 << 0ll << 0 << 1;
    // The range is checked after rounding: -32768.5 goes up to -32768 and fits, while 32767.5 goes
    // up to 32768 and does not.
    QTest::newRow("short -32768.5 rounds up into it") << false << -32768.5 << -32768ll << 1 << 0;
    QTest::newRow("short 5.67") << false << 5.67 << 6ll << 1 << 0;
    QTest::newRow("short -2.5") << false << -2.5 << -2ll << 1 << 0;
    QTest::newRow("short 7") << false << 7.0 << 7ll << 0 << 0;
    QTest::newRow("unsigned int -inf") << true << -infinity << 0ll << 0 << 1;
    QTest::newRow("unsigned int NaN")
        << true << std::numeric_limits<double>::quiet_NaN() << 0ll << 0 << 1;
    QTest::newRow("unsigned int -0.4") << true << -0.4 << 0ll << 1 << 0;
    // Rounds to -1, which is below the range, whereas -0.4 rounds to 0 and counts as rounded only.
    QTest::newRow("unsigned int -0.6") << true << -0.6 << 0ll << 0 << 1;
    QTest::newRow("unsigned int 4294967295.4") << true << 4294967295.4 << 4294967295ll << 1 << 0;
    QTest::newRow("unsigned int 4294967295.5") << true << 4294967295.5 << 0ll << 0 << 1;
    QTest::newRow("unsigned int 1e10") << true << 1e10 << 0ll << 0 << 1;
    QTest::newRow("unsigned int 51") << true << 51.0 << 51ll << 0 << 0;
}

void TestIntegerConversionTally::doublesIntoIntegers()
{
    QFETCH(bool, unsignedInt);
    QFETCH(double, value);
    QFETCH(qlonglong, stored);
    QFETCH(int, rounded);
    QFETCH(int, unheld);
    IntegerConversionTally tally;
    bool ok = false;
    const qlonglong element = unsignedInt ? convertCounting<unsigned int>(value, tally, &ok)
                                          : convertCounting<short>(value, tally, &ok);
    QCOMPARE(element, stored);
    // Rounding alone is still a success; only a value that the type cannot hold makes the
    // conversion fail.
    QCOMPARE(ok, unheld == 0);
    QCOMPARE(tally.rounded, qint64(rounded));
    QCOMPARE(tally.unrepresentable, qint64(unheld));
}

void TestIntegerConversionTally::textsAndIntegersAreNeverRounded()
{
    IntegerConversionTally tally;
    short element = 0;
    QVERIFY(tally.convert(QStringLiteral("12"), element));
    QCOMPARE(element, short(12));
    // A text is read as an integer or not at all.
    QVERIFY(!tally.convert(QStringLiteral("1.5"), element));
    QCOMPARE(element, short(0));
    // 70000 is beyond the largest short, 32767, so it is the second unheld value after "1.5".
    QVERIFY(!tally.convert(70000, element));
    QVERIFY(tally.convert(-3, element));
    QCOMPARE(element, short(-3));
    QCOMPARE(tally.rounded, qint64(0));
    QCOMPARE(tally.unrepresentable, qint64(2));

    IntegerConversionTally more;
    // Only this count is set, so the sum must bring rounded from 0 to 3 and leave the other count
    // at 2.
    more.rounded = 3;
    tally += more;
    QCOMPARE(tally.rounded, qint64(3));
    QCOMPARE(tally.unrepresentable, qint64(2));
    QCOMPARE(tally.warning(QMetaType::UShort, "read", "keep"),
        QStringLiteral("type \"unsigned short\" holds integers only: 3 read value(s) rounded to "
                       "the nearest integer, 2 that it cannot hold (NaN, infinite, out of range "
                       "or no number) set to 0; keep"));
}

void TestIntegerConversionTally::nothingCountedGivesNoLine()
{
    const IntegerConversionTally tally;
    QVERIFY(tally.isEmpty());
    // The line is a null string, not merely an empty one, when nothing was counted.
    QVERIFY(tally.warning(QMetaType::Int, "transformed", "keep").isNull());
}

QTEST_APPLESS_MAIN(TestIntegerConversionTally)

#include "tst_integerconversiontally.moc"
