#ifndef PLOTEXPORTRUN_H
#define PLOTEXPORTRUN_H

// Exports a chart or a plot page's view to a file from a worker thread, as the plot commands do,
// and the line such an export gives when it fails.

#include "chartbuildrun.h"
#include "exportplottofile.h"
#include "hangguard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <algorithm>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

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

// The processes that one started.
inline QVector<pid_t> childrenOf(pid_t parent)
{
    QVector<pid_t> children;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &process : processes) {
        bool number = false;
        const pid_t pid = pid_t(process.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == parent)
            children.append(pid);
    }
    return children;
}

// The most bytes of a regular file in the folder, named or not, that the process holds open;
// -1 when it holds none there.
inline qint64 bytesHeldIn(pid_t process, const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process);
    qint64 most = -1;
    const QStringList open
        = QDir(descriptors).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &descriptor : open) {
        const QByteArray link = QFile::encodeName(descriptors + QLatin1Char('/') + descriptor);
        char target[4096];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        struct stat status = {};
        // A file without a name reads "<folder>/#<inode> (deleted)".
        if (length > 0 && QFile::decodeName(QByteArray(target, int(length))).startsWith(canonical)
            && ::stat(link.constData(), &status) == 0 && S_ISREG(status.st_mode))
            most = std::max(most, qint64(status.st_size));
    }
    return most;
}

// Runs the export in a worker thread and calls act once with that thread, in this one, when the
// probe has begun: it holds the file written aside in the folder, which may have no name.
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
        const QVector<pid_t> probes = acted ? QVector<pid_t>() : childrenOf(::getpid());
        if (std::any_of(probes.cbegin(), probes.cend(),
                [&folder](pid_t probe) { return bytesHeldIn(probe, folder) >= 0; })) {
            act(thread);
            acted = true;
        }
        QTest::qWait(1);
    }
    thread->join();
    delete thread;
}

#endif // PLOTEXPORTRUN_H
