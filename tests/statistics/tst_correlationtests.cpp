/*
 * Checks the Pearson and Spearman correlation tests, mostly through their common base class:
 * reference values, ranking, removal of non-finite pairs, NaN, collinear data, extreme scales and
 * odd input that must not throw. makeTest() builds either kind from the same data and close()
 * compares a result with its reference. The tests borrow x and take y by reference, and Spearman
 * may replace y by its ranks. So both vectors must outlive the test object, and a y that is needed
 * again is copied first.
 */
#include "pearsonr.h"
#include "spearmanr.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// The smallest positive normal double, about 2.2e-308. It is the p value expected where the
// correlation is exactly 1 or -1, in place of 0.
const double Floor = std::numeric_limits<double>::min();

using Values = QVector<double>;

// y is not const because SpearmanR writes ranks into it when pairs are not removed. The false and
// 0.0 tell it that y is not ranked yet and that no tie sum comes with it. The returned object
// still refers to x, so a temporary must not be passed.
std::unique_ptr<BaseStatisticalTest> makeTest(
    bool spearman, const Values &x, Values &y, bool removeNonFinite)
{
    if (spearman)
        return std::make_unique<SpearmanR<double>>(x, y, false, 0.0, removeNonFinite);
    return std::make_unique<PearsonR<double>>(x, y, removeNonFinite);
}

// NaN matches only NaN. Infinities and Floor are compared exactly: the difference of two
// infinities is NaN, and a relative margin around Floor would be lost among the subnormals. An
// expected zero gets an absolute margin, since a relative one would be zero. The rest gets 1e-6
// relative, which suits references of seven digits: 0.7745967 accepts about 7.7e-7 either way. A
// NaN result fails every branch but the first.
bool close(double actual, double expected)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    if (std::isinf(expected) || expected == Floor)
        return actual == expected;
    if (expected == 0.0)
        return std::fabs(actual) <= 1e-12;
    return std::fabs(actual - expected) <= 1e-6 * std::fabs(expected);
}

} // namespace

class TestCorrelationTests : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void spearmanRanksTheCallersY();
    void pairRemoval_data();
    void pairRemoval();
    void spearmanWithNaN_data();
    void spearmanWithNaN();
    void collinearProfiles();
    void extremeScales_data();
    void extremeScales();
    void descriptors();
    void noException_data();
    void noException();
};

