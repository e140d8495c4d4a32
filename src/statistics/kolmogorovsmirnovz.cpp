/*
 * Measures how far apart the distributions of two samples are by walking through both in sorted
 * order and tracking the largest gap between their cumulative shares. The values are first grouped
 * by sample number; calculateStatistic() sorts samples 0 and 1, finds the gap and scales it by the
 * sample sizes. calculatePValue() then sums a series at that scaled value, so it has to run
 * afterwards.
 */
#include "kolmogorovsmirnovz.h"

#include "mathdescriptives.h"
#include "samplegrouping.h"
#include "variancetestfunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

TestDescriptors KolmogorovsmirnovZDescriptors::make()
{
    // The samples are described as in the tests of equal variances; only the rows of the test
    // differ.
    TestDescriptors d = VarianceTestFunctions::descriptors(QStringLiteral("Kolmogorov-Smirnov Z"),
                                                           QStringLiteral("D"), 2);
    // The order has to match calculateTestDescriptivesValues(): the raw distance first, then the
    // scaled one held in d_statistic.
    d.testDescriptiveLabels = QStringList { QStringLiteral("D"),
                                            QStringLiteral("Kolmogorov-Smirnov Z"),
                                            QStringLiteral("Significance (2-tailed)") };
    return d;
}

template class DescribedStatisticalTest<KolmogorovsmirnovZDescriptors>;

template<typename T>
KolmogorovsmirnovZ<T>::KolmogorovsmirnovZ()
    : d_sampleNumbers(d_ownSampleNumbers),
      d_d(std::numeric_limits<double>::quiet_NaN())
{
}

template<typename T>
KolmogorovsmirnovZ<T>::KolmogorovsmirnovZ(const QVector<T> &values,
                                          QVector<unsigned int> &sampleNumbers)
    : d_sampleNumbers(sampleNumbers),
      d_values(values),
      d_d(std::numeric_limits<double>::quiet_NaN())
{
    createStructuredMeasurements();
}

template<typename T>
KolmogorovsmirnovZ<T>::~KolmogorovsmirnovZ()
{
}

template<typename T>
void KolmogorovsmirnovZ<T>::createStructuredMeasurements()
{
    SampleGrouping::group(d_values, d_sampleNumbers, SampleGrouping::numberOfGroups(d_sampleNumbers),
                          d_structuredMeasurements);
}

template<typename T>
void KolmogorovsmirnovZ<T>::_reset()
{
    createStructuredMeasurements();
}

template<typename T>
void KolmogorovsmirnovZ<T>::calculateStatistic()
{
    d_sampleSize = d_values.size();
    if (d_structuredMeasurements.size() < 2 || d_structuredMeasurements.at(0).isEmpty()
        || d_structuredMeasurements.at(1).isEmpty()) {
        // An empty sample has no distribution function.
        d_d = std::numeric_limits<double>::quiet_NaN();
        d_statistic = d_d;
        return;
    }
    // References, not copies: the sort below reorders the stored groups themselves. Their counts,
    // and their means and variances up to rounding, do not depend on the order.
    QVector<T> &group0 = d_structuredMeasurements[0];
    QVector<T> &group1 = d_structuredMeasurements[1];
    const auto isNaN = [](T x) { return std::isnan(x); };
    // Has to come before the sort, since a NaN breaks the ordering std::sort requires and has no
    // place in a distribution function.
    if (std::any_of(group0.cbegin(), group0.cend(), isNaN)
        || std::any_of(group1.cbegin(), group1.cend(), isNaN)) {
        d_d = std::numeric_limits<double>::quiet_NaN();
        d_statistic = d_d;
        return;
    }
    // Without NaN, < is the NaN-last order itself, and a strict weak one.
    std::sort(group0.begin(), group0.end());
    std::sort(group1.begin(), group1.end());
    const int n0 = group0.size();
    const int n1 = group1.size();
    const T *a = group0.constData();
    const T *b = group1.constData();
    // Each step passes every value equal to the smaller current one in both samples, so that a
    // block of ties moves both distribution functions before they are compared.
    double d = 0.0;
    int i = 0;
    int j = 0;
    // Stopping when one sample runs out loses nothing: its share is then 1, and the other can only
    // climb towards 1, so the gap cannot grow any more.
    while (i < n0 && j < n1) {
        const T x = std::min(a[i], b[j]);
        while (i < n0 && a[i] == x)
            ++i;
        while (j < n1 && b[j] == x)
            ++j;
        // For {1, 2, 2} and {2, 3} the gap is 1/3 after the value 1 and |1/2 - 1| = 1/2 after the
        // value 2, so D = 0.5. Passing the 2s of the first sample alone would have shown a false
        // gap of 2/3.
        const double distance = std::fabs(double(j) / n1 - double(i) / n0);
        if (distance > d)
            d = distance;
    }
    d_d = d;
    // For that example Z = sqrt(6 / 5) * 0.5 = 0.548. The conversion to double keeps the product
    // of the sizes from overflowing int.
    d_statistic = std::sqrt(double(n0) * n1 / (double(n0) + n1)) * d_d;
}

template<typename T>
void KolmogorovsmirnovZ<T>::calculatePValue()
{
    if (std::isnan(d_statistic)) {
        d_pValue = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const double lambda = d_statistic;
    double sum = 0.0;
    double factor = 2.0;
    double previous = 0.0;
    // Stays 1 if the series does not settle within 100 terms. That happens for lambda near 0: at 0
    // itself the terms alternate between 2 and -2 for ever.
    double p = 1.0;
    // Sums 2 exp(-2 k^2 lambda^2) with alternating signs until a term is negligible against the
    // previous one or the sum. At lambda = 1 the terms 0.27067, -0.00067 and 0.00000003 are
    // followed by one small enough to stop at k = 4, giving p = 0.27. For a very large lambda the
    // first term is already 0 and ends the loop at once.
    for (int k = 1; k <= 100; ++k) {
        const double term = factor * std::exp(-2.0 * k * k * lambda * lambda);
        sum += term;
        if (std::fabs(term) <= 1e-6 * previous || std::fabs(term) <= 1e-16 * sum) {
            p = sum;
            break;
        }
        factor = -factor;
        previous = std::fabs(term);
    }
    d_pValue = floorPValue(p);
}

template<typename T>
void KolmogorovsmirnovZ<T>::calculateEffectSize()
{
    d_effectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
void KolmogorovsmirnovZ<T>::calculateStandardErrorOfEffectSize()
{
    d_standardErrorOfEffectSize = std::numeric_limits<double>::quiet_NaN();
}

template<typename T>
QVector<QVariant> KolmogorovsmirnovZ<T>::calculateSamplesDescriptivesValues()
{
    // Count, mean and variance for exactly two samples; a missing one is described as empty, so
    // the row keeps its six values. Computed from the groups directly, without needing the
    // statistic.
    QVector<QVariant> values;
    values.reserve(6);
    for (int i = 0; i < 2; ++i) {
        const QVector<T> &group = SampleGrouping::groupOrEmpty(d_structuredMeasurements, i);
        const QPair<double, double> meanAndVariance = MathDescriptives::meanAndVariance(group);
        values << group.size() << meanAndVariance.first << meanAndVariance.second;
    }
    return values;
}

template<typename T>
QVector<QVariant> KolmogorovsmirnovZ<T>::calculateTestDescriptivesValues()
{
    return { d_d, d_statistic, d_pValue };
}

// Other value types need their own instantiation here, because the member definitions are not in
// the header.
template class KolmogorovsmirnovZ<double>;
