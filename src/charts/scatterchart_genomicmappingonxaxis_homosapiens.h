#ifndef SCATTERCHART_GENOMICMAPPINGONXAXIS_HOMOSAPIENS_H
#define SCATTERCHART_GENOMICMAPPINGONXAXIS_HOMOSAPIENS_H

#include "basechart.h"

#include <QStringList>
#include <QVector>
#include <QtCharts/QChart>

// Values against the cumulative genomic position (base pair plus the start of the chromosome on
// the concatenated genome), over the shaded chromosomes of the human genome; one scatter series
// per subset, optionally each with a y axis of its own.
class ScatterChart_GenomicMappingOnXAxis_HomoSapiens : public BaseChart
{
    Q_OBJECT

public:
    // Of each series' markers, which a plot command counts before the chart is built.
    static constexpr double markerSize = 5.0;

    ScatterChart_GenomicMappingOnXAxis_HomoSapiens(QObject *parent, const QString &title,
        const QVector<int> &chromosomeMappingsForAllSubsets,
        const QVector<double> &rankedCumulativeBasepairMappingForAllItems, double minimumBasepair,
        double maximumBasepair, const QStringList &subsetIdentifiers,
        const QVector<QVector<double>> &basepairMappings_xAxes,
        const QVector<QVector<double>> &values_yAxes, QtCharts::QChart::ChartType chartType,
        bool separateYAxes);
    ScatterChart_GenomicMappingOnXAxis_HomoSapiens(QObject *parent, const QString &title,
        const QVector<int> &chromosomeMappingsForAllSubsets,
        const QVector<double> &rankedCumulativeBasepairMappingForAllItems, double minimumBasepair,
        double maximumBasepair, const QVector<double> &basepairMappings,
        const QVector<double> &values, QtCharts::QChart::ChartType chartType, bool separateYAxes);

signals:
    void initializeChart(QString title, QVector<int> chromosomeMappingsForAllSubsets,
        QVector<double> rankedCumulativeBasepairMappingForAllItems, double minimumBasepair,
        double maximumBasepair, QStringList subsetIdentifiers,
        QVector<QVector<double>> basepairMappings_xAxes, QVector<QVector<double>> values_yAxes);

private slots:
    void _initializeChart(QString title, QVector<int> chromosomeMappingsForAllSubsets,
        QVector<double> rankedCumulativeBasepairMappingForAllItems, double minimumBasepair,
        double maximumBasepair, QStringList subsetIdentifiers,
        QVector<QVector<double>> basepairMappings_xAxes, QVector<QVector<double>> values_yAxes);

private:
    QtCharts::QChart::ChartType d_chartType;
    bool d_separateYAxes;
};

#endif // SCATTERCHART_GENOMICMAPPINGONXAXIS_HOMOSAPIENS_H
