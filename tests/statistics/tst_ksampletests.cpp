/*
 * Checks six k-sample statistical tests through their common BaseStatisticalTest interface: labels
 * and limits, worked results, regrouping in place, degenerate input and values near the ends of
 * the double range. The test slots are data-driven except the last: a _data function fills a
 * table, and its partner builds the named test with makeTest or makeDataLessTest and compares what
 * the getters return. Two values count as equal under close, which has a tolerance, or under
 * sameValues, which has none. Result vectors run from the statistic through the degrees of freedom
 * to the p-value, and per-sample vectors hold three cells for each sample.
 */
#include "barlettchisquared.h"
#include "brownforsythef.h"
#include "farscales.h"
#include "ftestf.h"
#include "kruskalwallischisquared.h"
#include "levenef.h"
#include "vanderwaerdent.h"

#include <QSharedPointer>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {
// As an expected value this demands a NaN result from close(), except in examples(), where a NaN
// cell means the value is skipped.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// The smallest positive normal double. An infinite statistic is expected to report this p-value
// rather than 0, which keeps a logarithm of p finite, and sweep() accepts no smaller p.
constexpr double floorValue = 2.2250738585072014e-308;

typedef QVector<double> V;
typedef QVector<unsigned int> C;

// These strings select the class in makeTest and makeDataLessTest and must also equal what
// nameOfStatisticalTest() returns. The regrouping, degenerate and sweep tables loop over this
// list, so a test missing here gets no rows from those loops.
const QStringList testNames = { "Levene F",         "Brown-Forsythe F",          "Barlett chi-squared",
                                "F-test F",         "Kruskal-Wallis chi-squared", "van der Waerden T" };

// Codes are taken by non-const reference because the tests are expected to follow later changes to
// the caller's vector: regroupingEqualsAFreshTest relabels it and calls reset(). Keep the vector
// alive as long as the returned test, and pass a local copy of the shared constants, since a const
// vector does not bind here.
QSharedPointer<BaseStatisticalTest> makeTest(const QString &name, const V &values, C &codes)
{
    BaseStatisticalTest *test = nullptr;
    // The last branch has no name check, so a misspelled name yields a van der Waerden test
    // instead of an error. descriptors() compares the reported name with the requested one, but
    // only for objects from makeDataLessTest.
    if (name == "Levene F")
        test = new LeveneF<double>(values, codes);
    else if (name == "Brown-Forsythe F")
        test = new BrownForsytheF<double>(values, codes);
    else if (name == "Barlett chi-squared")
        test = new BarlettChiSquared<double>(values, codes);
    else if (name == "F-test F")
        test = new FTestF<double>(values, codes);
    else if (name == "Kruskal-Wallis chi-squared")
        test = new KruskalWallisChiSquared<double>(values, codes);
    else
        test = new VanDerWaerdenT<double>(values, codes);
    return QSharedPointer<BaseStatisticalTest>(test);
}

// Builds the same classes through their default constructors, for descriptors(), which needs no
// data, and for the data-less rows of sweep(). The name matching has to stay in step with
// makeTest.
QSharedPointer<BaseStatisticalTest> makeDataLessTest(const QString &name)
{
    BaseStatisticalTest *test = nullptr;
    if (name == "Levene F")
        test = new LeveneF<double>();
    else if (name == "Brown-Forsythe F")
        test = new BrownForsytheF<double>();
    else if (name == "Barlett chi-squared")
        test = new BarlettChiSquared<double>();
    else if (name == "F-test F")
        test = new FTestF<double>();
    else if (name == "Kruskal-Wallis chi-squared")
        test = new KruskalWallisChiSquared<double>();
    else
        test = new VanDerWaerdenT<double>();
    return QSharedPointer<BaseStatisticalTest>(test);
}

// Relative comparison at 1e-6: an expected 200 accepts a deviation up to 0.0002. The argument
// order matters, because the tolerance and the special cases come from the expected value alone.
bool close(double actual, double expected)
{
    // NaN compares unequal to everything, itself included, so it has to be handled before any
    // arithmetic.
    if (std::isnan(expected))
        return std::isnan(actual);
    // A relative tolerance is zero for an expected 0 and meaningless for infinity, so both need an
    // exact match, which for infinity includes the sign.
    if (std::isinf(expected) || expected == 0.0)
        return actual == expected;
    return std::fabs(actual - expected) <= 1e-6 * std::fabs(expected);
}

