#ifndef TESTTHREAD_H
#define TESTTHREAD_H

#include <QThread>

#include <atomic>
#include <climits>
#include <functional>
#include <utility>

// A thread that runs a test's function and that the thread sanitizer sees. QThread::create calls
// its function inside libstdc++'s future machinery, under pthread_once, and a sanitizer that
// ignores uninstrumented modules sees none of that function's accesses; run() here is the test's
// own code. Waiting for a QThread is a futex the sanitizer cannot see either, so join() acquires
// what run() released last: what the function wrote is then ordered before the caller's reads.
class TestThread : public QThread
{
public:
    explicit TestThread(std::function<void()> function, QObject *parent = nullptr)
        : QThread(parent)
        , d_function(std::move(function))
    {
    }

    // QThread::wait; true when the function has returned.
    bool join(unsigned long milliseconds = ULONG_MAX)
    {
        return wait(milliseconds) && d_returned.load(std::memory_order_acquire);
    }

protected:
    void run() override
    {
        d_function();
        d_returned.store(true, std::memory_order_release);
    }

private:
    std::function<void()> d_function;
    std::atomic<bool> d_returned { false };
};

#endif // TESTTHREAD_H
