#ifndef SCATTERCHART_RANKONXAXIS_H
#define SCATTERCHART_RANKONXAXIS_H

#include "basechart.h"

#include <QStringList>
#include <QVector>
#include <QtCharts/QChart>

// Values against ranks, one scatter series per subset, Cartesian or polar (ranks around the
// circle).
class ScatterChart_RankOnXAxis : public BaseChart
{
    Q_OBJECT

public:
    // Of each series' markers, which a plot command counts before the chart is built.
    static constexpr double markerSize = 10.0;

    ScatterChart_RankOnXAxis(QObject *parent, const QString &title,
        const QStringList &subsetIdentifiers, const QVector<QVector<int>> &ranks_xAxis,
        const QVector<QVector<double>> &values_yAxis, QtCharts::QChart::ChartType chartType);
    ScatterChart_RankOnXAxis(QObject *parent, const QString &title, const QVector<int> &ranks,
        const QVector<double> &values, QtCharts::QChart::ChartType chartType);

signals:
    void initializeChart(QString title, QStringList subsetIdentifiers,
        QVector<QVector<int>> ranks_xAxis, QVector<QVector<double>> values_yAxis);

private slots:
    void _initializeChart(QString title, QStringList subsetIdentifiers,
        QVector<QVector<int>> ranks_xAxis, QVector<QVector<double>> values_yAxis);

private:
    QtCharts::QChart::ChartType d_chartType;
};

#endif // SCATTERCHART_RANKONXAXIS_H
