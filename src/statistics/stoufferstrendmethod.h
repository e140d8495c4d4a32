/*
 * Pools the p-values of a set of tests into one signed Z, so that tests pointing in opposite
 * directions weaken each other instead of adding up.
 */
#ifndef STOUFFERSTRENDMETHOD_H
#define STOUFFERSTRENDMETHOD_H

#include "basemetaanalysistest.h"

// Stouffer's method with each deviate signed by its test's statistic.
class StouffersTrendMethod : public BaseMetaAnalysisTest
{
public:
    explicit StouffersTrendMethod(
        const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests);

    QStringList baseStatisticalTestDescriptiveLabels(
        const QStringList &itemSubsetLabels) const override;
    QStringList metaAnalysisTestDescriptiveLabels() const override;

    static const QString d_nameOfMetaAnalysisTest;
    // Has one label more than the unsigned method, for the sign; the order must stay that of
    // calculateBaseStatisticalTestDescriptiveValues.
    static const QStringList d_baseStatisticalTestDescriptiveLabels;
    static const QStringList d_metaAnalysisTestDescriptiveLabels;

protected:
    // Nothing to clear, as the class stores no results outside the inherited fields.
    void _reset() override;
    QVector<QVariant> calculateBaseStatisticalTestDescriptiveValues() override;
    QVector<QVariant> calculateMetaAnalysisTestDescriptiveValues() override;
    void calculateStatistic() override;
    void calculatedPValue() override;
};

#endif // STOUFFERSTRENDMETHOD_H
