/*
 * Combines p-values as chi-squared quantiles that are added or subtracted according to the
 * direction of each test, so that only consistent effects build up a large statistic. The degrees
 * of freedom grow with each test whatever its sign. calculateStatistic stores both totals, and
 * calculatedPValue turns them into an upper-tail probability, so the statistic has to come first.
 */
#include "lancasterstrendmethod.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString LancastersTrendMethod::d_nameOfMetaAnalysisTest
    = QStringLiteral("Lancaster's trend method");
const QStringList LancastersTrendMethod::d_baseStatisticalTestDescriptiveLabels
    = { QStringLiteral("Significance (2-tailed)"), QStringLiteral("Chi-squared"),
          QStringLiteral("Degree of freedom"), QStringLiteral("Sign of statistic"),
          QStringLiteral("Sample size") };
const QStringList LancastersTrendMethod::d_metaAnalysisTestDescriptiveLabels
    = { QStringLiteral("Chi-squared"), QStringLiteral("Degree of freedom"),
          QStringLiteral("Significance (2-tailed)") };

LancastersTrendMethod::LancastersTrendMethod(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
    , d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN())
{
}

QStringList LancastersTrendMethod::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return qualifiedLabels(d_baseStatisticalTestDescriptiveLabels, itemSubsetLabels);
}

QStringList LancastersTrendMethod::metaAnalysisTestDescriptiveLabels() const
{
    return d_metaAnalysisTestDescriptiveLabels;
}

void LancastersTrendMethod::_reset()
{
    // NaN marks the total as not computed until calculateStatistic fills it again.
    d_degreesOfFreedom = std::numeric_limits<double>::quiet_NaN();
}

QVector<QVariant> LancastersTrendMethod::calculateBaseStatisticalTestDescriptiveValues()
{
    QVector<QVariant> values;
    // Five values per test, one for each per-test label.
    values.reserve(5 * d_baseStatisticalTests.size());
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        const double n = test->sampleSize();
        // The per-test chi-squared value carries no sign.
        values << p << chiSquaredUpperTailQuantile(p, n) << n
               << signText(test->isSignOfStatisticNegative()) << n;
    }
    return values;
}

QVector<QVariant> LancastersTrendMethod::calculateMetaAnalysisTestDescriptiveValues()
{
    return { d_statistic, d_degreesOfFreedom, d_pValue };
}

void LancastersTrendMethod::calculateStatistic()
{
    // Effects in opposite directions cancel.
    double sum = 0.0;
    // Clears the NaN left by the constructor or a reset, which would otherwise survive every
    // addition.
    d_degreesOfFreedom = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        const double n = test->sampleSize();
        // Two tests with p = 0.05 and n = 2 give about 5.99 each. With equal signs the sum is near
        // 11.98; with opposite signs it is 0, which has an upper tail of 1. The degrees of freedom
        // are 4 both times.
        const double x = chiSquaredUpperTailQuantile(p, n);
        if (test->isSignOfStatisticNegative())
            sum -= x;
        else
            sum += x;
        d_degreesOfFreedom += n;
    }
    // A chi-squared value cannot be negative, so the size of the sum is kept and its direction is
    // lost: two negative tests give the same result as two positive ones.
    d_statistic = std::fabs(sum);
}

void LancastersTrendMethod::calculatedPValue()
{
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = chiSquaredUpperTail(d_statistic, d_degreesOfFreedom);
}
