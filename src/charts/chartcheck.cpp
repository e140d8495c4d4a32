#include "chartcheck.h"

#include "chartrecords.h"
#include "guithreadhandoff.h"
#include "plotcheck.h"

#include <QStringList>
#include <QThread>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QXYSeries>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

using namespace QtCharts;

namespace ChartCheck {

namespace {

// The longest text QString::number gives a double in a point label: "-1.23457e+308".
constexpr int longestNumberText = 13;
// Pens of up to this width cost no more than a hairline; wider ones are named.
constexpr double plainPenWidth = 3.0;

// The characters a point label of the format can take.
int pointLabelLength(const QString &format)
{
    QString counted = format;
    counted.replace(QLatin1String("@xPoint"), QString(longestNumberText, QLatin1Char('0')));
    counted.replace(QLatin1String("@yPoint"), QString(longestNumberText, QLatin1Char('0')));
    return counted.size();
}

struct Counts
{
    qint64 points = 0;
    int pointSeries = 0;
    double largestMarker = -1.0;
    double largestPen = 0.0;
    qint64 pointLabels = 0;
    int longestPointLabel = 0;
    qint64 bars = 0;
    int barSets = 0;
    qint64 barLabels = 0;
    qint64 boxes = 0;
    qint64 slices = 0;
    qint64 sliceLabels = 0;
    int legendEntries = 0;

    void addPoints(const QXYSeries &series)
    {
        points += series.count();
        largestPen = std::max(largestPen, series.pen().widthF());
        if (series.pointLabelsVisible()) {
            pointLabels += series.count();
            longestPointLabel
                = std::max(longestPointLabel, pointLabelLength(series.pointLabelsFormat()));
        }
    }

    void add(const QAbstractSeries &series)
    {
        switch (series.type()) {
        case QAbstractSeries::SeriesTypeScatter: {
            const auto &scatter = static_cast<const QScatterSeries &>(series);
            largestMarker = std::max(largestMarker, scatter.markerSize());
            addPoints(scatter);
            ++pointSeries;
            break;
        }
        case QAbstractSeries::SeriesTypeLine:
        case QAbstractSeries::SeriesTypeSpline:
            addPoints(static_cast<const QXYSeries &>(series));
            ++pointSeries;
            break;
        case QAbstractSeries::SeriesTypeArea: {
            const auto &area = static_cast<const QAreaSeries &>(series);
            if (area.upperSeries())
                addPoints(*area.upperSeries());
            if (area.lowerSeries())
                addPoints(*area.lowerSeries());
            ++pointSeries;
            break;
        }
        case QAbstractSeries::SeriesTypeBar:
        case QAbstractSeries::SeriesTypeStackedBar:
        case QAbstractSeries::SeriesTypePercentBar:
        case QAbstractSeries::SeriesTypeHorizontalBar:
        case QAbstractSeries::SeriesTypeHorizontalStackedBar:
        case QAbstractSeries::SeriesTypeHorizontalPercentBar: {
            const auto &barSeries = static_cast<const QAbstractBarSeries &>(series);
            for (const QBarSet *set : barSeries.barSets()) {
                bars += set->count();
                ++barSets;
                if (barSeries.isLabelsVisible())
                    barLabels += set->count();
            }
            break;
        }
        case QAbstractSeries::SeriesTypeBoxPlot:
            boxes += static_cast<const QBoxPlotSeries &>(series).count();
            break;
        case QAbstractSeries::SeriesTypePie:
            for (const QPieSlice *slice : static_cast<const QPieSeries &>(series).slices()) {
                ++slices;
                if (slice->isLabelVisible())
                    ++sliceLabels;
            }
            break;
        default:
            break;
        }
    }

    QStringList parts() const
    {
        QStringList parts;
        if (points > 0 || pointSeries > 0)
            parts.append(pointSeries > 1
                    ? counted(points, "point") + QStringLiteral(" in %1 series").arg(pointSeries)
                    : counted(points, "point"));
        if (largestMarker >= 0.0)
            parts.append(QStringLiteral("markers of %1 px").arg(largestMarker));
        if (largestPen > plainPenWidth)
            parts.append(QStringLiteral("pens of %1 px").arg(largestPen));
        if (pointLabels > 0)
            parts.append(counted(pointLabels, "point label")
                + QStringLiteral(" of up to %1 characters").arg(longestPointLabel));
        if (barSets > 0)
            parts.append(
                counted(bars, "bar") + QStringLiteral(" in ") + counted(barSets, "bar set"));
        if (barLabels > 0)
            parts.append(counted(barLabels, "bar label"));
        if (boxes > 0)
            parts.append(counted(boxes, "box", "boxes"));
        if (slices > 0)
            parts.append(counted(slices, "slice"));
        if (sliceLabels > 0)
            parts.append(counted(sliceLabels, "slice label"));
        if (legendEntries > 0)
            parts.append(counted(legendEntries, "legend entry", "legend entries"));
        return parts;
    }

