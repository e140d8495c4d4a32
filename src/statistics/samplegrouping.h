#ifndef SAMPLEGROUPING_H
#define SAMPLEGROUPING_H

#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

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

// The two-group split of the last sample numbers that this thread grouped by: every variable
// of a comparison, and of each of its permutation rounds, is grouped by the same numbers, and
// gathering by index has no chain of cursor updates between the values.
struct TwoGroupOrder
{
    std::vector<unsigned int> sampleNumbers;
    // The indexes of group 0, then those of group 1, each ascending.
    std::vector<int> indexes;
    int zeros = 0;
    int ones = 0;
};

inline const TwoGroupOrder &twoGroupOrderOf(const unsigned int *s, int n)
{
    thread_local TwoGroupOrder order;
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(unsigned int);
    if (order.sampleNumbers.size() == static_cast<std::size_t>(n)
        && (n == 0 || std::memcmp(order.sampleNumbers.data(), s, bytes) == 0))
        return order;
    order.sampleNumbers.assign(s, s + n);
    int zeros = 0;
    int ones = 0;
    for (int i = 0; i < n; ++i) {
        zeros += s[i] == 0u;
        ones += s[i] == 1u;
    }
    // A spare slot behind each group takes the writes that no cursor keeps.
    order.indexes.assign(static_cast<std::size_t>(zeros + ones + 2), 0);
    int *out0 = order.indexes.data();
    int *out1 = out0 + zeros + 1;
    for (int i = 0; i < n; ++i) {
        const unsigned int code = s[i];
        *out0 = i;
        *out1 = i;
        out0 += code == 0u;
        out1 += code == 1u;
    }
    // Close the gap of group 0's spare slot.
    std::copy(order.indexes.begin() + zeros + 1, order.indexes.begin() + zeros + 1 + ones,
              order.indexes.begin() + zeros);
    order.zeros = zeros;
    order.ones = ones;
    return order;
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
    if (numberOfGroups == 2) {
        const TwoGroupOrder &order = twoGroupOrderOf(s, n);
        groups[0].resize(order.zeros);
        groups[1].resize(order.ones);
        const int *index = order.indexes.data();
        double *out0 = groups[0].data();
        for (int i = 0; i < order.zeros; ++i)
            out0[i] = v[index[i]];
        index += order.zeros;
        double *out1 = groups[1].data();
        for (int i = 0; i < order.ones; ++i)
            out1[i] = v[index[i]];
        return;
    }
    const unsigned int k = static_cast<unsigned int>(numberOfGroups);
    // Count first, then write through raw pointers: cheaper than one append per value.
    QVarLengthArray<int, 16> sizes(numberOfGroups);
    std::fill(sizes.begin(), sizes.end(), 0);
    {
        // Bin k collects the values without a group; a select, not a branch, picks the bin.
        QVarLengthArray<int, 17> counts(numberOfGroups + 1);
        std::fill(counts.begin(), counts.end(), 0);
        for (int i = 0; i < n; ++i)
            ++counts[static_cast<int>(s[i] < k ? s[i] : k)];
        std::copy(counts.begin(), counts.begin() + numberOfGroups, sizes.begin());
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
