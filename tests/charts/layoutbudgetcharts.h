#ifndef LAYOUTBUDGETCHARTS_H
#define LAYOUTBUDGETCHARTS_H

// The largest chart of each kind that the plot opener's layout budget accepts (or of a share of
// it), shared by the plot record test, which shows that the budget takes it and refuses one unit
// more, and the layout and probe benchmarks, which time them against a plain reference chart
// and so weigh the kinds.

#include "chartrecords.h"
#include "guithreadhandoff.h"
#include "openplotfromfile.h"
#include "plotcheck.h"
#include "plotlayoutbudget.h"
#include "threadcputime.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QStringList>
#include <QVector>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace LayoutBudgetCharts {

inline QByteArray plotWith(QtCharts::QChart *chart)
{
    std::unique_ptr<QtCharts::QChart> owned(chart);
    return PlotFile::bytes(*owned);
}

inline QFont fontOfPoints(double points)
{
    QFont font;
    font.setPointSizeF(points);
    return font;
}

inline QString padded(const QString &start, int characters)
{
    return (start + QString(characters, QLatin1Char('x'))).left(characters);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The peak resident size of the process since the last reset, in bytes; -1 where Linux does not
// tell it.
inline qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

inline bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct ShownOutcome
{
    bool error = false;
    QString message;
    double seconds = 0.0;
    qint64 peakBytes = 0;
    // Whether the peak resident size could be measured at all.
    bool measured = false;
};

// Opens the file as the program does and shows the chart on a 1200 x 800 page; the processor
// time of this thread, which opens and draws, and the growth of the peak resident size of both
// together.
inline ShownOutcome openAndShow(
    const QString &path, const std::function<void(QtCharts::QChart &)> &check = {})
{
    ShownOutcome outcome;
    const bool reset = resetPeakResident();
    const qint64 before = peakResidentBytes();
    const double start = threadSeconds();
    {
        OpenPlotFromFile opener(nullptr, path, &outcome.error, &outcome.message);
        if (!outcome.error) {
            QtCharts::QChart &chart = *opener.chart();
            QtCharts::QChartView view(&chart);
            view.resize(1200, 800);
            view.show();
            QCoreApplication::processEvents();
            if (view.grab().isNull())
                outcome.error = true;
            if (check)
                check(chart);
            // The view deletes the chart it shows; the opener owns this one.
            view.setChart(new QtCharts::QChart);
        }
    }
    outcome.seconds = threadSeconds() - start;
    outcome.peakBytes = peakResidentBytes() - before;
    outcome.measured = reset && before >= 0;
    return outcome;
}

// Processor seconds of this thread to read, lay out, draw and close the chart of the bytes as
// the probe does, on its page: the cheaper of two runs after one that sets up fonts and glyphs.
// The reader's refusal, when it refused them, in *refusal. Without later layouts, the first
// showing alone, as the probe measures its reference.
inline double probeSeconds(const QByteArray &bytes, const PlotCheck::Page &page,
    QString *refusal = nullptr, bool laterLayouts = true)
{
    double best = 0.0;
    for (int run = 0; run < 3; ++run) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const double start = threadSeconds();
        auto *chart = new QtCharts::QChart;
        QString why;
        if (!OpenPlotFromFile::readChecked(buffer, *chart, &why, page, false, laterLayouts)
            && refusal)
            *refusal = why.isEmpty() ? QStringLiteral("damaged or incomplete record") : why;
        deleteChart(chart);
        const double seconds = threadSeconds() - start;
        if (run == 1 || (run == 2 && seconds < best))
            best = seconds;
    }
    return best;
}

// A plot as the plot commands make them: a titled chart with two value axes and a legend, three
// line series of a thousand points. Its cost is what the charts at the budget are compared with.
inline QByteArray referencePlot()
{
    using namespace QtCharts;
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("reference plot"));
    auto *x = new QValueAxis;
    x->setTitleText(QStringLiteral("rank"));
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("value"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (int s = 0; s < 3; ++s) {
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("variable %1").arg(s + 1));
        QVector<QPointF> points(1000);
        for (int i = 0; i < points.size(); ++i)
            points[i] = QPointF(i, ((qint64(i) * 7919 + s * 104729) % 1000) / 10.0);
        line->replace(points);
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    return plotWith(chart);
}

// The axes and series of a chart that is not built yet, so that sizing it lays nothing out.
struct ChartParts
{
    QList<QtCharts::QAbstractAxis *> axes;
    QList<QtCharts::QAbstractSeries *> series;
    // Pairs of series and axis positions: an axis that no series is attached to lays out no
    // labels at all.
    QVector<QPair<int, int>> attachments;