void TestCorrelationTests::values_data()
{
    QTest::addColumn<bool>("spearman");
    QTest::addColumn<Values>("x");
    QTest::addColumn<Values>("y");
    // values() relies on this order: it reads the effect size at 0, the statistic at 2 and the p
    // value at 5.
    QTest::addColumn<Values>("expected"); // z, SE, r, lower, upper, p

    // References: Student's t tail, atanh and tanh computed with mpmath 1.3 at 30 digits (they
    // agree with R's cor.test); the degenerate rows by hand from the formulas.
    const Values x = { 1, 2, 3, 4, 5 };
    // By hand: Sxy = 6, Sxx = 10 and Syy = 6, so r = 6 / sqrt(60) = 0.7745967. The standard error
    // is 1 / sqrt(5 - 3) = 0.7071068.
    QTest::newRow("Pearson") << false << x << Values { 2, 4, 5, 4, 5 }
                             << Values { 1.031719, 0.7071068, 0.7745967, -0.3400820, 0.9842358,
                                    0.1240271 };
    // The ranks of y are 1, 2, 3.5, 5, 3.5, so Sxy = 8, Sxx = 10 and Syy = 9.5, and r = 8 /
    // sqrt(95) = 0.8207827.
    QTest::newRow("Spearman") << true << x << Values { 5, 6, 7, 8, 7 }
                              << Values { 1.159211, 0.7071068, 0.8207827, -0.2228875, 0.9877621,
                                     0.08858701 };
    for (const bool spearman : { false, true }) {
        const QByteArray name = spearman ? "Spearman, " : "Pearson, ";
        QTest::newRow(name + "y = x")
            << spearman << x << x << Values { 354.891356446692, 0.7071068, 1, 1, 1, Floor };
        QTest::newRow(name + "y = -x") << spearman << x << Values { -1, -2, -3, -4, -5 }
                                       << Values { -Inf, 0.7071068, -1, -1, -1, Floor };
        // Three pairs: an infinite standard error spans the whole interval.
        QTest::newRow(name + "three pairs") << spearman << Values { 1, 2, 3 } << Values { 1, 3, 2 }
                                            << Values { 0.5493061, Inf, 0.5, -1, 1, 0.6666667 };
        // Two pairs carry no evidence.
        QTest::newRow(name + "two pairs") << spearman << Values { 1, 2 } << Values { 1, 3 }
                                          << Values { 354.891356446692, NaN, 1, NaN, NaN, NaN };
        // The standard error depends only on the number of pairs, 1 / sqrt(4 - 3) = 1, so it stays
        // a number while r and all that follows from it are NaN.
        QTest::newRow(name + "constant y")
            << spearman << Values { 1, 2, 3, 4 } << Values { 0.1, 0.1, 0.1, 0.1 }
            << Values { NaN, 1, NaN, NaN, NaN, NaN };
        QTest::newRow(name + "constant x")
            << spearman << Values { 0.1, 0.1, 0.1, 0.1 } << Values { 1, 2, 3, 4 }
            << Values { NaN, 1, NaN, NaN, NaN, NaN };
        // With no pairs even the standard error has no value, as n - 3 is negative.
        QTest::newRow(name + "empty")
            << spearman << Values() << Values() << Values { NaN, NaN, NaN, NaN, NaN, NaN };
    }
}

void TestCorrelationTests::values()
{
    QFETCH(bool, spearman);
    QFETCH(Values, x);
    QFETCH(Values, y);
    QFETCH(Values, expected);

    std::unique_ptr<BaseStatisticalTest> test = makeTest(spearman, x, y, false);
    const QVector<QVariant> values = test->testDescriptiveValues();
    // Labels and values are matched by position, so their counts must agree even for degenerate
    // data.
    QCOMPARE(values.size(), test->testDescriptiveLabels().size());
    for (int i = 0; i < values.size(); ++i) {
        // A result without a value must still be a double holding NaN, not an empty or differently
        // typed variant.
        QCOMPARE(values.at(i).userType(), int(QMetaType::Double));
        QVERIFY2(close(values.at(i).toDouble(), expected.at(i)),
            qPrintable(
                QStringLiteral("value %1: %2").arg(i).arg(values.at(i).toDouble(), 0, 'g', 17)));
    }
    // The single accessors must agree with the list of descriptive values.
    QVERIFY(close(test->statistic(), expected.at(2)));
    QVERIFY(close(test->pValue(), expected.at(5)));
    QVERIFY(close(test->effectSize(), expected.at(0)));
    // These tests have no samples to count.
    QVERIFY(std::isnan(test->sampleSize()));
    // After reset() the sample size is 0 instead of NaN, while the p value is kept.
    test->reset();
    QCOMPARE(test->sampleSize(), 0.0);
    QVERIFY(close(test->pValue(), expected.at(5)));
}