// Builds the failure message for a whole result vector, so that one wrong cell can be seen beside
// its neighbours. Ten significant digits show more than the 1e-6 tolerance of close() needs.
QString describe(const QVector<QVariant> &values)
{
    QStringList texts;
    for (const QVariant &v : values)
        texts << QString::number(v.toDouble(), 'g', 10);
    return texts.join(", ");
}

// Exact comparison for two runs over identical input, where even a last-bit difference would mean
// leftover state. Vectors of different length differ, and NaN matches NaN.
bool sameValues(const QVector<QVariant> &a, const QVector<QVariant> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const double x = a.at(i).toDouble(), y = b.at(i).toDouble();
        if (!(x == y || (std::isnan(x) && std::isnan(y))))
            return false;
    }
    return true;
}

// A = {1, 2, 4} (code 0), B = {2, 5, 9, 11} (code 1), C = {3, 3, 6} (code 2).
const V valuesAB = { 1, 2, 4, 2, 5, 9, 11 };
// Codes run parallel to the values: the value at index i belongs to the sample numbered by the
// code at index i, counting from 0.
const C codesAB = { 0, 0, 0, 1, 1, 1, 1 };
const V valuesABC = { 1, 2, 4, 2, 5, 9, 11, 3, 3, 6 };
const C codesABC = { 0, 0, 0, 1, 1, 1, 1, 2, 2, 2 };
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot named X_data is called first to build the table, then X runs once for each row, so the
// names of a pair must match and each QFETCH must repeat the column's name and type.
class TestKSampleTests : public QObject
{
    Q_OBJECT

private slots:
    void descriptors_data();
    void descriptors();
    void examples_data();
    void examples();
    void sampleDescriptives_data();
    void sampleDescriptives();
    void skippedSampleNumber_data();
    void skippedSampleNumber();
    void regroupingEqualsAFreshTest_data();
    void regroupingEqualsAFreshTest();
    void degenerate_data();
    void degenerate();
    void sweep_data();
    void sweep();
    void farFromOne_data();
    void farFromOne();
    void brownForsytheAcrossTheLargestDoubles();
};

// Expected metadata for each test. Values are streamed in the order of the addColumn calls, and
// their types must match the columns. The spellings differ between tests, such as "NA" against
// "Not applicable", and are compared literally.
void TestKSampleTests::descriptors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ranked");
    QTest::addColumn<QString>("effectName");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("sampleLabels");
    const QStringList plain = { "Count", "Mean", "Variance" };
    const QStringList ranks = { "Count", "Mean rank", "Sum of ranks" };
    QTest::newRow("Levene") << "Levene F" << false << "NA" << 2147483647
                            << QStringList({ "Levene's F", "Degree of freedom 1", "Degree of freedom 2",
                                             "Significance (2-tailed)" })
                            << plain;
    QTest::newRow("Brown-Forsythe")
            << "Brown-Forsythe F" << false << "NA" << 2147483647
            << QStringList({ "Brown-Forsythe F", "Degree of freedom 1", "Degree of freedom 2",
                             "Significance (2-tailed)" })
            << plain;
    QTest::newRow("Bartlett") << "Barlett chi-squared" << false << "NA" << 2147483647
                              << QStringList({ "Barlett chi-squared", "Degree of freedom",
                                               "Significance (2-tailed)" })
                              << plain;
    // The only row with a maximum of 2 samples, since F is a ratio of two variances. The other
    // rows expect the largest 32-bit int, which in practice sets no limit.
    QTest::newRow("F-test") << "F-test F" << false << "NA" << 2
                            << QStringList({ "F-test F", "Degree of freedom 1", "Degree of freedom 2",
                                             "Significance (2-tailed)" })
                            << plain;
    QTest::newRow("Kruskal-Wallis") << "Kruskal-Wallis chi-squared" << true << "Not applicable"
                                    << 2147483647
                                    << QStringList({ "Kruskal-Wallis chi-squared",
                                                     "degree of freedoms", "Significance (2-tailed)" })
                                    << ranks;
    QTest::newRow("van der Waerden")
            << "van der Waerden T" << true << "Not applicable" << 2147483647
            << QStringList({ "van der Waerden T", "degree of freedoms", "Significance (2-tailed)" })
            << ranks;
}

