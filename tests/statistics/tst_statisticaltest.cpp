/*
 * Exercises the machinery that the statistical tests share: lazy calculation, the floor under
 * p-values, the transformations and the labels. CountingTest plugs settable results into the base
 * class and counts how often each step runs, so a case can tell a cached result from a
 * recalculated one. The later cases use StudentT and WelchT on small samples instead. They change
 * the group numbers between reset() and the next request, because the tests read the caller's
 * vectors again rather than keeping the old grouping.
 */
#include "basestatisticaltest.h"
#include "studentt.h"
#include "welcht.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// The smallest positive normal double. A p-value of 0 or a subnormal one is expected to be raised
// to it, which keeps its logarithm and normal quantile finite.
constexpr double floorValue = 2.2250738585072014e-308;

// A test whose results are set from outside; it counts how often each step runs.
class CountingTest : public BaseStatisticalTest
{
public:
    // The enumerator's value serves as the index into s_transformations, so it must lie in 0 to 3
    // and the entry there must be the transformation asked for.
    explicit CountingTest(EffectSizeTransformation transformation = NoTransformation)
        : BaseStatisticalTest(s_name, s_testLabels, s_sampleLabels, s_ranked, s_effectName,
                              s_transformations[transformation], s_hasEffectSize, s_effectName,
                              s_maximum, s_minimumItems, s_minimum)
    {
    }

    double statisticToGive = 1.5;
    double pValueToGive = 0.25;
    double effectSizeToGive = 0.5;
    double standardErrorToGive = 0.1;
    // The counters are not cleared by reset(), so a case compares them with the running total
    // since construction.
    int statisticCalls = 0;
    int pValueCalls = 0;
    int effectSizeCalls = 0;
    int standardErrorCalls = 0;
    int resetCalls = 0;

    static const QString s_name;
    static const QString s_effectName;
    static const QStringList s_testLabels;
    static const QStringList s_sampleLabels;
    static const bool s_ranked;
    static const bool s_hasEffectSize;
    static const int s_maximum;
    static const int s_minimumItems;
    static const int s_minimum;
    static const EffectSizeTransformation s_transformations[4];

protected:
    void _reset() override { ++resetCalls; }
    // Reads d_statistic directly and starts no calculation. The base class has to run
    // calculateStatistic() first, which laziness() checks through the counter.
    QVector<QVariant> calculateSamplesDescriptivesValues() override { return { d_statistic }; }
    void calculateStatistic() override
    {
        ++statisticCalls;
        d_statistic = statisticToGive;
        d_sampleSize = 10.0;
    }
    void calculatePValue() override
    {
        ++pValueCalls;
        // Goes through the base class's floorPValue(), so the floor cases test the real function
        // and not a copy of its rule.
        d_pValue = floorPValue(pValueToGive);
    }
    void calculateEffectSize() override
    {
        ++effectSizeCalls;
        d_effectSize = effectSizeToGive;
    }
    void calculateStandardErrorOfEffectSize() override
    {
        ++standardErrorCalls;
        d_standardErrorOfEffectSize = standardErrorToGive;
    }
    QVector<QVariant> calculateTestDescriptivesValues() override
    {
        // The fields are read as they stand; the values are right only if the base class has
        // filled all four before this call.
        return { d_statistic, d_pValue, d_effectSize, d_standardErrorOfEffectSize };
    }
};

const QString CountingTest::s_name = QStringLiteral("Counting");
const QString CountingTest::s_effectName = QStringLiteral("Effect");
const QStringList CountingTest::s_testLabels = { "S", "P", "E", "SE" };
const QStringList CountingTest::s_sampleLabels = { "Count", "Mean" };
const bool CountingTest::s_ranked = false;
const bool CountingTest::s_hasEffectSize = true;
const int CountingTest::s_maximum = 2;
const int CountingTest::s_minimumItems = 2;
const int CountingTest::s_minimum = 2;
// Position matters here, because the constructor looks entries up by enumerator value.
const BaseStatisticalTest::EffectSizeTransformation CountingTest::s_transformations[4] = {
    BaseStatisticalTest::NoTransformation, BaseStatisticalTest::LogTransformation,
    BaseStatisticalTest::NoTransformation, BaseStatisticalTest::FisherZTransformation
};

bool sameDouble(double a, double b)
{
    // NaN is unequal to itself and needs its own branch. Since 0.0 == -0.0 holds, a case that
    // cares about the sign of zero must ask std::signbit as well.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}
} // namespace