void TestCorrelationTests::spearmanRanksTheCallersY()
{
    // Reference: R cor(x, y, method = "spearman") = 0.8207827; ranks and tie sum by hand.
    const Values x = { 1, 2, 3, 4, 5 };
    Values y = { 5, 6, 7, 8, 7 };
    const Values ranks = { 1, 2, 3.5, 5, 3.5 };
    // The constructor itself ranks y in place: the two 7s share places 3 and 4 and both get 3.5. x
    // is left as it was.
    SpearmanR<double> first(x, y, false, 0.0, false);
    QCOMPARE(y, ranks);
    QCOMPARE(x, Values({ 1, 2, 3, 4, 5 }));
    QVERIFY(close(first.statistic(), 0.8207827));

    // Ranking ranks gives the same ranks, so the same y serves the next test.
    SpearmanR<double> again(x, y, false, 0.0, false);
    QCOMPARE(y, ranks);
    QCOMPARE(again.statistic(), first.statistic());

    // Already ranked: y is used as it is, with the tie sum the caller gives (one pair, 2^3 - 2).
    SpearmanR<double> ranked(x, y, true, 6.0, false);
    QCOMPARE(ranked.statistic(), first.statistic());

    // A copy sharing y's data keeps the values; with pair removal the caller's y stays as it was.
    Values values = { 5, 6, 7, 8, 7 };
    // The copy shares its data with values until one of them is written, so ranking in place must
    // detach first.
    const Values copy = values;
    SpearmanR<double> shared(x, values, false, 0.0, false);
    QCOMPARE(copy, Values({ 5, 6, 7, 8, 7 }));
    Values kept = { 5, 6, 7, 8, 7 };
    SpearmanR<double> removing(x, kept, false, 0.0, true);
    QCOMPARE(kept, Values({ 5, 6, 7, 8, 7 }));
    QCOMPARE(removing.statistic(), first.statistic());
}

void TestCorrelationTests::pairRemoval_data()
{
    QTest::addColumn<bool>("spearman");
    QTest::newRow("Pearson") << false;
    QTest::newRow("Spearman") << true;
}

void TestCorrelationTests::pairRemoval()
{
    QFETCH(bool, spearman);

    // Pairs 0, 2, 4 and 5 stay: x (2, 6, 10, 12) and y (1, 3, 5, 6) = x / 2.
    const Values x = { 2, 4, 6, Inf, 10, 12 };
    Values y = { 1, NaN, 3, 4, 5, 6 };
    std::unique_ptr<BaseStatisticalTest> removing = makeTest(spearman, x, y, true);
    // The count is an Int and holds the pairs that were used: of six, pair 1 drops out for NaN in
    // y and pair 3 for Inf in x.
    const QVector<QVariant> count = removing->samplesDescriptiveValues();
    QCOMPARE(count.size(), 1);
    QCOMPARE(count.at(0).userType(), int(QMetaType::Int));
    QCOMPARE(count.at(0).toInt(), 4);
    QVERIFY(std::fabs(removing->statistic() - 1.0) < 1e-15);
    QCOMPARE(removing->sampleDescriptiveLabels({ "A" }), QStringList { "Count \"A\"" });

    // Without removal the non-finite values reach Pearson's sums.
    if (!spearman) {
        // y can be used again here, because the test with pair removal left it unchanged. All six
        // pairs count now, the non-finite ones included.
        std::unique_ptr<BaseStatisticalTest> keeping = makeTest(spearman, x, y, false);
        QCOMPARE(keeping->samplesDescriptiveValues().at(0).toInt(), 6);
        QVERIFY(std::isnan(keeping->statistic()));
        QVERIFY(std::isnan(keeping->pValue()));
    }
}

// Each row has five pairs with a single NaN, and the other four pairs rise together. The count of
// 4 and the rho of 1 expected below depend on this.
void TestCorrelationTests::spearmanWithNaN_data()
{
    QTest::addColumn<Values>("x");
    QTest::addColumn<Values>("y");

    QTest::newRow("NaN in y") << Values { 1, 2, 3, 4, 5 } << Values { 1, NaN, 3, 4, 5 };
    QTest::newRow("NaN in x") << Values { 1, NaN, 3, 4, 5 } << Values { 1, 2, 3, 4, 5 };
    QTest::newRow("NaN last") << Values { 1, 2, 3, 4, 5 } << Values { 1, 2, 3, 4, NaN };
}

