/*
 * Combines two-sided p-values as Fisher's method does, but lets each test's direction decide
 * whether its logarithm is added or subtracted. calculateStatistic() leaves the absolute value of
 * the doubled sum in d_statistic, and calculatedPValue() turns it into a chi-squared upper tail,
 * so they have to run in that order. The per-test values add a sign column that shows which way
 * each term went.
 */
#include "fisherstrendmethod.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString FishersTrendMethod::d_nameOfMetaAnalysisTest
    = QStringLiteral("Fisher's trend method");
const QStringList FishersTrendMethod::d_baseStatisticalTestDescriptiveLabels
    = { QStringLiteral("Significance (2-tailed)"), QStringLiteral("-LN( Significance (2-tailed) )"),
          QStringLiteral("Sign of statistic"), QStringLiteral("Sample size") };
const QStringList FishersTrendMethod::d_metaAnalysisTestDescriptiveLabels
    = { QStringLiteral("Chi-squared"), QStringLiteral("Degree of freedom"),
          QStringLiteral("Significance (2-tailed)") };

FishersTrendMethod::FishersTrendMethod(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
{
}

QStringList FishersTrendMethod::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return qualifiedLabels(d_baseStatisticalTestDescriptiveLabels, itemSubsetLabels);
}

QStringList FishersTrendMethod::metaAnalysisTestDescriptiveLabels() const
{
    return d_metaAnalysisTestDescriptiveLabels;
}

void FishersTrendMethod::_reset()
{
}

QVector<QVariant> FishersTrendMethod::calculateBaseStatisticalTestDescriptiveValues()
{
    QVector<QVariant> values;
    // Four values per test, in the order of d_baseStatisticalTestDescriptiveLabels.
    values.reserve(4 * d_baseStatisticalTests.size());
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        values << p << -std::log(p) << signText(test->isSignOfStatisticNegative())
               << test->sampleSize();
    }
    return values;
}

QVector<QVariant> FishersTrendMethod::calculateMetaAnalysisTestDescriptiveValues()
{
    return { d_statistic, 2 * d_baseStatisticalTests.size(), d_pValue };
}

void FishersTrendMethod::calculateStatistic()
{
    // Effects in opposite directions cancel.
    double sum = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        // The logarithm is negative for p up to 1, so subtracting it raises the sum and adding it
        // lowers the sum. With p = 0.05 positive and p = 0.2 negative the sum is 3.689 - 2.303 =
        // 1.386 and the statistic 2.77, against 11.98 if the signs agreed.
        const double term = std::log(test->pValue() * 0.5);
        if (test->isSignOfStatisticNegative())
            sum += term;
        else
            sum -= term;
    }
    // The sum may have either sign here; the absolute value drops the overall direction.
    d_statistic = std::fabs(-2.0 * sum);
}

void FishersTrendMethod::calculatedPValue()
{
    // NaN arises from a NaN p-value, or from p-values of 0 with opposite signs (inf - inf).
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = chiSquaredUpperTail(d_statistic, 2.0 * d_baseStatisticalTests.size());
}
