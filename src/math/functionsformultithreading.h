#ifndef FUNCTIONSFORMULTITHREADING_H
#define FUNCTIONSFORMULTITHREADING_H

#include <QList>
#include <QPair>
#include <QVector>

#include <atomic>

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

// The handshake of a hand-off to pool tasks in a form a thread sanitizer sees: Qt's pool, its
// futures and its locks wait on futexes in uninstrumented code. The caller opens it once it has
// written everything the tasks read, their closures included, and before it starts them; each
// task enters first, through a reference in the closure handed to Qt, and leaves after its last
// access to the caller's data; the caller collects after waiting.
class TaskHandOff
{
public:
    TaskHandOff() = default;
    TaskHandOff(const TaskHandOff &) = delete;
    TaskHandOff &operator=(const TaskHandOff &) = delete;

    void open()
    {
        d_clock.store(0, std::memory_order_release);
    }
    void enter() const
    {
        d_clock.load(std::memory_order_acquire);
    }
    void leave()
    {
        d_clock.fetch_add(1, std::memory_order_release);
    }
    void collect() const
    {
        d_clock.load(std::memory_order_acquire);
    }

private:
    std::atomic<unsigned> d_clock;
};

} // namespace FunctionsForMultiThreading

#endif // FUNCTIONSFORMULTITHREADING_H
