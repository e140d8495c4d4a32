/*
 * Checks ten ways of combining several statistical tests into one result, comparing descriptive
 * values, labels, caching and behaviour on extreme input with reference numbers. A data row names
 * a method and lists fakes; makeTests() turns the fakes into tests with fixed results,
 * makeMethod() builds the method over them, and close() or differences() judges what comes out.
 * Two helper classes take the place of the method itself: one has a fixed result, the other counts
 * computations. Real t-tests are used only where regrouping the samples matters. A method's
 * reset() does not reset its tests, so tests whose data changed must be reset before it.
 */
#include "basemetaanalysistest.h"
#include "basestatisticaltest.h"
#include "fishersmethod.h"
#include "fisherstrendmethod.h"
#include "genericinversemethodwithfixedeffectmodel.h"
#include "genericinversemethodwithrandomeffectmodel.h"
#include "lancastersmethod.h"
#include "lancasterstrendmethod.h"
#include "liptaksmethod.h"
#include "liptakstrendmethod.h"
#include "stouffersmethod.h"
#include "stoufferstrendmethod.h"
#include "studentt.h"

#include <QtTest>

#include <cmath>
#include <exception>
#include <functional>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// What a fake test reports: p-value, sign of its statistic, sample size, effect size and its
// standard error.
struct Fake
{
    double p = 0.5;
    bool negative = false;
    double n = 10.0;
    // Effect size and standard error stay NaN unless a row sets them, so fakes that carry only
    // p-values are degenerate input for the two inverse-variance methods.
    double y = NaN;
    double s = NaN;
};

using Fakes = QVector<Fake>;

// A test whose results are set by hand, counting how often each one is computed.
class FakeTest : public BaseStatisticalTest
{
public:
    // The base constructor runs before d_fake exists, so it is given static members only; these
    // also outlive every instance, whether the base copies them or keeps references. fisherZ
    // switches the name and the transformation together, so the labels and the number of reported
    // values change in step.
    FakeTest(const Fake &fake, bool fisherZ)
        : BaseStatisticalTest(s_name, s_labels, s_labels, s_no,
            fisherZ ? s_fisherName : s_plainName, fisherZ ? s_fisherZ : s_none, s_yes,
            fisherZ ? s_fisherName : s_plainName, s_one, s_one, s_one)
        , d_fake(fake)
    {
    }

    // Public so that laziness() can read them. _reset() leaves them alone, so they count over the
    // whole life of the object.
    int statisticCalls = 0;
    int pValueCalls = 0;
    int effectSizeCalls = 0;
    int standardErrorCalls = 0;

protected:
    void _reset() override
    {
    }
    QVector<QVariant> calculateSamplesDescriptivesValues() override
    {
        return {};
    }
    // Sets the sample size along with the statistic. Only the sign of the statistic varies, as its
    // size is always 1; the strength of the evidence comes from the p-value.
    void calculateStatistic() override
    {
        ++statisticCalls;
        d_statistic = d_fake.negative ? -1.0 : 1.0;
        d_sampleSize = d_fake.n;
    }
    void calculatePValue() override
    {
        ++pValueCalls;
        d_pValue = d_fake.p;
    }
    void calculateEffectSize() override
    {
        ++effectSizeCalls;
        d_effectSize = d_fake.y;
    }
    void calculateStandardErrorOfEffectSize() override
    {
        ++standardErrorCalls;
        d_standardErrorOfEffectSize = d_fake.s;
    }
    QVector<QVariant> calculateTestDescriptivesValues() override
    {
        return {};
    }

private:
    Fake d_fake;

    static const QString s_name;
    static const QString s_plainName;
    static const QString s_fisherName;
    static const QStringList s_labels;
    static const bool s_no;
    static const bool s_yes;
    static const int s_one;
    static const BaseStatisticalTest::EffectSizeTransformation s_none;
    static const BaseStatisticalTest::EffectSizeTransformation s_fisherZ;
};

const QString FakeTest::s_name = QStringLiteral("Fake");
// The generic inverse methods build their labels from these two names, so labels_data() repeats
// both texts letter for letter.
const QString FakeTest::s_plainName = QStringLiteral("Hedges's G");
const QString FakeTest::s_fisherName = QStringLiteral("Fisher's z' transformation");
const QStringList FakeTest::s_labels;
const bool FakeTest::s_no = false;
const bool FakeTest::s_yes = true;
const int FakeTest::s_one = 1;
const BaseStatisticalTest::EffectSizeTransformation FakeTest::s_none
    = BaseStatisticalTest::NoTransformation;
const BaseStatisticalTest::EffectSizeTransformation FakeTest::s_fisherZ
    = BaseStatisticalTest::FisherZTransformation;

using Tests = QVector<QSharedPointer<BaseStatisticalTest>>;

// Keeps the order of the fakes, which fixes the order of the per-test blocks in values and labels.
// The shared pointers own the tests, and fisherZ applies to all of them alike.
Tests makeTests(const Fakes &fakes, bool fisherZ = false)
{
    Tests tests;
    for (const Fake &fake : fakes)
        tests.append(QSharedPointer<BaseStatisticalTest>(new FakeTest(fake, fisherZ)));
    return tests;
}

// The position of a name is its case number in makeMethod(), and the data functions rely on it
// too: 0 to 7 combine p-values, 8 and 9 combine effect sizes. Reordering or inserting a name means
// changing all of these places. Each text must also equal what the method returns from
// nameOfMetaAnalysisTest(), which labels() checks.
const QStringList methodNames
    = { QStringLiteral("Fisher's method"), QStringLiteral("Fisher's trend method"),
          QStringLiteral("Lancaster's method"), QStringLiteral("Lancaster's trend method"),
          QStringLiteral("Stouffer's method"), QStringLiteral("Stouffer's trend method"),
          QStringLiteral("Liptak's method"), QStringLiteral("Liptak's trend method"),
          QStringLiteral("Generic inverse method with fixed effect model"),
          QStringLiteral("Generic inverse method with random effect model") };