// Uses an object without data, so the descriptions have to be available before any values or codes
// are set.
void TestKSampleTests::descriptors()
{
    QFETCH(QString, name);
    QFETCH(bool, ranked);
    QFETCH(QString, effectName);
    QFETCH(int, maximum);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, sampleLabels);
    const QSharedPointer<BaseStatisticalTest> test = makeDataLessTest(name);
    QCOMPARE(test->nameOfStatisticalTest(), name);
    QCOMPARE(test->isRankedBased(), ranked);
    QCOMPARE(test->hasEffectSize(), false);
    QCOMPARE(test->nameOfEffectSize(), effectName);
    QCOMPARE(test->nameOfTransformedEffectSize(), effectName);
    // Both sides are cast to int so that QCOMPARE compares, and on failure prints, plain integers.
    QCOMPARE(int(test->effectSizeTransformation()), int(BaseStatisticalTest::NoTransformation));
    QCOMPARE(test->minimumNumberOfSamples(), 2);
    QCOMPARE(test->maximumNumberOfSamples(), maximum);
    QCOMPARE(test->minimumNumberOfItemsPerSample(), 2);
    QCOMPARE(test->testDescriptiveLabels(), labels);
    // The sample name is appended in quotes to each label, so the sample "s" gives Count "s" as
    // its first label.
    QCOMPARE(test->sampleDescriptiveLabels({ "s" }),
             QStringList({ sampleLabels.at(0) + " \"s\"", sampleLabels.at(1) + " \"s\"",
                           sampleLabels.at(2) + " \"s\"" }));
}

void TestKSampleTests::examples_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<V>("values");
    QTest::addColumn<C>("codes");
    QTest::addColumn<V>("expected"); // the test descriptive values

    // Reference: scipy 1.10 stats.levene (center 'mean' and 'median'), stats.bartlett,
    // stats.f.sf, stats.kruskal, and van der Waerden by hand from ndtri(rankdata(x) / (N + 1)),
    // which agree with R's anova(lm()) on the deviations, bartlett.test, pf and kruskal.test.
    QTest::newRow("Levene A/B") << "Levene F" << valuesAB << codesAB
                                << V({ 4235.0 / 806, 1, 5, 0.07045232794320357 });
    // Traced by hand: the deviations from the medians are {1, 0, 2} and {5, 2, 2, 4}, with means 1
    // and 3.25 and grand mean 16/7. The between sum of squares is 243/28 on 1 degree of freedom,
    // the within sum is 2 + 6.75 = 8.75 on 5, giving 1.75, and 243/28 / 1.75 = 243/49.
    QTest::newRow("Brown-Forsythe A/B") << "Brown-Forsythe F" << valuesAB << codesAB
                                        << V({ 243.0 / 49, 1, 5, 0.07646008922392655 });
    QTest::newRow("Levene A/B/C") << "Levene F" << valuesABC << codesABC
                                  << V({ 4.280523917995445, 2, 7, 0.06105302795194787 });
    QTest::newRow("Brown-Forsythe A/B/C") << "Brown-Forsythe F" << valuesABC << codesABC
                                          << V({ 2.883050847457627, 2, 7, 0.12207847377381786 });
    QTest::newRow("Bartlett A/B") << "Barlett chi-squared" << valuesAB << codesAB
                                  << V({ 1.4734816731670473, 1, 0.22479716653787504 });
    QTest::newRow("Bartlett A/B/C") << "Barlett chi-squared" << valuesABC << codesABC
                                    << V({ 2.265123967857187, 2, 0.3222067096627594 });
    // The upper tail alone; R's var.test would double it.
    QTest::newRow("F-test A/B") << "F-test F" << valuesAB << codesAB
                                << V({ 195.0 / 28, 3, 2, 0.12813999660998404 });
    // The same samples with their codes exchanged must give the same row. The larger variance goes
    // on top whichever sample has it: 16.25 / (7/3) = 195/28, and its 3 degrees of freedom come
    // first.
    QTest::newRow("F-test B/A") << "F-test F" << V({ 2, 5, 9, 11, 1, 2, 4 })
                                << C({ 0, 0, 0, 0, 1, 1, 1 })
                                << V({ 195.0 / 28, 3, 2, 0.12813999660998404 });
    QTest::newRow("Kruskal-Wallis A/B") << "Kruskal-Wallis chi-squared" << valuesAB << codesAB
                                        << V({ 2.5772727272727276, 1, 0.10840829998146527 });
    QTest::newRow("Kruskal-Wallis A/B/C") << "Kruskal-Wallis chi-squared" << valuesABC << codesABC
                                          << V({ 2.9792944785276094, 2, 0.22545217218767624 });
    QTest::newRow("van der Waerden A/B") << "van der Waerden T" << valuesAB << codesAB
                                         << V({ 2.5756140306594992, 1, 0.10852198393774344 });
    QTest::newRow("van der Waerden A/B/C") << "van der Waerden T" << valuesABC << codesABC
                                           << V({ 3.1638090945040083, 2, 0.20558318222733155 });

    const V separate = { 1, 2, 3, 4, 5, 6 };
    const C halves = { 0, 0, 0, 1, 1, 1 };
    // Both variances are 1. Because close() has no tolerance around 0, the statistic must come out
    // as exactly 0 here, not merely as a tiny rounding residue.
    QTest::newRow("Bartlett equal variances") << "Barlett chi-squared" << separate << halves
                                              << V({ 0, 1, 1 });
    // F = 1 with sample 1's degrees of freedom first; equal sizes give p 0.5.
    QTest::newRow("F-test equal variances, equal sizes") << "F-test F" << separate << halves
                                                         << V({ 1, 2, 2, 0.5 });
    // The rank sums are 6 and 15, so H = 12 / (6 * 7) * (36/3 + 225/3) - 3 * 7 = 27/7. There are
    // no ties to correct for.
    QTest::newRow("Kruskal-Wallis separate") << "Kruskal-Wallis chi-squared" << separate << halves
                                             << V({ 27.0 / 7, 1, 0.049534613435626915 });
    QTest::newRow("van der Waerden separate") << "van der Waerden T" << separate << halves
                                              << V({ 3.672916876327638, 1, 0.05530332032121872 });
}

