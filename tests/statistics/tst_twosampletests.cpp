/*
 * Checks the four two-sample tests, Student T, Welch T, Mann-Whitney U and Kolmogorov-Smirnov Z,
 * against reference values and on degenerate input. Most cases join two lists into a Samples
 * object, build a test from it by name and compare the lists of descriptives position by position,
 * so the order of the expected numbers must match the order of the labels. Regrouping cases change
 * the group numbers in place and compare the result after reset() with a freshly built test. The
 * last cases scale the t-test samples far from 1 and divide the scale out again before comparing.
 */
#include "farscales.h"
#include "kolmogorovsmirnovz.h"
#include "mannwhitneyu.h"
#include "studentt.h"
#include "welcht.h"

#include <QSharedPointer>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// The smallest positive normal double, and the lowest p-value that a test may report.
constexpr double floorValue = 2.2250738585072014e-308;

// Values and group numbers in parallel: the value at position i belongs to the group numbered by
// the code at i. The tests read these vectors again after a reset, so a Samples object must
// outlive the tests built on it.
struct Samples
{
    QVector<double> values;
    QVector<unsigned int> codes;
};

// The first list gets group 0 and the second group 1: {1, 2} and {5} become the values 1, 2, 5
// with the codes 0, 0, 1.
Samples samples(const QVector<double> &first, const QVector<double> &second)
{
    Samples s;
    s.values = first + second;
    s.codes = QVector<unsigned int>(first.size(), 0u) + QVector<unsigned int>(second.size(), 1u);
    return s;
}

// A name that matches none of the comparisons ends up as the Kolmogorov-Smirnov test, so a
// misspelt name in a data row does not fail here. The Samples object is taken by non-const
// reference because the test goes on using it.
QSharedPointer<BaseStatisticalTest> makeTest(const QString &name, Samples &s)
{
    if (name == "Student T")
        return QSharedPointer<BaseStatisticalTest>(new StudentT<double>(s.values, s.codes));
    if (name == "Welch T")
        return QSharedPointer<BaseStatisticalTest>(new WelchT<double>(s.values, s.codes));
    if (name == "Mann-Whitney U")
        return QSharedPointer<BaseStatisticalTest>(new MannWhitneyU<double>(s.values, s.codes));
    return QSharedPointer<BaseStatisticalTest>(new KolmogorovsmirnovZ<double>(s.values, s.codes));
}

// Builds the tests without any data, which is enough to ask for names, limits and labels. The
// fallback for unmatched names is the same as in makeTest().
QSharedPointer<BaseStatisticalTest> makeDataLessTest(const QString &name)
{
    if (name == "Student T")
        return QSharedPointer<BaseStatisticalTest>(new StudentT<double>());
    if (name == "Welch T")
        return QSharedPointer<BaseStatisticalTest>(new WelchT<double>());
    if (name == "Mann-Whitney U")
        return QSharedPointer<BaseStatisticalTest>(new MannWhitneyU<double>());
    return QSharedPointer<BaseStatisticalTest>(new KolmogorovsmirnovZ<double>());
}

// These strings select the class in makeTest() and are also what nameOfStatisticalTest() must
// return, so the three places have to agree.
const QStringList testNames = { "Student T", "Welch T", "Mann-Whitney U", "Kolmogorov-Smirnov Z" };

// NaN matches NaN; otherwise 1e-6 relative (absolute near 0).
bool close(double actual, double expected)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    // Infinity minus infinity is NaN, and the comparison below would then fail for equal
    // infinities.
    if (std::isinf(expected))
        return actual == expected;
    // The tolerance stops shrinking once the expected value is below 1e-3, where it is 1e-9. Two
    // tiny p-values therefore always count as close, which is why the floor is compared with
    // QCOMPARE. A NaN result fails, since comparisons with NaN are false.
    return std::fabs(actual - expected) <= 1e-6 * std::max(std::fabs(expected), 1e-3);
}

// Turns a list of results into text for a failure message; integer counts are shown through the
// same conversion to double.
QString describe(const QVector<QVariant> &values)
{
    QStringList texts;
    for (const QVariant &v : values)
        texts << QString::number(v.toDouble(), 'g', 10);
    return texts.join(", ");
}

// A failing QVERIFY2 returns from this helper only. Qt Test records the failure, but the calling
// slot carries on with its next statement.
void compareValues(const QVector<QVariant> &actual, const QVector<double> &expected)
{
    // The sizes must agree before the loop, which indexes both lists by the expected one.
    QVERIFY2(actual.size() == expected.size(), qPrintable(describe(actual)));
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY2(close(actual.at(i).toDouble(), expected.at(i)),
                 qPrintable(QString("value %1 of %2").arg(i + 1).arg(describe(actual))));
    }
}

// NaN stands for a p-value that cannot be calculated. Every other result has to lie between the
// floor and 1, both included.
bool validPValue(double p)
{
    return std::isnan(p) || (p >= floorValue && p <= 1.0);
}
} // namespace

// The _data slots hold the references, together with a note on where the numbers come from; the
// slots of the same name do the comparing.
class TestTwoSampleTests : public QObject
{
    Q_OBJECT

private slots:
    void descriptors_data();
    void descriptors();
    void tTests_data();
    void tTests();
    void tTestSampleDescriptives();
    void mannWhitney_data();
    void mannWhitney();
    void mannWhitneyEffectSizeBeforePValue();
    void mannWhitneyPermutationKeepsRanks();
    void kolmogorovSmirnov_data();
    void kolmogorovSmirnov();
    void kolmogorovSmirnovSampleDescriptives();
    void valueTypes();
    void notANumberPropagates_data();
    void notANumberPropagates();
    void sweep_data();
    void sweep();
    void constantSamples_data();
    void constantSamples();
    void tTestsFarFromOne_data();
    void tTestsFarFromOne();
};

