/*
 * Checks the functions of MultivariatePermutationTestFunctions one by one, without a dataset or
 * worker run, mostly against values worked out by hand. Sample labels are vectors of small integer
 * codes, which the helpers turn into digit strings so that whole arrangements can be compared and
 * counted. Paired tests reach those codes through pointers into one live vector: the functions
 * write through the pairs and the test reads the result from the vector. Several planning rows
 * take their counts from CompareSamplesWorkerClass, so they also depend on its formula. The tests
 * share no state, and each random test seeds its own generator.
 */
#include "comparesamplesworkerclass.h"
#include "multivariatepermutationtestfunctions.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

namespace MPT = MultivariatePermutationTestFunctions;

namespace {
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// One code per character, so "0011" gives 0, 0, 1, 1. Pass decimal digits only: digitValue() is -1
// for other characters, which the cast turns into a huge code.
QVector<unsigned int> codesOf(const QString &digits)
{
    QVector<unsigned int> codes;
    for (QChar c : digits)
        codes.append(static_cast<unsigned int>(c.digitValue()));
    return codes;
}

// Reverses codesOf() for codes 0 to 9 only; a code of 10 would take two characters and make
// different vectors look alike.
QString digitsOf(const QVector<unsigned int> &codes)
{
    QString digits;
    for (unsigned int code : codes)
        digits += QString::number(code);
    return digits;
}

// The possible number of an unpaired subset of n0 items of sample 0 and n1 of sample 1.
double possibleOf(int n0, int n1)
{
    QVector<unsigned int> codes(n0, 0u);
    codes += QVector<unsigned int>(n1, 1u);
    // The empty second vector means that no pairing applies. Three and two items give 5!/(3!·2!) =
    // 10.
    return CompareSamplesWorkerClass::numberOfPossiblePermutations(codes, QVector<unsigned int>());
}

// The count comes as text because large ones are expected in rounded form, such as 2.70416e+06.
// current is the number in force when a subset is reached, which an earlier subset may already
// have lowered.
QString lowering(const QString &prefix, const QString &possible, int current)
{
    return prefix + "possible number of permutations (" + possible
        + ") is smaller than the requested number of permutations (" + QString::number(current)
        + ")";
}

// Three pairs of two items: (0, 1), (2, 3), (4, 5) of one live vector.
QVector<QVector<unsigned int *> > pairsOf(QVector<unsigned int> &live)
{
    // The pairs hold addresses inside live, so live must outlive them and must not be resized. The
    // non-const operator[] detaches live from a vector it still shares data with before the first
    // address is taken, so writes through the pairs leave that other vector alone.
    QVector<QVector<unsigned int *> > pairs;
    for (int p = 0; p < live.size() / 2; ++p)
        pairs.append(QVector<unsigned int *> { &live[2 * p], &live[2 * p + 1] });
    return pairs;
}
} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. The names and types given to QFETCH must match the columns added there.
class TestMultivariatePermutationTestFunctions : public QObject
{
    Q_OBJECT

private slots:
    void nanLastOrder();
    void allowedFalseDiscoveries();
    void roundThreshold_data();
    void roundThreshold();
    void multivariateThreshold_data();
    void multivariateThreshold();
    void advanceArrangementCyclesThroughAllArrangements();
    void pairCounterVisitsEveryCombinationOnce();
    void rawShuffleIsUniform();
    void redrawnShuffleNeverReturnsTheObservedCodes();
    void redrawnShuffleEndsWithoutAnotherLabelling();
    void pairedDrawFlipsEveryPairFairly();
    void cells_data();
    void cells();
    void planPermutations_data();
    void planPermutations();
};

