/*
 * Builds a scatter chart of values over genomic positions, Cartesian or polar. The constructors
 * pass their data through the initializeChart signal to _initializeChart, which does the building
 * where initializeInGuiThread has it run. There the axes are created first, then one series per
 * subset identifier is filled and attached, and value ranges gathered on the way scale the y axes
 * at the end. Whether subsets share one y axis decides when a range is reset and applied.
 */
#include "scatterchart_genomicmappingonxaxis_homosapiens.h"

#include "genomiccategoryaxis.h"
#include "valuerange.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

// The slot reads both members, so they are set before the signal goes out, and the connection is
// made before that too. The lambda refers to the constructor's arguments and must therefore run
// before the constructor returns.
ScatterChart_GenomicMappingOnXAxis_HomoSapiens::ScatterChart_GenomicMappingOnXAxis_HomoSapiens(
    QObject *parent, const QString &title, const QVector<int> &chromosomeMappingsForAllSubsets,
    const QVector<double> &rankedCumulativeBasepairMappingForAllItems, double minimumBasepair,
    double maximumBasepair, const QStringList &subsetIdentifiers,
    const QVector<QVector<double>> &basepairMappings_xAxes,
    const QVector<QVector<double>> &values_yAxes, QChart::ChartType chartType, bool separateYAxes)
    : BaseChart(parent)
    , d_chartType(chartType)
    , d_separateYAxes(separateYAxes)
{
    connect(this, &ScatterChart_GenomicMappingOnXAxis_HomoSapiens::initializeChart, this,
        &ScatterChart_GenomicMappingOnXAxis_HomoSapiens::_initializeChart);
    initializeInGuiThread([&] {
        emit initializeChart(title, chromosomeMappingsForAllSubsets,
            rankedCumulativeBasepairMappingForAllItems, minimumBasepair, maximumBasepair,
            subsetIdentifiers, basepairMappings_xAxes, values_yAxes);
    });
}

// Wraps the one series in lists of length one. The empty identifier leaves the series unnamed, and
// the single value list makes _initializeChart hide the legend.
ScatterChart_GenomicMappingOnXAxis_HomoSapiens::ScatterChart_GenomicMappingOnXAxis_HomoSapiens(
    QObject *parent, const QString &title, const QVector<int> &chromosomeMappingsForAllSubsets,
    const QVector<double> &rankedCumulativeBasepairMappingForAllItems, double minimumBasepair,
    double maximumBasepair, const QVector<double> &basepairMappings, const QVector<double> &values,
    QChart::ChartType chartType, bool separateYAxes)
    : ScatterChart_GenomicMappingOnXAxis_HomoSapiens(parent, title, chromosomeMappingsForAllSubsets,
        rankedCumulativeBasepairMappingForAllItems, minimumBasepair, maximumBasepair,
        QStringList { QString() }, QVector<QVector<double>> { basepairMappings },
        QVector<QVector<double>> { values }, chartType, separateYAxes)
{
}

