#ifndef BENCHWORKERRUN_H
#define BENCHWORKERRUN_H

// Runs a command's worker as the process controller does, in a thread of its own, and deletes
// it once that thread has finished.

#include "baseworkerclass.h"

#include <QObject>
#include <QThread>

#include <functional>

// beforeStart may connect to the worker's signals (directly: the benchmark thread only waits).
inline void runWorkerInThread(
    BaseWorkerClass *worker, const std::function<void(BaseWorkerClass *)> &beforeStart = {})
{
    if (beforeStart)
        beforeStart(worker);
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker, &BaseWorkerClass::doWork);
    thread.start();
    thread.wait();
    delete worker;
}

#endif // BENCHWORKERRUN_H