void TestTwoSampleTests::descriptors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ranked");
    QTest::addColumn<bool>("hasEffectSize");
    QTest::addColumn<QString>("effectName");
    QTest::addColumn<int>("transformation");
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("sampleLabels");
    // The numbers at the end are the value of the transformation enumerator, the count of test
    // labels and the count of labels per sample.
    QTest::newRow("Student") << "Student T" << false << true << "Hedges's G" << 0 << 16 << 4;
    QTest::newRow("Welch") << "Welch T" << false << true << "Glass's Delta" << 0 << 16 << 4;
    QTest::newRow("Mann-Whitney") << "Mann-Whitney U" << true << true
                                  << "Fisher's z' transformation" << 3 << 7 << 3;
    // Without an effect size the name is still filled, with "NA", and there are only three test
    // descriptives.
    QTest::newRow("Kolmogorov-Smirnov") << "Kolmogorov-Smirnov Z" << false << false << "NA" << 0
                                        << 3 << 3;
}

void TestTwoSampleTests::descriptors()
{
    QFETCH(QString, name);
    QFETCH(bool, ranked);
    QFETCH(bool, hasEffectSize);
    QFETCH(QString, effectName);
    QFETCH(int, transformation);
    QFETCH(int, labels);
    QFETCH(int, sampleLabels);
    // A test without data is used on purpose: the descriptors belong to the kind of test and must
    // be available before there are any samples.
    const QSharedPointer<BaseStatisticalTest> test = makeDataLessTest(name);
    QCOMPARE(test->nameOfStatisticalTest(), name);
    QCOMPARE(test->isRankedBased(), ranked);
    QCOMPARE(test->hasEffectSize(), hasEffectSize);
    QCOMPARE(test->nameOfEffectSize(), effectName);
    // The transformed effect size is expected to carry the plain name, for Mann-Whitney too.
    QCOMPARE(test->nameOfTransformedEffectSize(), effectName);
    QCOMPARE(int(test->effectSizeTransformation()), transformation);
    QCOMPARE(test->minimumNumberOfSamples(), 2);
    QCOMPARE(test->maximumNumberOfSamples(), 2);
    QCOMPARE(test->minimumNumberOfItemsPerSample(), 2);
    QCOMPARE(test->testDescriptiveLabels().size(), labels);
    // With a single sample name, the number of labels is the number of descriptives per sample.
    QCOMPARE(test->sampleDescriptiveLabels({ "x" }).size(), sampleLabels);
    // The p-value comes last in all four tests, so in the 16 values of a t test it has position
    // 15.
    QCOMPARE(test->testDescriptiveLabels().last(), QString("Significance (2-tailed)"));
    if (name == "Welch T") {
        // Both t tests list the same 16 descriptives. The star marks the effect size that the test
        // itself reports: Glass's Delta for Welch, Hedges's G for Student.
        QCOMPARE(test->testDescriptiveLabels().at(9), QString("Glass's Delta*"));
        QCOMPARE(test->testDescriptiveLabels().at(13), QString("Student T"));
    }
    if (name == "Student T")
        QCOMPARE(test->testDescriptiveLabels().at(12), QString("Standard error Hedges's G*"));
}

