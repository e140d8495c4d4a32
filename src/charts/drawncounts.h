#ifndef DRAWNCOUNTS_H
#define DRAWNCOUNTS_H

#include "drawnitems.h"

#include <QString>

namespace QtCharts {
class QChart;
}

// How many of each costly thing a chart draws: counted from a chart by the one walk of its
// series, or told by a plot command from its data before any chart object is built.
class DrawnCounts : public DrawnItems
{
public:
    // The chart's series and its legend's entries. GUI thread.
    static DrawnCounts of(const QtCharts::QChart &chart);

    // What a command is about to build: a series of points (a line's when markerSize is
    // negative), boxes, a bar set, slices, legend entries.
    void addPointSeries(qint64 points, double markerSize);
    void addBoxes(qint64 boxes);
    void addBarSet(qint64 bars);
    void addSlices(qint64 slices);
    void addLegendEntries(int entries);

    // "1270131 points in 57 series, markers of 10 px, 57 legend entries", or "nothing but its
    // axes and title".
    QString text() const;

    // What drawing the counted items alone costs, in times the probe's reference chart, by
    // weights measured against it: a lower bound of what the probe measures for the chart.
    double timesReference() const;

protected:
    void series(const QtCharts::QAbstractSeries &series, bool ofPoints) override;
    void points(qint64 count, double penWidth) override;
    void markers(qint64 count, double size) override;
    void pointLabels(qint64 count, int length, const QFont &font) override;
    void barSet(const QtCharts::QBarSet &set, bool labelsVisible, int labelLength) override;
    void box(const QtCharts::QBoxSet &set) override;
    void slice(const QtCharts::QPieSlice &slice) override;

private:
    qint64 d_points = 0;
    int d_pointSeries = 0;
    // The points of scatters, each drawn with a marker.
    qint64 d_markers = 0;
    double d_largestMarker = -1.0;
    double d_largestPen = 0.0;
    qint64 d_pointLabels = 0;
    int d_longestPointLabel = 0;
    qint64 d_bars = 0;
    int d_barSets = 0;
    qint64 d_barLabels = 0;
    qint64 d_boxes = 0;
    qint64 d_slices = 0;
    qint64 d_sliceLabels = 0;
    int d_legendEntries = 0;
};

#endif // DRAWNCOUNTS_H
