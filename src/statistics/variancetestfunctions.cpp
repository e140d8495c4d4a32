/*
 * Supplies the steps of a test that compares variances by an analysis of variance on absolute
 * deviations. A caller turns each group into deviations from its centre with toAbsoluteDeviations,
 * keeps the largest result over the groups and hands both to oneWayAnovaF. That function picks a
 * scale at which the squares stay in range and leaves the sums to anovaF. A large F means that the
 * typical deviation differs between groups. Nothing is stored between calls.
 */
#include "variancetestfunctions.h"

#include "mathdescriptives.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace VarianceTestFunctions {

TestDescriptors descriptors(const QString &name, const QString &statisticLabel,
                            int maximumNumberOfSamples)
{
    TestDescriptors d;
    d.nameOfStatisticalTest = name;
    d.testDescriptiveLabels = QStringList { statisticLabel, QStringLiteral("Degree of freedom 1"),
                                            QStringLiteral("Degree of freedom 2"),
                                            QStringLiteral("Significance (2-tailed)") };
    d.sampleDescriptiveLabels = QStringList { QStringLiteral("Count"), QStringLiteral("Mean"),
                                              QStringLiteral("Variance") };
    d.rankedBased = false;
    d.nameOfEffectSize = QStringLiteral("NA");
    d.effectSizeTransformation = BaseStatisticalTest::NoTransformation;
    d.hasEffectSize = false;
    d.nameOfTransformedEffectSize = QStringLiteral("NA");
    d.maximumNumberOfSamples = maximumNumberOfSamples;
    d.minimumNumberOfItemsPerSample = 2;
    d.minimumNumberOfSamples = 2;
    return d;
}

double toAbsoluteDeviations(QVector<double> &group, double centre)
{
    double largest = 0.0;
    for (double &x : group) {
        x = std::fabs(x - centre);
        // False for NaN and infinity, which stay in the group but do not set the scale. For 1, 4
        // and infinity around 2 the group becomes 1, 2 and infinity, and 2 is returned.
        if (x <= std::numeric_limits<double>::max())
            largest = std::max(largest, x);
    }
    return largest;
}

namespace {

// The first pass collects group means and within-group squares, the second needs the grand mean
// and so comes after it. Groups {1, 3} and {5, 7} have means 2 and 6, within squares 4, between
// squares 16 and factor 2, so F is 8. Groups without inner spread give infinity, or NaN if their
// means agree as well. At least two groups are needed, as k - 1 is a divisor.
double anovaF(const QVector<QVector<double>> &groups, int numberOfValues)
{
    const int k = groups.size();
    const double n = numberOfValues;
    // Up to 16 group means fit on the stack; more go to the heap.
    QVarLengthArray<double, 16> meanDeviations(k);
    double withinSquares = 0.0;
    double total = 0.0;
    for (int i = 0; i < k; ++i) {
        const QVector<double> &group = groups.at(i);
        const double sum = MathDescriptives::sum(group);
        const double meanDeviation = sum / group.size();
        meanDeviations[i] = meanDeviation;
        double groupSquares = 0.0;
        for (const double z : group)
            groupSquares += (z - meanDeviation) * (z - meanDeviation);
        withinSquares += groupSquares;
        total += sum;
    }
    // The mean of all values, so larger groups weigh more than in a mean of group means.
    const double grandMean = total / n;
    double betweenSquares = 0.0;
    for (int i = 0; i < k; ++i) {
        const double difference = meanDeviations[i] - grandMean;
        betweenSquares += groups.at(i).size() * difference * difference;
    }
    // Converted before dividing: 10 values in 3 groups give 7/2 = 3.5, where integer division
    // would give 3.
    const double factor = double(numberOfValues - k) / double(k - 1);
    return factor * (betweenSquares / withinSquares);
}

} // namespace

double oneWayAnovaF(const QVector<QVector<double>> &groups, int numberOfValues, double largest)
{
    // Squaring values near 1e200 would overflow and near 1e-200 would vanish. A common factor
    // cancels between the two sums of squares, so F needs no scaling back.
    const int exponent = MathDescriptives::farScaleExponent(largest);
    if (exponent == 0)
        return anovaF(groups, numberOfValues);
    // The scaled values go into copies; the caller's groups stay as they are.
    QVector<QVector<double>> scaled;
    scaled.reserve(groups.size());
    for (const QVector<double> &group : groups)
        scaled.append(MathDescriptives::dividedByPowerOfTwo(group, exponent));
    return anovaF(scaled, numberOfValues);
}

QVector<QVariant> countMeanAndVarianceValues(
    const QVector<QVector<double>> &groups,
    const QVector<QPair<double, double>> &meanAndVariancePerGroup)
{
    QVector<QVariant> values;
    values.reserve(3 * groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        const QPair<double, double> &meanAndVariance = meanAndVariancePerGroup.at(i);
        // Only the size is read from groups, so they may already hold deviations; mean and
        // variance describe the original data only if they were taken before that replacement.
        values << groups.at(i).size() << meanAndVariance.first << meanAndVariance.second;
    }
    return values;
}

} // namespace VarianceTestFunctions
