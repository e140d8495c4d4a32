#ifndef IMPORTTESTHELPERS_H
#define IMPORTTESTHELPERS_H

// Runs an import worker as the process controller does (own thread, started -> doWork) and
// records what it emitted.

#include "basedataset.h"
#include "baseworkerclass.h"
#include "finisheswithin.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

struct WorkerRun
{
    QStringList lines; // the non-parameter lines, "<type>|<text>"
    QStringList parameters; // the parameter lines
    BaseDataset *dataset = nullptr;
    int datasetsAnnounced = 0;
    int begins = 0;
    int ends = 0;
    bool finished = false;
};

// arrange may add connections to the worker and its thread before the thread starts.
inline WorkerRun runWorker(BaseWorkerClass *worker, bool interruptFirst = false,
    const std::function<void(BaseWorkerClass *worker, QThread *thread)> &arrange = {})
{
    WorkerRun run;
    QThread thread;
    // Direct connections: the test thread only waits, so nothing runs concurrently with it.
    QObject::connect(
        worker, &BaseWorkerClass::appendLogItem, worker,
        [&run](LogListModel::Type type, const QString &text) {
            if (type == LogListModel::Parameter)
                run.parameters.append(text);
            else
                run.lines.append(QString::number(int(type)) + QLatin1Char('|') + text);
        },
        Qt::DirectConnection);
    QObject::connect(
        worker, &BaseWorkerClass::datasetAvailable, worker,
        [&run](BaseDataset *dataset) {
            run.dataset = dataset;
            ++run.datasetsAnnounced;
        },
        Qt::DirectConnection);
    QObject::connect(
        worker, &BaseWorkerClass::annotationsBeginChange, worker, [&run] { ++run.begins; },
        Qt::DirectConnection);
    QObject::connect(
        worker, &BaseWorkerClass::annotationsEndChange, worker, [&run] { ++run.ends; },
        Qt::DirectConnection);
    worker->moveToThread(&thread);
    // start() clears an earlier request, so the request is made once the thread runs.
    if (interruptFirst)
        QObject::connect(
            &thread, &QThread::started, worker, [&thread] { thread.requestInterruption(); },
            Qt::DirectConnection);
    if (arrange)
        arrange(worker, &thread);
    QObject::connect(&thread, &QThread::started, worker, &BaseWorkerClass::doWork);
    // A thread that has ended before the wait leaves no handshake the thread sanitizer sees.
    QObject::connect(
        &thread, &QThread::finished, worker, [] { BaseWorkerClass::handOver(); },
        Qt::DirectConnection);
    thread.start();
    run.finished = workerThreadFinishes(thread);
    BaseWorkerClass::takeOver();
    delete worker;
    return run;
}

inline QString writeFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return path;
}

#endif // IMPORTTESTHELPERS_H