// The caller owns the returned object; the test functions put it straight into a QScopedPointer.
// indexOf() gives -1 for a name that is not listed, which falls through to nullptr, so a row has
// to spell the method exactly as methodNames does.
BaseMetaAnalysisTest *makeMethod(const QString &name, const Tests &tests)
{
    switch (methodNames.indexOf(name)) {
    case 0:
        return new FishersMethod(tests);
    case 1:
        return new FishersTrendMethod(tests);
    case 2:
        return new LancastersMethod(tests);
    case 3:
        return new LancastersTrendMethod(tests);
    case 4:
        return new StouffersMethod(tests);
    case 5:
        return new StouffersTrendMethod(tests);
    case 6:
        return new LiptaksMethod(tests);
    case 7:
        return new LiptaksTrendMethod(tests);
    case 8:
        return new GenericInverseMethodWithFixedEffectModel(tests);
    case 9:
        return new GenericInverseMethodWithRandomEffectModel(tests);
    }
    return nullptr;
}

// NaN matches only NaN, and an infinity only the infinity of the same sign. An expected 0 has no
// relative scale, so it gets an absolute bound of 1e-12; -0.0 and 0.0 count as equal here.
// Otherwise the allowance grows with the expected value: for 1.959964 it is about 0.000002. A NaN
// against a finite expectation fails, since comparisons with NaN are false.
bool close(double actual, double expected, double relative = 1e-6)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    if (std::isinf(expected))
        return actual == expected;
    if (expected == 0.0)
        return std::fabs(actual) <= 1e-12;
    return std::fabs(actual - expected) <= relative * std::fabs(expected);
}

// Compares value by value: same type, doubles to 1e-6 relative, texts and integers exactly.
QString differences(const QVector<QVariant> &actual, const QVector<QVariant> &expected)
{
    // The sizes are compared first because the loop uses one index for both lists. The first
    // mismatch is returned as text for QVERIFY2 to print, and an empty string means that the lists
    // agree.
    if (actual.size() != expected.size())
        return QStringLiteral("%1 values, expected %2").arg(actual.size()).arg(expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        // Types count as well as numbers: Fisher's degrees of freedom are expected as the integer
        // 4, Lancaster's as the double 13.0, and swapping the two would fail here even with equal
        // values.
        if (actual.at(i).userType() != expected.at(i).userType())
            return QStringLiteral("value %1 has type %2, expected %3")
                .arg(i)
                .arg(actual.at(i).typeName(), expected.at(i).typeName());
        const bool same = expected.at(i).userType() == QMetaType::Double
            ? close(actual.at(i).toDouble(), expected.at(i).toDouble())
            : actual.at(i) == expected.at(i);
        if (!same)
            return QStringLiteral("value %1 is %2, expected %3")
                .arg(i)
                .arg(actual.at(i).toString(), expected.at(i).toString());
    }
    return QString();
}

// A method whose combined statistic and p-value are set by hand, for the base's transforms.
class FixedResult : public BaseMetaAnalysisTest
{
public:
    // Passes an empty list of tests, so nothing but the two given numbers can influence the
    // result. The statistic supplies the sign and the p-value the size of what the base's
    // transforms return.
    FixedResult(double statistic, double p)
        : BaseMetaAnalysisTest(s_name, s_noTests)
        , d_fixedStatistic(statistic)
        , d_fixedP(p)
    {
    }
    QStringList baseStatisticalTestDescriptiveLabels(const QStringList &) const override
    {
        return {};
    }
    QStringList metaAnalysisTestDescriptiveLabels() const override
    {
        return {};
    }

protected:
    void _reset() override
    {
    }
    QVector<QVariant> calculateBaseStatisticalTestDescriptiveValues() override
    {
        return {};
    }
    QVector<QVariant> calculateMetaAnalysisTestDescriptiveValues() override
    {
        return {};
    }
    void calculateStatistic() override
    {
        d_statistic = d_fixedStatistic;
    }
    // This hook is spelled calculatedPValue in the meta-analysis base but calculatePValue in
    // BaseStatisticalTest. With override, mixing them up is a compile error rather than a function
    // that is never called.
    void calculatedPValue() override
    {
        d_pValue = d_fixedP;
    }

private:
    double d_fixedStatistic;
    double d_fixedP;
    static const QString s_name;
    static const Tests s_noTests;
};

const QString FixedResult::s_name = QStringLiteral("Fixed result");
const Tests FixedResult::s_noTests;

// Fisher's method that counts its own computations.
class CountingFishersMethod : public FishersMethod
{
public:
    using FishersMethod::FishersMethod;
    int statisticCalls = 0;
    int pValueCalls = 0;

protected:
    // Counts first and then delegates, so the results stay those of the real method and only the
    // number of computations is added.
    void calculateStatistic() override
    {
        ++statisticCalls;
        FishersMethod::calculateStatistic();
    }
    void calculatedPValue() override
    {
        ++pValueCalls;
        FishersMethod::calculatedPValue();
    }
};

// Fake for the methods that combine p-values. The effect size and its standard error stay NaN.
Fake pn(double p, bool negative, double n = 10.0)
{
    Fake fake;
    fake.p = p;
    fake.negative = negative;
    fake.n = n;
    return fake;
}

// Fake for the inverse-variance methods. The p-value stays at 0.5 with a positive sign, so the
// other methods still get ordinary input from it.
Fake ys(double y, double s, double n = 10.0)
{
    Fake fake;
    fake.y = y;
    fake.s = s;
    fake.n = n;
    return fake;
}

} // namespace

// Lets a QVariant hold the list, which addColumn() and QFETCH need. The macro has to stand outside
// any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(Fakes)

class TestMetaAnalysis : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot whose name ends in _data first and then calls the slot without that
    // ending once per row. The pairs are matched by name, so both must be renamed together.
    void values_data();
    void values();
    void labels_data();
    void labels();
    void laziness();
    void resetRecombinesTheTests();
    void transforms_data();
    void transforms();
    void negativeZeros();
    void equalEffectSizes();
    void degenerateInput_data();
    void degenerateInput();
    void noException_data();
    void noException();
};