// Qt Test runs the private slots in order. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestStatisticalTest : public QObject
{
    Q_OBJECT

private slots:
    void laziness();
    void sampleSizeAndSign();
    void floorOfPValue_data();
    void floorOfPValue();
    void constantSamplesGiveTheFloor();
    void zTransformOfOneKeepsTheSign_data();
    void zTransformOfOneKeepsTheSign();
    void transformedEffectSize_data();
    void transformedEffectSize();
    void sampleDescriptiveLabels();
    void sharedSampleNumbers();
    void sharedVectorIsNeverDetached();
};

// Follows the counters through a sequence of requests; the order of the calls is part of the test,
// since each expectation builds on what earlier requests have cached.
void TestStatisticalTest::laziness()
{
    CountingTest test;
    QCOMPARE(test.pValue(), 0.25);
    // The second request has to come from the cache, so both counters below stay at 1.
    QCOMPARE(test.pValue(), 0.25);
    QCOMPARE(test.statisticCalls, 1);
    QCOMPARE(test.pValueCalls, 1);
    QCOMPARE(test.effectSizeCalls, 0);

    // The standard error needs the effect size, so this one request runs both steps.
    test.standardErrorOfEffectSize();
    QCOMPARE(test.effectSizeCalls, 1);
    QCOMPARE(test.standardErrorCalls, 1);
    // By now all four results are cached, and collecting them must not raise a counter.
    const QVector<QVariant> values = test.testDescriptiveValues();
    QCOMPARE(values, QVector<QVariant>({ 1.5, 0.25, 0.5, 0.1 }));
    QCOMPARE(test.statisticCalls, 1);
    QCOMPARE(test.pValueCalls, 1);
    QCOMPARE(test.effectSizeCalls, 1);
    QCOMPARE(test.standardErrorCalls, 1);

    // A NaN result is not cached: the step runs again on the next request, once per request.
    test.reset();
    QCOMPARE(test.resetCalls, 1);
    test.statisticToGive = notANumber;
    test.testDescriptiveValues();
    // The count goes from 1 to 2 although several later steps depend on the statistic: a NaN must
    // not make each of them start it again.
    QCOMPARE(test.statisticCalls, 2);
    test.testDescriptiveValues();
    QCOMPARE(test.statisticCalls, 3);

    // A fresh effect-size request computes the statistic but not the p-value.
    CountingTest other;
    other.effectSize();
    QCOMPARE(other.statisticCalls, 1);
    QCOMPARE(other.pValueCalls, 0);
    other.samplesDescriptiveValues();
    QCOMPARE(other.statisticCalls, 1);
}

// The sample size is NaN before the first calculation but 0 after a reset. The sign counts as not
// negative in both states, as there is no statistic yet.
void TestStatisticalTest::sampleSizeAndSign()
{
    QVector<double> values = { 1, 2, 3, 4, 5, 6 };
    QVector<unsigned int> codes = { 0, 0, 0, 1, 1, 1 };
    StudentT<double> test(values, codes);
    QVERIFY(std::isnan(test.sampleSize()));
    QVERIFY(!test.isSignOfStatisticNegative());
    test.pValue();
    QCOMPARE(test.sampleSize(), 6.0);
    // The means are 2 and 5, and the difference is first minus second, so t is negative.
    QVERIFY(test.isSignOfStatisticNegative());
    test.reset();
    QCOMPARE(test.sampleSize(), 0.0);
    QVERIFY(!test.isSignOfStatisticNegative());
    test.pValue();
    QCOMPARE(test.sampleSize(), 6.0);
}

void TestStatisticalTest::floorOfPValue_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");
    QTest::newRow("NaN") << notANumber << notANumber;
    QTest::newRow("0") << 0.0 << floorValue;
    // Negative zero compares equal to 0, so it has to end at the positive floor too.
    QTest::newRow("-0") << -0.0 << floorValue;
    QTest::newRow("negative") << -0.5 << floorValue;
    // 1e-310 is greater than 0 but below the smallest normal double; a check for zero alone would
    // let it through.
    QTest::newRow("subnormal") << 1e-310 << floorValue;
    QTest::newRow("the floor") << floorValue << floorValue;
    QTest::newRow("ordinary") << 0.05 << 0.05;
    QTest::newRow("1") << 1.0 << 1.0;
    // Rounding in a series can lift a p-value slightly above 1, so the upper end is capped as
    // well.
    QTest::newRow("just above 1") << 1.0000000000000016 << 1.0;
}

