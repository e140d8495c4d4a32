/*
 * Declares a weighted combination of p-values in which the direction of each test counts. The
 * p-value is derived from the stored Z, so calculateStatistic has to run before it.
 */
#ifndef LIPTAKSTRENDMETHOD_H
#define LIPTAKSTRENDMETHOD_H

#include "basemetaanalysistest.h"

// Liptak's method with each deviate signed by its test's statistic.
class LiptaksTrendMethod : public BaseMetaAnalysisTest
{
public:
    explicit LiptaksTrendMethod(
        const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests);

    QStringList baseStatisticalTestDescriptiveLabels(
        const QStringList &itemSubsetLabels) const override;
    QStringList metaAnalysisTestDescriptiveLabels() const override;

    static const QString d_nameOfMetaAnalysisTest;
    static const QStringList d_baseStatisticalTestDescriptiveLabels;
    static const QStringList d_metaAnalysisTestDescriptiveLabels;

protected:
    // Empty because the class holds no state of its own between runs; Z and the p-value are
    // inherited members.
    void _reset() override;
    QVector<QVariant> calculateBaseStatisticalTestDescriptiveValues() override;
    QVector<QVariant> calculateMetaAnalysisTestDescriptiveValues() override;
    void calculateStatistic() override;
    void calculatedPValue() override;
};

#endif // LIPTAKSTRENDMETHOD_H
