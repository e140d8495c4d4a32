/*
 * Checks the distance covariance and distance correlation tests against hand-worked numbers, a
 * second implementation of the permutation p-value, and awkward input. Each check builds the test
 * objects from two vectors, optionally with a permutation count and a flag for dropping non-finite
 * pairs, and then reads the statistic, the p-value or the descriptive lists. Slots ending in _data
 * supply the rows for the slot of the same name. Where p-values are compared with each other or
 * with the kernel, the seed is set before the p-value is requested, because both sides must draw
 * the same shuffles.
 */
#include "distancecorrelation.h"
#include "distancecovariance.h"

#include "distancebydefinition.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// For a floating type, min() is the smallest positive normal value, about 2.2e-308, not the most
// negative one. It is the p-value expected where the integral itself comes to 0.
const double Floor = std::numeric_limits<double>::min();

using Values = QVector<double>;

bool close(double actual, double expected)
{
    // The tolerance is relative, so it works at 1e-300 as well as at 1e300, but an expected value
    // of 0 would demand an exact 0. A NaN on either side makes the comparison false, so it fails
    // the check.
    return std::fabs(actual - expected) <= 1e-6 * std::fabs(expected);
}

bool isPValue(double p)
{
    // NaN fails both comparisons, and an exact 0 is rejected because it lies below Floor.
    return p >= Floor && p <= 1.0;
}

// 40 pairs whose dependence is weak: y is x plus noise twice its size, from a fixed seed.
void weaklyDependentPair(Values &x, Values &y)
{
    // The generator is created anew in each call, so every caller gets the same 40 pairs. The
    // standard fixes the output of mt19937 but not the algorithm of normal_distribution, so
    // another standard library may give other pairs; the callers therefore check that the p-value
    // is neither near 0 nor near 1.
    std::mt19937 generator(11u);
    std::normal_distribution<double> normal;
    x.clear();
    y.clear();
    for (int i = 0; i < 40; ++i) {
        const double value = normal(generator);
        x << value;
        y << value + 2.0 * normal(generator);
    }
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs a test once for each row of its
// _data slot, matching the two by name. Renaming one without the other leaves QFETCH without its
// columns.
class TestDistanceTests : public QObject
{
    Q_OBJECT

private slots:
    void values();
    void identicalVectors();
    void extremeScales_data();
    void extremeScales();
    void pValueDoesNotDependOnUnit_data();
    void pValueDoesNotDependOnUnit();
    void pValueAgainstKernel();
    void noPermutationNull_data();
    void noPermutationNull();
    void pairRemoval();
    void descriptors();
    void permutationNull_data();
    void permutationNull();
    void noException_data();
    void noException();
};

void TestDistanceTests::values()
{
    // Reference: by hand from the double-centred distance matrices (biased), atanh and tanh with
    // mpmath 1.3.
    const Values x = { 1, 2, 3, 4 };
    Values y = { 1, 3, 2, 4 };
    DistanceCovariance<double> covariance(x, y, 50, false);
    QVERIFY(close(covariance.statistic(), 2.25));
    // Holds the squared distance covariance D, then the squared distance variances Vx and Vy. The
    // variances are equal here because y is a reordering of x.
    const Values parameters = covariance.d_squaredDistanceCovarianceAndVariances;
    QCOMPARE(parameters.size(), 3);
    QVERIFY(close(parameters.at(0), 0.5625));
    QVERIFY(close(parameters.at(1), 0.8125));
    QVERIFY(close(parameters.at(2), 0.8125));
    const QVector<QVariant> covarianceValues = covariance.testDescriptiveValues();
    QCOMPARE(covarianceValues.size(), 3);
    // Both values follow from D = 0.5625: the covariance is its square root, 0.75, and the
    // statistic is n D = 4 * 0.5625 = 2.25.
    QVERIFY(close(covarianceValues.at(0).toDouble(), 0.75));
    QVERIFY(close(covarianceValues.at(1).toDouble(), 2.25));
    QVERIFY(isPValue(covarianceValues.at(2).toDouble()));
    QVERIFY(std::isnan(covariance.effectSize()));
    QVERIFY(std::isnan(covariance.sampleSize()));

    DistanceCorrelation<double> correlation(x, y, 50, false);
    QVERIFY(close(correlation.statistic(), 2.25));
    QVERIFY(close(correlation.distanceCorrelation(), 0.8320503));
    // With R = sqrt(0.5625 / 0.8125) = 0.8320503, the list starts with atanh(R) = 1.194763 and its
    // standard error 1 / sqrt(4 - 3) = 1. The bounds are tanh(1.194763 - 1.96) = -0.6441301 and
    // tanh(1.194763 + 1.96) = 0.9963686, and n D comes last.
    const Values expected = { 1.194763, 1.0, 0.8320503, -0.6441301, 0.9963686, 2.25 };
    const QVector<QVariant> correlationValues = correlation.testDescriptiveValues();
    QCOMPARE(correlationValues.size(), 7);
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(correlationValues.at(i).userType(), int(QMetaType::Double));
        QVERIFY2(close(correlationValues.at(i).toDouble(), expected.at(i)),
            qPrintable(QString::number(i)));
    }
    // The seventh value depends on the shuffles drawn, so only its range is checked.
    QVERIFY(isPValue(correlationValues.at(6).toDouble()));
    QCOMPARE(correlation.samplesDescriptiveValues(), QVector<QVariant> { 4 });
    // Permuting must happen on a copy: y still has its original order after both tests have run.
    QCOMPARE(y, Values({ 1, 3, 2, 4 }));
}

