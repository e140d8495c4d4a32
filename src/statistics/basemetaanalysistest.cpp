/*
 * Computes and caches the combined statistic and p-value of a meta-analysis, and supplies the
 * labels and values that describe it. NaN marks a result that is not yet computed, so each public
 * getter first fills what it depends on and then hands over to the derived class. The static
 * helpers below build the inverse-variance tables in label and value pairs. Both halves of a pair
 * must add their entries in the same order and under the same conditions, because nothing but
 * position links a label to its value.
 */
#include "basemetaanalysistest.h"

#include "basestatisticaltest.h"
#include "distributions.h"

#include <cmath>
#include <limits>

namespace {

constexpr double sqrt2 = 1.4142135623730950488;

} // namespace

// The name is kept by reference, like the vector of tests, so the caller's string must outlive
// this object. No calculation starts here, since the calculating methods are still pure virtual
// while the base is being constructed.
BaseMetaAnalysisTest::BaseMetaAnalysisTest(const QString &nameOfMetaAnalysisTest,
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : d_baseStatisticalTests(baseStatisticalTests)
    , d_nameOfMetaAnalysisTest(nameOfMetaAnalysisTest)
    , d_pValue(std::numeric_limits<double>::quiet_NaN())
    , d_statistic(std::numeric_limits<double>::quiet_NaN())
{
}

BaseMetaAnalysisTest::~BaseMetaAnalysisTest() = default;

const double &BaseMetaAnalysisTest::statistic()
{
    // A statistic that really comes out as NaN looks the same as one not yet computed, so it is
    // calculated again on every request.
    if (std::isnan(d_statistic))
        calculateStatistic();
    return d_statistic;
}

const double &BaseMetaAnalysisTest::pValue()
{
    // The statistic goes first so that calculatedPValue() can read d_statistic.
    if (std::isnan(d_statistic))
        calculateStatistic();
    if (std::isnan(d_pValue))
        calculatedPValue();
    return d_pValue;
}

void BaseMetaAnalysisTest::reset()
{
    d_statistic = std::numeric_limits<double>::quiet_NaN();
    d_pValue = std::numeric_limits<double>::quiet_NaN();
    // Runs after both results are cleared, so the derived class drops its own intermediate values
    // with no stale result left in the base.
    _reset();
}

QVector<QVariant> BaseMetaAnalysisTest::baseStatisticalTestDescriptiveValues()
{
    // Only the statistic is ensured here; an implementation that needs the p-value has to ask for
    // it itself.
    if (std::isnan(d_statistic))
        calculateStatistic();
    return calculateBaseStatisticalTestDescriptiveValues();
}

QVector<QVariant> BaseMetaAnalysisTest::metaAnalysisTestDescriptiveValues()
{
    // Called for its side effect: it fills d_statistic and d_pValue before the derived class reads
    // them.
    pValue();
    return calculateMetaAnalysisTestDescriptiveValues();
}

double BaseMetaAnalysisTest::zTransformedPValue()
{
    const double p = pValue();
    if (std::isnan(p))
        return std::numeric_limits<double>::quiet_NaN();
    // Read only after pValue() has filled d_statistic. With p = 0.05 the result is about 1.96, or
    // -1.96 for a negative statistic.
    const bool negative = std::signbit(d_statistic);
    // Keeps the direction even at p = 1, as a signed zero.
    if (p == 1.0)
        return negative ? -0.0 : 0.0;
    // A combined p of 0 gives an infinite deviate, which keeps the statistic's sign.
    const double z = sqrt2 * Distributions::erfcInverse(p);
    return negative ? -z : z;
}

double BaseMetaAnalysisTest::minusLog10TransformedPValue()
{
    const double p = pValue();
    if (std::isnan(p))
        return p;
    // A p of 0.001 gives 3, and a p of 0 gives infinity.
    return -std::log10(p);
}

bool BaseMetaAnalysisTest::isSignOfStatisticNegative() const
{
    // Computes nothing, so statistic() or pValue() must have run since construction or the last
    // reset(). A statistic of -0.0 counts as negative.
    return std::signbit(d_statistic);
}

const QString &BaseMetaAnalysisTest::nameOfMetaAnalysisTest() const
{
    return d_nameOfMetaAnalysisTest;
}

QString BaseMetaAnalysisTest::qualifiedLabel(const QString &label, const QString &itemSubsetLabel)
{
    return label + QLatin1String(" \"") + itemSubsetLabel + QLatin1Char('"');
}

QStringList BaseMetaAnalysisTest::qualifiedLabels(
    const QStringList &labels, const QStringList &itemSubsetLabels)
{
    QStringList result;
    result.reserve(labels.size() * itemSubsetLabels.size());
    // The subset is the outer loop: labels A, B with subsets x, y give A "x", B "x", A "y", B "y".
    for (const QString &itemSubsetLabel : itemSubsetLabels) {
        for (const QString &label : labels)
            result.append(qualifiedLabel(label, itemSubsetLabel));
    }
    return result;
}

double BaseMetaAnalysisTest::zTransform(double p)
{
    // The negated quantile of p/2 rather than erfc^-1, so that p = 1 yields -0.0.
    return -Distributions::normalQuantile(p * 0.5);
}

double BaseMetaAnalysisTest::twoSidedNormalPValue(double z)
{
    return Distributions::normalTwoSidedPValue(z);
}

double BaseMetaAnalysisTest::chiSquaredUpperTail(double x, double degreesOfFreedom)
{
    return Distributions::chiSquaredUpperTail(x, degreesOfFreedom);
}

double BaseMetaAnalysisTest::chiSquaredUpperTailQuantile(double p, double degreesOfFreedom)
{
    return Distributions::chiSquaredUpperTailQuantile(p, degreesOfFreedom);
}

double BaseMetaAnalysisTest::normalQuantile975()
{
    // The two-sided tail of a standard normal beyond z is erfc(z / sqrt(2)), so inverting it at
    // 0.05 gives about 1.96. The static makes this happen once, on the first call.
    static const double c = sqrt2 * Distributions::erfcInverse(0.05);
    return c;
}

QVariant BaseMetaAnalysisTest::signText(bool negative)
{
    return QVariant(negative ? QStringLiteral("-") : QStringLiteral("+"));
}

namespace {

// The first test decides the summary layout; without tests there is nothing to transform.
BaseStatisticalTest::EffectSizeTransformation firstTransformation(
    const QVector<QSharedPointer<BaseStatisticalTest>> &tests)
{
    return tests.isEmpty() ? BaseStatisticalTest::NoTransformation
                           : tests.first()->effectSizeTransformation();
}

double backTransform(double x, BaseStatisticalTest::EffectSizeTransformation transformation)
{
    // Undoes the transformation named by the tests, taking a pooled value back to the scale of the
    // effect size. Both functions are increasing, so a lower bound stays the lower one.
    switch (transformation) {
    case BaseStatisticalTest::FisherZTransformation:
        // tanh rather than (e^2x - 1) / (e^2x + 1), which turns into inf / inf for large x.
        return std::tanh(x);
    case BaseStatisticalTest::LogTransformation:
        return std::exp(x);
    default:
        return x;
    }
}

} // namespace

QStringList BaseMetaAnalysisTest::inverseVarianceTestLabels(
    const QVector<QSharedPointer<BaseStatisticalTest>> &tests, const QStringList &itemSubsetLabels)
{
    QStringList labels;
    // Stops at the shorter list, so neither index runs past its end.
    const int count = qMin(tests.size(), itemSubsetLabels.size());
    labels.reserve(5 * count);
    for (int j = 0; j < count; ++j) {
        const BaseStatisticalTest &test = *tests.at(j);
        const QString &itemSubsetLabel = itemSubsetLabels.at(j);
        labels << qualifiedLabel(test.nameOfEffectSize(), itemSubsetLabel)
               << qualifiedLabel(QStringLiteral("Standard error of ") + test.nameOfEffectSize(),
                      itemSubsetLabel);
        // Decided per test, as in inverseVarianceTestValues(): a test takes five columns with a
        // transformation and four without.
        if (test.effectSizeTransformation() != BaseStatisticalTest::NoTransformation)
            labels << qualifiedLabel(test.nameOfTransformedEffectSize(), itemSubsetLabel);
        labels << qualifiedLabel(QStringLiteral("Weight"), itemSubsetLabel)
               << qualifiedLabel(QStringLiteral("Sample size"), itemSubsetLabel);
    }
    return labels;
}

QVector<QVariant> BaseMetaAnalysisTest::inverseVarianceTestValues(
    const QVector<QSharedPointer<BaseStatisticalTest>> &tests)
{
    QVector<QVariant> values;
    values.reserve(5 * tests.size());
    for (const QSharedPointer<BaseStatisticalTest> &test : tests) {
        // Has to come before sampleSize(), which only returns a stored number; effectSize() runs
        // the calculation of the statistic first.
        const double y = test->effectSize();
        const double s = test->standardErrorOfEffectSize();
        values << y << s;
        if (test->effectSizeTransformation() != BaseStatisticalTest::NoTransformation)
            values << test->transformedEffectSize();
        // The fixed-effect weight, in the random effect model too.
        values << 1.0 / (s * s) << test->sampleSize();
    }
    return values;
}

QStringList BaseMetaAnalysisTest::inverseVarianceSummaryLabels(
    const QVector<QSharedPointer<BaseStatisticalTest>> &tests)
{
    QStringList labels = { QStringLiteral("Heterogeneity statistic (Q)"),
        QStringLiteral("Q Significance (2-tailed)"), QStringLiteral("I-squared") };
    auto appendInterval = [&labels](const QString &name) {
        labels << QStringLiteral("Mean ") + name
               << QStringLiteral("Lower bound 95% confidence interval ") + name
               << QStringLiteral("Upper bound 95% confidence interval ") + name;
    };
    // Without tests there is one interval with an empty name, which matches the untransformed
    // layout that firstTransformation() selects for the values.
    if (tests.isEmpty()) {
        appendInterval(QString());
    } else {
        const BaseStatisticalTest &first = *tests.first();
        // The transformed interval precedes the plain one, giving 11 labels in place of 8.
        if (first.effectSizeTransformation() != BaseStatisticalTest::NoTransformation)
            appendInterval(first.nameOfTransformedEffectSize());
        appendInterval(first.nameOfEffectSize());
    }
    labels << QStringLiteral("Z") << QStringLiteral("Significance (2-tailed)");
    return labels;
}

QVector<QVariant> BaseMetaAnalysisTest::inverseVarianceSummaryValues(
    const QVector<QSharedPointer<BaseStatisticalTest>> &tests, double heterogeneityStatistic,
    double pooledEffectSize, double standardErrorOfPooledEffectSize, double z, double pValue)
{
    const int k = tests.size();
    const double q = heterogeneity(heterogeneityStatistic, k);
    double pValueOfQ = std::numeric_limits<double>::quiet_NaN();
    double iSquared = std::numeric_limits<double>::quiet_NaN();
    // One test leaves Q no degrees of freedom and I-squared no meaning.
    if (k >= 2) {
        pValueOfQ = chiSquaredUpperTail(q, k - 1);
        // The share of Q above its degrees of freedom. Q = 10 from 5 tests gives 100 * (10 - 4) /
        // 10 = 60; Q = 3 gives a negative share, which is raised to 0.
        iSquared = 100.0 * (q - (k - 1)) / q;
        if (iSquared < 0.0)
            iSquared = 0.0;
    }
    // The interval is symmetric on the scale of the pooled value. Its bounds are transformed back
    // one by one, so it need not be symmetric on the scale of the effect size.
    const double h = normalQuantile975() * standardErrorOfPooledEffectSize;
    const double lower = pooledEffectSize - h;
    const double upper = pooledEffectSize + h;
    const BaseStatisticalTest::EffectSizeTransformation transformation = firstTransformation(tests);

    QVector<QVariant> values;
    values.reserve(11);
    values << q << pValueOfQ << iSquared;
    if (transformation != BaseStatisticalTest::NoTransformation)
        values << pooledEffectSize << lower << upper;
    values << backTransform(pooledEffectSize, transformation)
           << backTransform(lower, transformation) << backTransform(upper, transformation) << z
           << pValue;
    return values;
}

double BaseMetaAnalysisTest::heterogeneity(double q, int numberOfTests)
{
    if (numberOfTests < 2)
        return 0.0;
    // A NaN fails the comparison and is passed on.
    return q < 0.0 ? 0.0 : q;
}