void TestCorrelationTests::spearmanWithNaN()
{
    QFETCH(Values, x);
    QFETCH(Values, y);

    // Without pair removal a NaN has no rank: NaN as Pearson gives, even where ranking the NaN
    // last would leave the ranks of y = x (the last row).
    Values plainY = y;
    // Pearson serves as the yardstick: the same data must give NaN in both tests.
    PearsonR<double> pearson(x, plainY, false);
    QVERIFY(std::isnan(pearson.statistic()));
    SpearmanR<double> plain(x, plainY, false, 0.0, false);
    QVERIFY(std::isnan(plain.statistic()));
    QVERIFY(std::isnan(plain.pValue()));
    QVERIFY(std::isnan(plain.effectSize()));
    // Without removal the incomplete pair is still counted.
    QCOMPARE(plain.samplesDescriptiveValues().at(0).toInt(), 5);
    // y keeps its NaN, so the same y passed to the next test is NaN again.
    QCOMPARE(int(std::count_if(plainY.begin(), plainY.end(), [](double v) { return std::isnan(v); })),
        int(std::count_if(y.begin(), y.end(), [](double v) { return std::isnan(v); })));
    SpearmanR<double> again(x, plainY, false, 0.0, false);
    QVERIFY(std::isnan(again.statistic()));
    // Claiming that y is already ranked must not let the NaN through as if it were a rank.
    Values rankedY = y;
    SpearmanR<double> alreadyRanked(x, rankedY, true, 0.0, false);
    QVERIFY(std::isnan(alreadyRanked.statistic()));

    // The four complete pairs rise together: rho 1 (by hand).
    Values completeY = y;
    SpearmanR<double> complete(x, completeY, false, 0.0, true);
    // Four ranks in perfect order give exactly 1, so the p value below is Floor rather than 0.
    QCOMPARE(complete.statistic(), 1.0);
    QCOMPARE(complete.samplesDescriptiveValues().at(0).toInt(), 4);
    QCOMPARE(complete.pValue(), Floor);
}

void TestCorrelationTests::collinearProfiles()
{
    // Exactly collinear data may round to |r| one ulp above 1; both tests still report the floor.
    std::mt19937 generator(20201003u);
    std::uniform_real_distribution<double> uniform(-10.0, 10.0);
    // At least four pairs, so that the standard error 1 / sqrt(n - 3) is finite.
    std::uniform_int_distribution<int> size(4, 30);
    for (int trial = 0; trial < 200; ++trial) {
        // A slope of zero would make y constant, and r would then be NaN instead of 1 or -1.
        double a = uniform(generator);
        if (a == 0.0)
            a = 1.0;
        const double b = uniform(generator);
        const int n = size(generator);
        Values x(n);
        Values y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = uniform(generator);
            y[i] = a * x[i] + b;
        }
        for (const bool spearman : { false, true }) {
            // A fresh copy for each test, because Spearman overwrites it with ranks.
            Values yCopy = y;
            std::unique_ptr<BaseStatisticalTest> test = makeTest(spearman, x, yCopy, false);
            const double r = test->statistic();
            // Rounding must not carry r outside [-1, 1], where the Fisher transformation has no
            // value.
            QVERIFY(r >= -1.0 && r <= 1.0);
            // The sign of r follows the slope a. The margin of 3e-16 is little more than one step
            // between doubles just above 1.
            QVERIFY2(std::fabs(r - std::copysign(1.0, a)) <= 3e-16,
                qPrintable(QString::number(r, 'g', 17)));
            // The bound is wider than Floor because r may round to just below 1. With four pairs
            // the two-sided p is 1 - |r|, so a miss of 3e-16 gives p = 3e-16.
            QVERIFY(test->pValue() < 1e-12);
            QVERIFY(!std::isnan(test->effectSize()));
            QVERIFY(!std::isnan(test->zTransformedPValue()));
        }
    }
}