void TestStatisticalTest::floorOfPValue()
{
    QFETCH(double, given);
    QFETCH(double, stored);
    CountingTest test;
    test.pValueToGive = given;
    QVERIFY(sameDouble(test.pValue(), stored));
    // The sign bit of a NaN carries no meaning, hence the exception for that row.
    QVERIFY(!std::signbit(test.pValue()) || std::isnan(stored));
}

void TestStatisticalTest::constantSamplesGiveTheFloor()
{
    QVector<double> values = { 1, 1, 2, 2 };
    QVector<unsigned int> codes = { 0, 0, 1, 1 };
    StudentT<double> test(values, codes);
    // Both variances are 0 and the means differ by 1 - 2, so t is -1/0.
    QCOMPARE(test.statistic(), -std::numeric_limits<double>::infinity());
    QCOMPARE(test.pValue(), floorValue);
    // Reference: -log10 and the normal quantile of the floor, scipy 1.10
    // (-log10(2.2250738585072014e-308), ndtri(1.1125369292536007e-308)).
    QVERIFY(std::fabs(test.minusLog10TransformedPValue() - 307.6526555685888) < 1e-9);
    // The p-value is two-sided, so the quantile is taken at half the floor, and the negative
    // statistic puts it on the negative side.
    QVERIFY(std::fabs(test.zTransformedPValue() - (-37.537836095576054)) < 1e-9);

    // Welch's degrees of freedom are 0/0 here, yet an infinite t leaves no tail: the same floor.
    WelchT<double> welch(values, codes);
    QCOMPARE(welch.pValue(), floorValue);
    QVERIFY(std::fabs(welch.minusLog10TransformedPValue() - 307.6526555685888) < 1e-9);
    QVERIFY(std::fabs(welch.zTransformedPValue() - (-37.537836095576054)) < 1e-9);
}

// The p-value gives the size of z and the statistic gives its sign. At p = 1 the size is 0, so the
// sign survives only as +0 or -0.
void TestStatisticalTest::zTransformOfOneKeepsTheSign_data()
{
    QTest::addColumn<double>("statistic");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("z");
    QTest::newRow("+0, p 1") << 0.0 << 1.0 << 0.0;
    QTest::newRow("-0, p 1") << -0.0 << 1.0 << -0.0;
    QTest::newRow("negative, p 1") << -2.0 << 1.0 << -0.0;
    // Reference: the two-sided normal deviate of 0.05 is 1.959963984540054 (scipy ndtri(0.975)).
    QTest::newRow("positive, p 0.05") << 2.0 << 0.05 << 1.959963984540054;
    QTest::newRow("negative, p 0.05") << -2.0 << 0.05 << -1.959963984540054;
    QTest::newRow("p NaN") << 2.0 << notANumber << notANumber;
}

void TestStatisticalTest::zTransformOfOneKeepsTheSign()
{
    QFETCH(double, statistic);
    QFETCH(double, p);
    QFETCH(double, z);
    CountingTest test;
    test.statisticToGive = statistic;
    test.pValueToGive = p;
    const double actual = test.zTransformedPValue();
    if (std::isnan(z)) {
        QVERIFY(std::isnan(actual));
    } else {
        QVERIFY(std::fabs(actual - z) < 1e-12);
        // The difference between +0 and -0 is 0 and passes the tolerance above; only the sign bit
        // tells them apart.
        QCOMPARE(std::signbit(actual), std::signbit(z));
    }
}

void TestStatisticalTest::transformedEffectSize_data()
{
    QTest::addColumn<int>("transformation");
    QTest::addColumn<double>("effectSize");
    QTest::addColumn<double>("expected");
    // Without a transformation the result is NaN, not the untransformed effect size.
    QTest::newRow("none") << int(BaseStatisticalTest::NoTransformation) << 0.5 << notANumber;
    // The two ends are not mirror images: 1 gives the largest finite double, while -1 gives minus
    // infinity.
    QTest::newRow("Fisher z of 1") << int(BaseStatisticalTest::FisherZTransformation) << 1.0
                                   << std::numeric_limits<double>::max();
    QTest::newRow("Fisher z of -1") << int(BaseStatisticalTest::FisherZTransformation) << -1.0
                                    << -std::numeric_limits<double>::infinity();
    // atanh(0.5) = 0.5·ln 3.
    QTest::newRow("Fisher z of 0.5") << int(BaseStatisticalTest::FisherZTransformation) << 0.5
                                     << 0.5 * std::log(3.0);
    // atanh is defined from -1 to 1, so 2 has no Fisher z.
    QTest::newRow("Fisher z of 2") << int(BaseStatisticalTest::FisherZTransformation) << 2.0
                                   << notANumber;
    QTest::newRow("log of e") << int(BaseStatisticalTest::LogTransformation) << std::exp(1.0)
                              << 1.0;
}

