#ifndef FUNCTIONSFORMULTITHREADING_H
#define FUNCTIONSFORMULTITHREADING_H

#include <QException>
#include <QFuture>
#include <QFutureInterface>
#include <QList>
#include <QPair>
#include <QRunnable>
#include <QThreadPool>
#include <QVector>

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
// the task acquires before it reads anything of itself and releases after its last access to
// the caller's data, and the caller collects after waiting for the futures, which the hand-off
// must outlive. One atomic operation each, in any build.
class TaskHandOff
{
public:
    TaskHandOff() = default;
    TaskHandOff(const TaskHandOff &) = delete;
    TaskHandOff &operator=(const TaskHandOff &) = delete;

    template <typename Functor>
    QFuture<void> run(Functor functor, QThreadPool *pool = QThreadPool::globalInstance())
    {
        auto *task = new Task<Functor>(std::move(functor), this);
        task->setThreadPool(pool);
        task->setRunnable(task);
        task->reportStarted();
        const QFuture<void> future = task->future();
        s_startClock.fetch_add(1, std::memory_order_release);
        pool->start(task);
        return future;
    }
    // As run(), but on a free pool thread only: when none is free, the task runs in the calling
    // thread before this returns. Nothing waiting for the future runs the task itself.
    template <typename Functor>
    QFuture<void> tryRun(Functor functor, QThreadPool *pool = QThreadPool::globalInstance())
    {
        auto *task = new Task<Functor>(std::move(functor), this);
        task->setThreadPool(pool);
        task->reportStarted();
        const QFuture<void> future = task->future();
        s_startClock.fetch_add(1, std::memory_order_release);
        if (!pool->tryStart(task)) {
            task->run();
            delete task;
        }
        return future;
    }
    void collect() const
    {
        d_clock.load(std::memory_order_acquire);
    }
    // What this thread wrote so far is the next collector's to read: a hand-off outside the
    // pool (a posted event, a queued call) releases here and its receiver collects.
    void release()
    {
        d_clock.fetch_add(1, std::memory_order_release);
    }

private:
    // The pool calls run() from Qt's own code, which the sanitizer does not see: its first act
    // is the acquire, so that even the task's own future is read after it.
    template <typename Functor> class Task : public QFutureInterface<void>, public QRunnable
    {
    public:
        Task(Functor functor, TaskHandOff *handOff)
            : d_functor(std::move(functor))
            , d_handOff(handOff)
        {
        }
        void run() override
        {
            s_startClock.load(std::memory_order_acquire);
            if (!isCanceled()) {
                try {
                    d_functor();
                } catch (QException &e) {
                    reportException(e);
                } catch (...) {
                    reportException(QUnhandledException());
                }
                d_handOff->release();
            }
            reportFinished();
        }

    private:
        Functor d_functor;
        TaskHandOff *d_handOff;
    };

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
