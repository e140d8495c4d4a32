/*
 * Combines the p-values of several tests by turning each into a chi-squared quantile, weighted
 * through its sample size, and adding these up. calculateStatistic stores the sum and the total
 * degrees of freedom; calculatedPValue and the overall descriptives read them and so must come
 * after it. The per-test descriptives recompute their quantiles from the tests and depend on
 * neither.
 */
#include "lancastersmethod.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString LancastersMethod::d_nameOfMetaAnalysisTest = QStringLiteral("Lancaster's method");
const QStringList LancastersMethod::d_baseStatisticalTestDescriptiveLabels
    = { QStringLiteral("Significance (2-tailed)"), QStringLiteral("Chi-squared"),
          QStringLiteral("Degree of freedom"), QStringLiteral("Sample size") };
const QStringList LancastersMethod::d_metaAnalysisTestDescriptiveLabels
    = { QStringLiteral("Chi-squared"), QStringLiteral("Degree of freedom"),
          QStringLiteral("Significance (2-tailed)") };

LancastersMethod::LancastersMethod(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
    , d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN())
{
}

QStringList LancastersMethod::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return qualifiedLabels(d_baseStatisticalTestDescriptiveLabels, itemSubsetLabels);
}

QStringList LancastersMethod::metaAnalysisTestDescriptiveLabels() const
{
    return d_metaAnalysisTestDescriptiveLabels;
}

void LancastersMethod::_reset()
{
    // Drops the total of the previous run, so that it cannot be reported beside a statistic that
    // has not been computed yet.
    d_degreesOfFreedom = std::numeric_limits<double>::quiet_NaN();
}

QVector<QVariant> LancastersMethod::calculateBaseStatisticalTestDescriptiveValues()
{
    QVector<QVariant> values;
    values.reserve(4 * d_baseStatisticalTests.size());
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        const double n = test->sampleSize();
        // The order follows the per-test labels. n appears twice because it serves both as degrees
        // of freedom and as sample size.
        values << p << chiSquaredUpperTailQuantile(p, n) << n << n;
    }
    return values;
}

QVector<QVariant> LancastersMethod::calculateMetaAnalysisTestDescriptiveValues()
{
    return { d_statistic, d_degreesOfFreedom, d_pValue };
}

void LancastersMethod::calculateStatistic()
{
    // Each p-value (not halved) becomes a chi-squared value with the test's sample size as its
    // degrees of freedom.
    double sum = 0.0;
    // The total must restart at 0: it is NaN after construction or a reset, and NaN plus n stays
    // NaN, while a second run would otherwise add to the first.
    d_degreesOfFreedom = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        const double n = test->sampleSize();
        // For p = 0.05 and n = 2 the quantile is about 5.99, so two such tests give a sum near
        // 11.98 with 4 degrees of freedom, and a combined p near 0.017. One NaN quantile makes the
        // whole sum NaN.
        sum += chiSquaredUpperTailQuantile(p, n);
        d_degreesOfFreedom += n;
    }
    d_statistic = sum;
}

void LancastersMethod::calculatedPValue()
{
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = chiSquaredUpperTail(d_statistic, d_degreesOfFreedom);
}
