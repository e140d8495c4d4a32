#ifndef RECORDEDWORKERRUN_H
#define RECORDEDWORKERRUN_H

// Runs a worker as the process controller does (own thread, started -> doWork) and records
// every line, progress signal, change bracket and announced result item.

#include "baseresultitem.h"
#include "baseworkerclass.h"
#include "finisheswithin.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <functional>
#include <mutex>

struct RecordedRun
{
    QString title;
    QStringList lines; // "<type>|<text>", parameters included
    QStringList
        progress; // "start <index> <label> <min> <max>", "update <index> <value>", "stop <index>"
    // "<signal> <uuid>", with " <orientation>" for the annotation brackets, in emission order.
    QStringList changes;
    QList<QSharedPointer<BaseResultItem>> resultItems;
    bool finished = false;

    QStringList linesOfType(LogListModel::Type type) const
    {
        QStringList texts;
        const QString prefix = QString::number(int(type)) + QLatin1Char('|');
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                texts.append(line.mid(prefix.size()));
        return texts;
    }
};

// onProgress runs in the worker thread at every progress signal, after it was recorded; it may
// ask the thread to stop. A worker that hands objects to the GUI thread and waits for it needs
// spinEventLoop, so that this thread serves it while waiting.
inline RecordedRun runRecorded(BaseWorkerClass *worker,
    std::function<void(const RecordedRun &)> onProgress = {}, bool spinEventLoop = false)
{
    RecordedRun run;
    QThread thread;
    // Direct connections, so that the record keeps the order of emission, under one lock: the
    // worker thread, its progress thread and pool tasks all emit. Recursive, for an onProgress
    // that makes the worker emit again.
    // A lock the thread sanitizer sees, unlike QRecursiveMutex.
    std::recursive_mutex mutex;
    const auto direct = Qt::DirectConnection;
    QObject::connect(
        worker, &BaseWorkerClass::processStarted, worker,
        [&run, &mutex](const QString &title) {
            const std::lock_guard<std::recursive_mutex> locker(mutex);
            run.title = title;
        },
        direct);
    QObject::connect(
        worker, &BaseWorkerClass::appendLogItem, worker,
        [&run, &mutex](LogListModel::Type type, const QString &text) {
            const std::lock_guard<std::recursive_mutex> locker(mutex);
            run.lines.append(QString::number(int(type)) + QLatin1Char('|') + text);
        },
        direct);
    const auto progressed = [&run, &mutex, &onProgress](const QString &entry) {
        const std::lock_guard<std::recursive_mutex> locker(mutex);
        run.progress.append(entry);
        if (onProgress)
            onProgress(run);
    };
    QObject::connect(
        worker, &BaseWorkerClass::startProgress, worker,
        [progressed](int index, const QString &label, double minimum, double maximum) {
            progressed(QStringLiteral("start %1 %2 %3 %4")
                           .arg(index)
                           .arg(label)
                           .arg(minimum)
                           .arg(maximum));
        },
        direct);
    QObject::connect(
        worker, &BaseWorkerClass::updateProgress, worker,
        [progressed](int index, double value) {
            progressed(QStringLiteral("update %1 %2").arg(index).arg(value));
        },
        direct);
    QObject::connect(
        worker, &BaseWorkerClass::stopProgress, worker,
        [progressed](int index) { progressed(QStringLiteral("stop %1").arg(index)); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::resultItemAvailable, worker,
        [&run, &mutex](BaseResultItem *item) {
            const std::lock_guard<std::recursive_mutex> locker(mutex);
            run.resultItems.append(QSharedPointer<BaseResultItem>(item));
        },
        direct);

    const auto changed = [&run, &mutex](const char *signal, const QUuid &uuid) {
        const std::lock_guard<std::recursive_mutex> locker(mutex);
        run.changes.append(QLatin1String(signal) + QLatin1Char(' ') + uuid.toString());
    };
    const auto annotationsChanged = [&run, &mutex](const char *signal, const QUuid &uuid,
                                        BaseMatrix::Orientation orientation) {
        const std::lock_guard<std::recursive_mutex> locker(mutex);
        run.changes.append(QLatin1String(signal) + QLatin1Char(' ') + uuid.toString()
            + QLatin1Char(' ') + BaseMatrix::orientationToString(orientation));
    };
    QObject::connect(
        worker, &BaseWorkerClass::matrixDataBeginChange, worker,
        [changed](const QUuid &uuid) { changed("matrixDataBeginChange", uuid); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::matrixDataEndChange, worker,
        [changed](const QUuid &uuid) { changed("matrixDataEndChange", uuid); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::datasetBeginChange, worker,
        [changed](const QUuid &uuid) { changed("datasetBeginChange", uuid); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::datasetEndChange, worker,
        [changed](const QUuid &uuid) { changed("datasetEndChange", uuid); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::annotationsBeginChange, worker,
        [annotationsChanged](const QUuid &uuid, BaseMatrix::Orientation orientation) {
            annotationsChanged("annotationsBeginChange", uuid, orientation);
        },
        direct);
    QObject::connect(
        worker, &BaseWorkerClass::annotationsEndChange, worker,
        [annotationsChanged](const QUuid &uuid, BaseMatrix::Orientation orientation) {
            annotationsChanged("annotationsEndChange", uuid, orientation);
        },
        direct);

    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker, [worker]() {
        worker->doWork();
        BaseWorkerClass::handOver();
    });
    thread.start();
    const bool finished
        = spinEventLoop ? workerThreadFinishesSpinning(thread) : workerThreadFinishes(thread);
    BaseWorkerClass::takeOver();
    delete worker;
    const std::lock_guard<std::recursive_mutex> locker(mutex);
    run.finished = finished;
    return run;
}

#endif // RECORDEDWORKERRUN_H
