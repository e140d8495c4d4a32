#ifndef CHARTSHOWING_H
#define CHARTSHOWING_H

#include <QList>
#include <QRect>
#include <QSize>

class QGraphicsScene;
class QImage;

namespace QtCharts {
class QChart;
}

// What the window does with a chart after its first showing, done the same way where the chart's
// cost is measured (the probe) and where it is drawn to a file (the export): the last frame of its
// animations (ChartAnimation::toFinalFrame), a layout at another page size, the legend switched
// off and on again.
namespace ChartShowing {

// The page the window's later layouts are measured at: three quarters of the first page in each
// direction, so that every axis, title and legend is laid out again.
QSize resizedPage(const QSize &page);

// After the chart's first showing on the scene at its page size: lays it out again at the resized
// page and draws it there into the image (which holds the first page's pixels), then switches its
// legend's visibility twice, laying out and drawing after each. The chart is left at the resized
// page with its legend as it was.
void showLaterLayouts(
    QtCharts::QChart &chart, QGraphicsScene &scene, QImage &image, const QSize &page);

// The rectangle that bounds all screens' geometries: a window across screens side by side draws
// them all. Empty for no screens.
QRect screensBound(const QList<QRect> &geometries);

} // namespace ChartShowing

#endif // CHARTSHOWING_H