// perTest is one flat list with a block of values per fake, in the order of the fakes. summary
// must end with the combined p-value, because values() compares summary.last() with pValue().
void TestMetaAnalysis::values_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<Fakes>("fakes");
    QTest::addColumn<bool>("fisherZ");
    QTest::addColumn<QVector<QVariant>>("perTest");
    QTest::addColumn<QVector<QVariant>>("summary");

    // References: chi-squared tails and quantiles, normal quantiles and tails computed with
    // mpmath 1.3 at 30 digits (they agree with R's pchisq, qchisq(lower.tail = FALSE) and qnorm);
    // the inverse-variance values by hand from the DerSimonian-Laird formulas.
    const QString plus = QStringLiteral("+");
    const QString minus = QStringLiteral("-");
    // Each p is halved before the logarithm, while the per-test column shows -ln(p) unhalved: -2 *
    // (ln 0.05 + ln 0.1) = 10.596635. With 2 * 2 = 4 degrees of freedom the tail is 0.005 * (1 +
    // 5.298317) = 0.03149159.
    QTest::newRow("Fisher, 0.1 and 0.2")
        << "Fisher's method" << Fakes { pn(0.1, false, 5), pn(0.2, false, 5) } << false
        << QVector<QVariant> { 0.1, 2.302585, 5.0, 0.2, 1.609438, 5.0 }
        << QVector<QVariant> { 10.596635, 4, 0.03149159 };
    // Because of the halving, a p of 1 still adds 2 * ln 2 = 1.386294 to the sum. Two of them give
    // 2.772589, and a combined p of 0.597 rather than 1.
    QTest::newRow("Fisher, two p of 1")
        << "Fisher's method" << Fakes { pn(1, false, 5), pn(1, false, 5) } << false
        << QVector<QVariant> { 1.0, 0.0, 5.0, 1.0, 0.0, 5.0 }
        << QVector<QVariant> { 2.772589, 4, 0.5965736 };
    QTest::newRow("Fisher, one test gives p/2")
        << "Fisher's method" << Fakes { pn(0.3, true, 5) } << false
        << QVector<QVariant> { 0.3, 1.203973, 5.0 } << QVector<QVariant> { 3.794240, 2, 0.15 };
    // Each term takes the sign of its test: 3.794240 - 3.794240 = 0. The degrees of freedom still
    // count both tests, and a chi-squared of 0 has a tail of 1.
    QTest::newRow("Fisher trend, opposite signs")
        << "Fisher's trend method" << Fakes { pn(0.3, false, 5), pn(0.3, true, 6) } << false
        << QVector<QVariant> { 0.3, 1.203973, plus, 5.0, 0.3, 1.203973, minus, 6.0 }
        << QVector<QVariant> { 0.0, 4, 1.0 };
    QTest::newRow("Fisher trend, one negative test")
        << "Fisher's trend method" << Fakes { pn(0.3, true, 5) } << false
        << QVector<QVariant> { 0.3, 1.203973, minus, 5.0 }
        << QVector<QVariant> { 3.794240, 2, 0.15 };
    // The sample size serves as the degrees of freedom: 8.383431 is the chi-squared value with 7
    // degrees of freedom whose upper tail is 0.3. Taking the tail again returns the p unchanged,
    // so this method does not halve it as Fisher's does.
    QTest::newRow("Lancaster, one test") << "Lancaster's method" << Fakes { pn(0.3, false, 7) }
                                         << false << QVector<QVariant> { 0.3, 8.383431, 7.0, 7.0 }
                                         << QVector<QVariant> { 8.383431, 7.0, 0.3 };
    QTest::newRow("Lancaster, two tests")
        << "Lancaster's method" << Fakes { pn(0.1, false, 5), pn(0.2, false, 8) } << false
        << QVector<QVariant> { 0.1, 9.236357, 5.0, 5.0, 0.2, 11.030091, 8.0, 8.0 }
        << QVector<QVariant> { 20.266448, 13.0, 0.08876268 };
    QTest::newRow("Lancaster trend, one negative test")
        << "Lancaster's trend method" << Fakes { pn(0.3, true, 7) } << false
        << QVector<QVariant> { 0.3, 8.383431, 7.0, minus, 7.0 }
        << QVector<QVariant> { 8.383431, 7.0, 0.3 };
    // The signed sum 9.236357 - 11.030091 is negative, but the statistic is expected as its
    // absolute value, since a chi-squared cannot be below 0. The degrees of freedom add up
    // regardless of sign: 5 + 8 = 13.
    QTest::newRow("Lancaster trend, opposite signs")
        << "Lancaster's trend method" << Fakes { pn(0.1, false, 5), pn(0.2, true, 8) } << false
        << QVector<QVariant> { 0.1, 9.236357, 5.0, plus, 5.0, 0.2, 11.030091, 8.0, minus, 8.0 }
        << QVector<QVariant> { 1.793735, 13.0, 0.9998782 };
    // The second test is negative, yet both deviates add up: 2 * 1.959964 / sqrt(2) = 2.771808.
    // Only the trend variant looks at the signs.
    QTest::newRow("Stouffer, two p of 0.05")
        << "Stouffer's method" << Fakes { pn(0.05, false, 4), pn(0.05, true, 4) } << false
        << QVector<QVariant> { 0.05, 1.959964, 4.0, 0.05, 1.959964, 4.0 }
        << QVector<QVariant> { 2.771808, 0.005574597 };
    QTest::newRow("Stouffer, one negative test")
        << "Stouffer's method" << Fakes { pn(0.05, true, 4) } << false
        << QVector<QVariant> { 0.05, 1.959964, 4.0 } << QVector<QVariant> { 1.959964, 0.05 };
    // The per-test deviate stays positive with its sign in a column of its own, while the combined
    // Z carries the sign. The p-value is two-tailed, so it comes back as 0.05 either way.
    QTest::newRow("Stouffer trend, one negative test")
        << "Stouffer's trend method" << Fakes { pn(0.05, true, 4) } << false
        << QVector<QVariant> { 0.05, 1.959964, minus, 4.0 }
        << QVector<QVariant> { -1.959964, 0.05 };
    QTest::newRow("Stouffer trend, opposite signs")
        << "Stouffer's trend method" << Fakes { pn(0.3, false, 4), pn(0.3, true, 4) } << false
        << QVector<QVariant> { 0.3, 1.036433, plus, 4.0, 0.3, 1.036433, minus, 4.0 }
        << QVector<QVariant> { 0.0, 1.0 };
    // The weight is the square root of the sample size, and the sum is divided by the root of the
    // summed squared weights: (2 * 1.959964 + 4 * 1.281552) / sqrt(4 + 16) = 2.022777.
    QTest::newRow("Liptak, weights 2 and 4")
        << "Liptak's method" << Fakes { pn(0.05, false, 4), pn(0.2, false, 16) } << false
        << QVector<QVariant> { 0.05, 1.959964, 2.0, 4.0, 0.2, 1.281552, 4.0, 16.0 }
        << QVector<QVariant> { 2.022777, 0.04309613 };
    QTest::newRow("Liptak, equal sizes give Stouffer's Z")
        << "Liptak's method" << Fakes { pn(0.05, false, 9), pn(0.05, false, 9) } << false
        << QVector<QVariant> { 0.05, 1.959964, 3.0, 9.0, 0.05, 1.959964, 3.0, 9.0 }
        << QVector<QVariant> { 2.771808, 0.005574597 };
    // The larger sample outweighs the smaller p-value and decides the sign: (2 * 1.959964 - 4 *
    // 1.281552) / sqrt(20) = -0.2697320.
    QTest::newRow("Liptak trend, opposite signs")
        << "Liptak's trend method" << Fakes { pn(0.05, false, 4), pn(0.2, true, 16) } << false
        << QVector<QVariant> { 0.05, 1.959964, 2.0, plus, 4.0, 0.2, 1.281552, 4.0, minus, 16.0 }
        << QVector<QVariant> { -0.2697320, 0.7873664 };

    const QString fixed = QStringLiteral("Generic inverse method with fixed effect model");
    const QString random = QStringLiteral("Generic inverse method with random effect model");
    // Both models share these rows because the variance between the tests is 0 in each of them.
    // For y 0 and 1, Q = 0.25 + 0.25 = 0.5 lies below its 1 degree of freedom, so tau^2 and
    // I-squared are held at 0 and the random weights equal the fixed ones.
    for (const QString &method : { fixed, random }) {
        const QByteArray model = method == fixed ? "fixed, " : "random, ";
        QTest::newRow(model + "y 0 and 1")
            << method << Fakes { ys(0, 1, 6), ys(1, 1, 8) } << false
            << QVector<QVariant> { 0.0, 1.0, 1.0, 6.0, 1.0, 1.0, 1.0, 8.0 }
            << QVector<QVariant> { 0.5, 0.4795001, 0.0, 0.5, -0.8859038, 1.885904, 0.7071068,
                   0.4795001 };
        // The transformation adds one value per test and three to the summary. Per test it is
        // atanh(y), as atanh(0.2) = 0.2027326; in the summary it is tanh of the mean and of both
        // bounds, as tanh(0.3) = 0.2913126. The weighted mean itself is taken over y as given: (4
        // * 0.2 + 4 * 0.4) / 8 = 0.3.
        QTest::newRow(model + "Fisher z tests")
            << method << Fakes { ys(0.2, 0.5), ys(0.4, 0.5) } << true
            << QVector<QVariant> { 0.2, 0.5, 0.2027326, 4.0, 10.0, 0.4, 0.5, 0.4236489, 4.0, 10.0 }
            << QVector<QVariant> { 0.08, 0.7772974, 0.0, 0.3, -0.3929519, 0.9929519, 0.2913126,
                   -0.3739023, 0.7586182, 0.8485281, 0.3961439 };
        // One test: Q has no degrees of freedom, and the random model has no tau^2.
        QTest::newRow(model + "one test")
            << method << Fakes { ys(0.4, 0.2) } << false
            << QVector<QVariant> { 0.4, 0.2, 25.0, 10.0 }
            << QVector<QVariant> { 0.0, NaN, NaN, 0.4, 0.008007203, 0.7919928, 2.0, 0.04550026 };
    }
    // Both weights are 1, so the mean is 1.5 and Q = 2 * 1.5^2 = 4.5. I-squared is a percentage:
    // 100 * (4.5 - 1) / 4.5 = 77.77778. The interval is 1.5 plus or minus 1.959964 / sqrt(2).
    QTest::newRow("fixed, y 0 and 3")
        << fixed << Fakes { ys(0, 1), ys(3, 1) } << false
        << QVector<QVariant> { 0.0, 1.0, 1.0, 10.0, 3.0, 1.0, 1.0, 10.0 }
        << QVector<QVariant> { 4.5, 0.03389485, 77.77778, 1.5, 0.1140962, 2.885904, 2.121320,
               0.03389485 };
    // tau^2 = (4.5 - 1) / (2 - 2 / 2) = 3.5, w* = 1 / 4.5, SE = 1.5.
    QTest::newRow("random, y 0 and 3")
        << random << Fakes { ys(0, 1), ys(3, 1) } << false
        << QVector<QVariant> { 0.0, 1.0, 1.0, 10.0, 3.0, 1.0, 1.0, 10.0 }
        << QVector<QVariant> { 4.5, 0.03389485, 77.77778, 1.5, -1.439946, 4.439946, 1.0,
               0.3173105 };
    // Unequal standard errors, where sum(w^2) != sum(w): w = 1 and 1/4, Q = 1.8, mu = 0.6,
    // SE = 1 / sqrt(1.25); tau^2 = 0.8 / (1.25 - 1.0625 / 1.25) = 2, w* = 1/3 and 1/6, mu* = 1,
    // SE* = sqrt(2). Tails and the 1.959964 quantile with SciPy 1.10.
    QTest::newRow("fixed, y 0 and 3, SE 1 and 2")
        << fixed << Fakes { ys(0, 1), ys(3, 2) } << false
        << QVector<QVariant> { 0.0, 1.0, 1.0, 10.0, 3.0, 2.0, 0.25, 10.0 }
        << QVector<QVariant> { 1.8, 0.1797125, 44.44444, 0.6, -1.153045, 2.353045, 0.6708204,
               0.5023350 };
    // Q, its p-value, I-squared and the per-test weights are the same as in the fixed row; the
    // weights w* enter only from the mean onwards. The interval is 1 plus or minus 1.959964 *
    // 1.414214, and Z = 1 / 1.414214 = 0.7071068.
    QTest::newRow("random, y 0 and 3, SE 1 and 2")
        << random << Fakes { ys(0, 1), ys(3, 2) } << false
        << QVector<QVariant> { 0.0, 1.0, 1.0, 10.0, 3.0, 2.0, 0.25, 10.0 }
        << QVector<QVariant> { 1.8, 0.1797125, 44.44444, 1.0, -1.771808, 3.771808, 0.7071068,
               0.4795001 };
}

