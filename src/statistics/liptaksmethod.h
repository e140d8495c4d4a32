/*
 * Declares a weighted combination of p-values into one normal deviate. calculateStatistic must
 * precede calculatedPValue and the overall descriptives, which read the stored result.
 */
#ifndef LIPTAKSMETHOD_H
#define LIPTAKSMETHOD_H

#include "basemetaanalysistest.h"

// Liptak's method: Stouffer's deviates weighted by sqrt(n_i), Z = sum sqrt(n_i) z_i / sqrt(sum
// n_i).
class LiptaksMethod : public BaseMetaAnalysisTest
{
public:
    explicit LiptaksMethod(
        const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests);

    QStringList baseStatisticalTestDescriptiveLabels(
        const QStringList &itemSubsetLabels) const override;
    QStringList metaAnalysisTestDescriptiveLabels() const override;

    static const QString d_nameOfMetaAnalysisTest;
    static const QStringList d_baseStatisticalTestDescriptiveLabels;
    static const QStringList d_metaAnalysisTestDescriptiveLabels;

protected:
    // Has nothing to clear: this class adds no fields, and the sums used for Z are local to
    // calculateStatistic.
    void _reset() override;
    QVector<QVariant> calculateBaseStatisticalTestDescriptiveValues() override;
    QVector<QVariant> calculateMetaAnalysisTestDescriptiveValues() override;
    void calculateStatistic() override;
    void calculatedPValue() override;
};

#endif // LIPTAKSMETHOD_H
