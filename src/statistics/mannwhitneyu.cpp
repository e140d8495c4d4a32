/*
 * Compares two samples through the ranks of their pooled values and derives U, a tie-corrected Z,
 * a p-value and an effect size. Ranks and tie sum are fixed at construction and can be shared with
 * further objects that differ only in their codes. calculateStatistic normally sums doubled ranks
 * as integers and leaves the groups alone; they are built on demand for the descriptives or when a
 * value is NaN. It must run first, since the p-value, effect size and standard error use the Z and
 * sample sizes it stores.
 */
#include "mannwhitneyu.h"

#include "distributions.h"
#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "vectoroperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

TestDescriptors MannWhitneyUDescriptors::make()
{
    TestDescriptors d;
    d.nameOfStatisticalTest = QStringLiteral("Mann-Whitney U");
    // calculateTestDescriptivesValues must return its values in this order.
    d.testDescriptiveLabels = QStringList {
        QStringLiteral("Point-biserial R"),
        QStringLiteral("Fisher's point-biserial R to Z"),
        QStringLiteral("Standard error Fisher's point-biserial R to Z"),
        QStringLiteral("Area under the curve (AUC)"),
        QStringLiteral("Z"),
        QStringLiteral("Mann-Whitney U"),
        QStringLiteral("Significance (2-tailed)")
    };
    d.sampleDescriptiveLabels = QStringList { QStringLiteral("Count"), QStringLiteral("Mean rank"),
                                              QStringLiteral("Sum of ranks") };
    d.rankedBased = true;
    d.nameOfEffectSize = QStringLiteral("Fisher's z' transformation");
    d.effectSizeTransformation = BaseStatisticalTest::FisherZTransformation;
    d.hasEffectSize = true;
    d.nameOfTransformedEffectSize = QStringLiteral("Fisher's z' transformation");
    d.maximumNumberOfSamples = 2;
    d.minimumNumberOfItemsPerSample = 2;
    d.minimumNumberOfSamples = 2;
    return d;
}

template class DescribedStatisticalTest<MannWhitneyUDescriptors>;

template<typename T>
MannWhitneyU<T>::MannWhitneyU()
    : d_sampleNumbers(d_ownSampleNumbers),
      d_nA(0.0),
      d_nB(0.0),
      d_z(std::numeric_limits<double>::quiet_NaN()),
      d_r(std::numeric_limits<double>::quiet_NaN()),
      d_tieSum(0.0),
      d_groupsAreCurrent(false),
      d_hasNaN(false)
{
}

