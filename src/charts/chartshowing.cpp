/*
 * Replays a window's later layouts on a chart already in a scene, redrawing into one caller-owned
 * image. Each step changes the chart, lays it out, draws it, then asks the check. The first
 * non-empty reason ends the run, leaving that step's size or legend state.
 */
#include "chartshowing.h"

#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>

#include <algorithm>

namespace ChartShowing {

namespace {

void layOutAndDraw(QtCharts::QChart &chart, QGraphicsScene &scene, QImage &image)
{
    // Resizing or hiding may only post a layout request; activating now keeps the drawing from
    // using old geometry.
    if (QGraphicsLayout *layout = chart.layout())
        layout->activate();
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), chart.size()), chart.geometry());
}

} // namespace

QSize resizedPage(const QSize &page)
{
    // Multiplying first keeps precision: 801 gives 600. A side of 1 gives 0, raised to 1.
    return QSize(std::max(1, page.width() * 3 / 4), std::max(1, page.height() * 3 / 4));
}

QString showLaterLayouts(QtCharts::QChart &chart, QGraphicsScene &scene, QImage &image,
    const QSize &page, const StepCheck &afterStep)
{
    // Calling an empty std::function would throw.
    const auto stepDone = [&afterStep] { return afterStep ? afterStep() : QString(); };
    for (const QSize &size : { resizedPage(page), page }) {
        chart.resize(size);
        layOutAndDraw(chart, scene, image);
        const QString reason = stepDone();
        if (!reason.isEmpty())
            return reason;
    }
    QtCharts::QLegend *legend = chart.legend();
    if (!legend)
        return QString();
    const bool visible = legend->isVisible();
    for (const bool shown : { !visible, visible }) {
        legend->setVisible(shown);
        layOutAndDraw(chart, scene, image);
        const QString reason = stepDone();
        if (!reason.isEmpty())
            return reason;
    }
    return QString();
}

QRect screensBound(const QList<QRect> &geometries)
{
    QRect bound;
    // Starting null adds no origin point; gaps between screens are included.
    for (const QRect &geometry : geometries)
        bound |= geometry;
    return bound;
}

} // namespace ChartShowing
