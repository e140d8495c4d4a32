#include "settlingchartview.h"

#include <QBackingStore>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QResizeEvent>
#include <QtCharts/QChart>

#include <time.h>

namespace {

// The GUI thread's own processor time: what a layout costs, whatever else the machine runs.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

} // namespace

SettlingChartView::SettlingChartView(QtCharts::QChart *chart, QWidget *parent)
    : QtCharts::QChartView(chart ? chart : new QtCharts::QChart(), parent)
{
    d_settle.setSingleShot(true);
    d_settle.setInterval(settleMs);
    connect(&d_settle, &QTimer::timeout, this, &SettlingChartView::settled);
}

void SettlingChartView::resizeEvent(QResizeEvent *event)
{
    if (!d_costly || !isVisible() || !scene() || !chart()) {
        d_settle.stop();
        d_frame = QPixmap();
        layOut(event);
        return;
    }
    if (!d_settle.isActive() && d_frame.isNull()) {
        // No frame kept from the screen: the chart drawn as it was last laid out.
        const QSizeF laidOut = chart()->size();
        const qreal ratio = devicePixelRatioF();
        QPixmap frame((laidOut * ratio).toSize());
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::white);
        {
            QPainter painter(&frame);
            painter.setRenderHints(renderHints());
            scene()->render(&painter, QRectF(QPointF(0, 0), laidOut), chart()->geometry());
        }
        d_frame = frame;
    }
    d_settle.start();
    viewport()->update();
}

void SettlingChartView::paintEvent(QPaintEvent *event)
{
    if (d_settle.isActive() && !d_frame.isNull()) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(viewport()->rect()), d_frame, QRectF(d_frame.rect()));
        return;
    }
    const double start = threadSeconds();
    QtCharts::QChartView::paintEvent(event);
    if (!d_layoutPainted) {
        d_layoutPainted = true;
        d_costly = d_layoutSeconds + threadSeconds() - start > d_costlyLayoutSeconds;
    }
    if (d_costly)
        keepFrame();
}

void SettlingChartView::keepFrame()
{
    // The pixels just painted, read back from the window's backing store where it is an image:
    // drawing a costly chart once more for the frame would cost as much as the paint itself.
    d_frame = QPixmap();
    QBackingStore *store = viewport()->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const QImage &window = *static_cast<const QImage *>(device);
    const qreal ratio = window.devicePixelRatio();
    const QPoint at = viewport()->mapTo(viewport()->window(), QPoint(0, 0));
    const QRect pixels(QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio)),
        QSize(qRound(viewport()->width() * ratio), qRound(viewport()->height() * ratio)));
    if (!window.rect().contains(pixels))
        return;
    QImage frame = window.copy(pixels);
    frame.setDevicePixelRatio(ratio);
    d_frame = QPixmap::fromImage(std::move(frame));
}

void SettlingChartView::settled()
{
    d_frame = QPixmap();
    QResizeEvent event(size(), d_laidOutSize);
    layOut(&event);
    viewport()->update();
}

void SettlingChartView::layOut(QResizeEvent *event)
{
    const double start = threadSeconds();
    QtCharts::QChartView::resizeEvent(event);
    // Now rather than at the next event, so that its cost is counted with the resize.
    if (chart() && chart()->layout())
        chart()->layout()->activate();
    d_laidOutSize = size();
    d_layoutSeconds = threadSeconds() - start;
    d_layoutPainted = false;
}
