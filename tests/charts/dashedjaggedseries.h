#ifndef DASHEDJAGGEDSERIES_H
#define DASHEDJAGGEDSERIES_H

#include <QColor>
#include <QPen>
#include <QPointF>
#include <QVector>
#include <QtCharts/QLineSeries>

// A line of that many points jumping between two values, in the dashed pen of 2.5 px that the
// program saves for a line: Qt's stroker cuts every segment into dashes. The caller owns it.
inline QtCharts::QLineSeries *dashedJaggedSeries(int points)
{
    auto *line = new QtCharts::QLineSeries;
    QVector<QPointF> values(points);
    for (int i = 0; i < points; ++i)
        values[i] = QPointF(i, (i % 2) * 100.0);
    line->replace(values);
    QPen pen(QColor(30, 60, 200), 2.5, Qt::CustomDashLine);
    pen.setDashPattern({ 3.0, 2.0, 1.0, 2.0 });
    line->setPen(pen);
    return line;
}

#endif // DASHEDJAGGEDSERIES_H
