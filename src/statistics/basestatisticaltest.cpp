/*
 * Runs the lazy evaluation shared by the statistical tests: each getter makes sure that the values
 * it builds on exist, calls the derived class's calculation while its own value is NaN, and
 * returns the cached member. The p-value and the effect size both build on the statistic, and the
 * standard error builds on the effect size. The derived calculations return nothing and write
 * their results into the protected members. After reset() the next request starts the chain again.
 */
#include "basestatisticaltest.h"

#include "distributions.h"

#include <cmath>
#include <limits>

// The descriptors are stored as references, so every argument must outlive the object; a temporary
// would leave a dangling member.
BaseStatisticalTest::BaseStatisticalTest(
        const QString &nameOfStatisticalTest, const QStringList &testDescriptiveLabels,
        const QStringList &sampleDescriptiveLabels, const bool &rankedBased,
        const QString &nameOfEffectSize, const EffectSizeTransformation &effectSizeTransformation,
        const bool &hasEffectSize, const QString &nameOfTransformedEffectSize,
        const int &maximumNumberOfSamples, const int &minimumNumberOfItemsPerSample,
        const int &minimumNumberOfSamples)
    : d_effectSize(std::numeric_limits<double>::quiet_NaN()),
      d_effectSizeTransformation(effectSizeTransformation),
      d_hasEffectSize(hasEffectSize),
      d_sampleDescriptiveLabels(sampleDescriptiveLabels),
      d_maximumNumberOfSamples(maximumNumberOfSamples),
      d_minimumNumberOfItemsPerSample(minimumNumberOfItemsPerSample),
      d_minimumNumberOfSamples(minimumNumberOfSamples),
      d_nameOfEffectSize(nameOfEffectSize),
      d_nameOfStatisticalTest(nameOfStatisticalTest),
      d_nameOfTransformedEffectSize(nameOfTransformedEffectSize),
      d_pValue(std::numeric_limits<double>::quiet_NaN()),
      d_rankedBased(rankedBased),
      d_sampleSize(std::numeric_limits<double>::quiet_NaN()),
      d_standardErrorOfEffectSize(std::numeric_limits<double>::quiet_NaN()),
      d_statistic(std::numeric_limits<double>::quiet_NaN()),
      d_testDescriptiveLabels(testDescriptiveLabels)
{
}

BaseStatisticalTest::~BaseStatisticalTest()
{
}

const double &BaseStatisticalTest::statistic()
{
    if (std::isnan(d_statistic))
        calculateStatistic();
    return d_statistic;
}

const double &BaseStatisticalTest::pValue()
{
    // Called for its side effect, so calculatePValue() can rely on d_statistic and on whatever
    // calculateStatistic() left in the derived class.
    statistic();
    if (std::isnan(d_pValue))
        calculatePValue();
    return d_pValue;
}

const double &BaseStatisticalTest::effectSize()
{
    statistic();
    // A test without an effect size stores NaN here, so its calculation runs again on each request
    // and has to be repeatable.
    if (std::isnan(d_effectSize))
        calculateEffectSize();
    return d_effectSize;
}

const double &BaseStatisticalTest::standardErrorOfEffectSize()
{
    // Brings in the statistic as well, but not the p-value.
    effectSize();
    if (std::isnan(d_standardErrorOfEffectSize))
        calculateStandardErrorOfEffectSize();
    return d_standardErrorOfEffectSize;
}

