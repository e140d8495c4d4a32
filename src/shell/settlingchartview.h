#ifndef SETTLINGCHARTVIEW_H
#define SETTLINGCHARTVIEW_H

#include <QPixmap>
#include <QSize>
#include <QTimer>
#include <QtCharts/QChartView>

// The view of a plot page. A drag of the window's edge resizes the page at every step, and a chart
// of thousands of items takes a second or more to lay out each time: once a layout and its paint
// have cost more than a step of a drag may, the view lays its chart out only when the size has
// held for a moment, and shows the last frame scaled meanwhile. A chart that lays out quickly
// follows every step.
class SettlingChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit SettlingChartView(QtCharts::QChart *chart, QWidget *parent = nullptr);

    // How long a size must hold before a costly chart is laid out at it.
    static constexpr int settleMs = 200;
    // The processor time of a layout and its paint past which a chart waits for the size to
    // settle: a drag still shows ten steps a second.
    static constexpr double costlyLayoutSeconds = 0.1;

    // A test sets its own bound, so that which chart counts as costly does not depend on the core.
    void setCostlyLayoutSeconds(double seconds) { d_costlyLayoutSeconds = seconds; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the chart out at the view's size now, and notes what that cost.
    void layOut(QResizeEvent *event);
    void settled();
    void keepFrame();

    QTimer d_settle;
    // The frame the chart was last drawn as, at the size it was laid out at.
    QPixmap d_frame;
    QSize d_laidOutSize;
    // Processor time of the last layout, then of its paint once it came.
    double d_layoutSeconds = 0.0;
    bool d_layoutPainted = true;
    bool d_costly = false;
    double d_costlyLayoutSeconds = costlyLayoutSeconds;
};

#endif // SETTLINGCHARTVIEW_H
