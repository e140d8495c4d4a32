#ifndef FUNCTIONSFORMULTITHREADING_H
#define FUNCTIONSFORMULTITHREADING_H

#include <QFuture>
#include <QList>
#include <QPair>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent/qtconcurrentrunbase.h>
#include <QtConcurrent/qtconcurrentstoredfunctioncall.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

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

// Pool tasks started with a handshake a thread sanitizer sees: Qt's pool, its futures and its
// locks wait on futexes in uninstrumented code. run() starts a task as QtConcurrent::run does,
// after a release that covers what the caller wrote, the task object and its closure included;
// the task acquires before it reads its closure and releases after its last access, and the
// caller collects after waiting for the futures, which the hand-off must outlive. One atomic
// operation each, in any build.
class TaskHandOff
{
public:
    TaskHandOff() = default;
    TaskHandOff(const TaskHandOff &) = delete;
    TaskHandOff &operator=(const TaskHandOff &) = delete;

    template <typename Functor>
    QFuture<void> run(Functor functor, QThreadPool *pool = QThreadPool::globalInstance())
    {
        auto *stored = storedTask(std::move(functor));
        s_startClock.fetch_add(1, std::memory_order_release);
        return stored->start(pool);
    }
    // As run(), but on a free pool thread only: when none is free, the task runs in the calling
    // thread before this returns. Nothing waiting for the future runs the task itself.
    template <typename Functor>
    QFuture<void> tryRun(Functor functor, QThreadPool *pool = QThreadPool::globalInstance())
    {
        auto *stored = storedTask(std::move(functor));
        stored->setThreadPool(pool);
        stored->reportStarted();
        const QFuture<void> future = stored->future();
        s_startClock.fetch_add(1, std::memory_order_release);
        if (!pool->tryStart(stored)) {
            stored->run();
            delete stored;
        }
        return future;
    }
    void collect() const
    {
        d_clock.load(std::memory_order_acquire);
    }

private:
    // Qt's own task type around the functor, filled before the start clock releases it.
    template <typename Functor>
    auto *storedTask(Functor functor)
    {
        auto task = [this, functor = std::move(functor)]() {
            s_startClock.load(std::memory_order_acquire);
            functor();
            d_clock.fetch_add(1, std::memory_order_release);
        };
        return new QtConcurrent::StoredFunctorCall0<void, decltype(task)>(std::move(task));
    }

    // Shared by all hand-offs: a task cannot reach its own before it has acquired.
    inline static std::atomic<unsigned> s_startClock { 0 };
    std::atomic<unsigned> d_clock { 0 };
};

// A computation's word that it is done, through a lock a thread sanitizer sees: the waiter can
// give up after a time and read what the computation wrote once waitFor has returned true.
class DoneLatch
{
public:
    void release()
    {
        const std::lock_guard<std::mutex> locker(d_mutex);
        d_done = true;
        d_condition.notify_all();
    }
    bool waitFor(int msecs)
    {
        std::unique_lock<std::mutex> locker(d_mutex);
        return d_condition.wait_for(
            locker, std::chrono::milliseconds(msecs), [this] { return d_done; });
    }

private:
    std::mutex d_mutex;
    std::condition_variable d_condition;
    bool d_done = false;
};

} // namespace FunctionsForMultiThreading

#endif // FUNCTIONSFORMULTITHREADING_H