void TestDistanceTests::identicalVectors()
{
    // Integers keep the fast sums exact: D = Vx = Vy, R = 1 and the integral runs from 1 to 1.
    const Values x = { 1, 2, 3, 4, 5, 6 };
    Values y = x;
    DistanceCorrelation<double> correlation(x, y, 100, false);
    QVERIFY(std::isnan(correlation.distanceCorrelation())); // not computed yet
    // Called for its side effect: the correlation reads NaN before this and 1 after it.
    correlation.statistic();
    QCOMPARE(correlation.distanceCorrelation(), 1.0);
    // An integral from 1 to 1 has no width, so p would be 0; the smallest normal double is
    // expected in its place.
    QCOMPARE(correlation.pValue(), Floor);
    // atanh(1) is infinite, yet the effect size has to stay finite.
    QVERIFY(close(correlation.effectSize(), 354.891356446692));
    QCOMPARE(correlation.testDescriptiveValues().at(4).toDouble(), 1.0);

    // Otherwise R is 1 up to rounding, never above it.
    const Values fractions = { 0.3, 1.2, 2.5, 2.6, 4.0, 7.5 };
    Values same = fractions;
    DistanceCorrelation<double> rounded(fractions, same, 100, false);
    rounded.statistic();
    QVERIFY(rounded.distanceCorrelation() <= 1.0);
    QVERIFY(rounded.distanceCorrelation() > 1.0 - 1e-14);
    QVERIFY(rounded.pValue() < 1e-12);
    // A correlation even one rounding step above 1 would make atanh return NaN.
    QVERIFY(!std::isnan(rounded.effectSize()));
}

void TestDistanceTests::extremeScales_data()
{
    // D, Vx and Vy grow with the square of the scale and the product Vx Vy with its fourth power.
    // At 1e90 the squares are near 1e180 but the product near 1e360, beyond the largest double of
    // about 1.8e308; at 1e160 the squares, near 1e320, overflow as well.
    QTest::addColumn<double>("scale");

    // Vx Vy overflows or underflows while D, Vx and Vy stay within the range of doubles.
    QTest::newRow("1e90") << 1e90;
    QTest::newRow("1e150") << 1e150;
    QTest::newRow("1e-90") << 1e-90;
    QTest::newRow("1e-150") << 1e-150;
    // D, Vx and Vy themselves leave it; dCov and R do not.
    QTest::newRow("1e160") << 1e160;
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("1e-160") << 1e-160;
    QTest::newRow("1e-300") << 1e-300;
}

