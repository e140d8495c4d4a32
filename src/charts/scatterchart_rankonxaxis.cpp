/*
 * Builds a scatter chart of values over plain ranks, without chromosome categories. Data goes from
 * the constructors through a signal to _initializeChart, which fills one series per subset
 * identifier and tracks two ranges, one for ranks and one for values. The value axis is rounded to
 * even ticks, while the hidden rank axis is set by hand with a margin.
 */
#include "scatterchart_rankonxaxis.h"

#include "valuerange.h"

#include <QtCharts/QLegend>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

// d_chartType is set and the slot connected before the signal is emitted. The lambda captures the
// arguments by reference and so must not outlive this call.
ScatterChart_RankOnXAxis::ScatterChart_RankOnXAxis(QObject *parent, const QString &title,
    const QStringList &subsetIdentifiers, const QVector<QVector<int>> &ranks_xAxis,
    const QVector<QVector<double>> &values_yAxis, QChart::ChartType chartType)
    : BaseChart(parent)
    , d_chartType(chartType)
{
    connect(this, &ScatterChart_RankOnXAxis::initializeChart, this,
        &ScatterChart_RankOnXAxis::_initializeChart);
    initializeInGuiThread(
        [&] { emit initializeChart(title, subsetIdentifiers, ranks_xAxis, values_yAxis); });
}

// One unnamed series: the lists hold one entry each, which also switches the legend off.
ScatterChart_RankOnXAxis::ScatterChart_RankOnXAxis(QObject *parent, const QString &title,
    const QVector<int> &ranks, const QVector<double> &values, QChart::ChartType chartType)
    : ScatterChart_RankOnXAxis(parent, title, QStringList { QString() },
        QVector<QVector<int>> { ranks }, QVector<QVector<double>> { values }, chartType)
{
}

void ScatterChart_RankOnXAxis::_initializeChart(QString title, QStringList subsetIdentifiers,
    QVector<QVector<int>> ranks_xAxis, QVector<QVector<double>> values_yAxis)
{
    QPolarChart *polarChart = d_chartType == QChart::ChartTypePolar ? new QPolarChart() : nullptr;
    QChart *chart = polarChart ? polarChart : new QChart();
    chart->setTitle(title);

    auto *rankAxis = new QValueAxis();
    // Hidden, yet still needed: the series are attached to it, and its range places the markers.
    rankAxis->setGridLineVisible(false);
    rankAxis->setVisible(false);
    auto *valueAxis = new QValueAxis();
    if (polarChart) {
        polarChart->addAxis(rankAxis, QPolarChart::PolarOrientationAngular);
        polarChart->addAxis(valueAxis, QPolarChart::PolarOrientationRadial);
    } else {
        chart->addAxis(rankAxis, Qt::AlignBottom);
        chart->addAxis(valueAxis, Qt::AlignLeft);
    }

    if (values_yAxis.size() == 1)
        chart->legend()->setVisible(false);

    ValueRange rankRange;
    ValueRange valueRange;
    for (int i = 0; i < subsetIdentifiers.size(); ++i) {
        auto *series = new QScatterSeries();
        if (!subsetIdentifiers.at(i).isEmpty())
            series->setName(subsetIdentifiers.at(i));
        // value(i) tolerates lists shorter than the identifiers by giving an empty vector.
        const QVector<int> ranks = ranks_xAxis.value(i);
        const QVector<double> values = values_yAxis.value(i);
        for (int j = 0; j < ranks.size() && j < values.size(); ++j) {
            series->append(ranks.at(j), values.at(j));
            // Inside the paired loop, so a rank without a value does not widen the axis.
            rankRange.include(ranks.at(j));
            valueRange.include(values.at(j));
        }
        // Axes can be attached only once the chart holds the series.
        chart->addSeries(series);
        series->attachAxis(rankAxis);
        series->attachAxis(valueAxis);
        series->setMarkerSize(markerSize);
        series->setBorderColor(Qt::transparent);
        series->setOpacity(0.5);
    }

    valueRange.applyTo(valueAxis);
    valueAxis->applyNiceNumbers();
    // One rank of room at both ends keeps the outer markers off the edge: ranks 1 to 50 give 0 to
    // 51. A single rank 7 gives 6 to 8, so the width is never zero. Without points there is no
    // minimum to use, hence 0 to 1.
    if (rankRange.isEmpty())
        rankAxis->setRange(0.0, 1.0);
    else
        rankAxis->setRange(rankRange.minimum() - 1.0, rankRange.maximum() + 1.0);

    setChart(chart);
    emit finishedInitializationOfChart();
}