// Each row gives the 16 descriptives in label order, then the effect size and standard error that
// the test reports as its own. These two repeat positions 11 and 12 for Student and 9 and 10 for
// Welch.
void TestTwoSampleTests::tTests_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector<double>>("first");
    QTest::addColumn<QVector<double>>("second");
    QTest::addColumn<QVector<double>>("expected");
    QTest::addColumn<double>("effectSize");
    QTest::addColumn<double>("standardError");

    // Reference: hand calculation from the formulas, checked against scipy 1.10
    // (stats.ttest_ind with and without equal_var, stats.norm.ppf(0.975) = 1.959964).
    const QVector<double> a = { 1, 2, 3 }, b = { 4, 5, 6 };
    // Position 0 is the mean difference, 2 - 5 = -3, and 1 its standard error. Positions 2 and 3
    // are the ends of the 95 % interval, -3 minus and plus 1.959964 times 0.8164966. Position 13
    // is t, -3 / 0.8164966 = -3.674235, followed by the degrees of freedom and the p-value.
    const QVector<double> studentAB = { -3, 0.8164966, -4.600304, -1.399696, 0.8783101, 0.7714286,
                                        0.6756757, -3, 1.534329, -3, 1.707825, -2.4, 1.070825,
                                        -3.674235, 4, 0.02131164 };
    QTest::newRow("Student {1,2,3} {4,5,6}") << "Student T" << a << b << studentAB << -2.4
                                             << 1.070825;
    // Equal sizes and equal variances make Welch's t and degrees of freedom the same as Student's,
    // so the list is shared. Only the reported effect size differs: -3 / 1 for Delta against -3 ·
    // 0.8 = -2.4 for Hedges's G.
    QTest::newRow("Welch {1,2,3} {4,5,6}") << "Welch T" << a << b << studentAB << -3.0 << 1.707825;

    // Different sizes and variances separate the two tests. Student pools the variances to (2 ·
    // 7/3 + 3 · 16.25) / 5 = 10.683 and has 5 degrees of freedom. Welch adds 7/9 and 16.25/4 and
    // has about 4.04.
    const QVector<double> c = { 1, 2, 4 }, d = { 2, 5, 9, 11 };
    // Reference: numpy 1.24 and scipy 1.10 (ttest_ind, norm.ppf(0.975)) with the effect-size and
    // standard-error formulas evaluated in Python. Rows 8 to 13 do not depend on the test.
    QTest::newRow("Student {1,2,4} {2,5,9,11}")
        << "Student T" << c << d
        << QVector<double>({ -4.416666667, 2.496386277, -9.309493861, 0.4761605279, 0.6204881002,
               0.3850054825, 0.2333097371, -1.351267197, 0.9159489934, -1.095640156, 0.8851014396,
               -1.137909218, 0.822083766, -1.769224061, 5, 0.137084564 })
        << -1.137909218 << 0.822083766;
    // Delta divides by the deviation of the second sample: -4.416667 / √16.25 = -1.095640.
    QTest::newRow("Welch {1,2,4} {2,5,9,11}")
        << "Welch T" << c << d
        << QVector<double>({ -4.416666667, 2.20006313, -8.728711166, -0.1046221674, 0.6680554331,
               0.4462980616, 0.3021027035, -1.351267197, 0.9159489934, -1.095640156, 0.8851014396,
               -1.137909218, 0.822083766, -2.007518151, 4.03673544, 0.1144833901 })
        << -1.095640156 << 0.8851014396;
    // Swapped: signs change, p stays; Delta divides by the other sample's deviation.
    QTest::newRow("Student swapped")
        << "Student T" << d << c
        << QVector<double>({ 4.416666667, 2.496386277, -0.4761605279, 9.309493861, 0.6204881002,
               0.3850054825, 0.2333097371, 1.351267197, 0.9159489934, 2.891387046, 1.63504223,
               1.137909218, 0.822083766, 1.769224061, 5, 0.137084564 })
        << 1.137909218 << 0.822083766;
    // Now {1, 2, 4} is the second sample, so Delta becomes 4.416667 / √(7/3) = 2.891387. It
    // changes in size as well as in sign, unlike Hedges's G.
    QTest::newRow("Welch swapped")
        << "Welch T" << d << c
        << QVector<double>({ 4.416666667, 2.20006313, 0.1046221674, 8.728711166, 0.6680554331,
               0.4462980616, 0.3021027035, 1.351267197, 0.9159489934, 2.891387046, 1.63504223,
               1.137909218, 0.822083766, 2.007518151, 4.03673544, 0.1144833901 })
        << 2.891387046 << 1.63504223;
}

void TestTwoSampleTests::tTests()
{
    QFETCH(QString, name);
    QFETCH(QVector<double>, first);
    QFETCH(QVector<double>, second);
    QFETCH(QVector<double>, expected);
    QFETCH(double, effectSize);
    QFETCH(double, standardError);
    Samples s = samples(first, second);
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, s);
    // The effect size is the first request on a new test, so it has to bring in whatever it
    // depends on without an earlier call to statistic() or pValue().
    QVERIFY(close(test->effectSize(), effectSize));
    QVERIFY(close(test->standardErrorOfEffectSize(), standardError));
    compareValues(test->testDescriptiveValues(), expected);
    // The single getters must agree with positions 13 and 15 of the list.
    QVERIFY(close(test->statistic(), expected.at(13)));
    QVERIFY(close(test->pValue(), expected.at(15)));
}

// Each sample contributes count, mean, standard deviation and standard error of the mean, the
// first sample's four values before the second's. The variance divides by n - 1: for {1, 2, 4} it
// is (14/3) / 2 = 7/3, and the standard error is √(7/3 / 3) = √(7/9).
void TestTwoSampleTests::tTestSampleDescriptives()
{
    Samples s = samples({ 1, 2, 4 }, { 2, 5, 9, 11 });
    StudentT<double> test(s.values, s.codes);
    // By hand: variances 7/3 and 16.25.
    compareValues(test.samplesDescriptiveValues(),
                  { 3, 7.0 / 3, std::sqrt(7.0 / 3), std::sqrt(7.0 / 9), 4, 6.75, std::sqrt(16.25),
                    std::sqrt(16.25 / 4) });
}