void TestMultivariatePermutationTestFunctions::nanLastOrder()
{
    QVector<double> values { 0.5, notANumber, 0.1, notANumber, 0.3 };
    MPT::sortNanLast(values);
    QCOMPARE(values[0], 0.1);
    QCOMPARE(values[1], 0.3);
    QCOMPARE(values[2], 0.5);
    QVERIFY(std::isnan(values[3]) && std::isnan(values[4]));
    // A sort comparator must be a strict weak ordering, so NaN may not be less than itself. Plain
    // < would make NaN equivalent to every number and leave the sorted order undefined.
    QVERIFY(!MPT::nanLastLess(notANumber, notANumber));
    QVERIFY(!MPT::nanLastLess(notANumber, 1.0));
    QVERIFY(MPT::nanLastLess(1.0, notANumber));
}

void TestMultivariatePermutationTestFunctions::allowedFalseDiscoveries()
{
    // ⌊5·k/100⌋ by hand
    QCOMPARE(MPT::allowedFalseDiscoveries(5, 19), 0);
    // 19 and 20, like 39 and 40, lie on either side of a step: 95/100 floors to 0 and 100/100 is
    // 1, while 195/100 floors to 1 and 200/100 is 2.
    QCOMPARE(MPT::allowedFalseDiscoveries(5, 20), 1);
    QCOMPARE(MPT::allowedFalseDiscoveries(5, 39), 1);
    QCOMPARE(MPT::allowedFalseDiscoveries(5, 40), 2);
    QCOMPARE(MPT::allowedFalseDiscoveries(0, 1000), 0);
    QCOMPARE(MPT::allowedFalseDiscoveries(100, 7), 7);
    // f·k beyond the range of int still gives f·k/100
    QCOMPARE(MPT::allowedFalseDiscoveries(100, 1000000000), 1000000000);
}

// In the row names and notes, o is the observed and q the permuted column, both ascending. With k
// counted from 1 and a(k) = ⌊f·k/100⌋, the candidate c = q[a(k)] is compared with o[k-1].
void TestMultivariatePermutationTestFunctions::roundThreshold_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QVector<double> >("observed");
    QTest::addColumn<QVector<double> >("permuted");
    QTest::addColumn<double>("expected");

    // Expected values worked through the scan by hand.
    QTest::newRow("f 0, first o not below q[0]")
        << 0 << QVector<double> { 0.01, 0.2, 0.5 } << QVector<double> { 0.05, 0.3, 0.9 } << 0.05;
    // 0.5 exceeds both 0.01 and 0.02, so the scan never stops and the result is the last permuted
    // value, not q[0].
    QTest::newRow("f 0, every o below q[0]")
        << 0 << QVector<double> { 0.01, 0.02 } << QVector<double> { 0.5, 0.6 } << 0.6;
    // a(1) = 1, so the first step already reads q[1] = 0.3, which is at most 0.4. The first step
    // may stop although the allowance is above 0.
    QTest::newRow("f 100, q[1] <= o[0]")
        << 100 << QVector<double> { 0.4, 0.5, 0.6 } << QVector<double> { 0.1, 0.3, 0.9 } << 0.3;
    // k 1: c 0.3 > 0.2; k 2: c 0.9 <= 0.95 but a grew from 1 to 2; k 3: c 0.99 > 0.96; k 4: a = 4
    // lies past the four values, which leaves the last one.
    QTest::newRow("f 100, allowance grew at every k")
        << 100 << QVector<double> { 0.2, 0.95, 0.96, 0.97 }
        << QVector<double> { 0.1, 0.3, 0.9, 0.99 } << 0.99;
    // a(1) = 1 is already past the only permuted value, so the last value is the answer.
    QTest::newRow("f 100, one variable") << 100 << QVector<double> { 0.7 } << QVector<double> { 0.2 }
                                         << 0.2;
    // k 1: c 0.02 > 0.01; k 2: the NaN observed value ranks above 0.02, so the scan stops there.
    // An IEEE comparison with NaN would be false and run on to the NaN at the end.
    QTest::newRow("f 0, NaN last") << 0 << QVector<double> { 0.01, notANumber } << QVector<double> { 0.02, notANumber }
                                   << 0.02;
    // f 50, m 4: a = 0, 1, 1, 2. k 1: c 0.1 > 0.05; k 2: c 0.2 <= 0.3 but a grew;
    // k 3: c 0.2 <= 0.35, a(2) = a(3), so 0.2.
    QTest::newRow("f 50, stop after the allowance settles")
        << 50 << QVector<double> { 0.05, 0.3, 0.35, 0.9 }
        << QVector<double> { 0.1, 0.2, 0.6, 0.8 } << 0.2;
    QTest::newRow("no variables") << 5 << QVector<double>() << QVector<double>() << notANumber;
}