// The values are requested from a method on which nothing has been computed yet, so each getter
// has to trigger the work it depends on.
void TestMetaAnalysis::values()
{
    QFETCH(QString, method);
    QFETCH(Fakes, fakes);
    QFETCH(bool, fisherZ);
    QFETCH(QVector<QVariant>, perTest);
    QFETCH(QVector<QVariant>, summary);

    const Tests tests = makeTests(fakes, fisherZ);
    QScopedPointer<BaseMetaAnalysisTest> meta(makeMethod(method, tests));
    const QString perTestDifference
        = differences(meta->baseStatisticalTestDescriptiveValues(), perTest);
    QVERIFY2(perTestDifference.isEmpty(), qPrintable(perTestDifference));
    const QString summaryDifference
        = differences(meta->metaAnalysisTestDescriptiveValues(), summary);
    QVERIFY2(summaryDifference.isEmpty(), qPrintable(summaryDifference));
    QVERIFY(close(meta->pValue(), summary.last().toDouble()));

    // One label per value.
    QStringList itemSubsets;
    // The subset names are arbitrary; only their number matters, since each one yields a block of
    // labels matching a block of values.
    for (int i = 0; i < fakes.size(); ++i)
        itemSubsets << QString::number(i);
    QCOMPARE(meta->baseStatisticalTestDescriptiveLabels(itemSubsets).size(), perTest.size());
    QCOMPARE(meta->metaAnalysisTestDescriptiveLabels().size(), summary.size());

    // Unchanged tests give unchanged values after a reset.
    meta->reset();
    QVERIFY(close(meta->pValue(), summary.last().toDouble()));
    QVERIFY(differences(meta->metaAnalysisTestDescriptiveValues(), summary).isEmpty());
}