// Per sample the values are count, mean rank and rank sum. The test values are r, atanh r, its
// standard error 1/√(N - 3), the share of pairs less one half, Z, U and p. For {1, 2, 4} against
// {2, 5, 9, 11}, U is 7.5 - 6 = 1.5 out of 12 pairs, so the share is 0.5 - 1.5/12 = 0.375.
void TestTwoSampleTests::mannWhitney_data()
{
    QTest::addColumn<QVector<double>>("first");
    QTest::addColumn<QVector<double>>("second");
    QTest::addColumn<QVector<double>>("samplesValues");
    QTest::addColumn<QVector<double>>("testValues");

    // Reference: scipy 1.10 stats.mannwhitneyu(use_continuity=False, method='asymptotic'), equal
    // to R's wilcox.test(exact = FALSE, correct = FALSE); r = |Z| / sqrt(N), atanh r and the share
    // of pairs in Python.
    QTest::newRow("{1,2,3} {4,5,6}")
            << QVector<double>({ 1, 2, 3 }) << QVector<double>({ 4, 5, 6 })
            << QVector<double>({ 3, 2, 6, 3, 5, 15 })
            << QVector<double>({ 0.8017837, 1.103587, 0.5773503, 0.5, -1.963961, 0, 0.04953461 });
    // Swapping the samples changes the sign of the share and nothing else among the test values. U
    // is the smaller of the two possible counts, so it stays 0, and Z stays negative.
    QTest::newRow("swapped")
            << QVector<double>({ 4, 5, 6 }) << QVector<double>({ 1, 2, 3 })
            << QVector<double>({ 3, 5, 15, 3, 2, 6 })
            << QVector<double>({ 0.8017837, 1.103587, 0.5773503, -0.5, -1.963961, 0, 0.04953461 });
    // Ranks 1, 2.5, 4 | 2.5, 5, 6, 7 and tie sum 6, which the tie-corrected Z shows.
    QTest::newRow("{1,2,4} {2,5,9,11}")
        << QVector<double>({ 1, 2, 4 }) << QVector<double>({ 2, 5, 9, 11 })
        << QVector<double>({ 3, 2.5, 7.5, 4, 5.125, 20.5 })
        << QVector<double>(
               { 0.6067798762, 0.7038089059, 0.5, 0.375, -1.605388653, 1.5, 0.1084083 });
    // Ranks 1.5, 1.5, 3.5 | 3.5, 5.5, 5.5 and tie sum 18.
    QTest::newRow("ties {1,1,2} {2,3,3}")
        << QVector<double>({ 1, 1, 2 }) << QVector<double>({ 2, 3, 3 })
        << QVector<double>({ 3, 6.5 / 3, 6.5, 3, 14.5 / 3, 14.5 })
        << QVector<double>({ 0.7453559925, 0.9624236501, 0.5773502692, 0.4444444444, -1.825741858,
               0.5, 0.06788915486 });
    // All five values share rank 3, which gives the rank sums 9 and 6 and U = 9 - 6 = 3. The tie
    // correction leaves a variance of 0, so Z is 0/0, and r, atanh r and p follow it to NaN. The
    // standard error depends on N alone and stays 1/√2.
    QTest::newRow("all values equal")
            << QVector<double>({ 7, 7, 7 }) << QVector<double>({ 7, 7 })
            << QVector<double>({ 3, 3, 9, 2, 3, 6 })
            << QVector<double>({ notANumber, notANumber, 1 / std::sqrt(2.0), 0, notANumber, 3,
                                 notANumber });
}

void TestTwoSampleTests::mannWhitney()
{
    QFETCH(QVector<double>, first);
    QFETCH(QVector<double>, second);
    QFETCH(QVector<double>, samplesValues);
    QFETCH(QVector<double>, testValues);
    Samples s = samples(first, second);
    // Ranking needs an order of the values, but the caller's vector must not be sorted or
    // overwritten. The codes refer to its positions.
    const QVector<double> valuesBefore = s.values;
    MannWhitneyU<double> test(s.values, s.codes);
    compareValues(test.testDescriptiveValues(), testValues);
    compareValues(test.samplesDescriptiveValues(), samplesValues);
    // statistic() is not the Z at position 4, which is negative or NaN in these rows.
    QVERIFY(test.statistic() >= 0.0);
    QCOMPARE(s.values, valuesBefore);
}

// The effect size of this test is built from Z. It must find its own way there, both on a new test
// and after a reset.
void TestTwoSampleTests::mannWhitneyEffectSizeBeforePValue()
{
    Samples s = samples({ 1, 2, 3 }, { 4, 5, 6 });
    MannWhitneyU<double> test(s.values, s.codes);
    QVERIFY(close(test.effectSize(), 1.103587));
    // After a regrouping the effect size follows the new groups without a p-value in between.
    std::swap(s.codes[2], s.codes[3]);
    // The swap moves 4 into the first group and 3 into the second. Without the reset the test
    // would still answer from its cache.
    test.reset();
    MannWhitneyU<double> fresh(s.values, s.codes);
    QCOMPARE(test.effectSize(), fresh.effectSize());
    // The first group now has rank sum 1 + 2 + 4 = 7, so U is 1 and |Z| = 3.5 / √5.25 = 1.5275.
    // Then r = 0.6236 and atanh r = 0.731, down from 1.1036.
    QVERIFY(test.effectSize() < 1.0);
    // Mann-Whitney's effect size is already a Fisher z; the transform applies once more.
    QCOMPARE(test.transformedEffectSize(), std::atanh(fresh.effectSize()));
}

// The ranks depend on the pooled values alone, so a regrouping changes only which ranks are added
// up. The test after reset() has to match one that ranks everything anew.
void TestTwoSampleTests::mannWhitneyPermutationKeepsRanks()
{
    Samples s = samples({ 1, 2, 4 }, { 2, 5, 9, 11 });
    MannWhitneyU<double> test(s.values, s.codes);
    const double p = test.pValue();
    // Assigns a whole new vector instead of swapping elements, so the test has to follow the
    // vector object and not its former data. The first group becomes {2, 2, 9} with the ranks 2.5,
    // 2.5 and 6, and its rank sum rises from 7.5 to 11.
    s.codes = { 1, 0, 1, 0, 1, 0, 1 };
    test.reset();
    MannWhitneyU<double> fresh(s.values, s.codes);
    QCOMPARE(test.testDescriptiveValues(), fresh.testDescriptiveValues());
    QCOMPARE(test.samplesDescriptiveValues(), fresh.samplesDescriptiveValues());
    QVERIFY(test.pValue() != p);
}

