/*
 * Combines the p-values of several tests into one Z and a two-sided p-value for it. Each p-value
 * becomes a normal deviate through zTransform, and the deviates are summed and scaled by the
 * square root of their number. calculatedPValue and the summary values read d_statistic, so
 * calculateStatistic has to run first.
 */
#include "stouffersmethod.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString StouffersMethod::d_nameOfMetaAnalysisTest = QStringLiteral("Stouffer's method");
const QStringList StouffersMethod::d_baseStatisticalTestDescriptiveLabels
    = { QStringLiteral("Significance (2-tailed)"),
          QStringLiteral("Z-transformed ( Significance (2-tailed) )"),
          QStringLiteral("Sample size") };
const QStringList StouffersMethod::d_metaAnalysisTestDescriptiveLabels
    = { QStringLiteral("Z"), QStringLiteral("Significance (2-tailed)") };

StouffersMethod::StouffersMethod(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
{
}

QStringList StouffersMethod::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return qualifiedLabels(d_baseStatisticalTestDescriptiveLabels, itemSubsetLabels);
}

QStringList StouffersMethod::metaAnalysisTestDescriptiveLabels() const
{
    return d_metaAnalysisTestDescriptiveLabels;
}

void StouffersMethod::_reset()
{
}

QVector<QVariant> StouffersMethod::calculateBaseStatisticalTestDescriptiveValues()
{
    QVector<QVariant> values;
    values.reserve(3 * d_baseStatisticalTests.size());
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        // Three values per test, in the order of d_baseStatisticalTestDescriptiveLabels; a new
        // column needs a label there and a larger factor in the reserve above.
        values << p << zTransform(p) << test->sampleSize();
    }
    return values;
}

QVector<QVariant> StouffersMethod::calculateMetaAnalysisTestDescriptiveValues()
{
    return { d_statistic, d_pValue };
}

void StouffersMethod::calculateStatistic()
{
    // The deviates are never negative, so Z measures the size of the evidence, not its direction.
    double sum = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests)
        sum += zTransform(test->pValue());
    // Four deviates of 1.5 sum to 6 and give Z = 6 / 2 = 3. Without tests this is 0 / 0, hence
    // NaN.
    d_statistic = sum / std::sqrt(double(d_baseStatisticalTests.size()));
}

void StouffersMethod::calculatedPValue()
{
    // A single NaN deviate is enough to make the whole sum NaN; the p-value then becomes NaN too.
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = twoSidedNormalPValue(d_statistic);
}