// perTest holds the labels of a single test without the subset name; labels() repeats them for
// each subset and appends the name in quotes.
void TestMetaAnalysis::labels_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("fisherZ");
    QTest::addColumn<QStringList>("perTest");
    QTest::addColumn<QStringList>("summary");

    const QString p = QStringLiteral("Significance (2-tailed)");
    const QString minusLn = QStringLiteral("-LN( Significance (2-tailed) )");
    const QString chi = QStringLiteral("Chi-squared");
    const QString df = QStringLiteral("Degree of freedom");
    const QString sign = QStringLiteral("Sign of statistic");
    const QString n = QStringLiteral("Sample size");
    const QString zp = QStringLiteral("Z-transformed ( Significance (2-tailed) )");
    const QString weight = QStringLiteral("Weight");
    const QStringList chiSummary = { chi, df, p };
    const QStringList zSummary = { QStringLiteral("Z"), p };

    QTest::newRow("Fisher") << "Fisher's method" << false << QStringList { p, minusLn, n }
                            << chiSummary;
    QTest::newRow("Fisher trend") << "Fisher's trend method" << false
                                  << QStringList { p, minusLn, sign, n } << chiSummary;
    QTest::newRow("Lancaster") << "Lancaster's method" << false << QStringList { p, chi, df, n }
                               << chiSummary;
    QTest::newRow("Lancaster trend")
        << "Lancaster's trend method" << false << QStringList { p, chi, df, sign, n } << chiSummary;
    QTest::newRow("Stouffer") << "Stouffer's method" << false << QStringList { p, zp, n }
                              << zSummary;
    QTest::newRow("Stouffer trend")
        << "Stouffer's trend method" << false << QStringList { p, zp, sign, n } << zSummary;
    QTest::newRow("Liptak") << "Liptak's method" << false << QStringList { p, zp, weight, n }
                            << zSummary;
    QTest::newRow("Liptak trend") << "Liptak's trend method" << false
                                  << QStringList { p, zp, weight, sign, n } << zSummary;

    const QString g = QStringLiteral("Hedges's G");
    const QString fz = QStringLiteral("Fisher's z' transformation");
    // Gives the mean and its two bounds in the order in which the summary values are reported.
    auto interval = [](const QString &name) {
        return QStringList { "Mean " + name, "Lower bound 95% confidence interval " + name,
            "Upper bound 95% confidence interval " + name };
    };
    const QStringList heterogeneity = { QStringLiteral("Heterogeneity statistic (Q)"),
        QStringLiteral("Q Significance (2-tailed)"), QStringLiteral("I-squared") };
    for (const QString &method : { methodNames.at(8), methodNames.at(9) }) {
        const QByteArray model = method == methodNames.at(8) ? "fixed" : "random";
        // The summary has 3 + 3 + 2 = 8 labels here and 3 + 3 + 3 + 2 = 11 with the
        // transformation, the same counts as the summary values in values_data().
        QTest::newRow(model + ", no transformation")
            << method << false << QStringList { g, "Standard error of " + g, weight, n }
            << heterogeneity + interval(g) + zSummary;
        // Both names of the Mann-Whitney test are the same, so two blocks read alike.
        QTest::newRow(model + ", Fisher z")
            << method << true << QStringList { fz, "Standard error of " + fz, fz, weight, n }
            << heterogeneity + interval(fz) + interval(fz) + zSummary;
    }
}