    // A line series of two points attached to the axis, which shows the axis as a plot does.
    void attachSeriesTo(QtCharts::QAbstractAxis *axis)
    {
        auto *line = new QtCharts::QLineSeries;
        line->append(0.0, 0.0);
        line->append(1.0, 1.0);
        attachments.append({ series.size(), axes.indexOf(axis) });
        series.append(line);
    }
    PlotLayoutBudget::Estimate estimate(const QtCharts::QChart &chart) const
    {
        QVector<bool> attached(axes.size(), false);
        for (const QPair<int, int> &pair : attachments)
            attached[pair.second] = true;
        return PlotLayoutBudget::estimate(chart, axes, series, attached);
    }
    void deleteAll()
    {
        qDeleteAll(axes);
        qDeleteAll(series);
        axes.clear();
        series.clear();
        attachments.clear();
    }
    // The chart with the parts; the chart owns them from here on.
    QByteArray bytesWith(QtCharts::QChart *chart)
    {
        for (QtCharts::QAbstractAxis *axis : axes)
            chart->addAxis(axis, Qt::AlignLeft);
        for (QtCharts::QAbstractSeries *each : series)
            chart->addSeries(each);
        for (const QPair<int, int> &attached : attachments)
            series.at(attached.first)->attachAxis(axes.at(attached.second));
        axes.clear();
        series.clear();
        attachments.clear();
        return plotWith(chart);
    }
};

// One kind of thing that a chart lays out, grown by its count n.
struct LayoutKind
{
    const char *name;
    // Past what the budget takes, within the reader's bounds.
    int largestCount;
    std::function<void(ChartParts &, int n)> build;
    // The largest part of the chart as a refusal names it, for the count that fits and the
    // categories of the filler axis.
    std::function<QString(int n, int fillerCategories)> largestPart;
    // What the chart itself holds; may be empty.
    std::function<void(QtCharts::QChart &)> setUp = {};
};

