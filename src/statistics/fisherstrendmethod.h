/*
 * Declares a signed combination of p-values in which only tests that point the same way build up a
 * large statistic. It keeps no state of its own: the overrides work on the inherited list of tests
 * and store into inherited members.
 */
#ifndef FISHERSTRENDMETHOD_H
#define FISHERSTRENDMETHOD_H

#include "basemetaanalysistest.h"

// Fisher's method with each term signed by its test's statistic: X = 2 |sum s_i (-ln(p_i / 2))|.
class FishersTrendMethod : public BaseMetaAnalysisTest
{
public:
    explicit FishersTrendMethod(
        const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests);

    QStringList baseStatisticalTestDescriptiveLabels(
        const QStringList &itemSubsetLabels) const override;
    QStringList metaAnalysisTestDescriptiveLabels() const override;

    static const QString d_nameOfMetaAnalysisTest;
    static const QStringList d_baseStatisticalTestDescriptiveLabels;
    static const QStringList d_metaAnalysisTestDescriptiveLabels;

protected:
    void _reset() override;
    QVector<QVariant> calculateBaseStatisticalTestDescriptiveValues() override;
    QVector<QVariant> calculateMetaAnalysisTestDescriptiveValues() override;
    // Has to run before calculatedPValue(). Swapping the sign of every test leaves the result
    // unchanged.
    void calculateStatistic() override;
    void calculatedPValue() override;
};

#endif // FISHERSTRENDMETHOD_H
