#ifndef FUNCTIONSFORMULTITHREADING_H
#define FUNCTIONSFORMULTITHREADING_H

#include <QList>
#include <QPair>
#include <QVector>

// Cutting work into jobs for the global thread pool, and preparing a matrix for concurrent
// writes. k is the number of jobs, normally QThreadPool::globalInstance()->maxThreadCount().
namespace FunctionsForMultiThreading {

// Contiguous half-open blocks [first, second) covering 0..n-1: k blocks, the longer ones first,
// or n one-index blocks when n < k. Empty for n <= 0 or k < 1.
QList<QPair<int, int>> createIndexBlocksForMultiThreading(int n, int k);

// k lists; index i goes to list i mod k, so every list is ascending and takes indexes from the
// whole range. Empty (no lists at all) for k < 1.
QVector<QVector<int>> createIndexSchedulerForMultiThreading(int n, int k);

// With step 1, countOrEnd is a count: start, start+1, ..., start+countOrEnd-1. With any other
// step, countOrEnd is an exclusive end: start, start+step, ... below it. A step below 1 (other
// than the count form) gives an empty sequence. With shuffle the sequence is permuted uniformly
// by a freshly seeded mt19937.
QVector<int> createSequenceOfIndexes(
    int countOrEnd, int start = 0, int step = 1, bool shuffle = false);

// Makes the outer vector and every row unshared, so that jobs can write disjoint elements
// through non-const access without any container being copied meanwhile. The caller must not
// copy the matrix until the jobs have finished.
template <typename T> QVector<QVector<T>> &detachMatrix(QVector<QVector<T>> &matrix)
{
    matrix.detach();
    for (QVector<T> &row : matrix)
        row.detach();
    if (!matrix.isDetached())
        matrix.detach();
    return matrix;
}

} // namespace FunctionsForMultiThreading

#endif // FUNCTIONSFORMULTITHREADING_H