inline QVector<LayoutKind> layoutKinds()
{
    using namespace QtCharts;
    const QString formatPattern = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ");
    // A count of items that the budget cannot hold at the given cost of each.
    const auto pastBudget = [](double each) { return int(2 * PlotLayoutBudget::budget / each); };
    return {
        { "date-time labels", 10000,
            [=](ChartParts &parts, int n) {
                auto *axis = new QDateTimeAxis;
                axis->setTickCount(500);
                axis->setLabelsFont(fontOfPoints(10));
                QString format;
                while (format.size() < n)
                    format += formatPattern;
                axis->setFormat(format.left(n));
                parts.axes.append(axis);
                parts.attachSeriesTo(axis);
            },
            [](int n, int) {
                return QStringLiteral("axis 1 labels: 500 of up to %1 characters at up to 10 "
                                      "points")
                    .arg(9 * n);
            } },
        { "value labels", 10000 - 4,
            [](ChartParts &parts, int n) {
                auto *axis = new QValueAxis;
                axis->setTickCount(1000);
                axis->setLabelsFont(fontOfPoints(100));
                axis->setLabelFormat(QString(n, QLatin1Char('v')) + QStringLiteral("%.2f"));
                parts.axes.append(axis);
                parts.attachSeriesTo(axis);
            },
            [](int n, int) {
                // Sign, the digit of 1 (the axis' default max), the point and two decimals.
                return QStringLiteral("axis 1 labels: 1000 of up to %1 characters at up to 100 "
                                      "points")
                    .arg(n + 5);
            } },
        { "category labels", 10000,
            [](ChartParts &parts, int n) {
                auto *axis = new QBarCategoryAxis;
                axis->setLabelsFont(fontOfPoints(20));
                QStringList categories;
                for (int i = 0; i < 5000; ++i)
                    categories.append(padded(QString::number(i) + QLatin1Char(':'), n));
                axis->setCategories(categories);
                parts.axes.append(axis);
                parts.attachSeriesTo(axis);
            },
            [](int n, int) {
                return QStringLiteral("axis 1 labels: 5000 of up to %1 characters at up to 20 "
                                      "points")
                    .arg(n);
            } },
        { "category axis labels", 10000,
            [](ChartParts &parts, int n) {
                auto *axis = new QCategoryAxis;
                axis->setLabelsFont(fontOfPoints(20));
                for (int i = 0; i < 1000; ++i)
                    axis->append(padded(QString::number(i) + QLatin1Char(':'), n), i + 1);
                parts.axes.append(axis);
                parts.attachSeriesTo(axis);
            },
            [](int n, int) {
                return QStringLiteral("axis 1 labels: 1000 of up to %1 characters at up to 20 "
                                      "points")
                    .arg(n);
            } },
        { "legend entries", 10000,
            [](ChartParts &parts, int n) {
                auto *bars = new QBarSeries;
                QList<QBarSet *> sets;
                for (int i = 0; i < 500; ++i) {
                    auto *set = new QBarSet(padded(QString::number(i), n));
                    set->append(1.0);
                    sets.append(set);
                }
                bars->append(sets);
                parts.series.append(bars);
            },
            [](int n, int) {
                return QStringLiteral("legend entries: 500 of up to %1 characters at up to 100 "
                                      "points")
                    .arg(n);
            },
            [](QChart &chart) { chart.legend()->setFont(fontOfPoints(100)); } },
        // A pie's slices each have an entry in the legend, at the legend's font, beside their
        // labels at their own.
        { "pie legend entries", 10000,
            [](ChartParts &parts, int n) {
                auto *pie = new QPieSeries;
                for (int i = 0; i < 500; ++i)
                    pie->append(padded(QString::number(i), n), 1.0)->setLabelFont(fontOfPoints(1));
                parts.series.append(pie);
            },
            [](int n, int) {
                return QStringLiteral("legend entries: 500 of up to %1 characters at up to 100 "
                                      "points")
                    .arg(n);
            },
            [](QChart &chart) { chart.legend()->setFont(fontOfPoints(100)); } },
        { "slice labels", 10000,
            [](ChartParts &parts, int n) {
                auto *pie = new QPieSeries;
                for (int i = 0; i < 250; ++i) {
                    QPieSlice *slice = pie->append(padded(QString::number(i), n), 1.0);
                    slice->setLabelFont(fontOfPoints(100));
                    slice->setLabelVisible(true);
                }
                parts.series.append(pie);
            },
            [](int n, int) {
                return QStringLiteral("slice labels: 250 of up to %1 characters at up to 100 "
                                      "points")
                    .arg(n);
            } },
        { "bar labels", 10000 - 6,
            [](ChartParts &parts, int n) {
                auto *bars = new QBarSeries;
                auto *set = new QBarSet(QStringLiteral("s"));
                set->append(QVector<qreal>(2000, 1.0).toList());
                set->setLabelFont(fontOfPoints(10));
                bars->append(set);
                bars->setLabelsVisible(true);
                bars->setLabelsFormat(QStringLiteral("@value") + QString(n, QLatin1Char('b')));
                parts.series.append(bars);
            },
            [](int n, int) {
                // The value at its longest: 13 characters in place of "@value".
                return QStringLiteral("bar labels: 2000 of up to %1 characters at up to 10 "
                                      "points")
                    .arg(n + 13);
            } },
        { "point labels", 10000 - 7,
            [](ChartParts &parts, int n) {
                auto *scatter = new QScatterSeries;
                QList<QPointF> points;
                for (int i = 0; i < 4000; ++i)
                    points.append(QPointF(i, i % 13));
                scatter->append(points);
                scatter->setMarkerSize(1);
                scatter->setPointLabelsVisible(true);
                scatter->setPointLabelsFont(fontOfPoints(10));
                scatter->setPointLabelsFormat(
                    QStringLiteral("@yPoint") + QString(n, QLatin1Char('p')));
                parts.series.append(scatter);
            },
            [](int n, int) {
                return QStringLiteral("point labels: 4000 of up to %1 characters at up to 10 "
                                      "points")
                    .arg(n + 13);
            } },
        { "series", pastBudget(PlotLayoutBudget::perSeries),
            [](ChartParts &parts, int n) {
                for (int i = 0; i < n; ++i) {
                    auto *line = new QLineSeries;
                    line->append(i, i);
                    parts.series.append(line);
                }
            },
            [](int n, int) { return QStringLiteral("series: %1").arg(n); } },
        // A line as the plot commands draw one, of values in rank order: each segment a few
        // pixels. A segment across the plot fills a span on every row it crosses, which no
        // count of points tells; the probe measures that.
        { "points", pastBudget(PlotLayoutBudget::perPoint),
            [](ChartParts &parts, int n) {
                auto *line = new QLineSeries;
                QVector<QPointF> points(n);
                for (int i = 0; i < n; ++i)
                    points[i] = QPointF(i, 1000.0 * i / n + (qint64(i) * 7919) % 10);
                line->replace(points);
                parts.series.append(line);
            },
            [](int n, int) { return QStringLiteral("points: %1").arg(n); } },
        { "scatter markers", pastBudget(PlotLayoutBudget::perItem),
            [](ChartParts &parts, int n) {
                auto *scatter = new QScatterSeries;
                QVector<QPointF> points(n);
                for (int i = 0; i < n; ++i)
                    points[i] = QPointF(i, (qint64(i) * 7919) % 1000);
                scatter->replace(points);
                scatter->setMarkerSize(100);
                parts.series.append(scatter);
            },
            [](int n, int) { return QStringLiteral("scatter markers: %1").arg(n); } },
        { "grid lines", 1000,
            [](ChartParts &parts, int n) {
                auto *axis = new QValueAxis;
                axis->setTickCount(10);
                axis->setMinorTickCount(n);
                // Labels of a fixed length, whatever range the attached series gives the axis.
                axis->setLabelFormat(QStringLiteral("%.1f"));
                axis->setLabelsVisible(false);
                parts.axes.append(axis);
                parts.attachSeriesTo(axis);
            },
            // The filler axis adds a line per category and one more.
            [](int n, int fillerCategories) {
                return QStringLiteral("grid lines: %1").arg(10 + 9 * n + fillerCategories + 1);
            } },
    };
}

