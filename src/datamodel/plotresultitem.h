#ifndef PLOTRESULTITEM_H
#define PLOTRESULTITEM_H

#include "baseresultitem.h"

#include <QSharedPointer>

// Declared only: the chart and its deleter come from the code that builds it, so the data
// model links neither Qt Charts nor Qt Widgets.
namespace QtCharts {
class QChart;
}

class PlotResultItem : public BaseResultItem
{
    Q_OBJECT

public:
    PlotResultItem(QObject *parent, const QString &name,
                   const QSharedPointer<QtCharts::QChart> &chart);
    ~PlotResultItem() override;

    void setChart(const QSharedPointer<QtCharts::QChart> &chart);
    QSharedPointer<QtCharts::QChart> &chart();

private:
    QSharedPointer<QtCharts::QChart> d_chart;
};

#endif // PLOTRESULTITEM_H
