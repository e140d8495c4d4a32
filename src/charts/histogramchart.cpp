#include "histogramchart.h"

#include "mathdescriptives.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <limits>
#include <tuple>

using namespace QtCharts;

HistogramChart::HistogramChart(QObject *parent, const QString &title,
    const QStringList &subsetIdentifiers, const QVector<QVector<double>> &valueVectors,
    int numberOfBins, const double &lowerBound, const double &upperBound, bool scaleToFrequencies)
    : BaseChart(parent)
{
    connect(this, &HistogramChart::initializeChart, this, &HistogramChart::_initializeChart);
    initializeInGuiThread([&] {
        emit initializeChart(title, subsetIdentifiers, valueVectors, numberOfBins, lowerBound,
            upperBound, scaleToFrequencies);
    });
}

HistogramChart::HistogramChart(QObject *parent, const QString &title, const QVector<double> &values,
    int numberOfBins, const double &lowerBound, const double &upperBound, bool scaleToFrequencies)
    : HistogramChart(parent, title, QStringList { QString() }, QVector<QVector<double>> { values },
        numberOfBins, lowerBound, upperBound, scaleToFrequencies)
{
}

QVector<double> HistogramChart::binHeights(const QVector<double> &values, int numberOfBins,
    double lowerBound, double upperBound, bool scaleToFrequencies)
{
    QVector<double> heights;
    // Without a number among the values the bounds are not finite: there is nothing to bin.
    if (!std::isfinite(lowerBound) || !std::isfinite(upperBound))
        return heights;
    const QVector<MathDescriptives::HistogramBin> bins
        = MathDescriptives::histogram_count_lowerBound_upperBound(
            values, lowerBound, upperBound, numberOfBins);
    if (bins.isEmpty())
        return heights;
    heights.reserve(bins.size());
    for (const MathDescriptives::HistogramBin &bin : bins)
        heights.append(std::get<0>(bin));

    // The bins are half-open, so the maximum, usually the upper bound, would be in none; the
    // accumulated last edge may also fall just short of the upper bound.
    const double lastEdge = std::get<2>(bins.last());
    if (lowerBound < upperBound) {
        for (const double value : values)
            if (lastEdge <= value && value <= upperBound)
                heights.last() += 1.0;
    }

    if (scaleToFrequencies) {
        double total = 0.0;
        for (const double count : qAsConst(heights))
            total += count;
        for (double &height : heights)
            height /= total;
    }
    return heights;
}

void HistogramChart::_initializeChart(QString title, QStringList subsetIdentifiers,
    QVector<QVector<double>> valueVectors, int numberOfBins, double lowerBound, double upperBound,
    bool scaleToFrequencies)
{
    auto *chart = new QChart();
    setChart(chart);

    auto *yAxis = new QValueAxis();
    auto *categoryAxis = new QBarCategoryAxis();
    auto *xAxis = new QValueAxis();
    if (std::isfinite(lowerBound) && std::isfinite(upperBound))
        xAxis->setRange(lowerBound, upperBound);
    chart->addAxis(xAxis, Qt::AlignBottom);
    xAxis->setGridLineVisible(false);

    if (valueVectors.size() == 1)
        chart->legend()->setVisible(false);

    double maximum = std::numeric_limits<double>::lowest();
    for (int i = 0; i < subsetIdentifiers.size(); ++i) {
        const QString &identifier = subsetIdentifiers.at(i);
        auto *set = new QBarSet(identifier);
        const QVector<double> heights = binHeights(
            valueVectors.value(i), numberOfBins, lowerBound, upperBound, scaleToFrequencies);
        for (const double height : heights) {
            *set << height;
            if (height > maximum)
                maximum = height;
        }
        auto *series = new QBarSeries();
        if (!identifier.isEmpty())
            series->setName(identifier);
        series->append(set);
        chart->addSeries(series);
        if (i == 0) {
            chart->addAxis(categoryAxis, Qt::AlignBottom);
            chart->addAxis(yAxis, Qt::AlignLeft);
        }
        // A series on no axis scales its bars to its own largest bin, so the count axis would
        // misstate every bar. The bins stay on the series' own x range, as the axis-less
        // category axis would give them no other.
        series->attachAxis(yAxis);
        if (valueVectors.size() >= 2)
            series->setOpacity(0.5);
        series->setBarWidth(1.0);
    }

    yAxis->setTitleText(scaleToFrequencies ? QStringLiteral("Frequency") : QStringLiteral("Count"));
    // No bar, or none above 0: a range of zero width would show nothing.
    yAxis->setRange(0.0, maximum > 0.0 ? maximum : 1.0);
    yAxis->applyNiceNumbers();
    categoryAxis->setGridLineVisible(false);
    categoryAxis->setVisible(false);

    // Without a subset the y and category axes never became part of the chart.
    if (subsetIdentifiers.isEmpty()) {
        delete yAxis;
        delete categoryAxis;
    }

    chart->setTitle(title);
    emit finishedInitializationOfChart();
}
