/*
 * Combines p-values as weighted normal deviates, each added or subtracted by the direction of its
 * test, so that opposing results weaken the combined Z. calculateStatistic stores Z with its sign,
 * and calculatedPValue then derives a two-sided probability from it, so the order of the two
 * matters. The per-test descriptives list the direction separately from the deviate.
 */
#include "liptakstrendmethod.h"

#include "basestatisticaltest.h"

#include <cmath>
#include <limits>

const QString LiptaksTrendMethod::d_nameOfMetaAnalysisTest
    = QStringLiteral("Liptak's trend method");
const QStringList LiptaksTrendMethod::d_baseStatisticalTestDescriptiveLabels
    = { QStringLiteral("Significance (2-tailed)"),
          QStringLiteral("Z-transformed ( Significance (2-tailed) )"), QStringLiteral("Weight"),
          QStringLiteral("Sign of statistic"), QStringLiteral("Sample size") };
const QStringList LiptaksTrendMethod::d_metaAnalysisTestDescriptiveLabels
    = { QStringLiteral("Z"), QStringLiteral("Significance (2-tailed)") };

LiptaksTrendMethod::LiptaksTrendMethod(
    const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests)
    : BaseMetaAnalysisTest(d_nameOfMetaAnalysisTest, baseStatisticalTests)
{
}

QStringList LiptaksTrendMethod::baseStatisticalTestDescriptiveLabels(
    const QStringList &itemSubsetLabels) const
{
    return qualifiedLabels(d_baseStatisticalTestDescriptiveLabels, itemSubsetLabels);
}

QStringList LiptaksTrendMethod::metaAnalysisTestDescriptiveLabels() const
{
    return d_metaAnalysisTestDescriptiveLabels;
}

void LiptaksTrendMethod::_reset()
{
}

QVector<QVariant> LiptaksTrendMethod::calculateBaseStatisticalTestDescriptiveValues()
{
    QVector<QVariant> values;
    values.reserve(5 * d_baseStatisticalTests.size());
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double p = test->pValue();
        const double n = test->sampleSize();
        // The deviate is listed before the test's direction is applied; the sign text beside it
        // tells whether calculateStatistic subtracts it.
        values << p << zTransform(p) << std::sqrt(n) << signText(test->isSignOfStatisticNegative())
               << n;
    }
    return values;
}

QVector<QVariant> LiptaksTrendMethod::calculateMetaAnalysisTestDescriptiveValues()
{
    return { d_statistic, d_pValue };
}

void LiptaksTrendMethod::calculateStatistic()
{
    double sum = 0.0;
    double sumOfSampleSizes = 0.0;
    for (const QSharedPointer<BaseStatisticalTest> &test : d_baseStatisticalTests) {
        const double z = zTransform(test->pValue());
        const double n = test->sampleSize();
        const double term = std::sqrt(n) * z;
        // Deviates 2 and 1 with samples of 16 and 9 give terms 8 and 3. If the second test is
        // negative the sum is 5 instead of 11.
        if (test->isSignOfStatisticNegative())
            sum -= term;
        else
            sum += term;
        sumOfSampleSizes += n;
    }
    // The sizes are summed without signs, so the divisor is the same for any mix of directions: 5
    // / sqrt(25) = 1. Z may be negative, which shows the prevailing direction. No tests give 0 / 0
    // and thus NaN.
    d_statistic = sum / std::sqrt(sumOfSampleSizes);
}

void LiptaksTrendMethod::calculatedPValue()
{
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    d_pValue = twoSidedNormalPValue(d_statistic);
}
