#ifndef PLOTRESULTITEMWIDGET_H
#define PLOTRESULTITEMWIDGET_H

#include "plotresultitem.h"

#include <QSharedPointer>
#include <QWidget>

namespace QtCharts {
class QChart;
class QChartView;
}

class Ui_PlotResultItemWidget;

// The page of a plot result item. The chart belongs to the item and outlives the page.
class PlotResultItemWidget : public QWidget
{
    Q_OBJECT

public:
    PlotResultItemWidget(QWidget *parent, QSharedPointer<PlotResultItem> plotResultItem);
    ~PlotResultItemWidget() override;

    QtCharts::QChartView *chartView();

private:
    Ui_PlotResultItemWidget *ui;
    QSharedPointer<PlotResultItem> d_plotResultItem;
    QSharedPointer<QtCharts::QChart> d_chart;
    QtCharts::QChartView *d_chartView;
};

#endif // PLOTRESULTITEMWIDGET_H
