#include "chartcheck.h"

#include "chartrecords.h"
#include "guithreadhandoff.h"
#include "plotcheck.h"

#include <QStringList>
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

Verdict check(const QSharedPointer<QChart> &chart)
{
    return check(QVector<QSharedPointer<QChart>> { chart }).value(0);
}

QVector<Verdict> check(const QVector<QSharedPointer<QChart>> &charts)
{
    QVector<QByteArray> bytes;
    QStringList costs;
    QStringList names;
    PlotCheck::Page page;
    GuiThreadHandOff::callInGuiThread([&] {
        for (const QSharedPointer<QChart> &chart : charts) {
            bytes.append(PlotFile::bytes(*chart));
            costs.append(costOf(*chart));
            names.append(QStringLiteral("chart"));
        }
        page = PlotCheck::largestPage();
    });
    const QVector<PlotCheck::Verdict> probed = PlotCheck::run(bytes, names, page);
    QVector<Verdict> verdicts;
    for (int chart = 0; chart < probed.size(); ++chart) {
        Verdict verdict;
        verdict.accepted = probed.at(chart).accepted;
        if (!verdict.accepted)
            verdict.reason = probed.at(chart).reason;
        verdict.cost = costs.value(chart);
        verdict.stopped = probed.at(chart).stopped;
        verdict.probeFailed = probed.at(chart).probeFailed;
        verdicts.append(verdict);
    }
    return verdicts;
}

} // namespace ChartCheck