// Checks one row through both routes, the descriptive vector and the separate getters, so the two
// cannot drift apart.
void TestKSampleTests::examples()
{
    QFETCH(QString, name);
    QFETCH(V, values);
    QFETCH(C, codes);
    QFETCH(V, expected);
    // Copies taken before the test is built. If the test wrote to the codes it receives by
    // reference, for instance by sorting them, the comparisons at the end would show it.
    const V valuesBefore = values;
    const C codesBefore = codes;
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, values, codes);
    const QVector<QVariant> actual = test->testDescriptiveValues();
    QVERIFY2(actual.size() == expected.size(), qPrintable(describe(actual)));
    for (int i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected.at(i)))
            continue; // not checked in this row
        QVERIFY2(close(actual.at(i).toDouble(), expected.at(i)),
                 qPrintable(QString("value %1 of %2").arg(i + 1).arg(describe(actual))));
        QCOMPARE(int(actual.at(i).userType()), int(QMetaType::Double));
    }
    // Relies on the layout of the vector: the statistic is first and the p-value last, with one or
    // two degrees of freedom between them.
    QVERIFY(close(test->statistic(), expected.first()));
    QVERIFY(close(test->pValue(), expected.last()));
    QCOMPARE(test->sampleSize(), double(values.size()));
    // None of these tests defines an effect size, so the three getters must return NaN and not 0,
    // which could be read as a measured absence of effect.
    QVERIFY(std::isnan(test->effectSize()));
    QVERIFY(std::isnan(test->standardErrorOfEffectSize()));
    QVERIFY(std::isnan(test->transformedEffectSize()));
    QCOMPARE(values, valuesBefore);
    QCOMPARE(codes, codesBefore);
}

// Expected triples for samples A and B in turn. The count is an int in the tests based on means
// and variances but a double in the two rank tests, hence the extra column for its type.
void TestKSampleTests::sampleDescriptives_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<V>("expected");
    QTest::addColumn<int>("countType");
    // By hand: means 7/3 and 6.75, variances 7/3 and 16.25 of A and B.
    const V plain = { 3, 7.0 / 3, 7.0 / 3, 4, 6.75, 16.25 };
    QTest::newRow("Levene") << "Levene F" << plain << int(QMetaType::Int);
    QTest::newRow("Bartlett") << "Barlett chi-squared" << plain << int(QMetaType::Int);
    QTest::newRow("F-test") << "F-test F" << plain << int(QMetaType::Int);
    // Mean and variance of the deviations {1, 0, 2} and {5, 2, 2, 4} from the medians 2 and 7.
    QTest::newRow("Brown-Forsythe") << "Brown-Forsythe F" << V({ 3, 1, 1, 4, 3.25, 2.25 })
                                    << int(QMetaType::Int);
    // Ranks 1, 2.5, 4 | 2.5, 5, 6, 7.
    const V ranks = { 3, 2.5, 7.5, 4, 5.125, 20.5 };
    // The value 2 occurs in both samples and takes places 2 and 3, so each copy gets rank 2.5. A
    // then sums to 7.5 with mean 2.5, and B to 20.5 with mean 5.125.
    QTest::newRow("Kruskal-Wallis") << "Kruskal-Wallis chi-squared" << ranks
                                    << int(QMetaType::Double);
    QTest::newRow("van der Waerden") << "van der Waerden T" << ranks << int(QMetaType::Double);
}

