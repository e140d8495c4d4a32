/*
 * Combines the two-sided p-values of a set of tests into one chi-squared statistic and its
 * upper-tail p-value. calculateStatistic() sums logarithms into d_statistic and calculatedPValue()
 * reads it, so the statistic has to be computed first. Each list of values follows the order of
 * its list of labels, so the two have to change together.
 */
#include "fishersmethod.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString FishersMethod::d_nameOfMetaAnalysisTest = QStringLiteral("Fisher's method");
const QStringList FishersMethod::d_baseStatisticalTestDescriptiveLabels
    = { QStringLiteral("Significance (2-tailed)"), QStringLiteral("-LN( Significance (2-tailed) )"),
          QStringLiteral("Sample size") };
const QStringList FishersMethod::d_metaAnalysisTestDescriptiveLabels
    = { QStringLiteral("Chi-squared"), QStringLiteral("Degree of freedom"),
          QStringLiteral("Significance (2-tailed)") };

FishersMethod::FishersMethod(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
{
}

QStringList FishersMethod::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return qualifiedLabels(d_baseStatisticalTestDescriptiveLabels, itemSubsetLabels);
}

QStringList FishersMethod::metaAnalysisTestDescriptiveLabels() const
{
    return d_metaAnalysisTestDescriptiveLabels;
}

void FishersMethod::_reset()
{
}

QVector<QVariant> FishersMethod::calculateBaseStatisticalTestDescriptiveValues()
{
    QVector<QVariant> values;
    // Three values per test, one for each entry of d_baseStatisticalTestDescriptiveLabels. A
    // p-value of 0 shows +inf in the second column.
    values.reserve(3 * d_baseStatisticalTests.size());
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        // The column shows -ln(p), without the halving the statistic uses.
        values << p << -std::log(p) << test->sampleSize();
    }
    return values;
}

QVector<QVariant> FishersMethod::calculateMetaAnalysisTestDescriptiveValues()
{
    return { d_statistic, 2 * d_baseStatisticalTests.size(), d_pValue };
}

void FishersMethod::calculateStatistic()
{
    // The two-sided p-values are halved before they are combined.
    double sum = 0.0;
    // p-values of 0.05 and 0.2 give 3.689 + 2.303 = 5.992, hence a statistic of 11.98 with 4
    // degrees of freedom. One NaN p-value makes the whole sum NaN.
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests)
        sum -= std::log(test->pValue() * 0.5);
    d_statistic = std::fabs(-2.0 * sum);
}

void FishersMethod::calculatedPValue()
{
    // A NaN is passed on and never reaches the tail function.
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = chiSquaredUpperTail(d_statistic, 2.0 * d_baseStatisticalTests.size());
}
