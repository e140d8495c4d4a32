#include "plotresultitemwidget.h"

#include "chartanimation.h"
#include "settlingchartview.h"

#include <QGraphicsScene>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

class Ui_PlotResultItemWidget
{
public:
    void setupUi(QWidget *PlotResultItemWidget)
    {
        PlotResultItemWidget->setObjectName(QStringLiteral("PlotResultItemWidget"));
        PlotResultItemWidget->resize(400, 300);
        PlotResultItemWidget->setWindowTitle(QStringLiteral("Form"));
    }
};

PlotResultItemWidget::PlotResultItemWidget(
    QWidget *parent, QSharedPointer<PlotResultItem> plotResultItem)
    : QWidget(parent)
    , ui(new Ui_PlotResultItemWidget)
    , d_plotResultItem(plotResultItem)
{
    ui->setupUi(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (d_plotResultItem)
        d_chart = d_plotResultItem->chart();
    // The chart check measured the final frame, not the frames an animation draws on the way:
    // the page shows that frame, and the chart keeps its setting for its file.
    if (d_chart)
        ChartAnimation::toFinalFrame(*d_chart);
    // Built with the item's chart: setChart would only disown, not delete, a default chart.
    d_chartView = new SettlingChartView(d_chart.data(), this);
    // A scene index is rebuilt a moment after the chart is shown and then updated item by item at
    // every later layout: minutes of resizing for a chart of thousands of series, for no gain in
    // a view that draws its one chart whole.
    if (d_chartView->scene())
        d_chartView->scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    layout->addWidget(d_chartView);
}

PlotResultItemWidget::~PlotResultItemWidget()
{
    // The view deletes the chart it shows: hand it an empty one so the item's chart survives.
    d_chartView->setChart(new QtCharts::QChart());
    delete ui;
}

QtCharts::QChartView *PlotResultItemWidget::chartView()
{
    return d_chartView;
}