void TestMultivariatePermutationTestFunctions::roundThreshold()
{
    QFETCH(int, rate);
    QFETCH(QVector<double>, observed);
    QFETCH(QVector<double>, permuted);
    QFETCH(double, expected);
    const double result = MPT::roundThreshold(observed, permuted, rate);
    // NaN is unequal to itself under ==, so rows that expect it are checked with std::isnan.
    if (std::isnan(expected))
        QVERIFY(std::isnan(result));
    else
        QCOMPARE(result, expected);
}

// The result is read at position h = (1 − CL/100)·(n − 1) of the n ascending values, with linear
// interpolation between neighbours; a higher level therefore gives a lower threshold.
void TestMultivariatePermutationTestFunctions::multivariateThreshold_data()
{
    QTest::addColumn<QVector<double> >("thresholds");
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("expected");

    // Filled in descending order, 0.999 down to 0, so that the expected values come out only if
    // the function sorts its input.
    QVector<double> thousand;
    for (int i = 999; i >= 0; --i)
        thousand.append(i / 1000.0);
    QTest::newRow("empty") << QVector<double>() << 80 << notANumber;
    // h = 0.2·0 = 0, and there is no second value to interpolate towards.
    QTest::newRow("one value") << QVector<double> { 0.3 } << 80 << 0.3;
    // by hand: h = 0.2·999 = 199.8, x[199] + 0.8·(x[200] − x[199]) = 0.199 + 0.0008
    QTest::newRow("1000 values, CL 80") << thousand << 80 << 0.1998;
    // h = 999 is the last index, so there is no upper neighbour at x[1000] to read.
    QTest::newRow("CL 0 gives the last") << thousand << 0 << 0.999;
    QTest::newRow("CL 100 gives the first") << thousand << 100 << 0.0;
    // h = 0.5·3 = 1.5 over 0.1, 0.2, 0.4, 0.8: 0.2 + 0.5·0.2
    QTest::newRow("CL 50, unsorted input") << QVector<double> { 0.8, 0.1, 0.4, 0.2 } << 50 << 0.3;
    // NaN sorts last: 0.1, 0.5, NaN; h = 0.5·2 = 1, so L[1] + 0·(NaN − L[1]) is NaN in IEEE
    // arithmetic, while CL 100 reads only L[0] and L[1].
    QTest::newRow("NaN round thresholds sort last") << QVector<double> { notANumber, 0.5, 0.1 } << 100
                                                    << 0.1;
}

void TestMultivariatePermutationTestFunctions::multivariateThreshold()
{
    QFETCH(QVector<double>, thresholds);
    QFETCH(int, level);
    QFETCH(double, expected);
    const double result = MPT::multivariateThreshold(thresholds, level);
    // The tolerance is absolute because the interpolation rounds and one row expects 0.0, where
    // the relative tolerance of QCOMPARE would leave no room.
    if (std::isnan(expected))
        QVERIFY(std::isnan(result));
    else
        QVERIFY2(std::abs(result - expected) <= 1e-12, qPrintable(QString::number(result, 'g', 17)));
}

void TestMultivariatePermutationTestFunctions::advanceArrangementCyclesThroughAllArrangements()
{
    QVector<unsigned int> codes = codesOf("0011");
    QStringList visited;
    for (int round = 0; round < 6; ++round) {
        // Advancing comes before recording, so the list starts at the successor of "0011" in
        // ascending order. The start itself comes last, when the sixth of the 4!/(2!·2!) = 6
        // arrangements wraps round.
        MPT::advanceArrangement(codes);
        visited.append(digitsOf(codes));
    }
    QCOMPARE(visited, QStringList({ "0101", "0110", "1001", "1010", "1100", "0011" }));
}