void ScatterChart_GenomicMappingOnXAxis_HomoSapiens::_initializeChart(QString title,
    QVector<int> chromosomeMappingsForAllSubsets,
    QVector<double> rankedCumulativeBasepairMappingForAllItems, double minimumBasepair,
    double maximumBasepair, QStringList subsetIdentifiers,
    QVector<QVector<double>> basepairMappings_xAxes, QVector<QVector<double>> values_yAxes)
{
    // Both pointers refer to the same object when polar; the typed one is kept because polar axes
    // are added by orientation, not by alignment.
    QPolarChart *polarChart = d_chartType == QChart::ChartTypePolar ? new QPolarChart() : nullptr;
    QChart *chart = polarChart ? polarChart : new QChart();
    chart->setTitle(title);

    // The category of a chromosome ends at the position of the first item of the next one.
    const QVector<double> &positions = rankedCumulativeBasepairMappingForAllItems;
    // value(f) gives 0.0 for an index beyond the positions, where at(f) would assert or read out
    // of bounds.
    QCategoryAxis *categoryAxis = GenomicCategoryAxis::create(minimumBasepair, maximumBasepair,
        chromosomeMappingsForAllSubsets, [&positions](int f) { return positions.value(f); });
    // The short chromosomes 19 to 22 have too little room for a label written across.
    categoryAxis->setLabelsAngle(-90);
    if (polarChart)
        polarChart->addAxis(categoryAxis, QPolarChart::PolarOrientationAngular);
    else
        chart->addAxis(categoryAxis, Qt::AlignBottom);

    // Separate axes are indexed like the subsets, so no subsets means no axes; a shared axis
    // exists even then.
    QVector<QValueAxis *> yAxes(d_separateYAxes ? subsetIdentifiers.size() : 1);
    for (int i = 0; i < yAxes.size(); ++i) {
        // A reference to the element, so that the assignment below stores the new axis in the
        // vector. With four subsets, axes 0 and 2 go left, 1 and 3 right.
        QValueAxis *&yAxis = yAxes[i];
        yAxis = new QValueAxis();
        if (polarChart)
            polarChart->addAxis(yAxis, QPolarChart::PolarOrientationRadial);
        else
            // Axes of one side stand side by side; alternating the sides keeps the plot centred.
            chart->addAxis(yAxis, i % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }

    if (values_yAxes.size() == 1)
        chart->legend()->setVisible(false);

    // Declared outside the loop so that a shared axis gets the range of the values of all subsets
    // together.
    ValueRange range;
    for (int i = 0; i < subsetIdentifiers.size(); ++i) {
        auto *series = new QScatterSeries();
        if (!subsetIdentifiers.at(i).isEmpty())
            series->setName(subsetIdentifiers.at(i));
        // Starts afresh, or this axis would also cover the values of the subsets before it.
        if (d_separateYAxes)
            range = ValueRange();
        // value(i) yields an empty vector when there are fewer lists than identifiers; the subset
        // then becomes a series without points.
        const QVector<double> xValues = basepairMappings_xAxes.value(i);
        const QVector<double> yValues = values_yAxes.value(i);
        // Stops at the shorter list: five positions with three values make three points.
        for (int j = 0; j < xValues.size() && j < yValues.size(); ++j) {
            series->append(xValues.at(j), yValues.at(j));
            range.include(yValues.at(j));
        }
        // The series must belong to the chart before an axis can be attached. Adding it also lets
        // the chart's theme give it the colour that is read below.
        chart->addSeries(series);
        series->attachAxis(categoryAxis);
        QValueAxis *yAxis = yAxes.at(d_separateYAxes ? i : 0);
        series->attachAxis(yAxis);
        if (d_separateYAxes) {
            range.applyTo(yAxis);
            // Which axis belongs to which subset, once there are several.
            const QColor color = series->color();
            // An unnamed subset leaves the axis title empty; the colour still ties axis and
            // markers together.
            yAxis->setTitleText(series->name());
            yAxis->setTitleBrush(color);
            yAxis->setLabelsColor(color);
            yAxis->setLinePenColor(color);
        }
        series->setMarkerSize(markerSize);
        // Without outlines and at half opacity, markers that overlap look darker, so dense regions
        // stand out.
        series->setBorderColor(Qt::transparent);
        series->setOpacity(0.5);
    }
    // first() needs a non-empty vector, which holds here: without separate axes there is exactly
    // one.
    if (!d_separateYAxes)
        range.applyTo(yAxes.first());
    // Rounds the ranges and tick counts to even steps, so it has to follow applyTo; earlier it
    // would work on a range about to be replaced.
    for (QValueAxis *yAxis : qAsConst(yAxes))
        yAxis->applyNiceNumbers();

    // Stored before the signal, so that a receiver finds the finished chart.
    setChart(chart);
    emit finishedInitializationOfChart();
}