    static QString counted(qint64 count, const char *one, const char *many = nullptr)
    {
        const QString noun = count == 1 ? QLatin1String(one)
            : many                      ? QLatin1String(many)
                                        : QLatin1String(one) + QLatin1Char('s');
        return QString::number(count) + QLatin1Char(' ') + noun;
    }
};

// The probe names the file it read; the chart's own lines name the plot instead.
QString withoutFile(const QString &line, const QString &path)
{
    const QString named = QLatin1Char('"') + path + QStringLiteral("\": ");
    const int at = line.indexOf(named);
    if (at >= 0)
        return line.mid(at + named.size());
    const QString arrow = QLatin1Char('"') + path + QStringLiteral("\" -> ");
    const int arrowAt = line.indexOf(arrow);
    if (arrowAt >= 0)
        return line.mid(arrowAt + arrow.size());
    return line;
}

// Feeds the bytes into the pipe's write end until they are all in or the probe is done, without
// ever blocking past that: a probe that ends early, killed at its limit, reads no more.
void feed(int writeEnd, const QByteArray &bytes, const std::atomic<bool> &probeDone)
{
    // A reader gone makes a write fail with EPIPE rather than end the program.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    qint64 done = 0;
    while (done < bytes.size() && !probeDone.load()) {
        pollfd writable { writeEnd, POLLOUT, 0 };
        if (::poll(&writable, 1, 20) <= 0)
            continue;
        const ssize_t written = ::write(writeEnd, bytes.constData() + done,
            size_t(std::min<qint64>(bytes.size() - done, qint64(1) << 16)));
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            break;
        if (written > 0)
            done += written;
    }
    ::close(writeEnd);
    // The signal of a failed write is this thread's; it goes with it.
    const timespec none {};
    while (sigtimedwait(&brokenPipe, nullptr, &none) == SIGPIPE) { }
}

} // namespace

QString costOf(const QChart &chart)
{
    Counts counts;
    for (const QAbstractSeries *series : chart.series())
        counts.add(*series);
    // A marker's own visibility reads false until the legend has been laid out once.
    if (chart.legend() && chart.legend()->isVisible())
        counts.legendEntries = chart.legend()->markers().size();
    const QStringList parts = counts.parts();
    return parts.isEmpty() ? QStringLiteral("nothing but its axes and title")
                           : parts.join(QStringLiteral(", "));
}

// Until the probe takes bytes itself, they reach it through a pipe that it opens by the name of its
// read end: nothing goes to disk, so a full disk or a file-size limit does not stop the check.
Verdict checkBytes(const QByteArray &bytes, const QSize &page)
{
    Verdict verdict;
    int ends[2];
    if (::pipe(ends) != 0) {
        verdict.reason = QStringLiteral("the chart cannot be checked: ")
            + QString::fromLocal8Bit(std::strerror(errno));
        return verdict;
    }
    // The probe inherits the read end only, so it sees the end of the bytes when they are in.
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    const QString path = QStringLiteral("/dev/fd/%1").arg(ends[0]);
    std::atomic<bool> probeDone { false };
    std::thread feeder(feed, ends[1], std::cref(bytes), std::cref(probeDone));
    const PlotCheck::Verdict probed = PlotCheck::run(path, page);
    probeDone.store(true);
    feeder.join();
    ::close(ends[0]);
    // The probe says which bytes it read: these, whole.
    verdict.accepted = probed.accepted && probed.digest == PlotCheck::digestOf(bytes);
    if (!verdict.accepted)
        verdict.reason = probed.accepted
            ? QStringLiteral("the probe read other bytes than the chart's")
            : withoutFile(probed.line, path);
    return verdict;
}

Verdict check(const QSharedPointer<QChart> &chart)
{
    QByteArray bytes;
    QString cost;
    QSize page;
    GuiThreadHandOff::callInGuiThread([&] {
        bytes = PlotFile::bytes(*chart);
        cost = costOf(*chart);
        page = PlotCheck::largestPageSize();
    });
    Verdict verdict = checkBytes(bytes, page);
    verdict.cost = cost;
    verdict.stopped = !verdict.accepted && QThread::currentThread()->isInterruptionRequested();
    return verdict;
}

} // namespace ChartCheck
