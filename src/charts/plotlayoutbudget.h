#ifndef PLOTLAYOUTBUDGET_H
#define PLOTLAYOUTBUDGET_H

#include <QList>
#include <QString>
#include <QVector>

namespace QtCharts {
class QAbstractAxis;
class QAbstractSeries;
class QChart;
}

// What a chart will lay out and draw, estimated from the objects a plot file was read into
// before they enter the chart, which lays them out. Each value alone may keep to its bound and
// the whole still freeze the window for minutes: ten thousand series, or a thousand labels of a
// long format at a large font. So all of it is counted against one budget, in units of one
// character at one point: every text the chart shows costs its characters times its font size,
// and series, points, bars, markers and grid lines cost what laying them out takes against that.
namespace PlotLayoutBudget {

// Only the quick first check: the probe (PlotCheck) measures what a chart costs. Chosen by
// measurement (bench_plotprobe): a chart of each kind of a sixtieth of this costs 2 to 13 times
// the probe's reference chart, so at this one every kind costs more than the probe accepts
// (PlotCheck::Limits::timesReference), and the budget refuses nothing the probe would take; what
// it still refuses at once are counts that no measurement needs to see. The weights below are
// checked on a processor by bench_plot_layout --weights_only.
constexpr double budget = 2.4e9;

// What one of each costs, in the units of the budget, measured against laid out text. A text
// costs its characters times its size and perCharacter more, which formatting and shaping take
// at any size, and perText for its item. Legend entries and slice labels take longer than axis
// labels, by their factors. Bar and point labels are drawn anew at each paint, glyph by glyph,
// and large glyphs as paths: a character of theirs costs its size squared over
// paintedSizeDivisor.
constexpr double perCharacter = 10.0;
constexpr double perText = 20.0;
constexpr double axisLabelFactor = 2.0;
constexpr double shownAxisLabelFactor = 4.0;
// A date-time label is formatted and laid out anew for each tick.
constexpr double shownDateTimeLabelFactor = 6.0;
constexpr double perShownDateTimeLabel = 20000.0;
constexpr double legendFactor = 8.0;
constexpr double sliceLabelFactor = 16.0;
constexpr double paintedSizeDivisor = 0.75;
// An axis that a series is attached to lays out each of its grid lines (and tick marks) again
// with the others, each pair of a category axis with its label, and its labels at twice the
// cost; a bar category's label is laid out once. An axis that no series uses draws its lines
// and labels only.
constexpr double perShownGridLine = 11000.0;
constexpr double perCategoryPair = 30000.0;
constexpr double categoryPairLabelFactor = 40.0;
constexpr double perCategory = 1500.0;
// A bar's label is an item of its own, laid out again with its bar; so is a point's.
constexpr double perBarLabel = 12000.0;
constexpr double perPointLabel = 4000.0;
// The legend lays its entries out against each other: a bar set's or a slice's entry costs
// what a series does.
constexpr double perSeries = 40000.0;
constexpr double perLegendEntry = 30000.0;
constexpr double perPoint = 400.0;
constexpr double perBar = 1500.0;
constexpr double perBox = 7500.0;
constexpr double perItem = 750.0;
constexpr double perGridLine = 200.0;
// A marker's pixels are filled at every paint; how fast against the reference's text and lines
// differs between processors (2.9 times the median kind at 0.7 on one with AVX-512): weighed to
// sit between them.
constexpr double perMarkerPixel = 1.0;

struct Part
{
    // "axis 2 labels: 1000 of up to 90 characters at up to 500 points", "points: 1000000".
    QString what;
    double units = 0.0;
    bool isText = false;
};

struct Estimate
{
    double units = 0.0;
    // The largest single part, which a refusal names.
    Part largest;
};

// The axes and series as read, in file order; the chart holds the title and the legend. An axis
// counts as shown when attached is empty or holds true at its position.
Estimate estimate(const QtCharts::QChart &chart, const QList<QtCharts::QAbstractAxis *> &axes,
    const QList<QtCharts::QAbstractSeries *> &series, const QVector<bool> &attached = {});

// "the chart's texts are too large to lay out (...)", or "the chart is too large to lay out
// (...)" when the largest part is no text.
QString refusal(const Estimate &estimate);

// The characters a label of the printf format can take for values within min and max.
int formattedLength(const QString &format, double min, double max);
// The characters a QDateTime::toString of the format can take.
int dateTimeLength(const QString &format);

} // namespace PlotLayoutBudget

#endif // PLOTLAYOUTBUDGET_H
