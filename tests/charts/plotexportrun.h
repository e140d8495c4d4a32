#ifndef PLOTEXPORTRUN_H
#define PLOTEXPORTRUN_H

// Exports a chart or a plot page's view to a file from a worker thread, as the plot commands do,
// and the line such an export gives when it fails.

#include "chartbuildrun.h"
#include "exportplottofile.h"
#include "hangguard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

inline QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("could not export plot to file \"") + path + QStringLiteral("\": ")
        + reason;
}

// A titled chart of one line with its axes; the caller owns it.
inline QtCharts::QChart *lineChart(const QString &title)
{
    auto *chart = new QtCharts::QChart;
    chart->setTitle(title);
    auto *line = new QtCharts::QLineSeries;
    line->append({ QPointF(0, 1), QPointF(1, 3), QPointF(2, 2) });
    chart->addSeries(line);
    chart->createDefaultAxes();
    return chart;
}

struct Outcome
{
    bool error = true;
    QString message;
};

// The chart form, from a worker thread as the plot commands call it.
inline Outcome exportChart(
    QtCharts::QChart *chart, const QString &path, int width, int height, int dpi)
{
    Outcome outcome;
    runInWorkerThread([&] {
        ExportPlotToFile exporter(
            nullptr, chart, path, width, height, dpi, &outcome.error, &outcome.message);
    });
    return outcome;
}

inline Outcome exportView(
    const QPointer<QtCharts::QChartView> &view, const QString &path, int width, int height, int dpi)
{
    Outcome outcome;
    runInWorkerThread([&] {
        ExportPlotToFile exporter(
            nullptr, view, path, width, height, dpi, &outcome.error, &outcome.message);
    });
    return outcome;
}

// Runs the export in a worker thread and calls act once with that thread, in this one, when the
// probe has begun: the file written aside has appeared in the folder.
inline void whileTheProbeDraws(const QString &folder, const std::function<void()> &exportIt,
    const std::function<void(QThread *)> &act, int timeoutMilliseconds = HangGuard::childMs)
{
    TestThread *thread = new TestThread(exportIt);
    thread->start();
    const QDeadlineTimer deadline(timeoutMilliseconds);
    bool acted = false;
    while (!thread->isFinished()) {
        if (deadline.hasExpired())
            qFatal("the export did not finish within %d ms", timeoutMilliseconds);
        if (!acted && !QDir(folder).entryList(QDir::Files).isEmpty()) {
            act(thread);
            acted = true;
        }
        QTest::qWait(1);
    }
    thread->join();
    delete thread;
}

#endif // PLOTEXPORTRUN_H