template<typename T>
MannWhitneyU<T>::MannWhitneyU(const QVector<T> &values, QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_nA(0.0),
      d_nB(0.0),
      d_z(std::numeric_limits<double>::quiet_NaN()),
      d_r(std::numeric_limits<double>::quiet_NaN()),
      d_tieSum(0.0),
      d_groupsAreCurrent(false),
      d_hasNaN(false)
{
    // crank detaches the copy before it writes, so the caller's values stay as they are. It
    // puts NaN last; a NaN keeps no rank, so that it makes its sample's rank sum NaN.
    d_tieSum = VectorOperations::crank(d_values);
    // NaN is looked for in the caller's values, because d_values already holds ranks at this
    // point.
    for (int i = 0; i < values.size(); ++i) {
        if (std::isnan(values.at(i))) {
            d_values[i] = std::numeric_limits<T>::quiet_NaN();
            d_hasNaN = true;
        }
    }
    // A NaN cannot be converted to an integer, so the doubled ranks exist only without one. Tied
    // values share a mean rank that may end in .5, such as 2.5, which doubles to 5.
    if (!d_hasNaN) {
        d_doubledRanks.resize(d_values.size());
        for (int i = 0; i < d_values.size(); ++i)
            d_doubledRanks[i] = static_cast<qint32>(2.0 * d_values.at(i));
    }
    createStructuredMeasurements();
}

// Takes over the ranks, the tie sum and the NaN flag, none of which depend on the codes, and so
// avoids ranking again. The new codes must be in the same order as the values that were ranked.
// Groups are not built until they are needed.
template<typename T>
MannWhitneyU<T>::MannWhitneyU(const MannWhitneyU &ranked, QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(ranked.d_values),
      d_nA(0.0),
      d_nB(0.0),
      d_z(std::numeric_limits<double>::quiet_NaN()),
      d_r(std::numeric_limits<double>::quiet_NaN()),
      d_tieSum(ranked.d_tieSum),
      d_doubledRanks(ranked.d_doubledRanks),
      d_groupsAreCurrent(false),
      d_hasNaN(ranked.d_hasNaN)
{
}

template<typename T>
MannWhitneyU<T>::~MannWhitneyU()
{
}

template<typename T>
void MannWhitneyU<T>::createStructuredMeasurements()
{
    SampleGrouping::group(d_values, d_sampleNumbers, 2, d_structuredMeasurements);
    d_groupsAreCurrent = true;
}

template<typename T>
void MannWhitneyU<T>::_reset()
{
    // The statistic reads the ranks and codes directly; the groups are rebuilt only when the
    // descriptive values ask for them, so a permutation round costs one pass over the codes.
    d_groupsAreCurrent = false;
}

// Rebuilds the groups at most once after a reset. Codes changed without a reset go unnoticed here,
// as the flag still says the groups are current.
template<typename T>
const QVector<QVector<T>> &MannWhitneyU<T>::structuredMeasurements()
{
    if (!d_groupsAreCurrent)
        createStructuredMeasurements();
    return d_structuredMeasurements;
}

template<typename T>
void MannWhitneyU<T>::calculateStatistic()
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    double rankSum0 = notANumber;
    double rankSum1 = notANumber;
    int n0 = 0;
    int n1 = 0;
    if (d_hasNaN) {
        // A NaN rank has to reach its sample's sum, so this path adds up the groups. The second
        // call does not rebuild them, and group0 therefore stays valid.
        const QVector<T> &group0 = SampleGrouping::groupOrEmpty(structuredMeasurements(), 0);
        const QVector<T> &group1 = SampleGrouping::groupOrEmpty(structuredMeasurements(), 1);
        n0 = group0.size();
        n1 = group1.size();
        rankSum0 = MathDescriptives::sum(group0);
        rankSum1 = MathDescriptives::sum(group1);
    } else {
        // Twice every rank is an integer, so both rank sums come exactly out of one branch-free
        // pass in integers, and equal the extended-precision sums of the groups bit for bit.
        const int count = std::min(d_doubledRanks.size(), d_sampleNumbers.size());
        const qint32 *doubled = d_doubledRanks.constData();
        const unsigned int *codes = d_sampleNumbers.constData();
        // 64 bits are needed: the doubled ranks of 100000 values add up to about 10^10, beyond a
        // 32-bit integer.
        qint64 sum0 = 0;
        qint64 sum1 = 0;
        // Ranks 1, 2.5, 2.5, 4 with codes 0, 0, 1, 1 are read as 2, 5, 5, 8 and give 7 and 13,
        // hence rank sums 3.5 and 6.5. A code other than 0 or 1 adds to neither sample.
        for (int i = 0; i < count; ++i) {
            const bool inSample0 = codes[i] == 0u;
            const bool inSample1 = codes[i] == 1u;
            sum0 += inSample0 ? doubled[i] : 0;
            sum1 += inSample1 ? doubled[i] : 0;
            n0 += inSample0;
            n1 += inSample1;
        }
        // An empty sample keeps NaN as its rank sum instead of 0, which makes the statistic NaN
        // below.
        if (n0 > 0)
            rankSum0 = static_cast<double>(sum0) * 0.5;
        if (n1 > 0)
            rankSum1 = static_cast<double>(sum1) * 0.5;
    }
    // A is the smaller sample, sample 1 on equal sizes.
    const bool aIsSample0 = n0 < n1;
    d_nA = aIsSample0 ? n0 : n1;
    d_nB = aIsSample0 ? n1 : n0;
    const double rankSumA = aIsSample0 ? rankSum0 : rankSum1;
    const double rankSumB = aIsSample0 ? rankSum1 : rankSum0;
    d_sampleSize = d_values.size();
    const double n = d_sampleSize;
    if (std::isnan(rankSumA) || std::isnan(rankSumB)) {
        d_statistic = notANumber;
    } else {
        // Continuing the example, sample 1 is A with rank sum 6.5, so uA = 4 + 3 - 6.5 = 0.5. uB
        // takes B's rank sum as the total 10 less 6.5 and gives 3.5. The two add up to nA * nB =
        // 4, and U is the smaller, 0.5.
        const double uA = d_nA * d_nB + d_nA * (d_nA + 1.0) / 2.0 - rankSumA;
        const double uB = d_nA * d_nB + d_nB * (d_nB + 1.0) / 2.0 - (n * (n + 1.0) / 2.0 - rankSumA);
        d_statistic = uB < uA ? uB : uA;
    }
    // Z belongs with the statistic: the effect size needs it, and may be asked for before the
    // p-value.
    const double variance = d_nA * d_nB * (d_nA + d_nB + 1.0) / 12.0
            - d_nA * d_nB * d_tieSum / (12.0 * (d_nA + d_nB) * (d_nA + d_nB - 1.0));
    // The tie sum 6 of the example lowers the variance from 1.667 to 1.5, and Z is (0.5 - 2) /
    // sqrt(1.5), about -1.22. If all values are tied the variance is 0 and Z is undefined. The
    // negated comparison also catches a NaN variance.
    if (std::isnan(d_statistic) || !(variance > 0.0))
        d_z = std::numeric_limits<double>::quiet_NaN();
    else
        d_z = (d_statistic - d_nA * d_nB / 2.0) / std::sqrt(variance);
}

template<typename T>
void MannWhitneyU<T>::calculatePValue()
{
    d_pValue = floorPValue(Distributions::normalTwoSidedPValue(d_z));
}

template<typename T>
void MannWhitneyU<T>::calculateEffectSize()
{
    // The absolute value drops the sign of Z, so the effect size tells strength and not direction.
    // |Z| = 1.22 with N = 4 gives r of about 0.61.
    d_r = std::fabs(d_z) / std::sqrt(d_sampleSize);
    // At r = 1 the formula would divide by 0, so the largest finite double stands in for infinity.
    // A NaN r fails the comparison and passes through the logarithm as NaN.
    if (d_r == 1.0)
        d_effectSize = std::numeric_limits<double>::max();
    else
        d_effectSize = 0.5 * std::log((1.0 + d_r) / (1.0 - d_r));
}

template<typename T>
void MannWhitneyU<T>::calculateStandardErrorOfEffectSize()
{
    // Needs more than three items in all: three give infinity and fewer give NaN. The descriptors'
    // minimum of two per sample gives at least four, where the result is 1.
    d_standardErrorOfEffectSize = 1.0 / std::sqrt(d_nA + d_nB - 3.0);
}

template<typename T>
QVector<QVariant> MannWhitneyU<T>::calculateSamplesDescriptivesValues()
{
    QVector<QVariant> values;
    values.reserve(6);
    for (int i = 0; i < 2; ++i) {
        const QVector<T> &group = SampleGrouping::groupOrEmpty(structuredMeasurements(), i);
        const double n = group.size();
        const double rankSum = MathDescriptives::sum(group);
        // Count, mean rank and rank sum, in the order of the sample labels. An empty sample
        // divides by 0 for its mean rank.
        values << n << rankSum / n << rankSum;
    }
    return values;
}

template<typename T>
QVector<QVariant> MannWhitneyU<T>::calculateTestDescriptivesValues()
{
    // These references stay valid together, because the first call makes the groups current and
    // the second only returns them.
    const QVector<T> &group0 = SampleGrouping::groupOrEmpty(structuredMeasurements(), 0);
    const QVector<T> &group1 = SampleGrouping::groupOrEmpty(structuredMeasurements(), 1);
    const double n0 = group0.size();
    const double n1 = group1.size();
    const double rankSum0 = MathDescriptives::sum(group0);
    const double area = (n0 * n1 + n0 * (n0 + 1.0) / 2.0 - rankSum0) / (d_nA * d_nB) - 0.5;
    return { d_r, d_effectSize, d_standardErrorOfEffectSize, area, d_z, d_statistic, d_pValue };
}

template class MannWhitneyU<double>;
