/*
 * Builds a scatter chart whose x axis is the rank of an item in genomic order, with a category per
 * chromosome and one value axis for all subsets. The constructors send their data through a signal
 * to _initializeChart, which creates the axes, fills and attaches the series while gathering the
 * value range, and scales the value axis last. Ranks count from 1, whereas the chromosome list is
 * indexed from 0.
 */
#include "scatterchart_genomicmappingrankonxaxis_homosapiens.h"

#include "genomiccategoryaxis.h"
#include "valuerange.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

// The connection has to stand before the lambda emits, or nothing would be built. The lambda holds
// references to the arguments, so it must be run before this constructor returns.
ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens::
    ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens(QObject *parent, const QString &title,
        const QVector<int> &chromosomeMappingsForAllSubsets, const QStringList &subsetIdentifiers,
        const QVector<QVector<int>> &ranks_xAxis, const QVector<QVector<double>> &values_yAxis,
        QChart::ChartType chartType)
    : BaseChart(parent)
    , d_chartType(chartType)
{
    connect(this, &ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens::initializeChart, this,
        &ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens::_initializeChart);
    initializeInGuiThread([&] {
        emit initializeChart(
            title, chromosomeMappingsForAllSubsets, subsetIdentifiers, ranks_xAxis, values_yAxis);
    });
}

// Delegates with one-element lists; the empty identifier means no series name, and one value list
// means no legend.
ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens::
    ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens(QObject *parent, const QString &title,
        const QVector<int> &chromosomeMappingsForAllSubsets, const QVector<int> &ranks,
        const QVector<double> &values, QChart::ChartType chartType)
    : ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens(parent, title,
        chromosomeMappingsForAllSubsets, QStringList { QString() }, QVector<QVector<int>> { ranks },
        QVector<QVector<double>> { values }, chartType)
{
}

// The category axis turns a list index f into rank f + 1. With five items, the last two on a
// second chromosome, that one starts at index 3, so the first category ends at rank 4. The axis
// itself starts from 1 and is given the list's size, 5, as its maximum.
void ScatterChart_GenomicMappingRankOnXAxis_HomoSapiens::_initializeChart(QString title,
    QVector<int> chromosomeMappingsForAllSubsets, QStringList subsetIdentifiers,
    QVector<QVector<int>> ranks_xAxis, QVector<QVector<double>> values_yAxis)
{
    QPolarChart *polarChart = d_chartType == QChart::ChartTypePolar ? new QPolarChart() : nullptr;
    QChart *chart = polarChart ? polarChart : new QChart();
    chart->setTitle(title);

    // The category of a chromosome ends at the rank of the first item of the next one; one that
    // starts at the last item reaches one rank beyond it, as wide as any one-item chromosome.
    QCategoryAxis *categoryAxis = GenomicCategoryAxis::create(
        1.0, chromosomeMappingsForAllSubsets.size(), chromosomeMappingsForAllSubsets,
        [](int f) { return f + 1.0; }, true);

    // A single axis for the values of all subsets, so their heights can be compared directly.
    auto *valueAxis = new QValueAxis();
    if (polarChart) {
        // Polar charts run the ranks around the circle and the values outwards from the centre.
        polarChart->addAxis(categoryAxis, QPolarChart::PolarOrientationAngular);
        polarChart->addAxis(valueAxis, QPolarChart::PolarOrientationRadial);
    } else {
        chart->addAxis(categoryAxis, Qt::AlignBottom);
        chart->addAxis(valueAxis, Qt::AlignLeft);
    }

    if (values_yAxis.size() == 1)
        chart->legend()->setVisible(false);

    ValueRange range;
    for (int i = 0; i < subsetIdentifiers.size(); ++i) {
        auto *series = new QScatterSeries();
        if (!subsetIdentifiers.at(i).isEmpty())
            series->setName(subsetIdentifiers.at(i));
        // A missing list reads as an empty one, which leaves the subset as a series without
        // points.
        const QVector<int> ranks = ranks_xAxis.value(i);
        const QVector<double> values = values_yAxis.value(i);
        // Ranks and values pair up by index; a surplus in the longer list is dropped.
        for (int j = 0; j < ranks.size() && j < values.size(); ++j) {
            series->append(ranks.at(j), values.at(j));
            range.include(values.at(j));
        }
        // Must come before the attachAxis calls, which need series and axis in the same chart.
        chart->addSeries(series);
        series->attachAxis(categoryAxis);
        series->attachAxis(valueAxis);
        series->setMarkerSize(markerSize);
        series->setBorderColor(Qt::transparent);
        series->setOpacity(0.5);
    }

    // Applied after the loop, when the range covers every subset; the rounding to even ticks then
    // starts from that full range.
    range.applyTo(valueAxis);
    valueAxis->applyNiceNumbers();

    // The chart is handed over complete before the signal announces it.
    setChart(chart);
    emit finishedInitializationOfChart();
}
