/*
 * Pools the effect sizes of several tests into one weighted mean, giving precise tests more
 * weight, and tests that mean against zero with a normal distribution. calculateStatistic()
 * gathers three weighted sums in one pass and derives the pooled effect, its standard error and
 * their ratio. The p-value and the summary row read those members, so they are meaningful only
 * after it has run; until then the members hold NaN.
 */
#include "genericinversemethodwithfixedeffectmodel.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString GenericInverseMethodWithFixedEffectModel::d_nameOfMetaAnalysisTest
    = QStringLiteral("Generic inverse method with fixed effect model");

GenericInverseMethodWithFixedEffectModel::GenericInverseMethodWithFixedEffectModel(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
    , d_sumOfWeights(std::numeric_limits<double>::quiet_NaN())
    , d_sumOfWeightedEffectSizes(std::numeric_limits<double>::quiet_NaN())
    , d_sumOfWeightedSquaredEffectSizes(std::numeric_limits<double>::quiet_NaN())
    , d_pooledEffectSize(std::numeric_limits<double>::quiet_NaN())
    , d_standardErrorOfPooledEffectSize(std::numeric_limits<double>::quiet_NaN())
{
}

QStringList GenericInverseMethodWithFixedEffectModel::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return inverseVarianceTestLabels(d_baseStatisticalTests, itemSubsetLabels);
}

QStringList GenericInverseMethodWithFixedEffectModel::metaAnalysisTestDescriptiveLabels() const
{
    return inverseVarianceSummaryLabels(d_baseStatisticalTests);
}

// Nothing to clear: calculateStatistic() sets its sums to zero itself.
void GenericInverseMethodWithFixedEffectModel::_reset()
{
}

QVector<QVariant>
GenericInverseMethodWithFixedEffectModel::calculateBaseStatisticalTestDescriptiveValues()
{
    return inverseVarianceTestValues(d_baseStatisticalTests);
}

QVector<QVariant>
GenericInverseMethodWithFixedEffectModel::calculateMetaAnalysisTestDescriptiveValues()
{
    // Q, the weighted squared spread of the effects around the pooled one, rewritten in terms of
    // the sums so that no second pass over the tests is needed.
    const double q = d_sumOfWeightedSquaredEffectSizes
        - d_sumOfWeightedEffectSizes * d_sumOfWeightedEffectSizes / d_sumOfWeights;
    return inverseVarianceSummaryValues(d_baseStatisticalTests, q, d_pooledEffectSize,
        d_standardErrorOfPooledEffectSize, d_statistic, d_pValue);
}

void GenericInverseMethodWithFixedEffectModel::calculateStatistic()
{
    // Without this a repeated calculation would add to the previous sums, and the first would add
    // to NaN.
    d_sumOfWeights = 0.0;
    d_sumOfWeightedEffectSizes = 0.0;
    d_sumOfWeightedSquaredEffectSizes = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double y = test->effectSize();
        const double s = test->standardErrorOfEffectSize();
        // A standard error of 0 gives an infinite weight, which ends in a NaN statistic; so does a
        // NaN effect or standard error in a single test.
        const double w = 1.0 / (s * s);
        d_sumOfWeights += w;
        d_sumOfWeightedEffectSizes += w * y;
        d_sumOfWeightedSquaredEffectSizes += w * y * y;
    }
    // Effects 1 and 2 with standard errors 0.5 and 1 have weights 4 and 1: the pooled effect is 6
    // / 5 = 1.2, its standard error 1 / sqrt(5) = 0.447, the statistic 2.68, and Q is 8 - 36 / 5 =
    // 0.8. With no tests this is 0 / 0, hence NaN.
    d_pooledEffectSize = d_sumOfWeightedEffectSizes / d_sumOfWeights;
    d_standardErrorOfPooledEffectSize = 1.0 / std::sqrt(d_sumOfWeights);
    d_statistic = d_pooledEffectSize / d_standardErrorOfPooledEffectSize;
}

void GenericInverseMethodWithFixedEffectModel::calculatedPValue()
{
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = twoSidedNormalPValue(d_statistic);
}