void TestKSampleTests::sampleDescriptives()
{
    QFETCH(QString, name);
    QFETCH(V, expected);
    QFETCH(int, countType);
    C codes = codesAB;
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, valuesAB, codes);
    const QVector<QVariant> actual = test->samplesDescriptiveValues();
    QVERIFY2(actual.size() == expected.size(), qPrintable(describe(actual)));
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(close(actual.at(i).toDouble(), expected.at(i)), qPrintable(describe(actual)));
    // Indices 0 and 3 are the counts of the first and second sample, as each sample takes three
    // cells.
    QCOMPARE(int(actual.at(0).userType()), countType);
    QCOMPARE(int(actual.at(3).userType()), countType);
}

// Code 1 is never used, yet it counts as a sample: with codes 0 to 2 and four values the degrees
// of freedom are 3 - 1 = 2 and 4 - 3 = 1, while the statistic and p-value are NaN. The F-test has
// no row because it takes at most two samples.
void TestKSampleTests::skippedSampleNumber_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<V>("expected");
    QTest::newRow("Levene") << "Levene F" << V({ notANumber, 2, 1, notANumber });
    QTest::newRow("Brown-Forsythe") << "Brown-Forsythe F" << V({ notANumber, 2, 1, notANumber });
    QTest::newRow("Bartlett") << "Barlett chi-squared" << V({ notANumber, 2, notANumber });
    QTest::newRow("Kruskal-Wallis") << "Kruskal-Wallis chi-squared" << V({ notANumber, 2, notANumber });
    QTest::newRow("van der Waerden") << "van der Waerden T" << V({ notANumber, 2, notANumber });
}

void TestKSampleTests::skippedSampleNumber()
{
    QFETCH(QString, name);
    QFETCH(V, expected);
    C codes = { 0, 0, 2, 2 };
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, V({ 1, 2, 3, 5 }), codes);
    const QVector<QVariant> actual = test->testDescriptiveValues();
    QVERIFY2(actual.size() == expected.size(), qPrintable(describe(actual)));
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(close(actual.at(i).toDouble(), expected.at(i)), qPrintable(describe(actual)));
    const QVector<QVariant> samples = test->samplesDescriptiveValues();
    // Three samples times three cells, so the empty sample keeps its place and later samples do
    // not move up.
    QCOMPARE(samples.size(), 9);
    if (name == "Kruskal-Wallis chi-squared") {
        // Cells 3 to 5 belong to the empty sample: its count is a real 0, but its mean rank and
        // sum of ranks are NaN.
        QCOMPARE(samples.at(3).toDouble(), 0.0);
        QVERIFY(std::isnan(samples.at(4).toDouble()));
        QVERIFY(std::isnan(samples.at(5).toDouble()));
    }
}

void TestKSampleTests::regroupingEqualsAFreshTest_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : testNames)
        QTest::newRow(qPrintable(name)) << name;
}

// A permutation run changes the codes in place and calls reset() instead of building a new object.
// The results after that must equal, bit for bit or both NaN, those of a test built from the
// changed codes.
void TestKSampleTests::regroupingEqualsAFreshTest()
{
    QFETCH(QString, name);
    C codes = codesABC;
    // The F-test takes two samples, so the third is merged into the second, giving sizes 3 and 7.
    if (name == "F-test F")
        codes = { 0, 0, 0, 1, 1, 1, 1, 1, 1, 1 };
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, valuesABC, codes);
    const QVector<QVariant> before = test->testDescriptiveValues();
    // Called for its side effects: whatever the object stores for the per-sample values is filled
    // before the relabelling, so a value that survived reset() would show up below.
    test->samplesDescriptiveValues();
    // Relabel in place; the multiset of codes stays, as in a permutation.
    std::swap(codes[0], codes[9]);
    // With three samples the codes are now 2, 1, 0, 1, 1, 0, 1, 2, 2, 0. The sizes stay 3, 4, 3,
    // but sample 0 holds 4, 9, 6 instead of 1, 2, 4.
    std::swap(codes[1], codes[5]);
    test->reset();
    // Must come before the next getter that computes results: right after reset() the size reads
    // 0, and the later calls fill it in again.
    QCOMPARE(test->sampleSize(), 0.0);
    const QSharedPointer<BaseStatisticalTest> fresh = makeTest(name, valuesABC, codes);
    const QVector<QVariant> after = test->testDescriptiveValues();
    QVERIFY2(sameValues(after, fresh->testDescriptiveValues()), qPrintable(describe(after)));
    QVERIFY2(sameValues(test->samplesDescriptiveValues(), fresh->samplesDescriptiveValues()),
             qPrintable(describe(test->samplesDescriptiveValues())));
    // Guards the check itself. If the relabelling left the results unchanged, stale values would
    // match the fresh test and prove nothing.
    QVERIFY(!sameValues(after, before));
}

