#ifndef SAMPLEGROUPING_H
#define SAMPLEGROUPING_H

#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <cstddef>

// Grouping of a test's own values by the caller's sample numbers. The sample numbers are read
// through const access only: several tests, possibly in several threads, share one vector, and
// a non-const access would detach it from the caller.
namespace SampleGrouping {

// The largest sample number, compared as unsigned, plus one; 0 for no sample numbers.
inline int numberOfGroups(const QVector<unsigned int> &sampleNumbers)
{
    if (sampleNumbers.isEmpty())
        return 0;
    const unsigned int *begin = sampleNumbers.constData();
    return static_cast<int>(*std::max_element(begin, begin + sampleNumbers.size()) + 1u);
}

// Makes numberOfGroups groups and puts value i into the group of sample number i, in value
// order. The groups keep their storage (a QVector that shrinks keeps its capacity), so a
// regrouping after a permutation allocates nothing. A value without a sample number, or whose number has no
// group, is left out.
inline void group(const QVector<double> &values, const QVector<unsigned int> &sampleNumbers,
                  int numberOfGroups, QVector<QVector<double>> &groups)
{
    groups.resize(numberOfGroups);
    const int n = std::min(values.size(), sampleNumbers.size());
    const double *v = values.constData();
    const unsigned int *s = sampleNumbers.constData();
    const unsigned int k = static_cast<unsigned int>(numberOfGroups);
    // Count first, then write through raw pointers: cheaper than one append per value.
    QVarLengthArray<int, 16> sizes(numberOfGroups);
    std::fill(sizes.begin(), sizes.end(), 0);
    if (numberOfGroups == 2) {
        int ones = 0;
        int zeros = 0;
        for (int i = 0; i < n; ++i) {
            ones += s[i] == 1u;
            zeros += s[i] == 0u;
        }
        sizes[0] = zeros;
        sizes[1] = ones;
    } else {
        // Bin k collects the values without a group; a select, not a branch, picks the bin.
        QVarLengthArray<int, 17> counts(numberOfGroups + 1);
        std::fill(counts.begin(), counts.end(), 0);
        for (int i = 0; i < n; ++i)
            ++counts[static_cast<int>(s[i] < k ? s[i] : k)];
        std::copy(counts.begin(), counts.begin() + numberOfGroups, sizes.begin());
    }
    if (numberOfGroups == 2) {
        // Branch-free for the two-sample tests, whose codes are random after a permutation:
        // the value goes to both cursors and only its own group's cursor moves. The spare slot
        // at the end of each group takes the last write that no cursor keeps.
        groups[0].reserve(sizes[0] + 1);
        groups[1].reserve(sizes[1] + 1);
        groups[0].resize(sizes[0]);
        groups[1].resize(sizes[1]);
        double *out0 = groups[0].data();
        double *out1 = groups[1].data();
        for (int i = 0; i < n; ++i) {
            const double x = v[i];
            const unsigned int code = s[i];
            *out0 = x;
            *out1 = x;
            // Code 0 moves cursor 0 and code 1 cursor 1, by arithmetic, not by a branch that
            // random codes would mispredict.
            const std::size_t isZero = ((code | (0u - code)) >> 31) ^ 1u;
            const std::size_t isOne = (((code ^ 1u) | (0u - (code ^ 1u))) >> 31) ^ 1u;
            out0 += isZero;
            out1 += isOne;
        }
        return;
    }
    QVarLengthArray<double *, 17> out(numberOfGroups + 1);
    for (int g = 0; g < numberOfGroups; ++g) {
        QVector<double> &target = groups[g];
        target.resize(sizes[g]);
        out[g] = target.data();
    }
    double discarded = 0.0;
    out[numberOfGroups] = &discarded;
    for (int i = 0; i < n; ++i) {
        const int bin = static_cast<int>(s[i] < k ? s[i] : k);
        *out[bin] = v[i];
        out[bin] += bin != numberOfGroups;
    }
}

// Group i, or an empty group when the grouping did not make it.
inline const QVector<double> &groupOrEmpty(const QVector<QVector<double>> &groups, int i)
{
    static const QVector<double> empty;
    return (i >= 0 && i < groups.size()) ? groups.at(i) : empty;
}

} // namespace SampleGrouping

#endif // SAMPLEGROUPING_H
