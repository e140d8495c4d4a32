/*
 * Declares a pooling that treats all tests as measuring one common effect, so differences between
 * them do not widen the standard error. The sums are members, not locals, because the summary row
 * derives Q from them after the statistic has been computed.
 */
#ifndef GENERICINVERSEMETHODWITHFIXEDEFFECTMODEL_H
#define GENERICINVERSEMETHODWITHFIXEDEFFECTMODEL_H

#include "basemetaanalysistest.h"

// Inverse-variance pooling of the tests' effect sizes with the weights 1 / SE^2.
class GenericInverseMethodWithFixedEffectModel : public BaseMetaAnalysisTest
{
public:
    explicit GenericInverseMethodWithFixedEffectModel(
        const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests);

    QStringList baseStatisticalTestDescriptiveLabels(
        const QStringList &itemSubsetLabels) const override;
    QStringList metaAnalysisTestDescriptiveLabels() const override;

    static const QString d_nameOfMetaAnalysisTest;

protected:
    void _reset() override;
    QVector<QVariant> calculateBaseStatisticalTestDescriptiveValues() override;
    QVector<QVariant> calculateMetaAnalysisTestDescriptiveValues() override;
    void calculateStatistic() override;
    void calculatedPValue() override;

private:
    // The inverse of its square root is the standard error of the pooled effect.
    double d_sumOfWeights;
    double d_sumOfWeightedEffectSizes;
    // Serves Q alone; the pooled effect and the p-value do not depend on it.
    double d_sumOfWeightedSquaredEffectSizes;
    double d_pooledEffectSize;
    double d_standardErrorOfPooledEffectSize;
};

#endif // GENERICINVERSEMETHODWITHFIXEDEFFECTMODEL_H