// Inputs where a variance or a group vanishes. A nonzero quantity over zero is expected to give an
// infinite statistic with the floor p-value, and 0/0 to give NaN for both. For {1,3} and {5,9} the
// deviations are 1, 1 and 2, 2: nothing varies within the samples, but their means differ.
void TestKSampleTests::degenerate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<V>("values");
    QTest::addColumn<C>("codes");
    QTest::addColumn<double>("statistic");
    QTest::addColumn<double>("p");

    // Two items per sample, different spreads: every deviation equals its sample's mean one.
    for (const QString &name : { QString("Levene F"), QString("Brown-Forsythe F") })
        QTest::newRow(qPrintable(name + ", {1,3}/{5,9}"))
                << name << V({ 1, 3, 5, 9 }) << C({ 0, 0, 1, 1 }) << infinity << floorValue;
    for (const QString &name : { QString("Barlett chi-squared"), QString("F-test F") })
        QTest::newRow(qPrintable(name + ", constant next to varying"))
                << name << V({ 1, 1, 1, 1, 2, 3 }) << C({ 0, 0, 0, 1, 1, 1 }) << infinity
                << floorValue;
    // Each sample is constant, so both variances are 0 and their ratio is undefined, even though
    // the samples' means differ.
    QTest::newRow("Bartlett, both constant") << "Barlett chi-squared" << V({ 1, 1, 2, 2 })
                                             << C({ 0, 0, 1, 1 }) << notANumber << notANumber;
    QTest::newRow("F-test, both constant") << "F-test F" << V({ 1, 1, 2, 2 }) << C({ 0, 0, 1, 1 })
                                           << notANumber << notANumber;
    // With every value tied, all ranks are equal and have no spread to divide by. The group sizes
    // vary because rounding in the averages could otherwise leave a tiny nonzero spread at some
    // sizes and turn NaN into a number.
    const QVector<QPair<int, int>> sizes = { { 2, 23 }, { 3, 3 }, { 10, 10 } };
    for (const auto &size : sizes) {
        const int n = size.first + size.second;
        // Starts with every code at 1, then sets the leading size.first entries to 0. For { 2, 23
        // } that gives 25 codes, two of them 0.
        C codes(n, 1u);
        std::fill(codes.begin(), codes.begin() + size.first, 0u);
        for (const QString &name : { QString("Kruskal-Wallis chi-squared"),
                                     QString("van der Waerden T") })
            QTest::newRow(qPrintable(QString("%1, constant %2 + %3")
                                             .arg(name)
                                             .arg(size.first)
                                             .arg(size.second)))
                    << name << V(n, 4.2) << codes << notANumber << notANumber;
    }
    for (const QString &name : testNames) {
        QTest::newRow(qPrintable(name + ", a NaN value"))
                << name << V({ 1, 2, notANumber, 4, 7, 9 }) << C({ 0, 0, 0, 1, 1, 1 })
                << notANumber << notANumber;
        QTest::newRow(qPrintable(name + ", no values")) << name << V() << C() << notANumber
                                                        << notANumber;
    }
    QTest::newRow("Levene, all codes 0") << "Levene F" << V({ 1, 2, 4, 8 }) << C(4, 0u) << notANumber
                                         << notANumber;
    QTest::newRow("F-test, all codes 0") << "F-test F" << V({ 1, 2, 4, 8 }) << C(4, 0u) << notANumber
                                         << notANumber;
    // A single sample holds all the ranks, so H = 12 / (4 * 5) * 100/4 - 3 * 5 = 0, but with no
    // degrees of freedom there is no p-value.
    QTest::newRow("Kruskal-Wallis, all codes 0")
            << "Kruskal-Wallis chi-squared" << V({ 1, 2, 4, 8 }) << C(4, 0u) << 0.0 << notANumber;
}

