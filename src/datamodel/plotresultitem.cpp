/*
 * Holds a named result whose content is a chart, kept alive by a shared pointer.
 */
#include "plotresultitem.h"

PlotResultItem::PlotResultItem(QObject *parent, const QString &name,
                               const QSharedPointer<QtCharts::QChart> &chart)
    : BaseResultItem(parent, name), d_chart(chart)
{
    setType(1);
}

PlotResultItem::~PlotResultItem() = default;

void PlotResultItem::setChart(const QSharedPointer<QtCharts::QChart> &chart)
{
    d_chart = chart;
}

// Hands out the member itself, so assigning to the result replaces the chart as setChart() does.
QSharedPointer<QtCharts::QChart> &PlotResultItem::chart()
{
    return d_chart;
}
