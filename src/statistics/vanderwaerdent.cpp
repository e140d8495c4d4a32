/*
 * Replaces values by ranks and ranks by normal scores once, at construction, then tests whether
 * the groups' mean scores differ. The sample numbers are read through a reference, so a reset
 * after they change only has to deal the same scores into groups again. calculateStatistic works
 * on those groups and must run before calculatePValue, which also sets the degrees of freedom. The
 * sample table is built from the ranks, not the scores.
 */
#include "vanderwaerdent.h"

#include "distributions.h"
#include "mathdescriptives.h"
#include "ranktestfunctions.h"
#include "samplegrouping.h"

#include <QVarLengthArray>

#include <cmath>
#include <limits>

TestDescriptors VanDerWaerdenTDescriptors::make()
{
    return RankTestFunctions::descriptors(QStringLiteral("van der Waerden T"));
}

template class DescribedStatisticalTest<VanDerWaerdenTDescriptors>;

// The reference member needs a target, so it is bound to the object's own empty vector.
template<typename T>
VanDerWaerdenT<T>::VanDerWaerdenT()
    : d_sampleNumbers(d_ownSampleNumbers),
      d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN()),
      d_tieSum(0.0),
      d_numberOfSamples(0)
{
}

template<typename T>
VanDerWaerdenT<T>::VanDerWaerdenT(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_degreesOfFreedom(std::numeric_limits<double>::quiet_NaN()),
      d_tieSum(0.0),
      d_numberOfSamples(0)
{
    // The initialiser copied the raw values; from here on d_values holds their ranks.
    d_tieSum = RankTestFunctions::rankKeepingNaN(values, d_values);
    // Counted once: a reset regroups into this many samples without counting again.
    d_numberOfSamples = SampleGrouping::numberOfGroups(sampleNumbers);
    // The ranks never change, so neither do the scores: computing them here once gives the
    // same values as at every grouping, without N quantiles per permutation.
    const double n = d_values.size();
    d_scores.resize(d_values.size());
    // Dividing by n + 1 keeps the largest rank below 1, where the quantile would be infinite. Four
    // untied values give 0.2, 0.4, 0.6 and 0.8, hence scores of about -0.84, -0.25, 0.25 and 0.84.
    for (int i = 0; i < d_values.size(); ++i)
        d_scores[i] = Distributions::normalQuantile(d_values.at(i) / (n + 1.0));
    createStructuredMeasurements();
}

template<typename T>
VanDerWaerdenT<T>::~VanDerWaerdenT()
{
}

template<typename T>
void VanDerWaerdenT<T>::_reset()
{
    createStructuredMeasurements();
}

template<typename T>
void VanDerWaerdenT<T>::calculateEffectSize()
{
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void VanDerWaerdenT<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void VanDerWaerdenT<T>::createStructuredMeasurements()
{
    SampleGrouping::group(d_scores, d_sampleNumbers, d_numberOfSamples, d_structuredMeasurements);
}

// No grand mean is subtracted, because the scores of untied ranks lie symmetrically about 0. With
// the four scores -0.84, -0.25 | 0.25, 0.84 in two groups, a is about 1.55, the variance 0.515 and
// b 1.20, so the statistic is about 2.33. If every score is 0 the quotient is 0/0, and the NaN
// carries on to the p-value.
template<typename T>
void VanDerWaerdenT<T>::calculateStatistic()
{
    d_sampleSize = d_values.size();
    double a = 0.0;
    double b = 0.0;
    for (const QVector<T> &group : d_structuredMeasurements) {
        a += MathDescriptives::sumOfSquaredValues(group);
        const double m = MathDescriptives::mean(group);
        b += group.size() * m * m;
    }
    const double variance = a / (d_values.size() - 1.0);
    d_statistic = b / variance;
}

template<typename T>
void VanDerWaerdenT<T>::calculatePValue()
{
    // Set before the early return, so the test table shows the degrees of freedom even when the
    // p-value is NaN.
    d_degreesOfFreedom = d_numberOfSamples - 1;
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // Only the upper tail counts: group means further from 0, in either direction, make the
    // statistic larger.
    d_pValue = floorPValue(Distributions::chiSquaredUpperTail(d_statistic, d_degreesOfFreedom));
}

template<typename T>
QVector<QVariant> VanDerWaerdenT<T>::calculateSamplesDescriptivesValues()
{
    // Count, mean rank and rank sum of each sample's ranks, as the labels say and as
    // Kruskal-Wallis reports them; only the tables read these.
    QVector<QVector<T>> rankGroups;
    // Grouped into a local, so that d_structuredMeasurements keeps the scores the statistic needs.
    SampleGrouping::group(d_values, d_sampleNumbers, d_numberOfSamples, rankGroups);
    return RankTestFunctions::rankSumDescriptiveValues(rankGroups);
}

template<typename T>
QVector<QVariant> VanDerWaerdenT<T>::calculateTestDescriptivesValues()
{
    return { d_statistic, d_degreesOfFreedom, d_pValue };
}

// The member bodies are visible only in this source file, so another element type needs its own
// instantiation here.
template class VanDerWaerdenT<double>;
