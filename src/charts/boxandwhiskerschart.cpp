/*
 * Draws box plots of several variables over shared categories, and counts the points that a box
 * would show beyond its fences. Both paths sort the values without NaN and take the fences from
 * the same quartiles, so the count agrees with the drawing. In the slot the box series and the two
 * scatter series share one category axis and one value axis; the value range is gathered over the
 * boxes first and applied to its axis at the end.
 */
#include "boxandwhiskerschart.h"

#include "mathdescriptives.h"
#include "valuerange.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

// The values but NaN, sorted.
QVector<double> sortedValues(const QVector<double> &values)
{
    // NaN has to go before the sort: it compares false with every number, which breaks the
    // ordering std::sort relies on. Infinite values stay.
    QVector<double> sorted;
    sorted.reserve(values.size());
    for (const double value : values)
        if (!std::isnan(value))
            sorted.append(value);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// A box's quartiles, and its fences at 1.5 (inner) and 3 (outer) interquartile ranges.
struct Fences
{
    explicit Fences(const QVector<double> &sorted)
        : quartiles(MathDescriptives::percentilesOfPresortedVector(sorted, { 0.25, 0.5, 0.75 }))
    {
        // The callers pass at least one value. With quartiles 10, 12 and 14 the interquartile
        // range is 4, which puts the inner fences at 4 and 20 and the outer ones at -2 and 26.
        const long double iqr = quartiles.at(2) - quartiles.at(0);
        lowerOuter = static_cast<double>(quartiles.at(0) - 3.0L * iqr);
        upperOuter = static_cast<double>(quartiles.at(2) + 3.0L * iqr);
        lowerInner = static_cast<double>(quartiles.at(0) - 1.5L * iqr);
        upperInner = static_cast<double>(quartiles.at(2) + 1.5L * iqr);
    }
    // The comparison is strict, so a value exactly on a fence is not beyond it.
    bool outlier(double value) const
    {
        return value < lowerOuter || value > upperOuter;
    }
    // True for outliers as well, since the outer fences lie further out; a caller that tells the
    // two apart has to ask outlier first.
    bool suspected(double value) const
    {
        return value < lowerInner || value > upperInner;
    }

    QVector<long double> quartiles;
    double lowerOuter = 0.0;
    double upperOuter = 0.0;
    double lowerInner = 0.0;
    double upperInner = 0.0;
};

} // namespace

BoxAndWhiskersChart::BoxAndWhiskersChart(QObject *parent, const QString &title,
    const QStringList &variableIdentifiers, const QStringList &subsetIdentifiers,
    const QVector<QVector<QVector<double>>> &data)
    : BaseChart(parent)
{
    connect(
        this, &BoxAndWhiskersChart::initializeChart, this, &BoxAndWhiskersChart::_initializeChart);
    initializeInGuiThread(
        [&] { emit initializeChart(title, variableIdentifiers, subsetIdentifiers, data); });
}

// One variable with one subset, both under a null name; the slot turns the null subset name into
// an empty text.
BoxAndWhiskersChart::BoxAndWhiskersChart(
    QObject *parent, const QString &title, const QVector<double> &values)
    : BoxAndWhiskersChart(parent, title, QStringList { QString() }, QStringList { QString() },
        QVector<QVector<QVector<double>>> { QVector<QVector<double>> { values } })
{
}

qint64 BoxAndWhiskersChart::pointsBeyondFences(const QVector<double> &values)
{
    const QVector<double> sorted = sortedValues(values);
    if (sorted.isEmpty())
        return 0;
    // Built after the test for emptiness, because an empty vector has no quartiles. Counting the
    // suspected values takes in the outliers too.
    const Fences fences(sorted);
    return std::count_if(sorted.cbegin(), sorted.cend(),
        [&fences](double value) { return fences.suspected(value); });
}

