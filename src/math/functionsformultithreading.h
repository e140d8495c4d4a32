#ifndef FUNCTIONSFORMULTITHREADING_H
#define FUNCTIONSFORMULTITHREADING_H

#include "poolthreads.h"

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
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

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
// must outlive. One atomic operation each, in any build. A future of it ends only if the pool
// could start a thread for the task: work that is waited for goes through a TaskGroup.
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

// Tasks on a pool whose wait ends whether or not the pool found a thread for them. Qt's pool
// loses a task whose thread it could not create (QThread::start fails under an address-space or
// process limit): the task is neither run nor queued again, and a future of it never finishes.
// So wait() runs in the calling thread every task no pool thread has begun, taking it back from
// the pool's queue, and waits only for the tasks a pool thread really began; a pool thread that
// starts one later finds it taken and touches nothing but the task's own heap-held state. The
// first exception a task throws is kept and rethrown by wait(), after every begun task has
// ended; tasks not begun by then are dropped, and long tasks may poll failed() to stop early.
// A group is reusable after wait(). Its destructor never throws: it drops what has not begun
// and waits for the rest.
class TaskGroup
{
public:
    // On the global pool, fitted to the process's limits first (PoolThreads).
    TaskGroup()
        : TaskGroup(QThreadPool::globalInstance())
    {
        PoolThreads::fitToLimits();
    }
    explicit TaskGroup(QThreadPool *pool)
        : d_pool(pool)
        , d_state(std::make_shared<State>())
    {
    }
    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;
    ~TaskGroup()
    {
        d_state->failed.store(true, std::memory_order_relaxed);
        finish(false);
    }

    // Throws std::bad_alloc, and hands nothing over, when the task cannot be made; workers
    // that share their work may then go on with fewer (runWorkers).
    template <typename Functor> void run(Functor functor)
    {
        Task *task = add(std::move(functor));
        s_startClock.fetch_add(1, std::memory_order_release);
        d_pool->start(task);
    }
    // As run(), but on a free pool thread only: when none is free, the task runs here at once.
    template <typename Functor> void tryRun(Functor functor)
    {
        Task *task = add(std::move(functor));
        s_startClock.fetch_add(1, std::memory_order_release);
        if (!d_pool->tryStart(task)) {
            if (task->claim())
                task->invoke();
            task->dropPoolReference();
        }
    }
    // Hands worker(t) for t in [1, workers) to the pool and runs worker(0) here: workers that take
    // their items from a shared counter, so that the ones no memory was left to hand over are
    // not missed. Then waits as wait() does.
    template <typename Worker> void runWorkers(int workers, const Worker &worker)
    {
        try {
            for (int t = 1; t < workers; ++t)
                run([&worker, t]() { worker(t); });
        } catch (const std::bad_alloc &) {
        }
        runHere([&worker]() { worker(0); });
        wait();
    }
    // Runs functor in this thread as a task of the group: what it throws is kept like a task's.
    template <typename Functor> void runHere(Functor &&functor)
    {
        if (failed())
            return;
        try {
            functor();
        } catch (...) {
            d_state->fail(std::current_exception());
        }
    }
    // True once a task of the group has thrown.
    bool failed() const
    {
        return d_state->failed.load(std::memory_order_relaxed);
    }
    // Runs here what no pool thread has begun, waits for the rest, and rethrows the first
    // exception of the group.
    void wait()
    {
        finish(true);
        std::exception_ptr error;
        {
            const std::lock_guard<std::mutex> locker(d_state->mutex);
            std::swap(error, d_state->error);
            d_state->failed.store(false, std::memory_order_relaxed);
        }
        if (error)
            std::rethrow_exception(error);
    }
    // Whether every task handed over has ended within msecs; runs nothing here.
    bool waitFor(int msecs)
    {
        std::unique_lock<std::mutex> locker(d_state->mutex);
        return d_state->condition.wait_for(locker, std::chrono::milliseconds(msecs),
            [this] { return d_state->unfinished == 0; });
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable condition;
        int unfinished = 0;
        std::exception_ptr error;
        std::atomic<bool> failed { false };

        void fail(std::exception_ptr exception)
        {
            const std::lock_guard<std::mutex> locker(mutex);
            if (!error)
                error = std::move(exception);
            failed.store(true, std::memory_order_relaxed);
        }
        void ended()
        {
            const std::lock_guard<std::mutex> locker(mutex);
            if (--unfinished == 0)
                condition.notify_all();
        }
    };

    // Held by the group and by the pool: whichever lets go last deletes it, so that the group
    // can take it back from the queue by its address while the pool may still run it.
    class Task : public QRunnable
    {
    public:
        explicit Task(std::shared_ptr<State> state)
            : d_state(std::move(state))
        {
            setAutoDelete(false);
        }
        virtual void call() = 0;
        // Taken by whoever comes first: a pool thread or the waiting group.
        bool claim()
        {
            int pending = Pending;
            return d_stage.compare_exchange_strong(pending, Begun, std::memory_order_acq_rel);
        }
        bool drop()
        {
            int pending = Pending;
            return d_stage.compare_exchange_strong(pending, Dropped, std::memory_order_acq_rel);
        }
        void invoke()
        {
            if (!d_state->failed.load(std::memory_order_relaxed)) {
                try {
                    call();
                } catch (...) {
                    d_state->fail(std::current_exception());
                }
            }
            d_state->ended();
        }
        void dropPoolReference()
        {
            if (d_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
                delete this;
        }
        void run() override
        {
            s_startClock.load(std::memory_order_acquire);
            if (claim())
                invoke();
            dropPoolReference();
        }

    protected:
        enum { Pending, Begun, Dropped };
        std::shared_ptr<State> d_state;
        std::atomic<int> d_stage { Pending };
        std::atomic<int> d_references { 2 };
    };
    template <typename Functor> class TaskOf : public Task
    {
    public:
        TaskOf(Functor functor, std::shared_ptr<State> state)
            : Task(std::move(state))
            , d_functor(std::move(functor))
        {
        }
        void call() override
        {
            d_functor();
        }

    private:
        Functor d_functor;
    };

    template <typename Functor> Task *add(Functor functor)
    {
        auto *task = new TaskOf<Functor>(std::move(functor), d_state);
        try {
            d_tasks.push_back(task);
        } catch (...) {
            delete task;
            throw;
        }
        const std::lock_guard<std::mutex> locker(d_state->mutex);
        ++d_state->unfinished;
        return task;
    }
    // Every task the pool has not begun is run here (or dropped), then the begun ones are
    // waited for.
    void finish(bool runHere)
    {
        for (Task *task : d_tasks) {
            const bool taken = runHere ? task->claim() : task->drop();
            if (!taken)
                continue;
            if (d_pool->tryTake(task))
                task->dropPoolReference();
            if (runHere)
                task->invoke();
            else
                d_state->ended();
        }
        {
            std::unique_lock<std::mutex> locker(d_state->mutex);
            d_state->condition.wait(locker, [this] { return d_state->unfinished == 0; });
        }
        for (Task *task : d_tasks)
            task->dropPoolReference();
        d_tasks.clear();
    }

    QThreadPool *d_pool;
    std::shared_ptr<State> d_state;
    std::vector<Task *> d_tasks;
    inline static std::atomic<unsigned> s_startClock { 0 };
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