void TestMultivariatePermutationTestFunctions::pairCounterVisitsEveryCombinationOnce()
{
    // 7 is not a valid code here, so a slot that writePairCodes() left untouched would show up in
    // the digits.
    QVector<unsigned int> live(6, 7u);
    QVector<QVector<unsigned int *> > pairs = pairsOf(live);
    MPT::writePairCodes(pairs);
    const QString first = digitsOf(live);
    QCOMPARE(first, QStringLiteral("010101"));
    QStringList visited { first };
    // Starts at 1 because the state left by writePairCodes() is already the first of the 2^3 = 8
    // combinations.
    for (int round = 1; round < 8; ++round) {
        MPT::advancePairCounter(pairs);
        visited.append(digitsOf(live));
    }
    // first pair fastest, as the digits of a binary counter
    QCOMPARE(visited, QStringList({ "010101", "100101", "011001", "101001", "010110", "100110",
                                    "011010", "101010" }));
    // The eighth advance carries out of the last pair and must bring back the first state.
    MPT::advancePairCounter(pairs);
    QCOMPARE(digitsOf(live), first);
}

void TestMultivariatePermutationTestFunctions::rawShuffleIsUniform()
{
    std::mt19937 generator(12345u);
    QHash<QString, int> counts;
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        // Each draw starts from the same arrangement. Shuffling the previous result again would
        // let a biased shuffle even out over many draws and pass.
        QVector<unsigned int> codes = codesOf("0011");
        MPT::shuffle(codes, generator);
        ++counts[digitsOf(codes)];
    }
    // Must be checked before the sum: an arrangement that never came up has no entry and would add
    // nothing to chi-squared.
    QCOMPARE(counts.size(), 6);
    double chiSquared = 0.0;
    const double expected = draws / 6.0;
    for (int count : qAsConst(counts))
        chiSquared += (count - expected) * (count - expected) / expected;
    // 20.515 is the 0.999 quantile of chi-squared with 5 degrees of freedom (published tables)
    QVERIFY2(chiSquared < 20.5, qPrintable(QString::number(chiSquared)));
}

void TestMultivariatePermutationTestFunctions::redrawnShuffleNeverReturnsTheObservedCodes()
{
    std::mt19937 generator(7u);
    const QVector<unsigned int> observed = codesOf("01");
    QVector<unsigned int> codes = observed;
    // codes carries over from draw to draw, so from the second draw on it starts as "10". Only the
    // observed codes are barred; repeating the previous draw is allowed.
    for (int i = 0; i < 200; ++i) {
        // two arrangements only: every draw must be the other one
        MPT::redrawnShuffle(codes, observed, 2.0, generator);
        QCOMPARE(digitsOf(codes), QStringLiteral("10"));
    }
    const QVector<unsigned int> observedFive = codesOf("01001");
    codes = observedFive;
    for (int i = 0; i < 500; ++i) {
        MPT::redrawnShuffle(codes, observedFive, 10.0, generator);
        QVERIFY(codes != observedFive);
        // A draw may only reorder the codes, so the two ones, and with them the sample sizes,
        // stay.
        QCOMPARE(std::count(codes.begin(), codes.end(), 1u), 2);
    }
}

// With one possible labelling, drawing until the codes differ from the observed ones would never
// end; the functions must return with the codes unchanged.
void TestMultivariatePermutationTestFunctions::redrawnShuffleEndsWithoutAnotherLabelling()
{
    std::mt19937 generator(7u);
    const QVector<unsigned int> observed = codesOf("000");
    QVector<unsigned int> codes = observed;
    MPT::redrawnShuffle(codes, observed, 1.0, generator);
    QCOMPARE(codes, observed);

    QVector<unsigned int> live = codesOf("00");
    // Each group holds a single item, so no exchange within a group can alter the codes.
    QVector<QVector<unsigned int *> > pairs { { &live[0] }, { &live[1] } };
    MPT::redrawnPairShuffle(pairs, live, codesOf("00"), 1.0, generator);
    QCOMPARE(digitsOf(live), QStringLiteral("00"));
}