void TestCorrelationTests::extremeScales_data()
{
    QTest::addColumn<double>("xScale");
    QTest::addColumn<double>("yScale");

    // Sxx Syy overflows (1e90, 1e150) or underflows (1e-150); from 1e160 on Sxx or Syy itself
    // leaves the range of doubles, and near the largest double so does the sum of x.
    QTest::newRow("1e90") << 1e90 << 1e90;
    QTest::newRow("1e150") << 1e150 << 1e150;
    QTest::newRow("1e-150") << 1e-150 << 1e-150;
    QTest::newRow("1e200") << 1e200 << 1e200;
    QTest::newRow("1e-200") << 1e-200 << 1e-200;
    QTest::newRow("1e300 against 1e-300") << 1e300 << 1e-300;
    // The scaled x holds 1.7e308 four times: each value is finite, but their sum is not.
    QTest::newRow("largest double") << 1.7e308 << 1.0;
    // A subnormal scale keeps fewer digits, but x only takes the values 0 and 1, so it still has
    // two distinct levels and r does not change.
    QTest::newRow("subnormal") << 1e-315 << 1e-300;
    // The only row in which the scales differ in sign, so r turns negative.
    QTest::newRow("negative 1e150") << -1e150 << 1e150;
}

void TestCorrelationTests::extremeScales()
{
    QFETCH(double, xScale);
    QFETCH(double, yScale);

    const Values x = { 0, 0, 0, 1, 1, 1, 1 };
    const Values y = { 0, 1, 2, 3, 4, 5, 6 };
    // By hand: Sxy = 6, Sxx = 12/7 and Syy = 28, so r = 6 / sqrt(48) = sqrt(3) / 2 and
    // t = sqrt(15) with 5 degrees of freedom; p = 2 pt(-sqrt(15), 5) in R 4.2.
    const double sign = (xScale < 0) == (yScale < 0) ? 1.0 : -1.0;
    // Only the sign of r depends on the scales. The p value is two-sided and is the same for both
    // signs.
    const double r = sign * 0.8660254037844386;
    const double p = 0.011724811003954635;

    // The tests borrow x: the unscaled one needs a vector that outlives it.
    const Values unscaledX = sign > 0 ? x : Values { 0, 0, 0, -1, -1, -1, -1 };
    Values scaledX = x;
    Values scaledY = y;
    for (double &v : scaledX)
        v *= xScale;
    for (double &v : scaledY)
        v *= yScale;
    // All scaled values are finite, so pair removal drops nothing and must give the same results
    // as no removal.
    for (const bool spearman : { false, true }) {
        for (const bool removeNonFinite : { false, true }) {
            // Both y vectors are copied anew in each pass, because Spearman without removal leaves
            // ranks in them.
            Values unscaledY = y;
            Values yCopy = scaledY;
            std::unique_ptr<BaseStatisticalTest> unscaled
                = makeTest(spearman, unscaledX, unscaledY, removeNonFinite);
            std::unique_ptr<BaseStatisticalTest> test
                = makeTest(spearman, scaledX, yCopy, removeNonFinite);
            const double statistic = test->statistic();
            // Scaling may move r by no more than a few rounding steps; doubles near 0.87 are about
            // 1.1e-16 apart.
            QVERIFY2(std::fabs(statistic - unscaled->statistic()) <= 4e-16,
                qPrintable(QString::number(statistic, 'g', 17)));
            // The values worked out by hand are checked for Pearson only; Spearman is held to its
            // own unscaled result.
            if (!spearman)
                QVERIFY2(std::fabs(statistic - r) <= 4e-16,
                    qPrintable(QString::number(statistic, 'g', 17)));
            QVERIFY2(std::fabs(test->pValue() - unscaled->pValue()) <= 1e-12 * unscaled->pValue(),
                qPrintable(QString::number(test->pValue(), 'g', 17)));
            if (!spearman)
                QVERIFY2(std::fabs(test->pValue() - p) <= 1e-12 * p,
                    qPrintable(QString::number(test->pValue(), 'g', 17)));
            QVERIFY(std::fabs(test->effectSize() - unscaled->effectSize()) <= 1e-15);
        }
    }
}

