/*
 * Declares a meta-analysis whose result depends on nothing but the tests' p-values and their
 * number; sample sizes are displayed but carry no weight. The class adds no data members, so the
 * overrides leave their results in inherited ones.
 */
#ifndef FISHERSMETHOD_H
#define FISHERSMETHOD_H

#include "basemetaanalysistest.h"

// Fisher's method: X = 2 sum -ln(p_i / 2) with 2k degrees of freedom.
class FishersMethod : public BaseMetaAnalysisTest
{
public:
    explicit FishersMethod(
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
    // Sets d_statistic, which calculatedPValue() then reads.
    void calculateStatistic() override;
    void calculatedPValue() override;
};

#endif // FISHERSMETHOD_H