void BoxAndWhiskersChart::_initializeChart(QString title, QStringList variableIdentifiers,
    QStringList subsetIdentifiers, QVector<QVector<QVector<double>>> data)
{
    auto *chart = new QChart();
    setChart(chart);
    chart->setTitle(title);

    auto *valueAxis = new QValueAxis();
    chart->addAxis(valueAxis, Qt::AlignLeft);
    // The axis skips a null text, and a box series then numbers its categories itself ("1"
    // under the one box of items without subsets): an empty text keeps the category unnamed.
    for (QString &identifier : subsetIdentifiers)
        if (identifier.isNull())
            identifier = QStringLiteral("");
    auto *categoryAxis = new QBarCategoryAxis();
    chart->addAxis(categoryAxis, Qt::AlignBottom);
    categoryAxis->append(subsetIdentifiers);
    categoryAxis->setGridLineVisible(false);

    if (variableIdentifiers.size() == 1)
        chart->legend()->setVisible(false);

    auto *outliers = new QScatterSeries();
    outliers->setName(QStringLiteral("outliers"));
    outliers->setMarkerSize(markerSize);
    outliers->setBorderColor(Qt::black);
    outliers->setColor(Qt::black);
    auto *suspectedOutliers = new QScatterSeries();
    suspectedOutliers->setName(QStringLiteral("suspected outliers"));
    suspectedOutliers->setMarkerSize(markerSize);
    suspectedOutliers->setBorderColor(Qt::black);
    suspectedOutliers->setColor(Qt::white);

    // Counted from the data, not from the names; a variable without a name gets an empty one
    // below.
    const int numberOfVariables = data.size();
    ValueRange range;
    for (int i = 0; i < numberOfVariables; ++i) {
        // The centre of the i-th of n equal slots of a category one unit wide.
        const double offset = (i + 0.5) / numberOfVariables - 0.5;
        auto *series = new QBoxPlotSeries();
        series->setName(variableIdentifiers.value(i) + QStringLiteral("- box and whiskers"));
        const QVector<QVector<double>> &variable = data.at(i);
        for (int j = 0; j < subsetIdentifiers.size(); ++j) {
            const QVector<double> sorted = sortedValues(variable.value(j));
            if (sorted.isEmpty()) {
                // No box, but the set keeps the category of the boxes after it.
                auto *set = new QBoxSet(0.0, 0.0, 0.0, 0.0, 0.0, subsetIdentifiers.at(j));
                set->setBrush(Qt::NoBrush);
                set->setPen(Qt::NoPen);
                series->append(set);
                // Skips the range as well, so the placeholder's zeros do not stretch the value
                // axis.
                continue;
            }
            const Fences fences(sorted);
            const QVector<long double> &quartiles = fences.quartiles;
            // Category j is centred on j. With two variables the offsets are -0.25 and 0.25, so
            // the second variable's points in category 2 stand at 2.25, over its box.
            const double x = j + offset;
            for (const double value : sorted) {
                if (fences.outlier(value))
                    outliers->append(x, value);
                else if (fences.suspected(value))
                    suspectedOutliers->append(x, value);
            }
            // The whiskers run to the extremes, outliers included, so the first and last sorted
            // values bound what is drawn here.
            range.include(sorted.first());
            range.include(sorted.last());
            series->append(new QBoxSet(sorted.first(), static_cast<double>(quartiles.at(0)),
                static_cast<double>(quartiles.at(1)), static_cast<double>(quartiles.at(2)),
                sorted.last(), subsetIdentifiers.at(j)));
        }
        // The series enters the chart before its axes are attached; Qt refuses to attach an axis
        // to a series outside a chart.
        chart->addSeries(series);
        series->attachAxis(categoryAxis);
        series->attachAxis(valueAxis);
    }

    chart->addSeries(outliers);
    outliers->attachAxis(categoryAxis);
    outliers->attachAxis(valueAxis);
    chart->addSeries(suspectedOutliers);
    suspectedOutliers->attachAxis(categoryAxis);
    suspectedOutliers->attachAxis(valueAxis);

    range.applyTo(valueAxis);
    // Rounds the range that the axis has at this moment, so the gathered range has to be applied
    // first.
    valueAxis->applyNiceNumbers();
    emit finishedInitializationOfChart();
}
