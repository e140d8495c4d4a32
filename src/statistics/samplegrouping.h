#ifndef SAMPLEGROUPING_H
#define SAMPLEGROUPING_H

#include <QVector>

#include <algorithm>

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

// Makes numberOfGroups groups and appends value i to the group of sample number i, in value
// order. The groups keep their storage (QVector::clear() keeps the capacity), so a regrouping
// after a permutation allocates nothing. A value without a sample number, or whose number has no
// group, is left out.
inline void group(const QVector<double> &values, const QVector<unsigned int> &sampleNumbers,
                  int numberOfGroups, QVector<QVector<double>> &groups)
{
    groups.resize(numberOfGroups);
    for (QVector<double> &g : groups)
        g.clear();
    const int n = std::min(values.size(), sampleNumbers.size());
    const double *v = values.constData();
    const unsigned int *s = sampleNumbers.constData();
    const unsigned int k = static_cast<unsigned int>(numberOfGroups);
    for (int i = 0; i < n; ++i) {
        if (s[i] < k)
            groups[static_cast<int>(s[i])].append(v[i]);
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
