#ifndef DRAWNITEMS_H
#define DRAWNITEMS_H

#include <QtGlobal>

class QFont;
class QString;

namespace QtCharts {
class QAbstractSeries;
class QBarSet;
class QBoxSet;
class QPieSlice;
}

// The one walk over what a chart's series draw: the layout budget weighs each item and the chart
// check counts them, so both see the same points, markers, labels, bars, boxes and slices. A
// subclass takes the hooks it needs.
class DrawnItems
{
public:
    virtual ~DrawnItems();

    // The longest text QString::number gives a double in a label: "-1.23457e+308".
    static constexpr int longestNumberText = 13;

    // Calls the hooks for the series: series first, then its items in the order Qt draws them.
    void walk(const QtCharts::QAbstractSeries &series);

    // The characters a label of the format takes when each placeholder is a number; an empty
    // format takes emptyLength.
    static int labelLength(const QString &format, bool ofPoints, int emptyLength);

protected:
    // Each series; of points for a line, spline, scatter and area.
    virtual void series(const QtCharts::QAbstractSeries &series, bool ofPoints);
    // The legend entry of a series named as a whole (not a bar series' or a pie's, whose sets
    // and slices have entries of their own).
    virtual void seriesEntry(const QString &name);
    virtual void points(qint64 count, double penWidth);
    // A scatter's markers, each an item of its own; also for a scatter without points.
    virtual void markers(qint64 count, double size);
    // Only for visible labels of some points.
    virtual void pointLabels(qint64 count, int length, const QFont &font);
    virtual void barSet(const QtCharts::QBarSet &set, bool labelsVisible, int labelLength);
    virtual void box(const QtCharts::QBoxSet &set);
    virtual void slice(const QtCharts::QPieSlice &slice);
};

#endif // DRAWNITEMS_H
