/*
 * Supplies the descriptors, the permutation null and the guarded results that both distance tests
 * use. For a p-value, y is shuffled again and again, the distance correlation of x with each
 * shuffle is collected, and a smooth density over those values is integrated from the observed
 * correlation up to 1. Cases without an answer come back as an empty vector or NaN, which the
 * callers pass on.
 */
#include "distancetestfunctions.h"

#include "distributions.h"
#include "statfunctions.h"

#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace {

// Same length and every element equal; a NaN equals nothing.
bool sameOrder(const QVector<double> &a, const QVector<double> &b)
{
    if (a.size() != b.size())
        return false;
    const double *x = a.constData();
    const double *y = b.constData();
    for (int i = 0; i < a.size(); ++i) {
        if (!(x[i] == y[i]))
            return false;
    }
    return true;
}

// Tells whether a shuffle can differ from y under sameOrder(). {5, 5, 6} can and {5, 5, 5} cannot;
// a NaN is enough by itself, because it never compares equal even to itself.
bool hasPermutationNull(const QVector<double> &y)
{
    if (y.size() < 2)
        return false;
    const double *values = y.constData();
    for (int i = 0; i < y.size(); ++i) {
        if (std::isnan(values[i]) || values[i] != values[0])
            return true;
    }
    return false;
}

// Fisher-Yates: at each position k but the last, j is drawn from 0 to the number of positions
// after k, and the elements at k and k + j change places unless j is 0.
void shuffle(QVector<double> &values, std::mt19937 &generator)
{
    double *data = values.data();
    const int n = values.size();
    // With four values the draws are from 0 to 3, 0 to 2 and 0 to 1; the last position has nothing
    // left to swap with.
    for (int k = 0; k + 1 < n; ++k) {
        std::uniform_int_distribution<int> distribution(0, n - 1 - k);
        const int j = distribution(generator);
        if (j != 0)
            std::swap(data[k], data[k + j]);
    }
}

} // namespace

namespace DistanceTestFunctions {

TestDescriptors descriptors(const QString &name, const QStringList &testDescriptiveLabels)
{
    TestDescriptors d;
    d.nameOfStatisticalTest = name;
    d.testDescriptiveLabels = testDescriptiveLabels;
    d.sampleDescriptiveLabels = QStringList { QStringLiteral("Count") };
    d.rankedBased = false;
    d.effectSizeTransformation = BaseStatisticalTest::NoTransformation;
    d.hasEffectSize = false;
    // The paired values count as one sample, of at least two pairs.
    d.maximumNumberOfSamples = 1;
    d.minimumNumberOfItemsPerSample = 2;
    d.minimumNumberOfSamples = 1;
    return d;
}

QVector<double> permutationValues(const QVector<double> &x, const QVector<double> &y,
    int numberOfPermutations, std::optional<quint32> seed)
{
    QVector<double> values;
    // This check also keeps the redraw loop below finite: with a constant y every shuffle would
    // equal y and be drawn again forever.
    if (numberOfPermutations < 1 || !hasPermutationNull(y))
        return values;
    values.reserve(numberOfPermutations);

    if (!seed) {
        std::random_device device;
        seed = static_cast<quint32>(device());
    }
    // The standard fixes the sequence of mt19937 but not how uniform_int_distribution uses it, so
    // one seed may give other shuffles with another standard library.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(*seed));
    // Each permutation shuffles the previous order further.
    QVector<double> permuted = y;
    // A QVector copy shares its elements until it is written to. y has to keep its order, as each
    // shuffle is compared with it.
    permuted.detach();
    for (int permutation = 0; permutation < numberOfPermutations; ++permutation) {
        do {
            shuffle(permuted, generator);
        } while (sameOrder(permuted, y));
        values.append(FastDistanceCorrelation::fastDistanceCorrelation(x, permuted, false));
    }
    return values;
}

double permutationPValue(const QVector<double> &x, const QVector<double> &y,
    double observedCorrelation, int numberOfPermutations, std::optional<quint32> seed)
{
    if (std::isnan(observedCorrelation))
        return std::numeric_limits<double>::quiet_NaN();
    const QVector<double> values = permutationValues(x, y, numberOfPermutations, seed);
    if (values.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    const auto density = [&values](const double &t) {
        return StatFunctions::gaussianKernelDensityEstimator(t, values, 0.01);
    };
    // The smoothing lets p fall between multiples of 1 / numberOfPermutations. An observed
    // correlation of 1 leaves an interval of no width, hence the floor the callers apply.
    return StatFunctions::qromb(density, observedCorrelation, 1.0, 1e-5);
}

double correlationOf(const FastDistanceCorrelation::ScaledDistanceMoments &moments)
{
    const double r = moments.distanceCorrelation();
    // A NaN fails the comparison and is returned as it is; std::min(1.0, r) would turn it into 1.
    return r > 1.0 ? 1.0 : r;
}

double statisticOf(int n, const FastDistanceCorrelation::ScaledDistanceMoments &moments)
{
    const QVector<double> unscaled = moments.unscaledMoments();
    // Ten pairs with a squared covariance of 0.3 give 3. Empty moments yield the NaN default, and
    // a product that overflows to infinity becomes NaN below.
    const double statistic = n * unscaled.value(0, std::numeric_limits<double>::quiet_NaN());
    return std::isfinite(statistic) ? statistic : std::numeric_limits<double>::quiet_NaN();
}

} // namespace DistanceTestFunctions