// D is the largest distance between the two cumulative shares and Z is D · √(n·m / (n + m)). For
// three values on each side the root is √(9/6) = √1.5.
void TestTwoSampleTests::kolmogorovSmirnov_data()
{
    QTest::addColumn<QVector<double>>("first");
    QTest::addColumn<QVector<double>>("second");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("p");

    // Reference: D from scipy 1.10 stats.ks_2samp (equal to R's ks.test()$statistic); Z by hand;
    // p from scipy stats.kstwobign.sf(Z).
    QTest::newRow("separate") << QVector<double>({ 1, 2, 3 }) << QVector<double>({ 4, 5, 6 }) << 1.0
                              << std::sqrt(1.5) << 0.09956185;
    // After each odd value the first sample is one step of 1/3 ahead, and the next even value
    // closes the gap.
    QTest::newRow("interleaved") << QVector<double>({ 1, 3, 5 }) << QVector<double>({ 2, 4, 6 })
                                 << 1.0 / 3 << std::sqrt(1.5) / 3 << 0.9962551924;
    // The shares are compared after a whole block of equal values. After 1 they are 0.5 and 0,
    // after both 2s they are 1 and 0.5, so D is 0.5.
    QTest::newRow("one tie") << QVector<double>({ 1, 2 }) << QVector<double>({ 2, 3 }) << 0.5 << 0.5
                             << 0.9639452437;
    // Ties across the samples: the walk as first written gives 0.5, 0.5 and 0.4375 here.
    QTest::newRow("tie blocks") << QVector<double>({ 1, 2 }) << QVector<double>({ 1, 2, 2, 2 })
                                << 0.25 << std::sqrt(8.0 / 6) * 0.25 << 0.99999677;
    // One block holds all the values, so both shares go from 0 to 1 together and no distance
    // remains.
    QTest::newRow("all tied") << QVector<double>({ 1, 1, 1, 1 }) << QVector<double>({ 1, 1 }) << 0.0
                              << 0.0 << 1.0;
    // Sixteen values: one 4, seven 5s and eight 10s. After 4 the shares are 0 and 1/16; after the
    // 5s they are 1/2 and 8/16. The largest distance is therefore the 1/16 from before the long
    // blocks.
    QVector<double> many = { 4 };
    many << QVector<double>(7, 5.0) << QVector<double>(8, 10.0);
    QTest::newRow("long tie blocks")
        << QVector<double>({ 5, 10 }) << many << 0.0625 << std::sqrt(32.0 / 18) * 0.0625 << 1.0;
    // Sixteen odd and sixteen even numbers in turn, so the distance never exceeds one step of 1/16
    // and Z = √(256/32) / 16.
    QVector<double> odd, even;
    for (int i = 1; i <= 31; i += 2) {
        odd << i;
        even << i + 1;
    }
    // The raw series gives 1.0000000000000002 here; the p-value is exactly 1.
    QTest::newRow("odd and even") << odd << even << 0.0625 << std::sqrt(8.0) / 16 << 1.0;
}

void TestTwoSampleTests::kolmogorovSmirnov()
{
    QFETCH(QVector<double>, first);
    QFETCH(QVector<double>, second);
    QFETCH(double, d);
    QFETCH(double, z);
    QFETCH(double, p);
    Samples s = samples(first, second);
    KolmogorovsmirnovZ<double> test(s.values, s.codes);
    const QVector<QVariant> values = test.testDescriptiveValues();
    QCOMPARE(values.size(), 3);
    QVERIFY2(close(values.at(0).toDouble(), d), qPrintable(describe(values)));
    QVERIFY(close(values.at(1).toDouble(), z));
    // The tolerance of close() would accept a result just above 1, so this end is compared
    // exactly.
    if (p == 1.0)
        QCOMPARE(values.at(2).toDouble(), 1.0);
    else
        QVERIFY(close(values.at(2).toDouble(), p));
    QVERIFY(validPValue(test.pValue()));
    // This test has no effect size; the request must answer NaN.
    QVERIFY(std::isnan(test.effectSize()));
    QVERIFY(std::isnan(test.standardErrorOfEffectSize()));

    // The statistic does not depend on the order of the values.
    Samples reversed = s;
    // Values and codes are reversed together, so each value keeps its group and only the order of
    // input changes.
    std::reverse(reversed.values.begin(), reversed.values.end());
    std::reverse(reversed.codes.begin(), reversed.codes.end());
    KolmogorovsmirnovZ<double> other(reversed.values, reversed.codes);
    QCOMPARE(other.statistic(), test.statistic());
}

void TestTwoSampleTests::kolmogorovSmirnovSampleDescriptives()
{
    // The values are out of order on purpose, since the count, mean and variance must not depend
    // on sorted input.
    Samples s = samples({ 4, 1, 2 }, { 2, 11, 5, 9 });
    KolmogorovsmirnovZ<double> test(s.values, s.codes);
    // The third value of each sample is the variance here, not the standard deviation as in the t
    // tests.
    compareValues(test.samplesDescriptiveValues(), { 3, 7.0 / 3, 7.0 / 3, 4, 6.75, 16.25 });
    // Large Z: the first term underflows and the p-value is the floor.
    Samples far = samples(QVector<double>(400, 0.0), QVector<double>(400, 1.0));
    KolmogorovsmirnovZ<double> separated(far.values, far.codes);
    QCOMPARE(separated.pValue(), floorValue);
}

