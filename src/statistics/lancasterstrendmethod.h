/*
 * Declares a combination of test results in which opposite effects offset each other.
 * calculatedPValue reads the statistic and the degrees of freedom that calculateStatistic leaves
 * behind, so it must run second.
 */
#ifndef LANCASTERSTRENDMETHOD_H
#define LANCASTERSTRENDMETHOD_H

#include "basemetaanalysistest.h"

// Lancaster's method with each quantile signed by its test's statistic, X = |sum s_i x_i|.
class LancastersTrendMethod : public BaseMetaAnalysisTest
{
public:
    explicit LancastersTrendMethod(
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
    void calculateStatistic() override;
    void calculatedPValue() override;

private:
    // Sum of the sample sizes over the tests, whatever their signs; NaN from construction or a
    // reset until calculateStatistic has run.
    double d_degreesOfFreedom;
};

#endif // LANCASTERSTRENDMETHOD_H
