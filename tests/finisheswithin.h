#ifndef FINISHESWITHIN_H
#define FINISHESWITHIN_H

#include <QDeadlineTimer>
#include <QFuture>
#include <QThread>
#include <QtTest>

#include "hangguard.h"
#include "testthread.h"

#include <atomic>
#include <functional>
#include <memory>

// Runs f in a separate thread and fails when it does not finish within the timeout. A hung
// thread is left running, so f must own (or share) what it touches; the test fails anyway.
inline bool finishesWithin(int milliseconds, const std::function<void()> &f)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    TestThread *thread = new TestThread([f, done]() {
        f();
        *done = true;
    });
    thread->start();
    const bool finished = thread->join(static_cast<unsigned long>(milliseconds));
    if (finished)
        delete thread;
    return finished && *done;
}

// Whether the future finishes within the timeout; never blocks longer.
template <typename T> bool finishesWithin(int milliseconds, const QFuture<T> &future)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Waits for a worker's own thread. A worker that overruns fails the running test and is asked to
// stop; one that does not stop even then ends the program, as its thread still writes into the
// test's records.
inline bool workerThreadFinishes(QThread &thread, int milliseconds = HangGuard::ms)
{
    if (thread.wait(static_cast<unsigned long>(milliseconds)))
        return true;
    QTest::qFail("the worker did not finish in time", __FILE__, __LINE__);
    thread.requestInterruption();
    thread.quit();
    if (!thread.wait(HangGuard::ms))
        qFatal("the worker did not stop when asked to");
    return false;
}

namespace FinishesWithinDetail {

// Spins until the thread has finished, taking this thread's events as spinOnce does.
inline bool finishesSpinning(QThread &thread, int milliseconds, void (*spinOnce)())
{
    const auto spinUntilFinished = [&thread, spinOnce](int timeout) {
        const QDeadlineTimer deadline(timeout);
        while (!thread.isFinished()) {
            if (deadline.hasExpired())
                return false;
            spinOnce();
        }
        return thread.wait(1000);
    };
    if (spinUntilFinished(milliseconds))
        return true;
    QTest::qFail("the worker did not finish in time", __FILE__, __LINE__);
    thread.requestInterruption();
    thread.quit();
    if (!spinUntilFinished(HangGuard::ms))
        qFatal("the worker did not stop when asked to");
    return false;
}

} // namespace FinishesWithinDetail

// The same for a worker that hands objects to this thread and waits for it: this thread spins its
// event loop meanwhile, as QThread::wait would deadlock.
inline bool workerThreadFinishesSpinning(QThread &thread, int milliseconds = HangGuard::childMs)
{
    return FinishesWithinDetail::finishesSpinning(thread, milliseconds, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    });
}

// For a test's own thread, what its function wrote is then ordered before the caller's reads.
inline bool workerThreadFinishesSpinning(TestThread &thread, int milliseconds = HangGuard::childMs)
{
    return workerThreadFinishesSpinning(static_cast<QThread &>(thread), milliseconds)
        && thread.join();
}

// The same, taking only the events posted to this thread and never waiting for one: the wake-up
// a poster writes is then never read here, and orders nothing a worker wrote before this
// thread's reads.
inline bool workerThreadFinishesTakingPostedEvents(
    TestThread &thread, int milliseconds = HangGuard::childMs)
{
    return FinishesWithinDetail::finishesSpinning(thread, milliseconds, [] {
        QCoreApplication::sendPostedEvents();
        QThread::yieldCurrentThread();
    })
        && thread.join();
}

#endif // FINISHESWITHIN_H