void TestMultivariatePermutationTestFunctions::pairedDrawFlipsEveryPairFairly()
{
    std::mt19937 generator(2024u);
    const QVector<unsigned int> observed = codesOf("010101");
    QVector<unsigned int> live = observed;
    QVector<QVector<unsigned int *> > pairs = pairsOf(live);
    // The share of flips has a standard deviation of sqrt(4/7·3/7/4000), about 0.008, so the bound
    // of 0.03 below is nearly four of them. It still tells 4/7 from the 1/2 expected if the
    // observed labelling were not excluded.
    const int draws = 4000;
    QVector<int> flips(3, 0);
    for (int i = 0; i < draws; ++i) {
        MPT::redrawnPairShuffle(pairs, live, observed, 8.0, generator);
        QVERIFY(live != observed);
        for (int p = 0; p < 3; ++p) {
            // One code 0 and one code 1 must remain in each pair, which makes the sum 1.
            QCOMPARE(live[2 * p] + live[2 * p + 1], 1u);
            if (live[2 * p] == 1u)
                ++flips[p];
        }
    }
    // 7 equally likely labellings remain, and each pair is flipped in 4 of them
    for (int p = 0; p < 3; ++p)
        QVERIFY2(std::abs(flips[p] / double(draws) - 4.0 / 7.0) < 0.03,
                 qPrintable(QString::number(flips[p])));
}

void TestMultivariatePermutationTestFunctions::cells_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<double>("observed");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<QString>("pValueCell");
    QTest::addColumn<QString>("rejectCell");

    // A count of 0 is shown as below 1/rounds, here 1/1000, rather than as 0.
    QTest::newRow("count 0 of 1000") << 0 << 1000 << 0.01 << 0.02 << "<0.001" << "true";
    QTest::newRow("5 of 10") << 5 << 10 << 0.3 << 0.1 << "0.5" << "false";
    // The observed value equals the threshold and is still rejected, so the comparison includes
    // equality.
    QTest::newRow("1 of 3, six digits") << 1 << 3 << 0.1 << 0.1 << "0.333333" << "true";
    // Without rounds there is no proportion to show, and a NaN threshold rejects nothing.
    QTest::newRow("no rounds") << 0 << 0 << 0.01 << notANumber << "nan" << "false";
    QTest::newRow("NaN observed") << 0 << 10 << notANumber << 0.5 << "<0.1" << "false";
}

void TestMultivariatePermutationTestFunctions::cells()
{
    QFETCH(int, count);
    QFETCH(int, rounds);
    QFETCH(double, observed);
    QFETCH(double, threshold);
    QFETCH(QString, pValueCell);
    QFETCH(QString, rejectCell);
    QCOMPARE(MPT::permutationPValueCell(count, rounds), pValueCell);
    QCOMPARE(MPT::rejectionCell(observed, threshold), rejectCell);
}