void TestMetaAnalysis::labels()
{
    QFETCH(QString, method);
    QFETCH(bool, fisherZ);
    QFETCH(QStringList, perTest);
    QFETCH(QStringList, summary);

    // Default fakes are enough although their effect sizes are NaN, because labels depend on names
    // and the transformation, not on results.
    const Tests tests = makeTests({ Fake(), Fake() }, fisherZ);
    QScopedPointer<BaseMetaAnalysisTest> meta(makeMethod(method, tests));
    QCOMPARE(meta->nameOfMetaAnalysisTest(), method);
    QStringList expected;
    // All labels of A come before those of B. The descriptive values are laid out the same way, so
    // labels and values pair up by position.
    for (const QString &itemSubset : { QStringLiteral("A"), QStringLiteral("B") }) {
        for (const QString &label : perTest)
            expected << label + " \"" + itemSubset + "\"";
    }
    QCOMPARE(meta->baseStatisticalTestDescriptiveLabels({ "A", "B" }), expected);
    QCOMPARE(meta->baseStatisticalTestDescriptiveLabels({}), QStringList());
    QCOMPARE(meta->metaAnalysisTestDescriptiveLabels(), summary);
}

void TestMetaAnalysis::laziness()
{
    const Tests tests = makeTests({ pn(0.1, false), pn(0.2, true) });
    CountingFishersMethod fisher(tests);

    // The per-test values need the statistic only.
    QCOMPARE(fisher.baseStatisticalTestDescriptiveValues().size(), 6);
    // The six values are three for each of two tests. Reading them costs one computation of the
    // statistic and none of the p-value.
    QCOMPARE(fisher.statisticCalls, 1);
    QCOMPARE(fisher.pValueCalls, 0);

    fisher.pValue();
    fisher.pValue();
    fisher.metaAnalysisTestDescriptiveValues();
    QCOMPARE(fisher.statisticCalls, 1);
    QCOMPARE(fisher.pValueCalls, 1);
    // The downcast is valid because makeTests() puts nothing but FakeTest objects into the list.
    // Each test is also computed just once, however often the method is asked.
    for (const QSharedPointer<BaseStatisticalTest> &test : tests) {
        QCOMPARE(static_cast<FakeTest *>(test.data())->statisticCalls, 1);
        QCOMPARE(static_cast<FakeTest *>(test.data())->pValueCalls, 1);
    }

    // reset() recomputes the method but leaves the tests' caches alone.
    fisher.reset();
    fisher.pValue();
    QCOMPARE(fisher.statisticCalls, 2);
    QCOMPARE(fisher.pValueCalls, 2);
    for (const QSharedPointer<BaseStatisticalTest> &test : tests)
        QCOMPARE(static_cast<FakeTest *>(test.data())->pValueCalls, 1);

    // The sign is read from the cache only.
    const Tests negative = makeTests({ pn(0.05, true) });
    StouffersTrendMethod trend(negative);
    // Before anything is computed the answer is false, even though the only test is negative:
    // asking for the sign does not start a computation. Code that needs the sign has to call
    // something like pValue() first, and again after a reset().
    QVERIFY(!trend.isSignOfStatisticNegative());
    trend.pValue();
    QVERIFY(trend.isSignOfStatisticNegative());
    trend.reset();
    QVERIFY(!trend.isSignOfStatisticNegative());
}

void TestMetaAnalysis::resetRecombinesTheTests()
{
    // Two item subsets with codes of their own, as the comparison engine keeps them.
    const QVector<double> valuesA = { 1, 2, 3, 4, 5, 6 };
    const QVector<double> valuesB = { 2.5, 1, 4, 8, 3, 9, 7 };
    // Not const, because the swaps below change the grouping in place and the t-tests pick up the
    // change on their own reset(). The vectors are declared before the tests so that they outlive
    // them.
    QVector<unsigned int> codesA = { 0, 0, 0, 1, 1, 1 };
    QVector<unsigned int> codesB = { 0, 1, 0, 1, 0, 1, 1 };
    const Tests tests
        = { QSharedPointer<BaseStatisticalTest>(new StudentT<double>(valuesA, codesA)),
              QSharedPointer<BaseStatisticalTest>(new StudentT<double>(valuesB, codesB)) };

    for (const QString &method : methodNames) {
        QScopedPointer<BaseMetaAnalysisTest> meta(makeMethod(method, tests));
        // This call also makes the tests compute and cache their results under the original codes.
        // Without it they would first be evaluated after the swap, and the check that an unreset
        // test keeps its result would fail.
        const double observed = meta->pValue();
        const QVector<QVariant> observedValues = meta->metaAnalysisTestDescriptiveValues();
        QVERIFY(!std::isnan(observed));

        // The tests were not reset: the method combines what they already had.
        std::swap(codesA[0], codesA[5]);
        // In A the values 1 and 6 change groups, so {1, 2, 3} against {4, 5, 6} becomes {2, 3, 6}
        // against {1, 4, 5}. In B the values 1 and 4 change places. The group sizes stay the same,
        // so only the assignment of the values differs.
        std::swap(codesB[1], codesB[2]);
        meta->reset();
        QCOMPARE(meta->pValue(), observed);
        QVERIFY(differences(meta->metaAnalysisTestDescriptiveValues(), observedValues).isEmpty());

        // Reset tests regroup under the new codes, and the method follows them.
        for (const QSharedPointer<BaseStatisticalTest> &test : tests)
            test->reset();
        // Has to follow the resets of the tests; the method drops its own cached result here and
        // reads theirs anew.
        meta->reset();
        // The reference tests get copies of the swapped codes, so they do not depend on the
        // vectors that are swapped back below.
        QVector<unsigned int> freshCodesA = codesA;
        QVector<unsigned int> freshCodesB = codesB;
        const Tests freshTests
            = { QSharedPointer<BaseStatisticalTest>(new StudentT<double>(valuesA, freshCodesA)),
                  QSharedPointer<BaseStatisticalTest>(new StudentT<double>(valuesB, freshCodesB)) };
        QScopedPointer<BaseMetaAnalysisTest> fresh(makeMethod(method, freshTests));
        QCOMPARE(meta->pValue(), fresh->pValue());
        // Guards against an empty check: if the swap left the p-value as it was, a method that
        // ignored the reset tests would pass too.
        QVERIFY(meta->pValue() != observed);
        QVERIFY(differences(meta->baseStatisticalTestDescriptiveValues(),
            fresh->baseStatisticalTestDescriptiveValues())
                    .isEmpty());
        QVERIFY(differences(
            meta->metaAnalysisTestDescriptiveValues(), fresh->metaAnalysisTestDescriptiveValues())
                    .isEmpty());

        // Back to the observed grouping for the next method.
        std::swap(codesA[0], codesA[5]);
        // Swapping the same pairs again undoes the change. The tests must be reset as well, or the
        // next method would start from results cached under the swapped codes.
        std::swap(codesB[1], codesB[2]);
        for (const QSharedPointer<BaseStatisticalTest> &test : tests)
            test->reset();
    }
}