// Pins the types inside the QVariant lists and checks that values and labels come in equal
// numbers, so that each value has its label.
void TestTwoSampleTests::valueTypes()
{
    Samples s = samples({ 1, 2, 3 }, { 4, 5, 6 });
    for (const QString &name : testNames) {
        const QSharedPointer<BaseStatisticalTest> test = makeTest(name, s);
        const QVector<QVariant> values = test->samplesDescriptiveValues();
        // The Kolmogorov-Smirnov test delivers the count of a sample as an integer, the other
        // three as a double.
        const int expectedType = name == "Kolmogorov-Smirnov Z" ? QMetaType::Int : QMetaType::Double;
        QCOMPARE(int(values.first().userType()), expectedType);
        for (const QVariant &v : test->testDescriptiveValues())
            QCOMPARE(int(v.userType()), int(QMetaType::Double));
        QCOMPARE(test->testDescriptiveValues().size(), test->testDescriptiveLabels().size());
        QCOMPARE(test->samplesDescriptiveValues().size(),
                 test->sampleDescriptiveLabels({ "a", "b" }).size());
    }
}

void TestTwoSampleTests::notANumberPropagates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    for (const QString &name : testNames) {
        // The samples have four values each, so position 1 lies in the first and position 5 in the
        // second.
        QTest::newRow(qPrintable(name + ", sample 0")) << name << 1;
        QTest::newRow(qPrintable(name + ", sample 1")) << name << 5;
    }
}

// One NaN among the values must reach the statistic, the p-value, its z-transform and the effect
// size instead of being skipped or sorted somewhere.
void TestTwoSampleTests::notANumberPropagates()
{
    QFETCH(QString, name);
    QFETCH(int, position);
    Samples s = samples({ 1, 2, 3, 4 }, { 5, 6, 7, 8 });
    s.values[position] = notANumber;
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, s);
    QVERIFY(std::isnan(test->statistic()));
    QVERIFY(std::isnan(test->pValue()));
    QVERIFY(std::isnan(test->zTransformedPValue()));
    QVERIFY(std::isnan(test->effectSize()));
    if (name == "Mann-Whitney U") {
        // The other values keep their ranks; the NaN has none.
        const QVector<QVariant> values = test->samplesDescriptiveValues();
        // The rank sums are at positions 2 and 5. The one for the sample holding the NaN is itself
        // NaN.
        QVERIFY(std::isnan(values.at(position < 4 ? 2 : 5).toDouble()));
        // Seven values are left to rank. With the NaN in the first sample the second has the ranks
        // 4 to 7, sum 22; with the NaN in the second sample the first has 1 to 4, sum 10.
        QCOMPARE(values.at(position < 4 ? 5 : 2).toDouble(), position < 4 ? 22.0 : 10.0);
    }
}

// Degenerate input for every test. No exact results are expected, only that each request returns,
// that p-values stay in range and that the lists keep their length.
void TestTwoSampleTests::sweep_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QVector<unsigned int>>("codes");
    QTest::addColumn<bool>("dataLess");

    typedef QVector<double> V;
    typedef QVector<unsigned int> C;
    for (const QString &name : testNames) {
        const QByteArray n = name.toLatin1();
        // One item in a sample is below the minimum of two that the tests announce, so its
        // variance has no degrees of freedom.
        QTest::newRow(n + ": one-item sample") << name << V({ 1, 2, 3 }) << C({ 0, 1, 1 }) << false;
        QTest::newRow(n + ": both constant, equal")
                << name << V({ 2, 2, 2, 2 }) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": constant, different")
                << name << V({ 1, 1, 2, 2 }) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": a NaN value")
                << name << V({ 1, notANumber, 3, 4 }) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": a +inf value")
                << name << V({ 1, 2, infinity, 4 }) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": a -inf value")
                << name << V({ -infinity, 2, 3, 4 }) << C({ 0, 0, 1, 1 }) << false;
        // The second group stays empty.
        QTest::newRow(n + ": all codes 0") << name << V({ 1, 2, 3, 4 }) << C({ 0, 0, 0, 0 }) << false;
        // With two groups the code 2 names neither, so the value 5 belongs to no sample.
        QTest::newRow(n + ": a code beyond the groups")
                << name << V({ 1, 2, 3, 4, 5 }) << C({ 0, 0, 1, 1, 2 }) << false;
        QTest::newRow(n + ": no values") << name << V() << C() << false;
        // The empty lists are placeholders; the flag makes sweep() build the test without data.
        QTest::newRow(n + ": data-less object") << name << V() << C() << true;
        // Sums and differences such as 1e308 - (-1e308) exceed the range of a double and become
        // infinite.
        QTest::newRow(n + ": huge values")
                << name << V({ 1e308, -1e308, 1e308, 1e-308 }) << C({ 0, 0, 1, 1 }) << false;
    }
}