void TestCorrelationTests::descriptors()
{
    // These values are their own ranks and have no ties, so Spearman can take them below as
    // already ranked, with a tie sum of 0. The same vector can then serve as x and y.
    Values y = { 1, 2, 3, 4 };
    PearsonR<double> pearson(y, y, false);
    QCOMPARE(pearson.nameOfStatisticalTest(), QStringLiteral("Pearson R"));
    // Positions 3 and 4 are the lower and upper bounds, the same places as in the list of values.
    QCOMPARE(pearson.testDescriptiveLabels().at(3),
        QStringLiteral("Lower bound 95% confidence interval of Pearson R"));
    QCOMPARE(pearson.effectSizeTransformation(), BaseStatisticalTest::FisherZTransformation);
    QVERIFY(!pearson.isRankedBased());
    // With four pairs n - 3 is 1, the first count that gives a finite standard error.
    QCOMPARE(pearson.minimumNumberOfItemsPerSample(), 4);
    SpearmanR<double> spearman(y, y, true, 0.0, false);
    QCOMPARE(spearman.nameOfStatisticalTest(), QStringLiteral("Spearman R"));
    QCOMPARE(spearman.testDescriptiveLabels().at(4),
        QStringLiteral("Upper bound 95% confidence interval of Spearman R"));
    QVERIFY(spearman.isRankedBased());
}

void TestCorrelationTests::noException_data()
{
    QTest::addColumn<Values>("x");
    QTest::addColumn<Values>("y");

    QTest::newRow("empty") << Values() << Values();
    QTest::newRow("one pair") << Values { 1 } << Values { 2 };
    QTest::newRow("NaN") << Values { 1, NaN, 3, 4, 5 } << Values { 2, 1, 4, 3, 5 };
    QTest::newRow("all NaN") << Values { NaN, NaN, NaN, NaN } << Values { NaN, NaN, NaN, NaN };
    QTest::newRow("infinite") << Values { 1, 2, Inf, 4, 5 } << Values { 2, 1, 4, -Inf, 5 };
    // Two values of x have no partner in y; the test object has to cope with that itself, since
    // nothing is trimmed here.
    QTest::newRow("lengths differ") << Values { 1, 2, 3, 4, 5 } << Values { 2, 1, 4 };
    // The squares of 1e300 overflow, although each value is finite and passes pair removal.
    QTest::newRow("huge") << Values { 1e300, -1e300, 1e300, 2 } << Values { 1, 2, 3, 4 };
}

void TestCorrelationTests::noException()
{
    QFETCH(Values, x);
    QFETCH(Values, y);

    bool thrown = false;
    try {
        for (const bool spearman : { false, true }) {
            for (const bool removeNonFinite : { false, true }) {
                Values yCopy = y;
                std::unique_ptr<BaseStatisticalTest> test
                    = makeTest(spearman, x, yCopy, removeNonFinite);
                // The results of these calls are ignored; they only have to return without
                // throwing.
                test->testDescriptiveValues();
                test->samplesDescriptiveValues();
                test->zTransformedPValue();
                test->minusLog10TransformedPValue();
                test->transformedEffectSize();
                const double p = test->pValue();
                // A p value is either missing or at least Floor. It is never 0, so its negative
                // decimal logarithm stays finite, at most about 307.7.
                QVERIFY2(std::isnan(p) || (p >= Floor && p <= 1.0), qPrintable(QString::number(p)));
            }
        }
    } catch (...) {
        // The exception is only noted here and checked after the loop, so that it fails this data
        // row like any other check.
        thrown = true;
    }
    QVERIFY(!thrown);
}

// No application object is created: the tests only compute values and need no event loop.
QTEST_APPLESS_MAIN(TestCorrelationTests)

#include "tst_correlationtests.moc"
