#ifndef LANCASTERSMETHOD_H
#define LANCASTERSMETHOD_H

#include "basemetaanalysistest.h"

// Lancaster's method: the sum of the chi-squared upper-tail quantiles of p_i with n_i degrees of
// freedom, tested against the chi-squared distribution with sum n_i degrees of freedom.
class LancastersMethod : public BaseMetaAnalysisTest
{
public:
    explicit LancastersMethod(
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
    double d_degreesOfFreedom;
};

#endif // LANCASTERSMETHOD_H