void TestTwoSampleTests::sweep()
{
    QFETCH(QString, name);
    QFETCH(QVector<double>, values);
    QFETCH(QVector<unsigned int>, codes);
    QFETCH(bool, dataLess);
    // Declared before the test pointer, so the data outlives the test that refers to it.
    Samples s { values, codes };
    try {
        const QSharedPointer<BaseStatisticalTest> test =
                dataLess ? makeDataLessTest(name) : makeTest(name, s);
        // The second round repeats the requests after reset(), whose state differs from that of a
        // new object.
        for (int round = 0; round < 2; ++round) {
            test->statistic();
            QVERIFY(validPValue(test->pValue()));
            test->effectSize();
            test->standardErrorOfEffectSize();
            test->transformedEffectSize();
            test->zTransformedPValue();
            test->minusLog10TransformedPValue();
            test->sampleSize();
            test->isSignOfStatisticNegative();
            QCOMPARE(test->samplesDescriptiveValues().size(),
                     test->sampleDescriptiveLabels({ "a", "b" }).size());
            QCOMPARE(test->testDescriptiveValues().size(), test->testDescriptiveLabels().size());
            // Asked again after all other requests, to see that none of them has left an invalid
            // p-value behind.
            QVERIFY(validPValue(test->pValue()));
            test->reset();
        }
    } catch (...) {
        QFAIL("an exception left a statistical test");
    }
}

void TestTwoSampleTests::constantSamples_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector<double>>("first");
    QTest::addColumn<QVector<double>>("second");
    QTest::addColumn<double>("statistic");
    QTest::addColumn<double>("pValue");
    // Standard error 0: a difference over it is infinite, no difference is 0/0.
    for (const QString &name : { QString("Student T"), QString("Welch T") }) {
        const QByteArray n = name.toLatin1();
        // The difference 2 - 5 over a standard error of 0 gives minus infinity, which leaves no
        // tail and so the floor.
        QTest::newRow(n + ": smaller mean first")
                << name << QVector<double>({ 2, 2, 2 }) << QVector<double>({ 5, 5 }) << -infinity
                << floorValue;
        QTest::newRow(n + ": larger mean first")
                << name << QVector<double>({ 5, 5 }) << QVector<double>({ 2, 2, 2 }) << infinity
                << floorValue;
        // With equal means the statistic is 0/0. The p-value must then be NaN and not the floor.
        QTest::newRow(n + ": equal means")
                << name << QVector<double>({ 4, 4, 4 }) << QVector<double>({ 4, 4 }) << notANumber
                << notANumber;
        // One sample constant far above the other's scale: the other's variance is the whole
        // standard error, 1/sqrt(3) by hand, and must not be lost to a common scale.
        QTest::newRow(n + ": constant sample far above the other")
            << name << QVector<double>({ 1e300, 1e300, 1e300 }) << QVector<double>({ 1, 2, 3 })
            << 1e300 * std::sqrt(3.0) << floorValue;
    }
}

void TestTwoSampleTests::constantSamples()
{
    QFETCH(QString, name);
    QFETCH(QVector<double>, first);
    QFETCH(QVector<double>, second);
    QFETCH(double, statistic);
    QFETCH(double, pValue);
    Samples s = samples(first, second);
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, s);
    // close() compares infinities by equality, so the sign of an infinite t is checked as well.
    QVERIFY(close(test->statistic(), statistic));
    if (std::isnan(pValue))
        QVERIFY(std::isnan(test->pValue()));
    else
        QCOMPARE(test->pValue(), pValue);
    // Positions 13 and 15, t and p, have to show the same limits as the getters.
    const QVector<QVariant> values = test->testDescriptiveValues();
    QVERIFY(close(values.at(13).toDouble(), statistic));
    QVERIFY(close(values.at(15).toDouble(), test->pValue()));
}

// {1, 2, 4} against {2, 5, 9, 11} times a scale far from 1: t, the degrees of freedom and p
// do not depend on the scale, the mean difference, its standard error, the means and the
// deviations scale with it. Reference: the unscaled rows of tTests (scipy 1.10), times the scale.
// Before, t was 0 or infinite there and Welch's degrees of freedom infinite or NaN.
namespace {
// A sample with its count, mean, deviation and standard error of the mean by hand.
struct HandSample
{
    QVector<double> values;
    QVector<double> moments;
};
// A static inside the function is built on first use and lives until the program ends, so the
// returned reference stays valid for all rows.
const HandSample &sampleC()
{
    static const HandSample c { { 1, 2, 4 },
        { 3, 7.0 / 3, std::sqrt(7.0 / 3), std::sqrt(7.0 / 9) } };
    return c;
}
const HandSample &sampleD()
{
    static const HandSample d { { 2, 5, 9, 11 },
        { 4, 6.75, std::sqrt(16.25), std::sqrt(16.25 / 4) } };
    return d;
}
} // namespace

