#ifndef CHARTBUILDRUN_H
#define CHARTBUILDRUN_H

// Builders are constructed and destroyed by a worker thread while the GUI thread runs its event
// loop; these helpers play both parts.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSharedPointer>
#include <QThread>
#include <QtCharts/QChart>
#include <QtTest>

#include "hangguard.h"
#include "testthread.h"

#include <functional>

// Runs f in a fresh thread while this thread spins its event loop. f may hold references to the
// caller's variables, so a thread that does not finish in time aborts the test run.
inline void runInWorkerThread(
    const std::function<void()> &f, int timeoutMilliseconds = HangGuard::childMs)
{
    TestThread *thread = new TestThread(f);
    thread->start();
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (!thread->isFinished()) {
        if (deadline.hasExpired())
            qFatal("the worker thread did not finish within %d ms", timeoutMilliseconds);
        QTest::qWait(1);
    }
    thread->join();
    delete thread;
}

// Constructs the builder in a worker thread, keeps a copy of its chart and destroys the builder
// there, as a plot command does.
template <typename Builder, typename... Args>
QSharedPointer<QtCharts::QChart> buildInWorkerThread(const Args &...args)
{
    QSharedPointer<QtCharts::QChart> chart;
    runInWorkerThread([&] {
        Builder builder(nullptr, args...);
        chart = builder.chart();
    });
    return chart;
}

template <typename Axis> Axis *axisAt(QtCharts::QChart *chart, int index)
{
    const auto axes = chart->axes();
    return index < axes.size() ? qobject_cast<Axis *>(axes.at(index)) : nullptr;
}

template <typename Series> Series *seriesAt(QtCharts::QChart *chart, int index)
{
    const auto series = chart->series();
    return index < series.size() ? qobject_cast<Series *>(series.at(index)) : nullptr;
}

#endif // CHARTBUILDRUN_H
