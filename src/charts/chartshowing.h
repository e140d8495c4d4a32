#ifndef CHARTSHOWING_H
#define CHARTSHOWING_H

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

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

// The page the window's later layouts pass through: three quarters of the first page in each
// direction, so that every axis, title and legend is laid out again.
QSize resizedPage(const QSize &page);

// Called after each step a user takes in the window (the first showing, a resize, the legend
// switched), where the probe measures what one step costs: the reason to stop there, or an empty
// text to go on.
using StepCheck = std::function<QString()>;

// After the chart's first showing on the scene at its page size, each a step as the window takes
// it: resized to the resized page and back to the first, the largest the window reaches, laid out
// and drawn each time; then its legend's visibility switched twice, laid out and drawn after each.
// Drawn into the image, which holds the first page's pixels. The chart is left at the first page
// with its legend as it was, unless a step check gave a reason, which is returned.
QString showLaterLayouts(QtCharts::QChart &chart, QGraphicsScene &scene, QImage &image,
    const QSize &page, const StepCheck &afterStep = {});

// The rectangle that bounds all screens' geometries: a window across screens side by side draws
// them all. Empty for no screens.
QRect screensBound(const QList<QRect> &geometries);

} // namespace ChartShowing

#endif // CHARTSHOWING_H