// The statistic is asked for first on a new object, so the getters must work without an earlier
// call to testDescriptiveValues().
void TestKSampleTests::degenerate()
{
    QFETCH(QString, name);
    QFETCH(V, values);
    QFETCH(C, codes);
    QFETCH(double, statistic);
    QFETCH(double, p);
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, values, codes);
    QVERIFY2(close(test->statistic(), statistic), qPrintable(QString::number(test->statistic())));
    QVERIFY2(close(test->pValue(), p), qPrintable(QString::number(test->pValue())));
    const QVector<QVariant> all = test->testDescriptiveValues();
    // With a single sample the degrees of freedom are still reported, 1 - 1 = 0 and 4 - 1 = 3,
    // although the statistic is NaN.
    if (name == "Levene F" && codes == C(4, 0u)) {
        QCOMPARE(all.at(1).toDouble(), 0.0);
        QCOMPARE(all.at(2).toDouble(), 3.0);
    }
}

// Runs every test over the same awkward inputs without stating exact results, so a row can be
// added without working out a reference. In the data-less rows the empty values and codes are mere
// placeholders.
void TestKSampleTests::sweep_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<V>("values");
    QTest::addColumn<C>("codes");
    QTest::addColumn<bool>("dataLess");
    for (const QString &name : testNames) {
        const QByteArray n = name.toLatin1();
        QTest::newRow(n + ": one-item sample") << name << V({ 1, 2, 3 }) << C({ 0, 1, 1 }) << false;
        QTest::newRow(n + ": both constant, equal") << name << V(4, 2.0) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": constant, different")
                << name << V({ 1, 1, 2, 2 }) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": a NaN value")
                << name << V({ 1, notANumber, 3, 4 }) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": a +inf value")
                << name << V({ 1, 2, infinity, 4 }) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": a -inf value")
                << name << V({ -infinity, 2, 3, 4 }) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": all codes 0") << name << V({ 1, 2, 3, 4 }) << C(4, 0u) << false;
        QTest::newRow(n + ": skipped code") << name << V({ 1, 2, 3, 4 }) << C({ 0, 0, 2, 2 }) << false;
        QTest::newRow(n + ": fewer codes than values")
                << name << V({ 1, 2, 3, 4, 5 }) << C({ 0, 0, 1, 1 }) << false;
        QTest::newRow(n + ": no values") << name << V() << C() << false;
        QTest::newRow(n + ": data-less object") << name << V() << C() << true;
        // The difference and the sum of values near 1e308 pass the largest double, about 1.8e308,
        // and squares overflow far earlier.
        QTest::newRow(n + ": huge values")
                << name << V({ 1e308, -1e308, 1e308, 1e-308 }) << C({ 0, 0, 1, 1 }) << false;
    }
}

void TestKSampleTests::sweep()
{
    QFETCH(QString, name);
    QFETCH(V, values);
    QFETCH(C, codes);
    QFETCH(bool, dataLess);
    // Construction is inside the try block as well, so a constructor that throws is reported as a
    // failure of this row.
    try {
        const QSharedPointer<BaseStatisticalTest> test =
                dataLess ? makeDataLessTest(name) : makeTest(name, values, codes);
        // The second round repeats the calls after reset(), so recalculating from awkward input is
        // covered as well as the first calculation.
        for (int round = 0; round < 2; ++round) {
            const double p = test->pValue();
            QVERIFY(std::isnan(p) || (p >= floorValue && p <= 1.0));
            // The return values are ignored from here to samplesDescriptiveValues(). These calls
            // only have to return without throwing, whatever the p-value was.
            test->effectSize();
            test->standardErrorOfEffectSize();
            test->transformedEffectSize();
            test->zTransformedPValue();
            test->minusLog10TransformedPValue();
            test->samplesDescriptiveValues();
            // Labels and values are matched by position, so even a failed calculation must return
            // one value for each label.
            QCOMPARE(test->testDescriptiveValues().size(), test->testDescriptiveLabels().size());
            test->reset();
        }
    } catch (...) {
        QFAIL("an exception left a statistical test");
    }
}