void TestMetaAnalysis::transforms_data()
{
    QTest::addColumn<double>("statistic");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("minusLog10");

    // Reference: qnorm(0.975) = 1.959964 (R); -log10 by hand.
    QTest::newRow("p 1, positive") << 1.0 << 1.0 << 0.0 << -0.0;
    // A statistic of -0.0 must give a z of -0.0 although -0.0 < 0 is false, so the sign has to
    // come from the sign bit.
    QTest::newRow("p 1, negative zero") << -0.0 << 1.0 << -0.0 << -0.0;
    QTest::newRow("p 1, negative") << -2.0 << 1.0 << -0.0 << -0.0;
    // The size of z depends on p alone, not on the statistic of 3: it is the normal quantile at 1
    // - 0.05 / 2. The statistic lends only its sign, and the -log10 value ignores even that.
    QTest::newRow("p 0.05") << 3.0 << 0.05 << 1.959964 << 1.301030;
    QTest::newRow("p 0.05, negative") << -3.0 << 0.05 << -1.959964 << 1.301030;
    QTest::newRow("p 0.01") << 3.0 << 0.01 << 2.575829 << 2.0;
    QTest::newRow("p NaN") << -3.0 << NaN << NaN << NaN;
    QTest::newRow("p 0") << 3.0 << 0.0 << Inf << Inf;
    QTest::newRow("p 0, negative") << -3.0 << 0.0 << -Inf << Inf;
}

void TestMetaAnalysis::transforms()
{
    QFETCH(double, statistic);
    QFETCH(double, p);
    QFETCH(double, z);
    QFETCH(double, minusLog10);

    FixedResult meta(statistic, p);
    // Called before pValue(), so the transform must trigger the computation of the statistic and
    // the p-value itself.
    const double actualZ = meta.zTransformedPValue();
    QVERIFY2(close(actualZ, z), qPrintable(QString::number(actualZ)));
    // close() treats both zeros as equal, so the sign is compared separately. The condition also
    // holds for an expected -0.0.
    if (z == 0.0)
        QCOMPARE(std::signbit(actualZ), std::signbit(z));
    const double actualLog = meta.minusLog10TransformedPValue();
    QVERIFY2(close(actualLog, minusLog10), qPrintable(QString::number(actualLog)));
}

void TestMetaAnalysis::negativeZeros()
{
    // -ln(1) and the deviate of a p of 1 come out as -0.0, as the formulas give.
    const Tests tests = makeTests({ pn(1, false) });
    FishersMethod fisher(tests);
    // Index 1 is the -ln(p) column of the first test, after p itself. The rows in values_data()
    // cannot pin this sign down, as close() accepts either zero there.
    QVERIFY(std::signbit(fisher.baseStatisticalTestDescriptiveValues().at(1).toDouble()));
    StouffersMethod stouffer(tests);
    const double z = stouffer.baseStatisticalTestDescriptiveValues().at(1).toDouble();
    QCOMPARE(z, 0.0);
    QVERIFY(std::signbit(z));
}

void TestMetaAnalysis::equalEffectSizes()
{
    // Equal effects leave no heterogeneity; cancellation must not make Q negative.
    const Tests tests = makeTests({ ys(0.3, 0.1), ys(0.3, 0.2), ys(0.3, 0.3) });
    GenericInverseMethodWithFixedEffectModel fixed(tests);
    GenericInverseMethodWithRandomEffectModel random(tests);
    const QVector<QVariant> fixedValues = fixed.metaAnalysisTestDescriptiveValues();
    const QVector<QVariant> randomValues = random.metaAnalysisTestDescriptiveValues();
    QCOMPARE(fixedValues.size(), 8);
    // Q is bounded from both sides rather than compared with 0, because rounding in the weighted
    // mean may leave a tiny positive rest.
    QVERIFY(fixedValues.at(0).toDouble() >= 0.0);
    QVERIFY(fixedValues.at(0).toDouble() < 1e-12);
    QCOMPARE(fixedValues.at(1).toDouble(), 1.0);
    QCOMPARE(fixedValues.at(2).toDouble(), 0.0);
    // Reference by hand: sum w = 100 + 25 + 100/9, so SE = 0.08571429 and Z = 3.5.
    QVERIFY(close(fixedValues.at(3).toDouble(), 0.3));
    QVERIFY(close(fixed.statistic(), 3.5));
    // With no heterogeneity tau^2 is 0, so both models must agree in every value.
    QVERIFY(differences(randomValues, fixedValues).isEmpty());
}

