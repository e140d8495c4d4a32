/*
 * Breaks down what a chart series draws into calls of virtual methods, which a subclass such as
 * DrawnCounts overrides to total them. For one series, walk goes by its type: it reports the
 * series first, then its name unless it is a bar or pie series, then its points, labels and
 * markers, or its sets, boxes or slices. Label lengths are estimates from the format, as no label
 * text is built.
 */
#include "drawnitems.h"

#include <QFont>
#include <QString>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QXYSeries>

#include <algorithm>

using namespace QtCharts;

DrawnItems::~DrawnItems() = default;

int DrawnItems::labelLength(const QString &format, bool ofPoints, int emptyLength)
{
    // Points pass 0 here and bars longestNumberText, so that a bar label without a format counts
    // as its bare number.
    if (format.isEmpty())
        return emptyLength;
    const auto widened = [&format](const QLatin1String &placeholder) {
        // With longestNumberText at 6 or more, "@value kg" counts as longestNumberText + 3: 9
        // characters, 6 of them the placeholder. A placeholder longer than the longest number
        // keeps its own length.
        return format.count(placeholder) * std::max(0, longestNumberText - placeholder.size());
    };
    if (!ofPoints)
        return format.size() + widened(QLatin1String("@value"));
    return format.size() + widened(QLatin1String("@xPoint")) + widened(QLatin1String("@yPoint"));
}

void DrawnItems::walk(const QAbstractSeries &series)
{
    switch (series.type()) {
    case QAbstractSeries::SeriesTypeLine:
    case QAbstractSeries::SeriesTypeSpline:
    case QAbstractSeries::SeriesTypeScatter: {
        // The this-> is needed, as the parameter hides the method of the same name.
        this->series(series, true);
        seriesEntry(series.name());
        const auto &xy = static_cast<const QXYSeries &>(series);
        points(xy.count(), xy.pen().widthF());
        if (xy.pointLabelsVisible() && xy.count() > 0)
            pointLabels(
                xy.count(), labelLength(xy.pointLabelsFormat(), true, 0), xy.pointLabelsFont());
        // A scatter's points are reported twice, as points and as markers;
        // DrawnCounts::timesReference subtracts the markers from the points to weigh each once.
        if (series.type() == QAbstractSeries::SeriesTypeScatter)
            markers(xy.count(), static_cast<const QScatterSeries &>(series).markerSize());
        break;
    }
    case QAbstractSeries::SeriesTypeArea: {
        this->series(series, true);
        seriesEntry(series.name());
        const auto &area = static_cast<const QAreaSeries &>(series);
        // A missing edge counts as 0: an upper one of 100 points alone gives 100.
        const qint64 count = (area.upperSeries() ? area.upperSeries()->count() : 0)
            + (area.lowerSeries() ? area.lowerSeries()->count() : 0);
        points(count, area.pen().widthF());
        if (area.pointLabelsVisible() && count > 0)
            pointLabels(
                count, labelLength(area.pointLabelsFormat(), true, 0), area.pointLabelsFont());
        break;
    }
    case QAbstractSeries::SeriesTypeBar:
    case QAbstractSeries::SeriesTypeStackedBar:
    case QAbstractSeries::SeriesTypePercentBar:
    case QAbstractSeries::SeriesTypeHorizontalBar:
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
    case QAbstractSeries::SeriesTypeHorizontalPercentBar: {
        // The legend lists a bar series by its sets, so there is no seriesEntry call.
        this->series(series, false);
        const auto &bars = static_cast<const QAbstractBarSeries &>(series);
        const int length = labelLength(bars.labelsFormat(), false, longestNumberText);
        for (const QBarSet *set : bars.barSets())
            barSet(*set, bars.isLabelsVisible(), length);
        break;
    }
    case QAbstractSeries::SeriesTypeBoxPlot:
        this->series(series, false);
        seriesEntry(series.name());
        for (const QBoxSet *set : static_cast<const QBoxPlotSeries &>(series).boxSets())
            box(*set);
        break;
    case QAbstractSeries::SeriesTypePie:
        this->series(series, false);
        for (const QPieSlice *slice : static_cast<const QPieSeries &>(series).slices())
            this->slice(*slice);
        break;
    default:
        this->series(series, false);
        seriesEntry(series.name());
        break;
    }
}

// The defaults do nothing, so a subclass overrides just what it needs; DrawnCounts leaves out
// seriesEntry.
void DrawnItems::series(const QAbstractSeries &, bool)
{
}

void DrawnItems::seriesEntry(const QString &)
{
}

void DrawnItems::points(qint64, double)
{
}

void DrawnItems::markers(qint64, double)
{
}

void DrawnItems::pointLabels(qint64, int, const QFont &)
{
}

void DrawnItems::barSet(const QBarSet &, bool, int)
{
}

void DrawnItems::box(const QBoxSet &)
{
}

void DrawnItems::slice(const QPieSlice &)
{
}