// A/B times a scale far from 1: the statistics and p-values do not depend on the scale, the
// per-sample means scale with it and the variances with its square, NaN where that is no normal
// double. Reference: the unscaled rows of examples (scipy 1.10); the descriptives of the
// unscaled run times the scale. Before, the statistics were 0, NaN or off by up to 2.4 times.
void TestKSampleTests::farFromOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("scale");
    QTest::addColumn<V>("expected");
    const struct
    {
        const char *name;
        V expected;
    } tests[] = { { "Levene F", { 4235.0 / 806, 1, 5, 0.07045232794320357 } },
        { "Brown-Forsythe F", { 243.0 / 49, 1, 5, 0.07646008922392655 } },
        { "Barlett chi-squared", { 1.4734816731670473, 1, 0.22479716653787504 } },
        { "F-test F", { 195.0 / 28, 3, 2, 0.12813999660998404 } } };
    // The expected row is the same at every scale. The name is wrapped in QLatin1String because
    // comparing two plain char pointers would compare addresses, not text.
    for (const auto &t : tests)
        for (const FarScale &s : farScales())
            // At 1e-154 only Brown-Forsythe's descriptives went wrong (a subnormal variance).
            if (s.scale != 1e-154 || t.name == QLatin1String("Brown-Forsythe F"))
                QTest::addRow("%s %s", t.name, s.name) << QString(t.name) << s.scale << t.expected;
}

void TestKSampleTests::farFromOne()
{
    QFETCH(QString, name);
    QFETCH(double, scale);
    QFETCH(V, expected);
    V values = valuesAB;
    for (double &v : values)
        v *= scale;
    C codes = codesAB;
    const QSharedPointer<BaseStatisticalTest> test = makeTest(name, values, codes);
    const QVector<QVariant> actual = test->testDescriptiveValues();
    QVERIFY2(actual.size() == expected.size(), qPrintable(describe(actual)));
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(close(actual.at(i).toDouble(), expected.at(i)),
            qPrintable(QString("value %1 of %2").arg(i + 1).arg(describe(actual))));

    // A separate copy, so that the reference run does not share its codes with the test still in
    // use above.
    C unscaledCodes = codesAB;
    const QVector<QVariant> unscaled
        = makeTest(name, valuesAB, unscaledCodes)->samplesDescriptiveValues();
    const QVector<QVariant> descriptives = test->samplesDescriptiveValues();
    QCOMPARE(descriptives.size(), unscaled.size());
    for (int i = 0; i < descriptives.size(); ++i) {
        // A cell scales with the power of its unit: 0 for the count, 1 for the mean and 2 for the
        // variance.
        const int power = i % 3; // count, mean, variance
        // Long double can hold the square of an extreme scale where double would overflow or
        // underflow, on platforms where it has the wider range.
        const long double value
            = unscaled.at(i).toDouble() * std::pow(static_cast<long double>(scale), power);
        // Only a positive normal double counts as representable, which suits these cells because
        // none of them is negative. At scale 1e-154 the Brown-Forsythe variances 1 and 2.25 become
        // 1e-308, which is subnormal and must be NaN, and 2.25e-308, which is just large enough to
        // be reported.
        const bool normal = value >= std::numeric_limits<double>::min()
            && value <= std::numeric_limits<double>::max();
        const double cell = descriptives.at(i).toDouble();
        QVERIFY2(
            normal ? std::fabs(cell - double(value)) <= 1e-12 * double(value) : std::isnan(cell),
            qPrintable(QString("value %1 of %2").arg(i + 1).arg(describe(descriptives))));
    }
}

// A sample of values near -1.5e308 and +1.5e308, whose median's difference passes the largest
// double, beside {1, 2, 4} · 1e307 and {2, 5, 9, 11} · 1e307. Reference: the deviations from the
// medians and F as exact rationals (Python 3.11 fractions), p by scipy 1.10 (stats.f.sf). Before,
// the median was inf and F NaN.
void TestKSampleTests::brownForsytheAcrossTheLargestDoubles()
{
    const V values { -1.5e308, -1.4e308, 1.3e308, 1.5e308, 1e307, 2e307, 4e307, 2e307, 5e307, 9e307,
        11e307 };
    C codes { 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2 };
    const QSharedPointer<BaseStatisticalTest> test = makeTest("Brown-Forsythe F", values, codes);
    const QVector<QVariant> actual = test->testDescriptiveValues();
    const V expected { 129.7549407114625, 2, 8, 7.998354199614306e-07 };
    QVERIFY2(actual.size() == expected.size(), qPrintable(describe(actual)));
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(close(actual.at(i).toDouble(), expected.at(i)),
            qPrintable(QString("value %1 of %2").arg(i + 1).arg(describe(actual))));
}

// Generates a main() that creates no application object, as nothing here needs an event loop. The
// class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// after it.
QTEST_APPLESS_MAIN(TestKSampleTests)
#include "tst_ksampletests.moc"
