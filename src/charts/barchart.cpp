/*
 * Turns labels and rows of values into a chart with one bar set per set label. The constructor
 * connects a signal to the slot and emits it through the base class; the slot then creates the
 * chart, picks the series class, fills it and adds the axes. The closing
 * finishedInitializationOfChart is what the constructor waits for, so the slot has to reach it on
 * each path.
 */
#include "barchart.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QStackedBarSeries>

#include <cmath>

using namespace QtCharts;

BarChart::BarChart(QObject *parent, const QString &title, const QStringList &barCategoryLabels,
    const QStringList &barSetLabels, const QVector<QVector<double>> &values,
    QAbstractSeries::SeriesType seriesType)
    : BaseChart(parent)
{
    // Connected before the emit below, or no slot would build the chart and no finished signal
    // would come back.
    connect(this, &BarChart::initializeChart, this, &BarChart::_initializeChart);
    // The lambda may capture the arguments by reference because the call returns after the chart
    // is finished, while they are still alive.
    initializeInGuiThread(
        [&] { emit initializeChart(title, barCategoryLabels, barSetLabels, values, seriesType); });
}

// Wraps the label and its values as a single set, so values { 3, 5 } become { { 3, 5 } }; with one
// set the slot hides the legend.
BarChart::BarChart(QObject *parent, const QString &title, const QStringList &barCategoryLabels,
    const QString &barSetLabel, const QVector<double> &values,
    QAbstractSeries::SeriesType seriesType)
    : BarChart(parent, title, barCategoryLabels, QStringList { barSetLabel },
        QVector<QVector<double>> { values }, seriesType)
{
}

void BarChart::_initializeChart(QString title, QStringList barCategoryLabels,
    QStringList barSetLabels, QVector<QVector<double>> values,
    QAbstractSeries::SeriesType seriesType)
{
    auto *chart = new QChart();
    setChart(chart);
    if (barSetLabels.size() == 1)
        chart->legend()->setVisible(false);

    QAbstractBarSeries *series;
    // Holds for vertical bars; the horizontal cases move the categories to the left side.
    Qt::Alignment categoryAlignment = Qt::AlignBottom;
    switch (seriesType) {
    case QAbstractSeries::SeriesTypeStackedBar:
        series = new QStackedBarSeries();
        break;
    case QAbstractSeries::SeriesTypePercentBar:
        series = new QPercentBarSeries();
        break;
    case QAbstractSeries::SeriesTypeHorizontalBar:
        series = new QHorizontalBarSeries();
        categoryAlignment = Qt::AlignLeft;
        break;
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
        series = new QHorizontalStackedBarSeries();
        categoryAlignment = Qt::AlignLeft;
        break;
    case QAbstractSeries::SeriesTypeHorizontalPercentBar:
        series = new QHorizontalPercentBarSeries();
        categoryAlignment = Qt::AlignLeft;
        break;
    default:
        series = new QBarSeries();
        break;
    }

    for (int i = 0; i < barSetLabels.size(); ++i) {
        // A label without a row of values gets an empty set, since value(i) answers an index past
        // the end with an empty vector.
        auto *set = new QBarSet(barSetLabels.at(i));
        // A bar set drops a NaN or infinite value, which would move every later value under
        // the wrong category; 0 keeps it in place as an empty bar.
        for (const double value : values.value(i))
            *set << (std::isfinite(value) ? value : 0.0);
        series->append(set);
    }
    chart->addSeries(series);
    // Qt derives the default axes from the series in the chart, so the series has to be added
    // first.
    chart->createDefaultAxes();

    auto *categoryAxis = new QBarCategoryAxis();
    categoryAxis->append(barCategoryLabels);
    switch (seriesType) {
    case QAbstractSeries::SeriesTypeBar:
    case QAbstractSeries::SeriesTypeStackedBar:
    case QAbstractSeries::SeriesTypePercentBar:
    case QAbstractSeries::SeriesTypeHorizontalBar:
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
    case QAbstractSeries::SeriesTypeHorizontalPercentBar:
        chart->addAxis(categoryAxis, categoryAlignment);
        break;
    default:
        // The chart owns an axis it is given; on this path it was given none, so the axis is freed
        // here.
        delete categoryAxis;
        break;
    }

    chart->setTitle(title);
    emit finishedInitializationOfChart();
}
