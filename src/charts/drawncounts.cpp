#include "drawncounts.h"

#include <QStringList>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QPieSlice>

#include <algorithm>

using namespace QtCharts;

namespace {

// Pens of up to this width cost no more than a hairline; wider ones are named.
constexpr double plainPenWidth = 3.0;

// Times the probe's reference chart that one of each takes. Measured with the probe's own
// measure (layout, three paints and close at its page of 1200 x 800, against the reference in
// the same run) on charts of one kind at two sizes: a scatter point of a 5 or 10 px marker took
// 0.0016 to 0.0025 times the reference, a line's point 0.0002, a box 0.0028, a bar 0.0023, a
// slice 0.008. A tenth of the least of each is taken, for the spread between runs, machines and
// pages (a larger page makes the reference dearer, not a point's layout), so that what the
// counts alone refuse is far past what the probe accepts: a box plot of two million outliers
// (over 3,000 times the reference) is refused, one of 700,000 goes to the probe.
constexpr double perScatterPoint = 1.6e-4;
constexpr double perLinePoint = 2e-5;
constexpr double perBox = 2.8e-4;
constexpr double perBar = 2.3e-4;
constexpr double perSlice = 8e-4;

QString counted(qint64 count, const char *one, const char *many = nullptr)
{
    const QString noun = count == 1 ? QLatin1String(one)
        : many                      ? QLatin1String(many)
                                    : QLatin1String(one) + QLatin1Char('s');
    return QString::number(count) + QLatin1Char(' ') + noun;
}

} // namespace

DrawnCounts DrawnCounts::of(const QChart &chart)
{
    DrawnCounts counts;
    for (const QAbstractSeries *series : chart.series())
        counts.walk(*series);
    // A marker's own visibility reads false until the legend has been laid out once.
    if (chart.legend() && chart.legend()->isVisible())
        counts.d_legendEntries = chart.legend()->markers().size();
    return counts;
}

void DrawnCounts::addPointSeries(qint64 points, double markerSize)
{
    ++d_pointSeries;
    d_points += points;
    if (markerSize >= 0.0)
        markers(points, markerSize);
}

void DrawnCounts::addBoxes(qint64 boxes)
{
    d_boxes += boxes;
}

void DrawnCounts::addBarSet(qint64 bars)
{
    d_bars += bars;
    ++d_barSets;
}

void DrawnCounts::addSlices(qint64 slices)
{
    d_slices += slices;
}

void DrawnCounts::addLegendEntries(int entries)
{
    d_legendEntries += entries;
}

QString DrawnCounts::text() const
{
    QStringList parts;
    if (d_points > 0 || d_pointSeries > 0)
        parts.append(d_pointSeries > 1
                ? counted(d_points, "point") + QStringLiteral(" in %1 series").arg(d_pointSeries)
                : counted(d_points, "point"));
    if (d_largestMarker >= 0.0)
        parts.append(QStringLiteral("markers of %1 px").arg(d_largestMarker));
    if (d_largestPen > plainPenWidth)
        parts.append(QStringLiteral("pens of %1 px").arg(d_largestPen));
    if (d_pointLabels > 0)
        parts.append(counted(d_pointLabels, "point label")
            + QStringLiteral(" of up to %1 characters").arg(d_longestPointLabel));
    if (d_barSets > 0)
        parts.append(
            counted(d_bars, "bar") + QStringLiteral(" in ") + counted(d_barSets, "bar set"));
    if (d_barLabels > 0)
        parts.append(counted(d_barLabels, "bar label"));
    if (d_boxes > 0)
        parts.append(counted(d_boxes, "box", "boxes"));
    if (d_slices > 0)
        parts.append(counted(d_slices, "slice"));
    if (d_sliceLabels > 0)
        parts.append(counted(d_sliceLabels, "slice label"));
    if (d_legendEntries > 0)
        parts.append(counted(d_legendEntries, "legend entry", "legend entries"));
    return parts.isEmpty() ? QStringLiteral("nothing but its axes and title")
                           : parts.join(QStringLiteral(", "));
}

double DrawnCounts::timesReference() const
{
    return double(d_points - d_markers) * perLinePoint + double(d_markers) * perScatterPoint
        + double(d_boxes) * perBox + double(d_bars) * perBar + double(d_slices) * perSlice;
}

void DrawnCounts::series(const QAbstractSeries &, bool ofPoints)
{
    if (ofPoints)
        ++d_pointSeries;
}

void DrawnCounts::points(qint64 count, double penWidth)
{
    d_points += count;
    d_largestPen = std::max(d_largestPen, penWidth);
}

void DrawnCounts::markers(qint64 count, double size)
{
    d_markers += count;
    d_largestMarker = std::max(d_largestMarker, size);
}

void DrawnCounts::pointLabels(qint64 count, int length, const QFont &)
{
    d_pointLabels += count;
    d_longestPointLabel = std::max(d_longestPointLabel, length);
}

void DrawnCounts::barSet(const QBarSet &set, bool labelsVisible, int)
{
    addBarSet(set.count());
    if (labelsVisible)
        d_barLabels += set.count();
}

void DrawnCounts::box(const QBoxSet &)
{
    ++d_boxes;
}

void DrawnCounts::slice(const QPieSlice &slice)
{
    ++d_slices;
    if (slice.isLabelVisible())
        ++d_sliceLabels;
}
