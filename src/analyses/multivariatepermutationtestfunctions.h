#ifndef MULTIVARIATEPERMUTATIONTESTFUNCTIONS_H
#define MULTIVARIATEPERMUTATIONTESTFUNCTIONS_H

#include <QString>
#include <QStringList>
#include <QVector>

#include <random>

// The rules of the multivariate permutation test, apart from the engine's working state, so that
// each can be checked on its own: the order of p-values, the false-discovery scan of one round,
// the quantile over the rounds, the three ways of relabelling an item subset and the two cells.
namespace MultivariatePermutationTestFunctions {

// A strict weak order with every NaN after every number; p-values and thresholds may hold NaN.
bool nanLastLess(double a, double b);
void sortNanLast(QVector<double> &values);

// Number of false discoveries allowed among k rejections, ⌊f·k/100⌋.
int allowedFalseDiscoveries(int falseDiscoveryRate, int k);

// The threshold of one round from the observed (o) and permuted (q) p-values, both ascending
// and of one length. Comparisons with NaN are false, so NaN never stops the scan. NaN for m = 0.
double roundThreshold(const QVector<double> &sortedObserved, const QVector<double> &sortedPermuted,
                      int falseDiscoveryRate);

// Type-7 quantile of the round thresholds at (100 − confidenceLevel)/100; NaN for none.
double multivariateThreshold(QVector<double> roundThresholds, int confidenceLevel);

// Next lexicographic arrangement of the codes, wrapping from descending to ascending.
void advanceArrangement(QVector<unsigned int> &codes);

// Writes the codes 0, 1, … through each pair's pointers, in pointer order.
void writePairCodes(const QVector<QVector<unsigned int *> > &pairs);

// Moves the pairs on like the digits of a counter, first pair fastest; each pair steps through
// the lexicographic orders of its pointers (item order) with wrap-around. Then writes the codes.
void advancePairCounter(QVector<QVector<unsigned int *> > &pairs);

// Fisher–Yates: for i from 0 to n−2, j uniform in 0..n−1−i, exchange i and i+j unless j = 0.
template <typename T>
void shuffle(QVector<T> &values, std::mt19937 &generator)
{
    const int n = values.size();
    for (int i = 0; i + 1 < n; ++i) {
        std::uniform_int_distribution<long> distribution(0, n - 1 - i);
        const long j = distribution(generator);
        if (j != 0)
            std::swap(values[i], values[i + int(j)]);
    }
}

// Shuffles the codes again while they equal the observed ones; only while another labelling
// exists (possible > 1), so the loop always ends.
void redrawnShuffle(QVector<unsigned int> &codes, const QVector<unsigned int> &observedCodes,
                    double numberOfPossiblePermutations, std::mt19937 &generator);

// Shuffles every pair's pointers in pair order and writes the codes through them; draws all
// pairs again while the whole live code vector equals the observed one (possible > 1).
void redrawnPairShuffle(QVector<QVector<unsigned int *> > &pairs,
                        const QVector<unsigned int> &liveCodes,
                        const QVector<unsigned int> &observedCodes,
                        double numberOfPossiblePermutations, std::mt19937 &generator);

// The number of rounds and, per item subset, whether its rounds enumerate every labelling.
struct PermutationPlan
{
    int numberOfPermutations = 0;
    QVector<bool> exhaustivePermutation;
    // The warnings, in the order they are logged.
    QStringList warnings;
};

// Lowers the requested number to a running minimum over the subsets' possible numbers, with two
// warnings per lowering subset (prefixed by the identifier when item subsets are in use), rounded
// to the nearest integer since the possible number is a double. A subset is enumerated only when
// its possible number is the final one: a later subset that lowers the number further would
// leave it a lexicographic prefix of its labellings, which is no sample of the null distribution.
PermutationPlan planPermutations(const QStringList &itemSubsetIdentifiers,
                                 const QVector<double> &numbersOfPossiblePermutations,
                                 int requestedNumberOfPermutations, bool withItemSubsets);

// "Permutation p-value": count/N, or "<" 1/N for a count of 0; "nan" when N is 0.
QString permutationPValueCell(int numberOfSmallerPermutedPValues, int numberOfPermutations);

// "MVP reject H0 …": "true" when observed ≤ threshold, "false" otherwise and with NaN.
QString rejectionCell(double observedPValue, double threshold);

} // namespace MultivariatePermutationTestFunctions

#endif // MULTIVARIATEPERMUTATIONTESTFUNCTIONS_H