void TestTwoSampleTests::tTestsFarFromOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("swapped"); // {2, 5, 9, 11} first
    QTest::addColumn<double>("firstScale");
    QTest::addColumn<double>("secondScale");
    // t, df, p, difference and its standard error in units of the first scale, Glass's Delta in
    // units of the first scale over the second.
    QTest::addColumn<QVector<double>>("expected");
    // Taken from the rows of tTests_data() in another order: positions 13, 14, 15, 0, 1 and 9
    // there.
    const QVector<double> student
        = { -1.769224061, 5, 0.137084564, -4.416666667, 2.496386277, -1.095640156 };
    const QVector<double> welch
        = { -2.007518151, 4.03673544, 0.1144833901, -4.416666667, 2.20006313, -1.095640156 };
    // Swapped: signs change, p stays; Delta (6.75 − 7/3) / √(7/3) by decimal at 60 digits.
    const QVector<double> studentSwapped
        = { 1.769224061, 5, 0.137084564, 4.416666667, 2.496386277, 2.891387045626899 };
    const QVector<double> welchSwapped
        = { 2.007518151, 4.03673544, 0.1144833901, 4.416666667, 2.20006313, 2.891387045626899 };
    for (const FarScale &s : farScales()) {
        // Student's t at 2^-512 and 1e-154 was right: its pooled variance is a normal double.
        if (s.scale != 1e-154 && s.scale != std::ldexp(1.0, -512))
            QTest::addRow("Student T %s", s.name)
                << "Student T" << false << s.scale << s.scale << student;
        // Welch's test runs at every scale of the list, without the exceptions made for Student's.
        QTest::addRow("Welch T %s", s.name) << "Welch T" << false << s.scale << s.scale << welch;
        // The samples' exponents differ by one here: Glass's Delta scales back by the difference.
        QTest::addRow("Student T swapped %s", s.name)
            << "Student T" << true << s.scale << s.scale << studentSwapped;
        QTest::addRow("Welch T swapped %s", s.name)
            << "Welch T" << true << s.scale << s.scale << welchSwapped;
    }
    // {1, 2, 4} · 2^600 against {2, 5, 9, 11} unscaled: the second sample's variance vanishes
    // beside the first's. Reference: exact rationals of t², ν and Delta (Python 3.11 fractions),
    // t = √7, ν = 2 (Welch) and t = √10, ν = 5 (Student) to the double, p by scipy 1.10
    // (2 · stats.t.sf(t, ν)); differences 7/3, errors √(7/9) and √(14/15 · 7/12), Delta
    // 7/3 / √16.25 in units of 2^600.
    const double far = std::ldexp(1.0, 600);
    // Only the first sample contributes: its squared standard error is (7/3) / 3 = 7/9, so t =
    // (7/3) / √(7/9) = √7, with the 3 - 1 = 2 degrees of freedom of that sample.
    QTest::newRow("Welch T {1,2,4} x 2^600")
        << "Welch T" << false << far << 1.0
        << QVector<double> { 2.6457513110645907, 2, 0.11808289631180312, 7.0 / 3,
               std::sqrt(7.0 / 9), 0.5788287614163061 };
    // Pooling spreads the first sample's squares over all 5 degrees of freedom: (2 · 7/3) / 5 =
    // 14/15. This gives a different t from Welch's for the same data.
    QTest::newRow("Student T {1,2,4} x 2^600")
        << "Student T" << false << far << 1.0
        << QVector<double> { 3.1622776601683795, 5, 0.025031015818452934, 7.0 / 3,
               std::sqrt(14.0 / 15 * 7.0 / 12), 0.5788287614163061 };
}

void TestTwoSampleTests::tTestsFarFromOne()
{
    QFETCH(QString, name);
    QFETCH(bool, swapped);
    QFETCH(double, firstScale);
    QFETCH(double, secondScale);
    QFETCH(QVector<double>, expected);
    // The hand-calculated moments are swapped along with the values, so the per-sample check below
    // fits both orders.
    const HandSample &one = swapped ? sampleD() : sampleC();
    const HandSample &two = swapped ? sampleC() : sampleD();
    QVector<double> first = one.values;
    QVector<double> second = two.values;
    for (double &v : first)
        v *= firstScale;
    for (double &v : second)
        v *= secondScale;
    Samples s = samples(first, second);
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, s);
    // t, the degrees of freedom and p have no unit and are compared without scaling back.
    QVERIFY2(
        close(test->statistic(), expected.at(0)), qPrintable(QString::number(test->statistic())));
    QVERIFY2(close(test->pValue(), expected.at(2)), qPrintable(QString::number(test->pValue())));
    const QVector<QVariant> values = test->testDescriptiveValues();
    QVERIFY2(close(values.at(14).toDouble(), expected.at(1)), qPrintable(describe(values)));
    // The scale is divided out before the comparison because close() has an absolute tolerance
    // near 0. At a tiny scale it would accept any small result.
    QVERIFY2(
        close(values.at(0).toDouble() / firstScale, expected.at(3)), qPrintable(describe(values)));
    QVERIFY2(
        close(values.at(1).toDouble() / firstScale, expected.at(4)), qPrintable(describe(values)));
    // Delta is a difference in the first scale over a deviation in the second. With equal scales
    // the factor is 1; for the 2^600 rows it is 2^600.
    QVERIFY2(close(values.at(9).toDouble() / (firstScale / secondScale), expected.at(5)),
        qPrintable(describe(values)));
    // Count, mean, deviation and standard error of the mean of each sample, by hand from the
    // variances 7/3 and 16.25.
    const QVector<double> perSample = one.moments + two.moments;
    const QVector<QVariant> descriptives = test->samplesDescriptiveValues();
    QCOMPARE(descriptives.size(), perSample.size());
    for (int i = 0; i < perSample.size(); ++i) {
        // Each sample fills four positions, of which the first is the count and has no scale.
        // Position 5, for example, is the mean of the second sample and is divided by the second
        // scale.
        const double unit = i % 4 == 0 ? 1.0 : (i < 4 ? firstScale : secondScale);
        QVERIFY2(close(descriptives.at(i).toDouble() / unit, perSample.at(i)),
            qPrintable(describe(descriptives)));
    }
}

QTEST_APPLESS_MAIN(TestTwoSampleTests)
#include "tst_twosampletests.moc"
