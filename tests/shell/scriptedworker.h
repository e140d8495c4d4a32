/*
 * Lets a test supply the body of a worker as a function that receives the worker itself, and can
 * count how many workers were destroyed.
 */
#ifndef SCRIPTEDWORKER_H
#define SCRIPTEDWORKER_H

#include "baseworkerclass.h"

#include <QAtomicInt>
#include <QThread>

#include <functional>

// A worker whose doWork runs a script in the worker thread and then quits that thread.
class ScriptedWorker : public BaseWorkerClass
{
public:
    using Script = std::function<void(ScriptedWorker *worker)>;

    explicit ScriptedWorker(
        Script script, QAtomicInt *destructions = nullptr, bool quitAtEnd = true)
        : BaseWorkerClass(nullptr)
        , d_script(std::move(script))
        , d_destructions(destructions)
        , d_quitAtEnd(quitAtEnd)
    {
    }

    ~ScriptedWorker() override
    {
        if (d_destructions)
            d_destructions->ref();
    }

    void doWork() override
    {
        if (d_script)
            d_script(this);
        // Without this quit the thread's event loop runs on, so something else has to end it.
        if (d_quitAtEnd)
            QThread::currentThread()->quit();
    }

    QThread *progressThread()
    {
        return &d_progressThread;
    }

private:
    Script d_script;
    QAtomicInt *d_destructions;
    bool d_quitAtEnd;
};

#endif // SCRIPTEDWORKER_H