// The kind grown as far as the budget takes it, less what a filler axis of two-point labels
// (axis 2 or the only axis) can take up to meet the budget exactly.
struct BudgetChart
{
    QByteArray atBudget;
    QByteArray pastBudget;
    QString largestPart;
    int count = 0;
};

// Empty when the kind does not reach the budget (or the units given in its place) within its
// largest count, or the filler cannot meet them to the unit.
inline BudgetChart chartAtTheBudget(
    const LayoutKind &kind, double budget = PlotLayoutBudget::budget)
{
    QtCharts::QChart sizing;
    if (kind.setUp)
        kind.setUp(sizing);
    // At least what the filler axis costs: an axis, and two grid lines and a label of its own.
    const double reserve = PlotLayoutBudget::perSeries + 100000.0;
    const auto units = [&](int n) {
        ChartParts parts;
        kind.build(parts, n);
        const double estimated = parts.estimate(sizing).units;
        parts.deleteAll();
        return estimated;
    };
    int low = 1;
    int high = kind.largestCount;
    if (units(high) <= budget - reserve || units(low) > budget - reserve)
        return {};
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (units(middle) <= budget - reserve)
            low = middle;
        else
            high = middle - 1;
    }
    BudgetChart result;
    result.count = low;
    const double rest = budget - units(low);
    // Filler categories of two-point labels and a chart title of one point: what a character
    // costs in each is measured, and the two together meet any count of units past a few.
    // Every category at most 9,000 characters, within the text bound.
    const int categories = int(std::ceil(rest / 9000.0)) + 1;
    result.largestPart = kind.largestPart(low, categories);
    const auto withFiller = [&](const QVector<int> &lengths, int titleLength, QByteArray *bytes) {
        ChartParts parts;
        kind.build(parts, low);
        auto *filler = new QtCharts::QBarCategoryAxis;
        filler->setLabelsFont(fontOfPoints(2));
        QStringList texts;
        for (int i = 0; i < lengths.size(); ++i)
            texts.append(padded(QStringLiteral("f%1:").arg(i), lengths.at(i)));
        filler->setCategories(texts);
        parts.axes.append(filler);
        const auto setUp = [&](QtCharts::QChart &chart) {
            if (kind.setUp)
                kind.setUp(chart);
            chart.setTitleFont(fontOfPoints(1));
            chart.setTitle(QString(titleLength, QLatin1Char('t')));
        };
        QtCharts::QChart measuring;
        setUp(measuring);
        const qint64 estimated = qint64(parts.estimate(measuring).units);
        if (bytes) {
            auto *chart = new QtCharts::QChart;
            setUp(*chart);
            *bytes = parts.bytesWith(chart);
        } else {
            parts.deleteAll();
        }
        return estimated;
    };
    QVector<int> lengths(categories, 10);
    const qint64 base = withFiller(lengths, 1, nullptr);
    QVector<int> longer = lengths;
    longer[0] += 1;
    const qint64 perCategoryCharacter = withFiller(longer, 1, nullptr) - base;
    const qint64 perTitleCharacter = withFiller(lengths, 2, nullptr) - base;
    const qint64 missing = qint64(budget) - base;
    int titleMore = 0;
    while (titleMore < perCategoryCharacter
        && (missing - titleMore * perTitleCharacter) % perCategoryCharacter != 0)
        ++titleMore;
    qint64 categoryMore = (missing - titleMore * perTitleCharacter) / perCategoryCharacter;
    if (categoryMore < 1 || titleMore == perCategoryCharacter)
        return {};
    for (int i = 0; i < categories && categoryMore > 0; ++i) {
        const int more = int(std::min<qint64>(categoryMore, 9000 - lengths.at(i)));
        lengths[i] += more;
        categoryMore -= more;
    }
    if (categoryMore != 0 || withFiller(lengths, 1 + titleMore, &result.atBudget) != budget)
        return {};
    // One unit more: title characters for fewer category characters.
    for (int title = 1; title < perCategoryCharacter; ++title) {
        if ((title * perTitleCharacter - 1) % perCategoryCharacter != 0)
            continue;
        lengths[0] -= int((title * perTitleCharacter - 1) / perCategoryCharacter);
        if (withFiller(lengths, 1 + titleMore + title, &result.pastBudget) != budget + 1)
            return {};
        return result;
    }
    return {};
}

} // namespace LayoutBudgetCharts

#endif // LAYOUTBUDGETCHARTS_H
