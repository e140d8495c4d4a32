#ifndef SCATTERCHART_GENOMICMAPPINGRANKONXAXIS_HOMOSAPIENS_H
#define SCATTERCHART_GENOMICMAPPINGRANKONXAXIS_HOMOSAPIENS_H

#include "basechart.h"

#include <QStringList>
#include <QVector>
#include <QtCharts/QChart>

// Values against the genomic rank (items ordered by chromosome, then base pair, numbered 1..N),
// over the shaded chromosomes of the human genome; one scatter series per subset.
class ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens : public BaseChart
{
    Q_OBJECT

public:
    // Of each series' markers, which a plot command counts before the chart is built.
    static constexpr double markerSize = 5.0;

    ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens(QObject *parent, const QString &title,
        const QVector<int> &chromosomeMappingsForAllSubsets, const QStringList &subsetIdentifiers,
        const QVector<QVector<int>> &ranks_xAxis, const QVector<QVector<double>> &values_yAxis,
        QtCharts::QChart::ChartType chartType);
    ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens(QObject *parent, const QString &title,
        const QVector<int> &chromosomeMappingsForAllSubsets, const QVector<int> &ranks,
        const QVector<double> &values, QtCharts::QChart::ChartType chartType);

signals:
    void initializeChart(QString title, QVector<int> chromosomeMappingsForAllSubsets,
        QStringList subsetIdentifiers, QVector<QVector<int>> ranks_xAxis,
        QVector<QVector<double>> values_yAxis);

private slots:
    void _initializeChart(QString title, QVector<int> chromosomeMappingsForAllSubsets,
        QStringList subsetIdentifiers, QVector<QVector<int>> ranks_xAxis,
        QVector<QVector<double>> values_yAxis);

private:
    QtCharts::QChart::ChartType d_chartType;
};

#endif // SCATTERCHART_GENOMICMAPPINGRANKONXAXIS_HOMOSAPIENS_H