void TestMetaAnalysis::degenerateInput_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<Fakes>("fakes");
    QTest::addColumn<double>("statistic");
    QTest::addColumn<double>("p");

    // Covers the eight methods that combine p-values: one NaN among the tests must make both the
    // statistic and the p-value NaN instead of being skipped.
    for (int m = 0; m < 8; ++m) {
        const QString &method = methodNames.at(m);
        QTest::addRow("%s, a NaN p", qPrintable(method))
            << method << Fakes { pn(0.2, false), pn(NaN, true) } << NaN << NaN;
    }
    // The sum over no tests is 0, but there are no degrees of freedom to give it a p-value.
    // Stouffer's Z divides by the square root of the number of tests, so there even the statistic
    // is 0 / 0.
    QTest::newRow("Fisher, no tests") << methodNames.at(0) << Fakes() << 0.0 << NaN;
    QTest::newRow("Stouffer, no tests") << methodNames.at(4) << Fakes() << NaN << NaN;
    // The sample size is used as the degrees of freedom, so a size of 0 in one test spoils the
    // whole result although the other test is usable.
    QTest::newRow("Lancaster, sample size 0")
        << methodNames.at(2) << Fakes { pn(0.2, false, 0), pn(0.3, false, 5) } << NaN << NaN;
    for (int m = 8; m < 10; ++m) {
        const QString &method = methodNames.at(m);
        QTest::addRow("%s, a NaN effect size", qPrintable(method))
            << method << Fakes { ys(NaN, 0.5), ys(0.2, 0.5) } << NaN << NaN;
        // A standard error of 0 would mean an infinite weight. The expected outcome is NaN
        // throughout, not a result dominated by that test.
        QTest::addRow("%s, a standard error of 0", qPrintable(method))
            << method << Fakes { ys(0.1, 0.0), ys(0.2, 0.5) } << NaN << NaN;
    }
}

void TestMetaAnalysis::degenerateInput()
{
    QFETCH(QString, method);
    QFETCH(Fakes, fakes);
    QFETCH(double, statistic);
    QFETCH(double, p);

    const Tests tests = makeTests(fakes);
    QScopedPointer<BaseMetaAnalysisTest> meta(makeMethod(method, tests));
    QVERIFY(close(meta->statistic(), statistic));
    QVERIFY(close(meta->pValue(), p));
    // For the inverse-variance methods the whole summary has to be NaN, heterogeneity and interval
    // included, so that no single number looks usable.
    if (method.startsWith("Generic")) {
        for (const QVariant &value : meta->metaAnalysisTestDescriptiveValues())
            QVERIFY(std::isnan(value.toDouble()));
    }
}

void TestMetaAnalysis::noException_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<Fakes>("fakes");

    // Every case is crossed with all ten methods, 13 * 10 = 130 rows. Cases built with pn() reach
    // the inverse-variance methods with NaN effects, and those built with ys() reach the others
    // with a p of 0.5.
    const QVector<QPair<const char *, Fakes>> cases = {
        { "no tests", Fakes() },
        { "NaN p", Fakes { pn(NaN, false), pn(0.1, true) } },
        { "p 1", Fakes { pn(1, false), pn(1, true) } },
        { "p 0", Fakes { pn(0, false), pn(0.1, true) } },
        { "p above 1", Fakes { pn(1.5, false) } },
        { "negative p", Fakes { pn(-0.1, false) } },
        { "sample size 0", Fakes { pn(0.1, false, 0) } },
        { "sample size NaN", Fakes { pn(0.1, false, NaN) } },
        { "one test", Fakes { ys(0.4, 0.2) } },
        { "NaN effect", Fakes { ys(NaN, 0.2), ys(0.1, 0.3) } },
        { "infinite effect", Fakes { ys(Inf, 0.2), ys(0.1, 0.3) } },
        { "standard error 0", Fakes { ys(0.3, 0), ys(0.1, 0.3) } },
        { "standard error infinite", Fakes { ys(0.3, Inf), ys(0.1, Inf) } },
    };
    for (const QString &method : methodNames) {
        for (const auto &c : cases) {
            QTest::addRow("%s, %s", qPrintable(method), c.first) << method << c.second;
        }
    }
}

void TestMetaAnalysis::noException()
{
    QFETCH(QString, method);
    QFETCH(Fakes, fakes);

    bool thrown = false;
    try {
        // Both variants run because the transformation takes a path of its own, with extra labels
        // and values.
        for (const bool fisherZ : { false, true }) {
            const Tests tests = makeTests(fakes, fisherZ);
            QScopedPointer<BaseMetaAnalysisTest> meta(makeMethod(method, tests));
            QStringList itemSubsets;
            for (int i = 0; i < fakes.size(); ++i)
                itemSubsets << QString::number(i);
            meta->baseStatisticalTestDescriptiveLabels(itemSubsets);
            meta->metaAnalysisTestDescriptiveLabels();
            meta->baseStatisticalTestDescriptiveValues();
            meta->metaAnalysisTestDescriptiveValues();
            meta->zTransformedPValue();
            meta->minusLog10TransformedPValue();
            const double p = meta->pValue();
            // No exact value is asked for here: NaN is accepted, but a number outside 0 to 1 is
            // not, even for an input p of 1.5 or -0.1.
            QVERIFY2(std::isnan(p) || (p >= 0.0 && p <= 1.0), qPrintable(QString::number(p)));
            meta->reset();
            // Computes once more after the reset, so the path through cleared caches is covered by
            // the try block as well.
            meta->pValue();
        }
    } catch (...) {
        // Turns an exception of any type into an ordinary failure of this row, reported by the
        // check below, so the remaining rows still run.
        thrown = true;
    }
    QVERIFY(!thrown);
}

// Supplies a main() that creates no application object, which these tests do not need. The moc
// output is included after it because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_APPLESS_MAIN(TestMetaAnalysis)

#include "tst_metaanalysis.moc"