void TestMultivariatePermutationTestFunctions::planPermutations_data()
{
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QVector<double> >("possible");
    QTest::addColumn<int>("requested");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QVector<bool> >("enumerated");

    const QString set = QStringLiteral("setting number of permutations to ");
    const QString x = QStringLiteral("for item subset \"X\": ");
    const QString y = QStringLiteral("for item subset \"Y\": ");
    const QString c = QStringLiteral("for item subset \"C\": ");
    const QString b = QStringLiteral("for item subset \"B\": ");
    const QStringList none;

    // An empty identifier stands for a run without item subsets: no prefix.
    QTest::newRow("3 + 2 items, 1000") << QStringList { "" } << QVector<double> { possibleOf(3, 2) }
                                       << 1000 << QStringList { lowering("", "10", 1000), set + "10" }
                                       << 10 << QVector<bool> { true };
    // A request equal to the possible number already counts as lowered: both warnings appear and
    // the arrangements are enumerated. The next row, one below, draws at random without a warning.
    QTest::newRow("3 + 2 items, 10") << QStringList { "" } << QVector<double> { possibleOf(3, 2) } << 10
                                     << QStringList { lowering("", "10", 10), set + "10" } << 10
                                     << QVector<bool> { true };
    QTest::newRow("3 + 2 items, 9") << QStringList { "" } << QVector<double> { possibleOf(3, 2) } << 9
                                    << none << 9 << QVector<bool> { false };
    // The first subset is lowered, then cut short by the second: drawn, not a prefix.
    QTest::newRow("X 10, Y 6") << QStringList { "X", "Y" } << QVector<double> { 10.0, 6.0 } << 1000
                               << QStringList { lowering(x, "10", 1000), set + "10",
                                                lowering(y, "6", 10), set + "6" }
                               << 6 << QVector<bool> { false, true };
    // C ties with the 126 already set by B, so it warns again, and both are enumerated because the
    // final number covers all their arrangements.
    QTest::newRow("3003, 126, 126") << QStringList { "A", "B", "C" }
                                    << QVector<double> { possibleOf(5, 9), possibleOf(4, 5),
                                                         possibleOf(5, 4) }
                                    << 1000
                                    << QStringList { lowering(b, "126", 1000), set + "126",
                                                     lowering(c, "126", 126), set + "126" }
                                    << 126 << QVector<bool> { false, true, true };
    // 25!/(2!·23!) = 300 may come out just below 300: rounded, not truncated.
    QTest::newRow("2 + 23 items") << QStringList { "" } << QVector<double> { possibleOf(2, 23) } << 1000
                                  << QStringList { lowering("", "300", 1000), set + "300" } << 300
                                  << QVector<bool> { true };
    // 24!/(12!·12!) = 2704156
    QTest::newRow("12 + 12 items") << QStringList { "" } << QVector<double> { possibleOf(12, 12) }
                                   << 10000000
                                   << QStringList { lowering("", "2.70416e+06", 10000000),
                                                    set + "2.70416e+06" }
                                   << 2704156 << QVector<bool> { true };
    // 200! and 100!·100! both overflow, so the count is NaN.
    QTest::newRow("100 + 100 items") << QStringList { "" } << QVector<double> { possibleOf(100, 100) }
                                     << 1000 << none << 1000 << QVector<bool> { false };
    // 2 samples in each of 3 pairs: (2!)^3 = 8
    QTest::newRow("paired") << QStringList { "" }
                            << QVector<double> { CompareSamplesWorkerClass::numberOfPossiblePermutations(
                                   codesOf("010101"), codesOf("001122")) }
                            << 1000 << QStringList { lowering("", "8", 1000), set + "8" } << 8
                            << QVector<bool> { true };
    // No possible number is at or below a request of 0, so nothing is lowered, warned about or
    // enumerated.
    QTest::newRow("no rounds") << QStringList { "X", "Y" } << QVector<double> { 10.0, 6.0 } << 0 << none
                               << 0 << QVector<bool> { false, false };
}

void TestMultivariatePermutationTestFunctions::planPermutations()
{
    QFETCH(QStringList, identifiers);
    QFETCH(QVector<double>, possible);
    QFETCH(int, requested);
    QFETCH(QStringList, warnings);
    QFETCH(int, rounds);
    QFETCH(QVector<bool>, enumerated);
    // The table has no column for this flag; the first identifier decides it, so a row must not
    // mix empty and named identifiers.
    const bool withItemSubsets = !identifiers.first().isEmpty();
    const MPT::PermutationPlan plan
        = MPT::planPermutations(identifiers, possible, requested, withItemSubsets);
    QCOMPARE(plan.warnings, warnings);
    QCOMPARE(plan.numberOfPermutations, rounds);
    QCOMPARE(plan.exhaustivePermutation, enumerated);
}

// This main creates no application object, so tests added here must not need an event loop. The
// moc file is included because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestMultivariatePermutationTestFunctions)
#include "tst_multivariatepermutationtestfunctions.moc"
