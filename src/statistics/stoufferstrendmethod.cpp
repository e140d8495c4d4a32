/*
 * Combines the p-values of several tests into one Z that also respects direction: a test with a
 * negative statistic subtracts its deviate, so opposite findings cancel. The sum is divided by the
 * square root of the number of tests and turned into a two-sided p-value. calculateStatistic must
 * therefore come before calculatedPValue and the summary values, while the per-test values are
 * derived from the tests alone.
 */
#include "stoufferstrendmethod.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString StouffersTrendMethod::d_nameOfMetaAnalysisTest
    = QStringLiteral("Stouffer's trend method");
const QStringList StouffersTrendMethod::d_baseStatisticalTestDescriptiveLabels
    = { QStringLiteral("Significance (2-tailed)"),
          QStringLiteral("Z-transformed ( Significance (2-tailed) )"),
          QStringLiteral("Sign of statistic"), QStringLiteral("Sample size") };
const QStringList StouffersTrendMethod::d_metaAnalysisTestDescriptiveLabels
    = { QStringLiteral("Z"), QStringLiteral("Significance (2-tailed)") };

StouffersTrendMethod::StouffersTrendMethod(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
{
}

QStringList StouffersTrendMethod::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return qualifiedLabels(d_baseStatisticalTestDescriptiveLabels, itemSubsetLabels);
}

QStringList StouffersTrendMethod::metaAnalysisTestDescriptiveLabels() const
{
    return d_metaAnalysisTestDescriptiveLabels;
}

void StouffersTrendMethod::_reset()
{
}

QVector<QVariant> StouffersTrendMethod::calculateBaseStatisticalTestDescriptiveValues()
{
    QVector<QVariant> values;
    values.reserve(4 * d_baseStatisticalTests.size());
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        // The deviate is shown unsigned; the sign has its own column.
        values << p << zTransform(p) << signText(test->isSignOfStatisticNegative())
               << test->sampleSize();
    }
    return values;
}

QVector<QVariant> StouffersTrendMethod::calculateMetaAnalysisTestDescriptiveValues()
{
    return { d_statistic, d_pValue };
}

void StouffersTrendMethod::calculateStatistic()
{
    double sum = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double z = zTransform(test->pValue());
        // zTransform gives only the size of the evidence, because a two-sided p-value has lost the
        // direction; the sign has to come from the test.
        if (test->isSignOfStatisticNegative())
            sum -= z;
        else
            sum += z;
    }
    // Deviates 2 and 2 with a third of 1 from a negative statistic sum to 3, so Z = 3 / sqrt(3),
    // about 1.73; unsigned they would give 2.89. An empty list gives 0 / 0, hence NaN.
    d_statistic = sum / std::sqrt(double(d_baseStatisticalTests.size()));
}

void StouffersTrendMethod::calculatedPValue()
{
    // NaN from an empty list or from a NaN deviate is passed on as a NaN p-value.
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = twoSidedNormalPValue(d_statistic);
}
