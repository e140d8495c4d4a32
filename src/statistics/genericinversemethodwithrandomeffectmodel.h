/*
 * Declares a pooling that widens the standard error when the tests disagree by more than chance,
 * and evens out their weights. Its members mix results of the two passes of calculateStatistic(),
 * so they cannot all be combined with each other.
 */
#ifndef GENERICINVERSEMETHODWITHRANDOMEFFECTMODEL_H
#define GENERICINVERSEMETHODWITHRANDOMEFFECTMODEL_H

#include "basemetaanalysistest.h"

// Inverse-variance pooling with the between-subset variance tau^2 of DerSimonian and Laird added to
// every test's variance.
class GenericInverseMethodWithRandomEffectModel : public BaseMetaAnalysisTest
{
public:
    explicit GenericInverseMethodWithRandomEffectModel(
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
    // Ends up holding the sum of the random-effect weights.
    double d_sumOfWeights;
    // Fixed weights only; the second pass leaves it alone.
    double d_sumOfSquaredWeights;
    double d_sumOfWeightedEffectSizes;
    double d_sumOfWeightedSquaredEffectSizes;
    double d_pooledEffectSize;
    // Q under the fixed weights; it cannot be recovered from the final sums.
    double d_heterogeneityStatistic;
    double d_standardErrorOfPooledEffectSize;
};

#endif // GENERICINVERSEMETHODWITHRANDOMEFFECTMODEL_H
