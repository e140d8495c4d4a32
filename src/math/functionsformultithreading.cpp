/*
 * Divides index ranges among parallel jobs, as contiguous blocks or dealt out in turn, and builds
 * optionally shuffled index sequences; the functions keep no shared state.
 */
#include "functionsformultithreading.h"

#include <random>

namespace FunctionsForMultiThreading {

QList<QPair<int, int>> createIndexBlocksForMultiThreading(int n, int k)
{
    QList<QPair<int, int>> blocks;
    if (n <= 0 || k < 1)
        return blocks;
    const int q = n / k;
    const int r = n % k;
    // Fewer indexes than jobs: stopping at n blocks avoids handing out empty ones.
    if (q == 0) {
        blocks.reserve(n);
        for (int i = 0; i < n; ++i)
            blocks.append(qMakePair(i, i + 1));
        return blocks;
    }
    blocks.reserve(k);
    int first = 0;
    for (int b = 0; b < k; ++b) {
        // The first r blocks absorb the remainder, so the lengths add up to n: n = 10, k = 4 gives
        // [0,3), [3,6), [6,8), [8,10).
        const int length = b < r ? q + 1 : q;
        blocks.append(qMakePair(first, first + length));
        first += length;
    }
    return blocks;
}

QVector<QVector<int>> createIndexSchedulerForMultiThreading(int n, int k)
{
    QVector<QVector<int>> lists;
    if (k < 1)
        return lists;
    lists.resize(k);
    if (n > 0) {
        // An upper bound on any list's length, so the appends below need no reallocation.
        const int perList = n / k + 1;
        for (QVector<int> &list : lists)
            list.reserve(perList);
    }
    for (int i = 0; i < n; ++i)
        lists[i % k].append(i);
    return lists;
}

QVector<int> createSequenceOfIndexes(int countOrEnd, int start, int step, bool shuffle)
{
    QVector<int> sequence;
    if (step == 1) {
        if (countOrEnd <= 0)
            return sequence;
        sequence.reserve(countOrEnd);
        for (int i = 0; i < countOrEnd; ++i)
            sequence.append(start + i);
    } else {
        // A zero or negative step would not advance value towards the end.
        if (step < 1)
            return sequence;
        // 64-bit arithmetic so that a start near INT_MAX cannot overflow.
        for (long long value = start; value < countOrEnd; value += step)
            sequence.append(int(value));
    }
    if (shuffle && sequence.size() > 1) {
        std::random_device device("/dev/urandom");
        std::mt19937 engine(device());
        const int size = sequence.size();
        // Fisher-Yates: position p receives a uniform pick from p to the end, itself included; the
        // last element has no choice left.
        for (int p = 0; p < size - 1; ++p) {
            std::uniform_int_distribution<int> offsets(0, size - 1 - p);
            const int d = offsets(engine);
            if (d != 0)
                std::swap(sequence[p], sequence[p + d]);
        }
    }
    return sequence;
}

} // namespace FunctionsForMultiThreading
