#ifndef CHARTIMAGE_H
#define CHARTIMAGE_H

// Pictures of charts for tests that look at what a chart draws.

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSize>
#include <QtCharts/QChart>

// Draws the chart through a graphics scene, as the views and the exporter do. The chart is
// given back to its owner afterwards.
inline QImage render(QtCharts::QChart *chart, const QSize &size = QSize(800, 600))
{
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setGeometry(0, 0, size.width(), size.height());
    scene.setSceneRect(0, 0, size.width(), size.height());
    QCoreApplication::processEvents(); // the chart lays itself out on a posted event
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter);
    painter.end();
    scene.removeItem(chart);
    return image;
}

inline int distinctPixelValues(const QImage &image)
{
    QSet<QRgb> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.insert(image.pixel(x, y));
    return values.size();
}

#endif // CHARTIMAGE_H