double BaseStatisticalTest::transformedEffectSize()
{
    const double e = effectSize();
    switch (d_effectSizeTransformation) {
    case FisherZTransformation:
        // The quotient below would divide by zero at 1, so the largest finite double stands in for
        // infinity. An effect size of 0.5 gives 0.5 * log(3), about 0.549.
        if (e == 1.0)
            return std::numeric_limits<double>::max();
        return 0.5 * std::log((1.0 + e) / (1.0 - e));
    case LogTransformation:
        return std::log(e);
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

double BaseStatisticalTest::zTransformedPValue()
{
    const double p = pValue();
    if (std::isnan(p))
        return std::numeric_limits<double>::quiet_NaN();
    const bool negative = std::signbit(d_statistic);
    // A signed zero still carries the direction of the statistic.
    if (p == 1.0)
        return negative ? -0.0 : 0.0;
    // Half of p lies in each tail, so this quantile is negative: p = 0.05 gives about -1.96. It is
    // returned as it is for a negative statistic and negated for a positive one.
    const double q = Distributions::normalQuantile(p / 2.0);
    return negative ? q : -q;
}

double BaseStatisticalTest::minusLog10TransformedPValue()
{
    const double p = pValue();
    if (std::isnan(p))
        return p;
    return -std::log10(p);
}

double BaseStatisticalTest::sampleSize() const
{
    // Not lazy: NaN on a new object and 0 after reset(), until calculateStatistic() has set it.
    return d_sampleSize;
}

bool BaseStatisticalTest::isSignOfStatisticNegative() const
{
    // Looks only at the cached value, so the statistic has to be requested first.
    return std::signbit(d_statistic);
}

void BaseStatisticalTest::reset()
{
    d_statistic = std::numeric_limits<double>::quiet_NaN();
    d_pValue = std::numeric_limits<double>::quiet_NaN();
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
    d_sampleSize = 0.0;
    // Comes last, when the cached results are already cleared, so the derived class can rebuild
    // its groups for the next calculation.
    _reset();
}

QVector<QVariant> BaseStatisticalTest::samplesDescriptiveValues()
{
    // The derived class may describe data that calculateStatistic() has changed, so the statistic
    // always comes first.
    statistic();
    return calculateSamplesDescriptivesValues();
}

QVector<QVariant> BaseStatisticalTest::testDescriptiveValues()
{
    // One pass in the lazy order, each step only while its value is NaN.
    if (std::isnan(d_statistic))
        calculateStatistic();
    if (std::isnan(d_pValue))
        calculatePValue();
    if (std::isnan(d_effectSize))
        calculateEffectSize();
    if (std::isnan(d_standardErrorOfEffectSize))
        calculateStandardErrorOfEffectSize();
    return calculateTestDescriptivesValues();
}

QStringList BaseStatisticalTest::sampleDescriptiveLabels(const QStringList &sampleLabels) const
{
    QStringList labels;
    labels.reserve(sampleLabels.size() * d_sampleDescriptiveLabels.size());
    // All labels of one sample stay together, in the order of the samples.
    for (const QString &sample : sampleLabels) {
        for (const QString &label : d_sampleDescriptiveLabels)
            labels.append(label + QLatin1String(" \"") + sample + QLatin1Char('"'));
    }
    return labels;
}

const QStringList &BaseStatisticalTest::testDescriptiveLabels() const
{
    return d_testDescriptiveLabels;
}

const QString &BaseStatisticalTest::nameOfStatisticalTest() const
{
    return d_nameOfStatisticalTest;
}

const QString &BaseStatisticalTest::nameOfEffectSize() const
{
    return d_nameOfEffectSize;
}

const QString &BaseStatisticalTest::nameOfTransformedEffectSize() const
{
    return d_nameOfTransformedEffectSize;
}

const BaseStatisticalTest::EffectSizeTransformation &
BaseStatisticalTest::effectSizeTransformation() const
{
    return d_effectSizeTransformation;
}

const bool &BaseStatisticalTest::hasEffectSize() const
{
    return d_hasEffectSize;
}

const bool &BaseStatisticalTest::isRankedBased() const
{
    return d_rankedBased;
}

int BaseStatisticalTest::maximumNumberOfSamples() const
{
    return d_maximumNumberOfSamples;
}

int BaseStatisticalTest::minimumNumberOfItemsPerSample() const
{
    return d_minimumNumberOfItemsPerSample;
}

int BaseStatisticalTest::minimumNumberOfSamples() const
{
    return d_minimumNumberOfSamples;
}

double BaseStatisticalTest::floorPValue(double p)
{
    if (std::isnan(p))
        return p;
    // Keeps -log10(p) finite: at this floor it is about 307.7, where a p of 0 would give infinity.
    if (p < std::numeric_limits<double>::min())
        return std::numeric_limits<double>::min();
    if (p > 1.0)
        return 1.0;
    return p;
}
