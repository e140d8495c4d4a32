/*
 * Pools effect sizes while allowing the true effect to vary between tests. calculateStatistic()
 * goes over the tests twice: the first pass measures how much they disagree and turns this into an
 * extra variance, the second pools them with that variance added to each test's own. Both passes
 * use the same sum members, so whatever is needed from the first has to be taken before the second
 * starts. The p-value and the summary row come last and read the stored results.
 */
#include "genericinversemethodwithrandomeffectmodel.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString GenericInverseMethodWithRandomEffectModel::d_nameOfMetaAnalysisTest
    = QStringLiteral("Generic inverse method with random effect model");

GenericInverseMethodWithRandomEffectModel::GenericInverseMethodWithRandomEffectModel(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
    , d_sumOfWeights(std::numeric_limits<double>::quiet_NaN())
    , d_sumOfSquaredWeights(std::numeric_limits<double>::quiet_NaN())
    , d_sumOfWeightedEffectSizes(std::numeric_limits<double>::quiet_NaN())
    , d_sumOfWeightedSquaredEffectSizes(std::numeric_limits<double>::quiet_NaN())
    , d_pooledEffectSize(std::numeric_limits<double>::quiet_NaN())
    , d_heterogeneityStatistic(std::numeric_limits<double>::quiet_NaN())
    , d_standardErrorOfPooledEffectSize(std::numeric_limits<double>::quiet_NaN())
{
}

QStringList GenericInverseMethodWithRandomEffectModel::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return inverseVarianceTestLabels(d_baseStatisticalTests, itemSubsetLabels);
}

QStringList GenericInverseMethodWithRandomEffectModel::metaAnalysisTestDescriptiveLabels() const
{
    return inverseVarianceSummaryLabels(d_baseStatisticalTests);
}

void GenericInverseMethodWithRandomEffectModel::_reset()
{
}

QVector<QVariant>
GenericInverseMethodWithRandomEffectModel::calculateBaseStatisticalTestDescriptiveValues()
{
    return inverseVarianceTestValues(d_baseStatisticalTests);
}

QVector<QVariant>
GenericInverseMethodWithRandomEffectModel::calculateMetaAnalysisTestDescriptiveValues()
{
    return inverseVarianceSummaryValues(d_baseStatisticalTests, d_heterogeneityStatistic,
        d_pooledEffectSize, d_standardErrorOfPooledEffectSize, d_statistic, d_pValue);
}

void GenericInverseMethodWithRandomEffectModel::calculateStatistic()
{
    const int k = d_baseStatisticalTests.size();

    // First pass: the fixed weights give Q and the method-of-moments estimate of tau^2.
    d_sumOfWeights = 0.0;
    d_sumOfSquaredWeights = 0.0;
    d_sumOfWeightedEffectSizes = 0.0;
    d_sumOfWeightedSquaredEffectSizes = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double y = test->effectSize();
        const double s = test->standardErrorOfEffectSize();
        const double w = 1.0 / (s * s);
        d_sumOfWeights += w;
        d_sumOfSquaredWeights += w * w;
        d_sumOfWeightedEffectSizes += w * y;
        d_sumOfWeightedSquaredEffectSizes += w * y * y;
    }
    // Has to be stored now, because the sums it is built from are overwritten below.
    d_heterogeneityStatistic = heterogeneity(d_sumOfWeightedSquaredEffectSizes
            - d_sumOfWeightedEffectSizes * d_sumOfWeightedEffectSizes / d_sumOfWeights,
        k);
    // Denominator of the tau^2 estimate. For equal weights w it comes to (k - 1) * w.
    const double d = d_sumOfWeights - d_sumOfSquaredWeights / d_sumOfWeights;

    // A single test has no between-subset variance: the model equals the fixed one.
    double tauSquared = 0.0;
    // For k = 1, d is w - w^2 / w, which is 0 up to rounding, so the division has to be skipped.
    if (k >= 2) {
        // Q is expected to be about k - 1 when the tests differ by chance alone, and only the
        // excess counts. Effects 0 and 4 with standard errors of 1 give Q = 16 - 16 / 2 = 8, d = 2
        // - 2 / 2 = 1 and tau^2 = (8 - 1) / 1 = 7.
        tauSquared = (d_heterogeneityStatistic - (k - 1)) / d;
        // A variance cannot be negative; at 0 the second pass repeats the fixed weights. A NaN
        // fails this comparison and carries through to the statistic.
        if (tauSquared < 0.0)
            tauSquared = 0.0;
    }

    // Second pass with the random-effect weights.
    d_sumOfWeights = 0.0;
    d_sumOfWeightedEffectSizes = 0.0;
    d_sumOfWeightedSquaredEffectSizes = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double y = test->effectSize();
        const double s = test->standardErrorOfEffectSize();
        // In the example above both weights fall from 1 to 1/8, so the pooled effect stays 2 but
        // its standard error rises from 0.707 to 2 and the statistic drops from 2.83 to 1.
        const double w = 1.0 / (s * s + tauSquared);
        d_sumOfWeights += w;
        d_sumOfWeightedEffectSizes += w * y;
        d_sumOfWeightedSquaredEffectSizes += w * y * y;
    }
    d_pooledEffectSize = d_sumOfWeightedEffectSizes / d_sumOfWeights;
    d_standardErrorOfPooledEffectSize = 1.0 / std::sqrt(d_sumOfWeights);
    d_statistic = d_pooledEffectSize / d_standardErrorOfPooledEffectSize;
}

void GenericInverseMethodWithRandomEffectModel::calculatedPValue()
{
    // Also reached with an empty list of tests, where the pooled effect is 0 / 0.
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = twoSidedNormalPValue(d_statistic);
}
