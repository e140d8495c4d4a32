#ifndef BASESTATISTICALTEST_H
#define BASESTATISTICALTEST_H

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Abstract base of the statistical tests. The statistic, the p-value, the effect size and its
// standard error are computed on first request, in that order, and cached; reset() clears them
// and lets the test regroup its own values. The descriptors are static members of each test
// class; the base only refers to them.
class BaseStatisticalTest
{
public:
    enum EffectSizeTransformation {
        NoTransformation = 0,
        LogTransformation = 1,
        FisherZTransformation = 3
    };

    BaseStatisticalTest(const QString &nameOfStatisticalTest,
                        const QStringList &testDescriptiveLabels,
                        const QStringList &sampleDescriptiveLabels, const bool &rankedBased,
                        const QString &nameOfEffectSize,
                        const EffectSizeTransformation &effectSizeTransformation,
                        const bool &hasEffectSize, const QString &nameOfTransformedEffectSize,
                        const int &maximumNumberOfSamples, const int &minimumNumberOfItemsPerSample,
                        const int &minimumNumberOfSamples);
    virtual ~BaseStatisticalTest();

    const double &statistic();
    const double &pValue();
    const double &effectSize();
    const double &standardErrorOfEffectSize();
    double transformedEffectSize();
    double zTransformedPValue();
    double minusLog10TransformedPValue();
    double sampleSize() const;
    bool isSignOfStatisticNegative() const;
    void reset();

    QVector<QVariant> samplesDescriptiveValues();
    QVector<QVariant> testDescriptiveValues();
    QStringList sampleDescriptiveLabels(const QStringList &sampleLabels) const;
    const QStringList &testDescriptiveLabels() const;

    const QString &nameOfStatisticalTest() const;
    const QString &nameOfEffectSize() const;
    const QString &nameOfTransformedEffectSize() const;
    const EffectSizeTransformation &effectSizeTransformation() const;
    const bool &hasEffectSize() const;
    const bool &isRankedBased() const;
    int maximumNumberOfSamples() const;
    int minimumNumberOfItemsPerSample() const;
    int minimumNumberOfSamples() const;

    // Every calculatePValue() ends with this: NaN stays NaN, anything below the smallest normal
    // double (0 included) becomes that double, anything above 1 becomes 1. Public for callers
    // that form a test's p-value without the test object.
    static double floorPValue(double p);

protected:
    virtual void _reset() = 0;
    virtual QVector<QVariant> calculateSamplesDescriptivesValues() = 0;
    virtual void calculateStatistic() = 0;
    virtual void calculatePValue() = 0;
    virtual void calculateEffectSize() = 0;
    virtual void calculateStandardErrorOfEffectSize() = 0;
    virtual QVector<QVariant> calculateTestDescriptivesValues() = 0;


    double d_effectSize;

private:
    const EffectSizeTransformation &d_effectSizeTransformation;
    const bool &d_hasEffectSize;
    const QStringList &d_sampleDescriptiveLabels;
    const int &d_maximumNumberOfSamples;
    const int &d_minimumNumberOfItemsPerSample;
    const int &d_minimumNumberOfSamples;
    const QString &d_nameOfEffectSize;
    const QString &d_nameOfStatisticalTest;
    const QString &d_nameOfTransformedEffectSize;

protected:
    double d_pValue;

private:
    const bool &d_rankedBased;

protected:
    double d_sampleSize;
    double d_standardErrorOfEffectSize;
    double d_statistic;

private:
    const QStringList &d_testDescriptiveLabels;

    Q_DISABLE_COPY(BaseStatisticalTest)
};

#endif // BASESTATISTICALTEST_H
