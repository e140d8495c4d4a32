/*
 * Plans, relabels and evaluates the rounds of a permutation test with free functions that keep no
 * state; the caller owns the codes, the pairs and the random generator. planPermutations settles
 * the number of rounds and which item subsets are enumerated. A round then gets its labelling
 * either from an advance function, which steps to the next one, or from a redrawn function, which
 * draws one at random. The sorted p-values of each round yield one threshold,
 * multivariateThreshold reduces these to a single value, and the cell functions turn results into
 * table text.
 */
#include "multivariatepermutationtestfunctions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace MultivariatePermutationTestFunctions {

// Two NaN count as equivalent, because a NaN on the left gives false whatever stands on the right.
// With the plain < a NaN would be equivalent to every number, which breaks the ordering that
// sorting algorithms require.
bool nanLastLess(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

void sortNanLast(QVector<double> &values)
{
    // The NaN go behind the numbers first, so that the sort compares with the plain <, which
    // the compiler inlines; the numbers come out in the same order.
    double *begin = values.begin();
    // The partition may shuffle the numbers among themselves, which does no harm as they are
    // sorted next; the NaN behind numbersEnd are left as they are.
    double *numbersEnd
        = std::partition(begin, values.end(), [](double v) { return !std::isnan(v); });
    std::sort(begin, numbersEnd);
}

int allowedFalseDiscoveries(int falseDiscoveryRate, int k)
{
    // The product in 64 bits: k reaches the number of variables and f may be 100.
    const long long product = static_cast<long long>(falseDiscoveryRate) * k;
    // For example, a rate of 10 and k = 25 give 250 / 100 = 2.5, so 2 false discoveries.
    return static_cast<int>(std::trunc(static_cast<double>(product) / 100.0));
}

// Looks for the first k whose permuted p-value at index allowed does not exceed the k-th observed
// one. With a rate of 50, observed 0.01, 0.02, 0.5 and permuted 0.015, 0.03, 0.2: k = 1 compares
// 0.015 with 0.01 and goes on, k = 2 compares 0.03 with 0.02 and goes on, k = 3 still allows 1 and
// compares 0.03 with 0.5, so 0.03 is returned.
double roundThreshold(const QVector<double> &sortedObserved, const QVector<double> &sortedPermuted,
                      int falseDiscoveryRate)
{
    const int m = std::min(sortedObserved.size(), sortedPermuted.size());
    if (m == 0)
        return std::numeric_limits<double>::quiet_NaN();
    const double largest = sortedPermuted[m - 1];
    for (int k = 1; k <= m; ++k) {
        const int allowed = allowedFalseDiscoveries(falseDiscoveryRate, k);
        // Keeps the index below inside the vector: a rate of 100 allows m false discoveries at k =
        // m, one past the last element.
        if (allowed >= m)
            return largest;
        const double candidate = sortedPermuted[allowed];
        if (candidate > sortedObserved[k - 1])
            continue;
        // A k at which the allowance has just risen is passed over, even if its candidate fits;
        // the next k with the same allowance tests the same candidate against a later observed
        // value. At a rate of 50 this skips k = 2, where the allowance goes from 0 to 1.
        if (k > 1 && allowedFalseDiscoveries(falseDiscoveryRate, k - 1) < allowed)
            continue;
        return candidate;
    }
    return largest;
}

// The vector is taken by value, so sorting leaves the caller's order alone. NaN thresholds sort
// last and so count as the largest ones.
double multivariateThreshold(QVector<double> roundThresholds, int confidenceLevel)
{
    sortNanLast(roundThresholds);
    const int n = roundThresholds.size();
    if (n == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (n == 1)
        return roundThresholds[0];
    // Position of the quantile between the sorted thresholds: 5 rounds at a confidence level of 90
    // give h = 0.1 * 4 = 0.4, so the result lies 0.4 of the way from the first to the second.
    const double h = (100.0 - confidenceLevel) / 100.0 * (n - 1);
    double integral = 0.0;
    const double fraction = std::modf(h, &integral);
    const int i = std::clamp(static_cast<int>(integral), 0, n - 1);
    // A confidence level of 0 puts h on the last element, which has no successor to interpolate
    // with.
    if (i >= n - 1)
        return roundThresholds[n - 1];
    const double difference = roundThresholds[i + 1] - roundThresholds[i];
    return static_cast<double>(static_cast<long double>(roundThresholds[i])
                               + static_cast<long double>(fraction) * difference);
}

// Equal codes are not told apart, so each distinct labelling comes up once per cycle: 0 0 1, 0 1
// 0, 1 0 0, then 0 0 1 again.
void advanceArrangement(QVector<unsigned int> &codes)
{
    // std::next_permutation already turns the last arrangement into the first.
    std::next_permutation(codes.begin(), codes.end());
}

// Reordering a pair's pointers is what changes the labels, since the item at position j receives
// code j. The pointers must stay valid, so the vector they point into may not be resized or
// reallocated while the pairs are in use.
void writePairCodes(const QVector<QVector<unsigned int *> > &pairs)
{
    for (const QVector<unsigned int *> &pair : pairs)
        for (int j = 0; j < pair.size(); ++j)
            *pair[j] = static_cast<unsigned int>(j);
}

void advancePairCounter(QVector<QVector<unsigned int *> > &pairs)
{
    // next_permutation returns false when a pair wraps to its first order, which carries to the
    // next pair. Two pairs of two items run through (0,0), (1,0), (0,1), (1,1) and return to
    // (0,0), where 1 marks a swapped pair.
    for (QVector<unsigned int *> &pair : pairs) {
        // Addresses into one vector in item order: std::less gives the item order.
        if (std::next_permutation(pair.begin(), pair.end(), std::less<unsigned int *>()))
            break;
    }
    writePairCodes(pairs);
}

void redrawnShuffle(QVector<unsigned int> &codes, const QVector<unsigned int> &observedCodes,
                    double numberOfPossiblePermutations, std::mt19937 &generator)
{
    shuffle(codes, generator);
    while (numberOfPossiblePermutations > 1.0 && codes == observedCodes)
        shuffle(codes, generator);
}

void redrawnPairShuffle(QVector<QVector<unsigned int *> > &pairs,
                        const QVector<unsigned int> &liveCodes,
                        const QVector<unsigned int> &observedCodes,
                        double numberOfPossiblePermutations, std::mt19937 &generator)
{
    // The condition reads the codes that writePairCodes has just written, so liveCodes must be the
    // very vector the pairs point into; a copy would not change between draws. A single pair may
    // keep its observed order, as only the labelling as a whole is compared.
    do {
        for (QVector<unsigned int *> &pair : pairs)
            shuffle(pair, generator);
        writePairCodes(pairs);
    } while (numberOfPossiblePermutations > 1.0 && liveCodes == observedCodes);
}

PermutationPlan planPermutations(const QStringList &itemSubsetIdentifiers,
                                 const QVector<double> &numbersOfPossiblePermutations,
                                 int requestedNumberOfPermutations, bool withItemSubsets)
{
    PermutationPlan plan;
    plan.numberOfPermutations = requestedNumberOfPermutations;
    const int numberOfItemSubsets = numbersOfPossiblePermutations.size();
    QVector<bool> lowered(numberOfItemSubsets, false);
    // Each subset is compared with the number already lowered by those before it. Requesting 1000
    // with possible numbers 70 and 20 lowers to 70, then to 20, and only the second subset is
    // enumerated. In the order 20, 70 the second lowers nothing and is drawn at random.
    for (int s = 0; s < numberOfItemSubsets; ++s) {
        const double possible = numbersOfPossiblePermutations.at(s);
        // A count too large for a double may come as NaN (∞/∞): it lowers nothing and is drawn.
        if (!(static_cast<double>(plan.numberOfPermutations) >= possible))
            continue;
        const QString prefix = withItemSubsets
            ? QStringLiteral("for item subset \"") + itemSubsetIdentifiers.value(s)
                + QStringLiteral("\": ")
            : QString();
        const QString possibleText = QString::number(possible, 'g', 6);
        plan.warnings.append(prefix + QStringLiteral("possible number of permutations (")
                             + possibleText
                             + QStringLiteral(") is smaller than the requested number of "
                                              "permutations (")
                             + QString::number(plan.numberOfPermutations) + QStringLiteral(")"));
        plan.warnings.append(QStringLiteral("setting number of permutations to ") + possibleText);
        // Not above the current number, itself an int, so the rounding cannot overflow.
        plan.numberOfPermutations = static_cast<int>(std::llround(possible));
        lowered[s] = true;
    }
    plan.exhaustivePermutation = QVector<bool>(numberOfItemSubsets, false);
    // This needs a second pass because the final number is known only after all subsets have been
    // seen. Testing lowered first also keeps NaN and infinite counts away from llround, which has
    // no defined result for them.
    for (int s = 0; s < numberOfItemSubsets; ++s)
        plan.exhaustivePermutation[s] = lowered.at(s)
            && std::llround(numbersOfPossiblePermutations.at(s)) == plan.numberOfPermutations;
    return plan;
}

QString permutationPValueCell(int numberOfSmallerPermutedPValues, int numberOfPermutations)
{
    // The cast prevents an integer division, which would turn 3 of 1000 into 0. As it stands, 3 of
    // 1000 gives "0.003" and 0 of 1000 gives "<0.001".
    const double p = static_cast<double>(numberOfSmallerPermutedPValues) / numberOfPermutations;
    if (p == 0.0)
        return QStringLiteral("<") + QString::number(1.0 / numberOfPermutations, 'g', 6);
    return QString::number(p, 'g', 6);
}

QString rejectionCell(double observedPValue, double threshold)
{
    return observedPValue <= threshold ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace MultivariatePermutationTestFunctions
