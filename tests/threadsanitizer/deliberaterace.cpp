#include "functionsformultithreading.h"
#include "testthread.h"

#include <QByteArray>
#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdio>

// Deliberate races for the thread sanitizer to report through the suppressions in use: a pool
// task and the main thread write one plain int with nothing ordering the two accesses. The
// racing functions take what suppressions naming Qt's types would match in a signature, and the
// third one's race has its other access in Qt's QtConcurrent code. The last one races from the
// tests' own thread (TestThread) in place of a pool task. Outside an anonymous namespace and not
// inline, so that reports name them with their class and parameters, as they name the project's
// own functions.
class RaceTarget
{
public:
    void addWithPool(QThreadPool *pool);
    void addAfterFuture(const QFuture<void> &future);
    void storeCount(int count);
    void addInTestThread(int count);

    int d_count = 0;
};

Q_NEVER_INLINE void RaceTarget::addWithPool(QThreadPool *pool)
{
    d_count += pool->maxThreadCount();
}

Q_NEVER_INLINE void RaceTarget::addAfterFuture(const QFuture<void> &future)
{
    d_count += future.isFinished() ? 1 : 2;
}

Q_NEVER_INLINE void RaceTarget::storeCount(int count)
{
    d_count = count;
}

Q_NEVER_INLINE void RaceTarget::addInTestThread(int count)
{
    d_count += count;
}

namespace {

int identity(int value)
{
    return value;
}

// Relaxed, so that it orders nothing for the sanitizer: it only makes the main thread's access
// come after the task's.
std::atomic<bool> taskHasWritten { false };

void waitForTheTask()
{
    while (!taskHasWritten.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray race = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(2);
    RaceTarget target;
    FunctionsForMultiThreading::TaskHandOff handOff;
    QFuture<void> task;
    if (race == "addWithPool") {
        task = handOff.run([&target, pool] {
            target.addWithPool(pool);
            taskHasWritten.store(true, std::memory_order_relaxed);
        });
        waitForTheTask();
        target.addWithPool(pool);
    } else if (race == "addAfterFuture") {
        task = handOff.run([&target] {
            target.addAfterFuture(QFuture<void>());
            taskHasWritten.store(true, std::memory_order_relaxed);
        });
        waitForTheTask();
        target.addAfterFuture(QFuture<void>());
    } else if (race == "storeCount") {
        task = handOff.run([&target] {
            target.storeCount(7);
            taskHasWritten.store(true, std::memory_order_relaxed);
        });
        waitForTheTask();
        // The read that copies the argument into Qt's task object races with the store.
        QtConcurrent::run(identity, target.d_count).waitForFinished();
    } else if (race == "addInTestThread") {
        TestThread thread([&target] {
            target.addInTestThread(3);
            taskHasWritten.store(true, std::memory_order_relaxed);
        });
        thread.start();
        waitForTheTask();
        target.addInTestThread(4);
        thread.join();
    } else {
        std::fprintf(stderr, "usage: %s addWithPool|addAfterFuture|storeCount|addInTestThread\n",
            argv[0]);
        return 2;
    }
    task.waitForFinished();
    handOff.collect();
    std::printf("count %d\n", target.d_count);
    return 0;
}