void TestStatisticalTest::transformedEffectSize()
{
    QFETCH(int, transformation);
    QFETCH(double, effectSize);
    QFETCH(double, expected);
    CountingTest test(static_cast<BaseStatisticalTest::EffectSizeTransformation>(transformation));
    test.effectSizeToGive = effectSize;
    const double actual = test.transformedEffectSize();
    // The limits need an exact comparison: infinity minus infinity is NaN, which would fail the
    // tolerance check even for a correct result.
    if (std::isnan(expected))
        QVERIFY(std::isnan(actual));
    else if (std::isinf(expected) || expected == std::numeric_limits<double>::max())
        QCOMPARE(actual, expected);
    else
        QVERIFY(std::fabs(actual - expected) < 1e-15);

    // StudentT has no transformation, so a real test must give NaN here too.
    QVector<double> values = { 1, 2, 3, 4, 5, 6 };
    QVector<unsigned int> codes = { 0, 0, 0, 1, 1, 1 };
    StudentT<double> student(values, codes);
    QVERIFY(std::isnan(student.transformedEffectSize()));
}

void TestStatisticalTest::sampleDescriptiveLabels()
{
    StudentT<double> test;
    // The labels run through all descriptives of one sample before the next sample starts, with
    // the sample's name in quotes.
    const QStringList labels = test.sampleDescriptiveLabels({ "A", "B" });
    const QStringList expected = {
        "Count \"A\"", "Mean \"A\"", "Standard deviation \"A\"", "Standard error of the mean \"A\"",
        "Count \"B\"", "Mean \"B\"", "Standard deviation \"B\"", "Standard error of the mean \"B\""
    };
    QCOMPARE(labels, expected);
    QVERIFY(test.sampleDescriptiveLabels(QStringList()).isEmpty());
    // Compares addresses: the call must return the static list itself, not a copy.
    QCOMPARE(&test.testDescriptiveLabels(), &StudentT<double>::d_testDescriptiveLabels);
}

// Two tests share one vector of group numbers, which changes between rounds. After reset() both
// must give the same results as tests built from the changed numbers.
void TestStatisticalTest::sharedSampleNumbers()
{
    const QVector<double> values = { 1, 2, 4, 2, 5, 9, 11 };
    QVector<unsigned int> codes = { 0, 0, 0, 1, 1, 1, 1 };
    StudentT<double> student(values, codes);
    WelchT<double> welch(values, codes);
    const double studentBefore = student.pValue();
    welch.pValue();

    // Moves the value 1 to group 1 and 11 to group 0. The sizes stay 3 and 4, but the means change
    // from 7/3 and 6.75 to 17/3 and 4.25.
    std::swap(codes[0], codes[6]);
    const QVector<unsigned int> swapped = codes;
    student.reset();
    welch.reset();
    StudentT<double> freshStudent(values, codes);
    WelchT<double> freshWelch(values, codes);
    QCOMPARE(student.testDescriptiveValues(), freshStudent.testDescriptiveValues());
    QCOMPARE(welch.testDescriptiveValues(), freshWelch.testDescriptiveValues());
    QCOMPARE(student.samplesDescriptiveValues(), freshStudent.samplesDescriptiveValues());
    QVERIFY(student.pValue() != studentBefore);
    // The tests may read the shared vectors but must leave their contents alone.
    QCOMPARE(codes, swapped);
    QCOMPARE(values, QVector<double>({ 1, 2, 4, 2, 5, 9, 11 }));
}

// QVector copies its data on the first non-const access while another vector shares it. The second
// owner below makes such an access visible as a changed data address.
void TestStatisticalTest::sharedVectorIsNeverDetached()
{
    const QVector<double> values = { 1, 2, 3, 4, 5, 6 };
    QVector<unsigned int> codes = { 0, 0, 0, 1, 1, 1 };
    const QVector<unsigned int> copy = codes; // shares the data
    StudentT<double> test(values, codes);
    // constData() does not detach, so taking the address cannot disturb what is being checked.
    const unsigned int *before = codes.constData();
    QCOMPARE(before, copy.constData());
    test.reset();
    test.pValue();
    test.testDescriptiveValues();
    test.samplesDescriptiveValues();
    QCOMPARE(codes.constData(), before);
    QCOMPARE(copy.constData(), before);
}

QTEST_APPLESS_MAIN(TestStatisticalTest)
#include "tst_statisticaltest.moc"
