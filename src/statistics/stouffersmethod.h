/*
 * Pools the p-values of a set of tests, held by shared pointers, into one unsigned Z by overriding
 * the calculation steps of BaseMetaAnalysisTest.
 */
#ifndef STOUFFERSMETHOD_H
#define STOUFFERSMETHOD_H

#include "basemetaanalysistest.h"

// Stouffer's method: Z = sum z_i / sqrt(k), with z_i the normal deviate of the test's p-value.
class StouffersMethod : public BaseMetaAnalysisTest
{
public:
    explicit StouffersMethod(
        const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests);

    QStringList baseStatisticalTestDescriptiveLabels(
        const QStringList &itemSubsetLabels) const override;
    QStringList metaAnalysisTestDescriptiveLabels() const override;

    static const QString d_nameOfMetaAnalysisTest;
    static const QStringList d_baseStatisticalTestDescriptiveLabels;
    static const QStringList d_metaAnalysisTestDescriptiveLabels;

protected:
    // Clears nothing: the class adds no data members of its own, and calculateStatistic asks the
    // tests for their p-values each time.
    void _reset() override;
    QVector<QVariant> calculateBaseStatisticalTestDescriptiveValues() override;
    QVector<QVariant> calculateMetaAnalysisTestDescriptiveValues() override;
    void calculateStatistic() override;
    // Depends on d_statistic, so it is valid only after calculateStatistic.
    void calculatedPValue() override;
};

#endif // STOUFFERSMETHOD_H