void TestDistanceTests::extremeScales()
{
    QFETCH(double, scale);

    // Reference: the unscaled pair of values above, R = 0.8320503.
    const Values x = { 1, 2, 3, 4 };
    Values y = { 1, 3, 2, 4 };
    Values scaledX = x;
    Values scaledY = y;
    for (int i = 0; i < x.size(); ++i) {
        scaledX[i] *= scale;
        scaledY[i] *= scale;
    }
    // Ten permutations are enough, since no p-value is checked here.
    DistanceCorrelation<double> unscaled(x, y, 10, false);
    DistanceCorrelation<double> correlation(scaledX, scaledY, 10, false);
    unscaled.statistic();
    correlation.statistic();
    // The unscaled result serves as the reference because the written constant has only seven
    // digits, too few for a tolerance of 1e-14.
    QVERIFY2(std::fabs(correlation.distanceCorrelation() - unscaled.distanceCorrelation()) <= 1e-14,
        qPrintable(QString::number(correlation.distanceCorrelation(), 'g', 17)));
    QVERIFY(close(correlation.distanceCorrelation(), 0.8320503));
    QVERIFY(std::fabs(correlation.effectSize() - unscaled.effectSize()) <= 1e-13);

    // dCov scales with the data: 0.75 times the scale. The statistic n D = 2.25 scale² is NaN
    // where it is no normal double, never infinite or 0.
    DistanceCovariance<double> covariance(scaledX, scaledY, 10, false);
    const double dCov = covariance.testDescriptiveValues().at(0).toDouble();
    QVERIFY2(std::fabs(dCov - 0.75 * scale) <= 1e-14 * 0.75 * scale,
        qPrintable(QString::number(dCov, 'g', 17)));
    const double statistic = covariance.statistic();
    const double expected = 2.25 * scale * scale;
    // At 1e150 the expected value is 2.25e300 and is compared. At 1e160 it overflows to infinity,
    // and at 1e-160 it is 2.25e-320, below Floor, so both must give NaN.
    if (std::isfinite(expected) && expected >= Floor)
        QVERIFY(close(statistic, expected));
    else
        QVERIFY2(std::isnan(statistic), qPrintable(QString::number(statistic)));
}

void TestDistanceTests::pValueDoesNotDependOnUnit_data()
{
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");
    QTest::newRow("x by 0.1") << 0.1 << 1.0;
    QTest::newRow("y by 10") << 1.0 << 10.0;
    QTest::newRow("both by 100") << 100.0 << 100.0;
    QTest::newRow("x by 3e-5, y by 7e4") << 3e-5 << 7e4;
}

// One pair and one seed: the distance covariance's p-value of the unscaled pair at every unit of
// either variable.
void TestDistanceTests::pValueDoesNotDependOnUnit()
{
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);
    Values x;
    Values y;
    weaklyDependentPair(x, y);
    Values scaledX = x;
    Values scaledY = y;
    for (int i = 0; i < x.size(); ++i) {
        scaledX[i] *= scaleX;
        scaledY[i] *= scaleY;
    }
    // Each call builds a new test with the same seed, so the scaled and the unscaled pair go
    // through the same 200 shuffles and any difference in p comes from the units alone.
    const auto pValueOf = [](const Values &a, Values &b) {
        DistanceCovariance<double> test(a, b, 200, false);
        test.setRandomSeed(17u);
        return test.pValue();
    };
    const double p = pValueOf(x, y);
    const double scaled = pValueOf(scaledX, scaledY);
    // A p-value stuck at Floor or at 1 would agree at every unit and prove nothing, so the pair
    // must give one well inside the range.
    QVERIFY2(p > 0.05 && p < 0.95, qPrintable(QString::number(p)));
    QVERIFY2(std::fabs(scaled - p) <= 1e-9, qPrintable(QStringLiteral("%1 against %2")
                                                    .arg(scaled, 0, 'g', 17)
                                                    .arg(p, 0, 'g', 17)));
}

