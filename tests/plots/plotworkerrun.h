#ifndef PLOTWORKERRUN_H
#define PLOTWORKERRUN_H

// Runs a plot worker through a real ProcessControler while this (GUI) thread spins its event
// loop: a plot worker waits for the GUI thread at every chart, so QThread::wait would deadlock.

#include "baseresultitem.h"
#include "baseworkerclass.h"
#include "hangguard.h"
#include "io/recordedworkerrun.h"
#include "processcontroler.h"
#include "result.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QtTest>

#include <functional>

struct PlotRun : RecordedRun
{
    // Everything in arrival order: "started <title>", "<type>|<text>", "result <name>",
    // "item <name>", "stopped".
    QStringList events;
    QList<QSharedPointer<Result>> results;
};

// beforeStart may connect to the worker's own signals, directly, to act in the worker thread
// (say, to request a stop at a given point).
inline PlotRun runPlotWorker(BaseWorkerClass *worker,
    const std::function<void(BaseWorkerClass *)> &beforeStart = {},
    int milliseconds = HangGuard::childMs)
{
    PlotRun run;
    ProcessControler controler;
    QObject::connect(&controler, &ProcessControler::processStarted, [&run](const QString &title) {
        run.title = title;
        run.events.append(QStringLiteral("started ") + title);
    });
    QObject::connect(&controler, &ProcessControler::appendLogItem,
        [&run](LogListModel::Type type, const QString &text) {
            const QString line = QString::number(int(type)) + QLatin1Char('|') + text;
            run.lines.append(line);
            run.events.append(line);
        });
    QObject::connect(&controler, &ProcessControler::startProgress,
        [&run](int index, const QString &label, double minimum, double maximum) {
            run.progress.append(QStringLiteral("start %1 %2 %3 %4")
                                    .arg(index)
                                    .arg(label)
                                    .arg(minimum)
                                    .arg(maximum));
        });
    QObject::connect(
        &controler, &ProcessControler::updateProgress, [&run](int index, double value) {
            run.progress.append(QStringLiteral("update %1 %2").arg(index).arg(value));
        });
    QObject::connect(&controler, &ProcessControler::stopProgress,
        [&run](int index) { run.progress.append(QStringLiteral("stop %1").arg(index)); });
    QObject::connect(&controler, &ProcessControler::resultAvailable, [&run](Result *result) {
        run.results.append(QSharedPointer<Result>(result));
        run.events.append(QStringLiteral("result ") + result->name());
    });
    QObject::connect(
        &controler, &ProcessControler::resultItemAvailable, [&run](BaseResultItem *item) {
            run.resultItems.append(QSharedPointer<BaseResultItem>(item));
            run.events.append(QStringLiteral("item ") + item->name());
        });
    bool stopped = false;
    QObject::connect(&controler, &ProcessControler::processStopped, [&run, &stopped] {
        stopped = true;
        run.events.append(QStringLiteral("stopped"));
    });

    if (beforeStart)
        beforeStart(worker);
    controler.startProcess(worker);
    // Done once the controller has deleted the worker, after the thread's finished signal.
    const auto spinUntilDone = [&](int timeout) {
        const QDeadlineTimer deadline(timeout);
        while (!(stopped && !controler.processRunning())) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    };
    run.finished = spinUntilDone(milliseconds);
    if (!run.finished) {
        controler.cancelWorkerThread();
        if (!spinUntilDone(HangGuard::ms))
            qFatal("the plot worker did not stop when asked to");
    }
    QCoreApplication::processEvents();
    return run;
}

#endif // PLOTWORKERRUN_H
