/*
 * Combines p-values as normal deviates weighted by the square root of each sample size, so larger
 * samples count for more. calculateStatistic makes one pass over the tests and stores Z, from
 * which calculatedPValue takes a two-sided probability; the statistic must be computed first. The
 * per-test descriptives derive their deviates and weights again from the tests.
 */
#include "liptaksmethod.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString LiptaksMethod::d_nameOfMetaAnalysisTest = QStringLiteral("Liptak's method");
const QStringList LiptaksMethod::d_baseStatisticalTestDescriptiveLabels
    = { QStringLiteral("Significance (2-tailed)"),
          QStringLiteral("Z-transformed ( Significance (2-tailed) )"), QStringLiteral("Weight"),
          QStringLiteral("Sample size") };
const QStringList LiptaksMethod::d_metaAnalysisTestDescriptiveLabels
    = { QStringLiteral("Z"), QStringLiteral("Significance (2-tailed)") };

LiptaksMethod::LiptaksMethod(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
{
}

QStringList LiptaksMethod::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return qualifiedLabels(d_baseStatisticalTestDescriptiveLabels, itemSubsetLabels);
}

QStringList LiptaksMethod::metaAnalysisTestDescriptiveLabels() const
{
    return d_metaAnalysisTestDescriptiveLabels;
}

void LiptaksMethod::_reset()
{
}

QVector<QVariant> LiptaksMethod::calculateBaseStatisticalTestDescriptiveValues()
{
    QVector<QVariant> values;
    values.reserve(4 * d_baseStatisticalTests.size());
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        const double n = test->sampleSize();
        // The weight is shown as sqrt(n), the same factor calculateStatistic applies; the order
        // follows the per-test labels.
        values << p << zTransform(p) << std::sqrt(n) << n;
    }
    return values;
}

QVector<QVariant> LiptaksMethod::calculateMetaAnalysisTestDescriptiveValues()
{
    return { d_statistic, d_pValue };
}

void LiptaksMethod::calculateStatistic()
{
    // sqrt(sum n_i) is the root of the summed squared weights.
    double sum = 0.0;
    double sumOfSampleSizes = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double z = zTransform(test->pValue());
        const double n = test->sampleSize();
        // Deviates 2 and 1 from samples of 16 and 9 give 4 * 2 + 3 * 1 = 11.
        sum += std::sqrt(n) * z;
        sumOfSampleSizes += n;
    }
    // Dividing by the root of the summed sizes brings Z back to unit variance for independent
    // deviates: 11 / sqrt(25) = 2.2. With no tests this is 0 / 0, so Z is NaN, and the p-value
    // becomes NaN through the check in calculatedPValue.
    d_statistic = sum / std::sqrt(sumOfSampleSizes);
}

void LiptaksMethod::calculatedPValue()
{
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = twoSidedNormalPValue(d_statistic);
}