// The p-value of the distance covariance against the kernel written out here: the same
// shuffles (MT19937 from the seed, Fisher-Yates as the tests draw them), the distance
// correlation of each from the double-centred distance matrices, and the Gaussian kernel of
// bandwidth 0.01 integrated in closed form from the observed correlation up to 1.
void TestDistanceTests::pValueAgainstKernel()
{
    Values x;
    Values y;
    weaklyDependentPair(x, y);
    // Different units for x and y move the distance covariance far from the correlation, so a
    // kernel applied to the covariance itself would not match the expected value.
    for (int i = 0; i < x.size(); ++i) {
        x[i] *= 1e-3;
        y[i] *= 1e-2;
    }
    const int permutations = 200;
    const quint32 seed = 5u;
    DistanceCovariance<double> covariance(x, y, permutations, false);
    covariance.setRandomSeed(seed);
    const double p = covariance.pValue();

    const int n = x.size();
    std::mt19937 generator(seed);
    // Set once, outside the loop: each permutation shuffles the result of the one before. Starting
    // again from y would give other arrangements from the same seed.
    Values shuffled = y;
    const double observed = distanceByDefinition(x, y).second;
    const double h = 0.01;
    // The standard normal distribution function, with lower(0) = 0.5. Using erfc keeps small lower
    // tails accurate.
    const auto lower = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
    double expected = 0.0;
    for (int permutation = 0; permutation < permutations; ++permutation) {
        // An arrangement equal to y is drawn again and not counted. The loop ends only because y
        // has differing values; with a constant y it would run forever.
        do {
            for (int k = 0; k + 1 < n; ++k) {
                // j is an offset from k, not an index: for n = 40 it runs from 0 to 39 at k = 0
                // and from 0 to 1 at k = 38. The number and ranges of the draws must match those
                // of the tests, or the two sequences drift apart.
                const int j = std::uniform_int_distribution<int>(0, n - 1 - k)(generator);
                std::swap(shuffled[k], shuffled[k + j]);
            }
        } while (shuffled == y);
        const double value = distanceByDefinition(x, shuffled).second;
        // Adds the share of a Gaussian centred on this shuffle's correlation that lies between the
        // observed correlation and 1. Far enough from 1, a value equal to the observed one adds
        // 0.5, and one 0.02 above it, two bandwidths, adds about 0.977.
        expected += lower((1.0 - value) / h) - lower((observed - value) / h);
    }
    expected /= permutations;
    QVERIFY2(expected > 0.05 && expected < 0.95, qPrintable(QString::number(expected)));
    // Romberg's rule is asked for a relative accuracy of 1e-5.
    QVERIFY2(std::fabs(p - expected) <= 1e-4 * expected,
        qPrintable(QStringLiteral("%1 against %2").arg(p, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestDistanceTests::noPermutationNull_data()
{
    QTest::addColumn<Values>("x");
    QTest::addColumn<Values>("y");
    QTest::addColumn<int>("permutations");
    // The p-value is NaN in every row, while the statistic is missing only when the lengths differ
    // or there are no values.
    QTest::addColumn<bool>("statisticDefined");

    QTest::newRow("no permutations") << Values { 1, 2, 3, 4 } << Values { 1, 3, 2, 4 } << 0 << true;
    QTest::newRow("negative count") << Values { 1, 2, 3, 4 } << Values { 1, 3, 2, 4 } << -5 << true;
    // No shuffle can differ from these y, so none is drawn.
    QTest::newRow("constant y") << Values { 1, 2, 3, 4 } << Values { 2, 2, 2, 2 } << 100 << true;
    QTest::newRow("one value") << Values { 1 } << Values { 2 } << 100 << true;
    QTest::newRow("lengths differ") << Values { 1, 2, 3 } << Values { 1, 2 } << 100 << false;
    QTest::newRow("empty") << Values() << Values() << 100 << false;
}

void TestDistanceTests::noPermutationNull()
{
    QFETCH(Values, x);
    QFETCH(Values, y);
    QFETCH(int, permutations);
    QFETCH(bool, statisticDefined);

    DistanceCovariance<double> covariance(x, y, permutations, false);
    DistanceCorrelation<double> correlation(x, y, permutations, false);
    QCOMPARE(!std::isnan(covariance.statistic()), statisticDefined);
    QCOMPARE(!std::isnan(correlation.statistic()), statisticDefined);
    QVERIFY(std::isnan(covariance.pValue()));
    QVERIFY(std::isnan(correlation.pValue()));
}

void TestDistanceTests::pairRemoval()
{
    const Values x = { 1, 2, Inf, 4, 5, 6 };
    Values y = { 2, 1, 4, 3, NaN, 5 };
    // Without a count both NaN and infinite pairs go; with one only the NaN pair goes.
    DistanceCovariance<double> covariance(x, y, true);
    DistanceCorrelation<double> correlation(x, y, true);
    // An integer before the flag selects the constructor with a permutation count, which treats
    // infinite values differently.
    DistanceCovariance<double> covarianceWithCount(x, y, 10, true);
    DistanceCorrelation<double> correlationWithCount(x, y, 10, true);
    // Of six pairs, the one with Inf at index 2 and the one with NaN at index 4 are dropped,
    // leaving 4; the tests with a count keep the infinite pair and report 5.
    QCOMPARE(covariance.samplesDescriptiveValues(), QVector<QVariant> { 4 });
    QCOMPARE(correlation.samplesDescriptiveValues(), QVector<QVariant> { 4 });
    QCOMPARE(covarianceWithCount.samplesDescriptiveValues(), QVector<QVariant> { 5 });
    QCOMPARE(correlationWithCount.samplesDescriptiveValues(), QVector<QVariant> { 5 });
    QVERIFY(!std::isnan(covariance.statistic()));
    // The caller's y is never written.
    QCOMPARE(y.size(), 6);
    // Removing pairs in place would have moved this 5 forward to a lower index.
    QCOMPARE(y.at(5), 5.0);
    QVERIFY(std::isnan(y.at(4)));
}

void TestDistanceTests::descriptors()
{
    const Values x = { 1, 2, 3 };
    Values y = x;
    DistanceCovariance<double> covariance(x, y, false);
    DistanceCorrelation<double> correlation(x, y, false);
    QCOMPARE(covariance.nameOfStatisticalTest(), QStringLiteral("Distance covariance"));
    QCOMPARE(covariance.testDescriptiveLabels(),
        QStringList({ "Covariance R", "Statistic", "Significance" }));
    QVERIFY(!covariance.hasEffectSize());
    QCOMPARE(covariance.effectSizeTransformation(), BaseStatisticalTest::NoTransformation);
    QCOMPARE(correlation.nameOfStatisticalTest(), QStringLiteral("Distance R"));
    // One label for each of the seven descriptive values, in the same order: index 3 labels the
    // lower bound that values() expects as -0.6441301.
    QCOMPARE(correlation.testDescriptiveLabels().size(), 7);
    QCOMPARE(correlation.testDescriptiveLabels().at(3),
        QStringLiteral("Lower bound 95% confidence interval of Distance R"));
    QCOMPARE(correlation.effectSizeTransformation(), BaseStatisticalTest::FisherZTransformation);
    QCOMPARE(correlation.minimumNumberOfItemsPerSample(), 2);
}

void TestDistanceTests::permutationNull_data()
{
    QTest::addColumn<bool>("correlation");
    QTest::addColumn<double>("scale");
    QTest::newRow("distance correlation") << true << 1.0;
    // On a scale far above 1 the covariance's null lies far above 1 too.
    QTest::newRow("distance covariance, scaled by 100") << false << 100.0;
}

void TestDistanceTests::permutationNull()
{
    QFETCH(bool, correlation);
    QFETCH(double, scale);

    // At n = 50 the grid's permutation p-value is about 3e-4, so two of 200 shuffles above the
    // observed value, and a p of 0.01, come up in a few per cent of the suites; at 64 it is far
    // below that.
    const int n = 64;
    std::mt19937 generator(3u);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    // Counts the runs in which the independent pair is not rejected at 0.01.
    int independentAccepted = 0;
    for (int run = 0; run < 20; ++run) {
        Values x(n);
        Values y(n);
        Values grid(n);
        Values squares(n);
        for (int i = 0; i < n; ++i) {
            x[i] = scale * uniform(generator);
            y[i] = scale * uniform(generator);
            // Symmetric about 0, so Pearson's r of the two is 0 while they are dependent.
            const double g = -1.0 + 2.0 * i / (n - 1);
            grid[i] = scale * g;
            // The factor is applied once, after squaring, so both variables span a range
            // proportional to the scale.
            squares[i] = scale * g * g;
        }
        // Pointers to the base class let both kinds of test share the checks below. The vectors
        // are declared earlier in the loop body and so outlive the tests built from them.
        std::unique_ptr<BaseStatisticalTest> independent;
        std::unique_ptr<BaseStatisticalTest> dependent;
        if (correlation) {
            independent = std::make_unique<DistanceCorrelation<double>>(x, y, 200, false);
            dependent = std::make_unique<DistanceCorrelation<double>>(grid, squares, 200, false);
        } else {
            independent = std::make_unique<DistanceCovariance<double>>(x, y, 200, false);
            dependent = std::make_unique<DistanceCovariance<double>>(grid, squares, 200, false);
        }
        const double pIndependent = independent->pValue();
        const double pDependent = dependent->pValue();
        QVERIFY2(isPValue(pIndependent), qPrintable(QString::number(pIndependent)));
        QVERIFY2(isPValue(pDependent), qPrintable(QString::number(pDependent)));
        QVERIFY2(pDependent < 0.01, qPrintable(QString::number(pDependent)));
        if (pIndependent > 0.01)
            ++independentAccepted;
    }
    // Under independence p is roughly uniform, so about 19.8 of 20 runs should exceed 0.01. Asking
    // for 15 leaves room for chance but still catches a p-value that is small whatever the data.
    QVERIFY2(independentAccepted >= 15, qPrintable(QString::number(independentAccepted)));
}

void TestDistanceTests::noException_data()
{
    QTest::addColumn<Values>("x");
    QTest::addColumn<Values>("y");

    QTest::newRow("empty") << Values() << Values();
    QTest::newRow("one pair") << Values { 1 } << Values { 2 };
    QTest::newRow("two pairs") << Values { 1, 2 } << Values { 2, 1 };
    QTest::newRow("constant x") << Values { 3, 3, 3, 3 } << Values { 1, 2, 3, 4 };
    QTest::newRow("NaN in y") << Values { 1, 2, 3, 4 } << Values { 1, NaN, 3, 2 };
    QTest::newRow("all NaN y") << Values { 1, 2, 3 } << Values { NaN, NaN, NaN };
    QTest::newRow("infinite") << Values { 1, Inf, 3, 4 } << Values { 1, 2, 3, -Inf };
    QTest::newRow("lengths differ") << Values { 1, 2, 3, 4 } << Values { 1, 2 };
}

void TestDistanceTests::noException()
{
    QFETCH(Values, x);
    QFETCH(Values, y);

    bool thrown = false;
    try {
        // Both settings matter: without removal NaN reaches the calculations, and with it the row
        // whose y is all NaN shrinks to an empty sample. Infinite values stay in either case,
        // because a permutation count is given.
        for (const bool removeNonFinite : { false, true }) {
            std::unique_ptr<BaseStatisticalTest> tests[] = {
                std::make_unique<DistanceCovariance<double>>(x, y, 20, removeNonFinite),
                std::make_unique<DistanceCorrelation<double>>(x, y, 20, removeNonFinite),
            };
            for (const std::unique_ptr<BaseStatisticalTest> &test : tests) {
                // The results are discarded; these calls only have to return without throwing.
                test->testDescriptiveValues();
                test->samplesDescriptiveValues();
                test->zTransformedPValue();
                test->transformedEffectSize();
                const double p = test->pValue();
                QVERIFY2(std::isnan(p) || isPValue(p), qPrintable(QString::number(p)));
            }
        }
    } catch (...) {
        // The exception becomes a flag, so it is reported as a failure of this row and the
        // remaining rows still run.
        thrown = true;
    }
    QVERIFY(!thrown);
}

// Supplies a main() that creates no application object. The moc file has to be included below it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_APPLESS_MAIN(TestDistanceTests)

#include "tst_distancetests.moc"
