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

void layOutAndDraw(QtCharts::QChart &chart, QGraphicsScene &scene, QImage &image, const QSize &page)
{
    if (QGraphicsLayout *layout = chart.layout())
        layout->activate();
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), page), chart.geometry());
}

} // namespace

QSize resizedPage(const QSize &page)
{
    return QSize(std::max(1, page.width() * 3 / 4), std::max(1, page.height() * 3 / 4));
}

void showLaterLayouts(
    QtCharts::QChart &chart, QGraphicsScene &scene, QImage &image, const QSize &page)
{
    const QSize resized = resizedPage(page);
    chart.resize(resized);
    layOutAndDraw(chart, scene, image, resized);
    QtCharts::QLegend *legend = chart.legend();
    if (!legend)
        return;
    const bool visible = legend->isVisible();
    for (const bool shown : { !visible, visible }) {
        legend->setVisible(shown);
        layOutAndDraw(chart, scene, image, resized);
    }
}

QRect screensBound(const QList<QRect> &geometries)
{
    QRect bound;
    for (const QRect &geometry : geometries)
        bound |= geometry;
    return bound;
}

} // namespace ChartShowing
