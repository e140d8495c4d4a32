/*
 * Ranks the pooled values, splits the ranks by sample code and compares the rank sums of the
 * groups through H and the chi-squared upper tail. The constructor leaves the ranks, the tie sum
 * and the group count behind; regrouping needs only these and the current codes.
 * calculateStatistic reads the groups and must run before calculatePValue and the test
 * descriptives, which use the H and degrees of freedom it stores.
 */
#include "kruskalwallischisquared.h"

#include "distributions.h"
#include "mathdescriptives.h"
#include "ranktestfunctions.h"
#include "samplegrouping.h"

#include <QVarLengthArray>

#include <cmath>
#include <limits>

TestDescriptors KruskalWallisChiSquaredDescriptors::make()
{
    return RankTestFunctions::descriptors(QStringLiteral("Kruskal-Wallis chi-squared"));
}

template class DescribedStatisticalTest<KruskalWallisChiSquaredDescriptors>;

// The reference is bound to the object's own vector because a reference member must refer to
// something; this constructor has no caller's codes.
template<typename T>
KruskalWallisChiSquared<T>::KruskalWallisChiSquared()
    : d_sampleNumbers(d_ownSampleNumbers),
      d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN()),
      d_tieSum(0.0),
      d_numberOfSamples(0)
{
}

template<typename T>
KruskalWallisChiSquared<T>::KruskalWallisChiSquared(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN()),
      d_tieSum(0.0),
      d_numberOfSamples(0)
{
    // Ranking comes before grouping, since the groups are filled from d_values and must hold
    // ranks, not raw values. The tie sum depends on the values alone, so new codes leave it valid.
    d_tieSum = RankTestFunctions::rankKeepingNaN(values, d_values);
    d_numberOfSamples = SampleGrouping::numberOfGroups(sampleNumbers);
    createStructuredMeasurements();
}

template<typename T>
KruskalWallisChiSquared<T>::~KruskalWallisChiSquared()
{
}

template<typename T>
void KruskalWallisChiSquared<T>::_reset()
{
    createStructuredMeasurements();
}

template<typename T>
void KruskalWallisChiSquared<T>::calculateEffectSize()
{
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void KruskalWallisChiSquared<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void KruskalWallisChiSquared<T>::createStructuredMeasurements()
{
    SampleGrouping::group(d_values, d_sampleNumbers, d_numberOfSamples, d_structuredMeasurements);
}

template<typename T>
void KruskalWallisChiSquared<T>::calculateStatistic()
{
    d_sampleSize = d_values.size();
    double s = 0.0;
    for (const QVector<T> &group : d_structuredMeasurements) {
        const double rankSum = MathDescriptives::sum(group);
        // Ranks 1, 2 in one group and 3, 4 in the other give 9 / 2 + 49 / 2 = 29. A group without
        // items would divide by 0 here.
        s += rankSum * rankSum / double(group.size());
    }
    const double n = d_values.size();
    // N^3 - N as crank forms the tie sum of one block of N ties.
    const double allTied = static_cast<double>(static_cast<long double>(n) * n * n - n);
    // With s = 29 and n = 4 this is 12 / 20 * 29 - 15 = 2.4. The divisor is the tie correction: it
    // is 1 without ties and shrinks as ties grow, which raises H.
    double h = (12.0 / ((n + 1.0) * n) * s + (n + 1.0) * -3.0) / (1.0 - d_tieSum / (n * n * n - n));
    // The size check matters because N^3 - N is also 0 for N of 0 or 1, where a tie sum of 0 would
    // match without any tie. A NaN from a missing value fails both comparisons and stays NaN.
    if (n >= 2.0 && d_tieSum == allTied)
        h = std::numeric_limits<double>::quiet_NaN(); // a constant variable: 0/0, or noise over 0
    else if (h <= 0.0)
        h = 0.0; // equal mean ranks, below 0 by rounding
    d_statistic = h;
    d_degreesOfFreedom = d_structuredMeasurements.size() - 1;
}

template<typename T>
void KruskalWallisChiSquared<T>::calculatePValue()
{
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // Fewer than one degree of freedom gives NaN; H = +inf gives 0, the floor.
    d_pValue = floorPValue(Distributions::chiSquaredUpperTail(d_statistic, d_degreesOfFreedom));
}

template<typename T>
QVector<QVariant> KruskalWallisChiSquared<T>::calculateSamplesDescriptivesValues()
{
    return RankTestFunctions::rankSumDescriptiveValues(d_structuredMeasurements);
}

template<typename T>
QVector<QVariant> KruskalWallisChiSquared<T>::calculateTestDescriptivesValues()
{
    return { d_statistic, d_degreesOfFreedom, d_pValue };
}

// The member definitions are visible only here, so a further element type needs its own
// instantiation line or it will not link.
template class KruskalWallisChiSquared<double>;
