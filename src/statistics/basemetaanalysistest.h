#ifndef BASEMETAANALYSISTEST_H
#define BASEMETAANALYSISTEST_H

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class BaseStatisticalTest;

// Combines the tests of one variable, one per item subset, into one statistic and p-value.
// Holds a reference to the caller's vector of tests: the caller keeps it alive and in place.
// Both results are computed on request, statistic first, and cached until reset().
class BaseMetaAnalysisTest
{
public:
    virtual ~BaseMetaAnalysisTest();

    virtual QStringList baseStatisticalTestDescriptiveLabels(
        const QStringList &itemSubsetLabels) const = 0;
    virtual QStringList metaAnalysisTestDescriptiveLabels() const = 0;

    const double &statistic();
    const double &pValue();
    // Leaves the tests alone: the caller resets them first when their data changed.
    void reset();

    QVector<QVariant> baseStatisticalTestDescriptiveValues();
    QVector<QVariant> metaAnalysisTestDescriptiveValues();

    double zTransformedPValue();
    double minusLog10TransformedPValue();

    bool isSignOfStatisticNegative() const;
    const QString &nameOfMetaAnalysisTest() const;

protected:
    BaseMetaAnalysisTest(const QString &nameOfMetaAnalysisTest,
        const QVector<QSharedPointer<BaseStatisticalTest>> &baseStatisticalTests);

    virtual void _reset() = 0;
    virtual QVector<QVariant> calculateBaseStatisticalTestDescriptiveValues() = 0;
    virtual QVector<QVariant> calculateMetaAnalysisTestDescriptiveValues() = 0;
    virtual void calculateStatistic() = 0;
    virtual void calculatedPValue() = 0;

    // Each label followed by a blank and the item subset in double quotes, one block per subset.
    static QStringList qualifiedLabels(
        const QStringList &labels, const QStringList &itemSubsetLabels);
    static QString qualifiedLabel(const QString &label, const QString &itemSubsetLabel);

    // The test's p-value as a non-negative normal deviate, sqrt(2) erfc^-1(p); p = 1 gives -0.0.
    static double zTransform(double p);
    static double twoSidedNormalPValue(double z);
    static double chiSquaredUpperTail(double x, double degreesOfFreedom);
    static double chiSquaredUpperTailQuantile(double p, double degreesOfFreedom);
    // The 97.5% quantile of the standard normal distribution.
    static double normalQuantile975();
    static QVariant signText(bool negative);

    // Shared by the two inverse-variance methods, whose labels come from the tests themselves.
    static QStringList inverseVarianceTestLabels(
        const QVector<QSharedPointer<BaseStatisticalTest>> &tests,
        const QStringList &itemSubsetLabels);
    static QVector<QVariant> inverseVarianceTestValues(
        const QVector<QSharedPointer<BaseStatisticalTest>> &tests);
    static QStringList inverseVarianceSummaryLabels(
        const QVector<QSharedPointer<BaseStatisticalTest>> &tests);
    static QVector<QVariant> inverseVarianceSummaryValues(
        const QVector<QSharedPointer<BaseStatisticalTest>> &tests, double heterogeneityStatistic,
        double pooledEffectSize, double standardErrorOfPooledEffectSize, double z, double pValue);
    // Q as reported and used: 0 for fewer than two tests, never below 0 through cancellation.
    static double heterogeneity(double q, int numberOfTests);

    const QVector<QSharedPointer<BaseStatisticalTest>> &d_baseStatisticalTests;
    const QString &d_nameOfMetaAnalysisTest;
    double d_pValue;
    double d_statistic;
};

#endif // BASEMETAANALYSISTEST_H
