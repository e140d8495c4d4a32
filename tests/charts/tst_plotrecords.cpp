/*
 * Checks how charts are written to plot files and read back, down to single bytes. Builder
 * functions make fixture charts, the writer turns them into bytes, and small patch helpers
 * overwrite one stored value at a position found by searching for its encoded key. The bytes then
 * go either to the reader in memory or, through a temporary file, to the opener, whose error flag,
 * message and chart are compared with what is expected. The data functions supply rows of such
 * bytes and the slot of the same name runs once per row. Positions inside the bytes hold only for
 * the array they were searched in, so a change of length calls for a new search.
 */
#include "chartrecords.h"
#include "dataset.h"
#include "layoutbudgetcharts.h"
#include "openplotfromfile.h"
#include "plotbytes.h"
#include "plotcheck.h"
#include "plotlayoutbudget.h"
#include "plotvaluebounds.h"
#include "threadcputime.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QConicalGradient>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCandlestickSeries>
#include <QtCharts/QCandlestickSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace QtCharts;
using namespace LayoutBudgetCharts;

namespace {

using ChartPointer = std::unique_ptr<QChart>;

// Deadlines against a hang, in processor seconds of this thread: ten times the worst time seen
// with the test pinned to one core of a machine whose other cores were kept busy (a refusal
// 0.16 s, an opened and shown chart 0.8 s).
constexpr double refusalDeadline = 2.0;
// Wherever a deadline is compared it is first multiplied by sanitizerSlowdown(), so the figures
// here are those of a plain build.
constexpr double showDeadline = 8.0;
// The chart read back from the bytes; null when the reader refused them.
ChartPointer readChart(QByteArray bytes)
{
    // The buffer keeps a pointer to the array, here the function's own copy of the argument, which
    // is declared before the buffer and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto chart = std::make_unique<QChart>();
    // The reader fills a chart that already exists. When it gives up halfway, the partly filled
    // chart is destroyed with the unique pointer and the caller sees only null.
    if (!PlotFile::read(buffer, *chart))
        return nullptr;
    return chart;
}

// Gives the axes of one series as positions in chart.axes(), in the order in which they were
// attached, so the result tells both which axes and in what order. The series index must be valid,
// since at() does not check it in a release build.
QList<int> attachedIndexes(QChart &chart, int seriesIndex)
{
    QList<int> indexes;
    // Taken once before the loop, so the positions all refer to the same list. An axis that the
    // chart does not hold would come out as -1.
    const QList<QAbstractAxis *> axes = chart.axes();
    for (QAbstractAxis *axis : chart.series().at(seriesIndex)->attachedAxes())
        indexes.append(axes.indexOf(axis));
    return indexes;
}

// Null both for an index outside the list, where value() yields a null pointer, and for a series
// of another class. A derived class passes: asking for a QLineSeries also accepts a QSplineSeries,
// so this alone does not prove the exact kind.
template <typename Series> Series *seriesOf(QChart &chart, int index)
{
    return qobject_cast<Series *>(chart.series().value(index));
}

// One row of the round trip test. The chart is built, written, read and written again by
// roundTrip, and the check gets both charts and the first bytes only after the two writings have
// compared equal.
struct RoundTripCase
{
    QString name;
    // Returns a new chart that belongs to the caller; roundTrip puts it straight into a
    // ChartPointer.
    std::function<QChart *()> build;
    // Besides equal bytes: what must come back, or stay default.
    std::function<void(QChart &original, QChart &opened, const QByteArray &bytes)> check;
};

// Holds one axis of each stored kind. The order of the addAxis calls matters, since the check in
// roundTripCases names types and alignments by position; the left side is used twice so that two
// axes share an alignment.
QChart *axesChart()
{
    auto *chart = new QChart;
    auto *value = new QValueAxis;
    value->setRange(-3.5, 12.25);
    value->setTitleText(QStringLiteral("value"));
    auto *barCategory = new QBarCategoryAxis;
    barCategory->setCategories({ "a", "b", "c" });
    auto *category = new QCategoryAxis;
    // Each category reaches from the end of the one before to its own end value, and the first
    // begins at the start value: "low" covers 0.5 to 2 and "high" 2 to 7.5. End values have to
    // grow, as Qt ignores a category that does not end beyond the last.
    category->setStartValue(0.5);
    category->append(QStringLiteral("low"), 2.0);
    category->append(QStringLiteral("high"), 7.5);
    category->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    auto *dateTime = new QDateTimeAxis;
    // 86400000 ms is one day, so in UTC the axis runs from 2 to 4 January 1970.
    dateTime->setRange(
        QDateTime::fromMSecsSinceEpoch(86400000), QDateTime::fromMSecsSinceEpoch(3 * 86400000));
    dateTime->setFormat(QStringLiteral("yyyy-MM-dd"));
    auto *logValue = new QLogValueAxis;
    // With base 2 the range 1 to 64 runs from the power 0 to the power 6; the base differs from
    // Qt's default of 10, so a base that got lost would show.
    logValue->setBase(2.0);
    logValue->setRange(1.0, 64.0);
    chart->addAxis(value, Qt::AlignLeft);
    chart->addAxis(barCategory, Qt::AlignBottom);
    chart->addAxis(category, Qt::AlignRight);
    chart->addAxis(dateTime, Qt::AlignTop);
    chart->addAxis(logValue, Qt::AlignLeft);
    return chart;
}

// Three axes, in the order x (0), y (1), y2 (2), shared in different pairs by three series, and a
// fourth series with neither points nor axes. The check compares the attachments as lists of these
// positions.
QChart *xyChart()
{
    auto *chart = new QChart;
    auto *x = new QValueAxis;
    auto *y = new QValueAxis;
    auto *y2 = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(y2, Qt::AlignRight);
    auto *line = new QLineSeries;
    line->append({ QPointF(0, 1), QPointF(1, 3), QPointF(2, 2) });
    line->setPointLabelsColor(Qt::green);
    line->setPointLabelsFormat(QStringLiteral("@yPoint"));
    auto *spline = new QSplineSeries;
    spline->setName(QStringLiteral("spline"));
    spline->append({ QPointF(0, 4), QPointF(2, 5) });
    auto *scatter = new QScatterSeries;
    scatter->append(QPointF(1.5, 2.5));
    scatter->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    scatter->setMarkerSize(12);
    scatter->setBrush(QBrush(Qt::red));
    // An empty series must come back as a series with no points and no axes, not vanish from the
    // list.
    auto *empty = new QLineSeries;
    // The casts give the braced list a single element type, which the loop needs to deduce it from
    // pointers to different classes.
    for (QAbstractSeries *series :
        { static_cast<QAbstractSeries *>(line), static_cast<QAbstractSeries *>(spline),
            static_cast<QAbstractSeries *>(scatter), static_cast<QAbstractSeries *>(empty) })
        chart->addSeries(series);
    line->attachAxis(x);
    line->attachAxis(y);
    spline->attachAxis(x);
    spline->attachAxis(y2);
    // Attached in the opposite order to the line's axes, so the expected list is 1, 0. A reader or
    // writer that sorted the axes would give 0, 1 and fail.
    scatter->attachAxis(y);
    scatter->attachAxis(x);
    return chart;
}

// Builds an area over an upper line of three points, with a lower line of two points or with none.
// The differing counts keep the two lines from being mistaken for each other.
QChart *areaChart(bool withLower)
{
    auto *chart = new QChart;
    // The boundary lines are made children of the chart because an area series does not take
    // ownership of them; the chart then deletes them.
    auto *upper = new QLineSeries(chart);
    upper->append({ QPointF(0, 5), QPointF(1, 6), QPointF(2, 4) });
    // With a null lower line the area reaches down to the axis. The checks expect the file to have
    // no "lowerSeries" key then.
    QLineSeries *lower = nullptr;
    if (withLower) {
        lower = new QLineSeries(chart);
        lower->append({ QPointF(0, 1), QPointF(2, 2) });
    }
    auto *area = new QAreaSeries(upper, lower);
    area->setBrush(QBrush(Qt::cyan));
    chart->addSeries(area);
    return chart;
}

// Builds the same three sets of four values for whichever bar series class is given, so that one
// check serves the six kinds. The formulas here and in checkBars must be changed together.
template <typename Series> QChart *barChart()
{
    auto *chart = new QChart;
    auto *series = new Series;
    const QColor colours[] = { Qt::red, Qt::darkGreen, Qt::blue };
    for (int s = 0; s < 3; ++s) {
        auto *set = new QBarSet(QStringLiteral("set %1").arg(s));
        // Set s holds s * 10 + v + 0.5, for example 0.5 to 3.5 in set 0 and 23.5 as the last value
        // of set 2. No two values are equal, so a value that lands in another set or place is
        // noticed.
        for (int v = 0; v < 4; ++v)
            set->append(s * 10 + v + 0.5);
        set->setBrush(colours[s]);
        // The label colours run through the array backwards: set 0 has a red brush and a blue
        // label, set 2 the reverse. If brush and label colour changed places, sets 0 and 2 would
        // show it; set 1 has dark green for both.
        set->setLabelColor(colours[2 - s]);
        set->setLabelFont(QFont(QStringLiteral("Sans"), 7 + s));
        series->append(set);
    }
    series->setLabelsVisible(true);
    series->setBarWidth(0.6);
    chart->addSeries(series);
    return chart;
}

// Compares an opened bar chart with the values of barChart. The comparison macros return only from
// this function when they fail, which is enough because roundTrip calls it as its last step.
void checkBars(QChart &, QChart &opened, const QByteArray &)
{
    // The cast goes to the common base, so it accepts each of the six kinds; whether the right
    // kind came back is left to the comparison of bytes in roundTrip.
    auto *series = seriesOf<QAbstractBarSeries>(opened, 0);
    QVERIFY(series);
    const QColor colours[] = { Qt::red, Qt::darkGreen, Qt::blue };
    QCOMPARE(series->count(), 3);
    for (int s = 0; s < 3; ++s) {
        QBarSet *set = series->barSets().at(s);
        QCOMPARE(set->label(), QStringLiteral("set %1").arg(s));
        QCOMPARE(set->brush().color(), colours[s]);
        QCOMPARE(set->labelColor(), colours[2 - s]);
        QCOMPARE(set->labelFont().pointSize(), 7 + s);
        QCOMPARE(set->count(), 4);
        for (int v = 0; v < 4; ++v)
            QCOMPARE(set->at(v), s * 10 + v + 0.5);
    }
    QCOMPARE(series->barWidth(), 0.6);
}

// Builds the whole table anew on each call. roundTrip_data uses it for the row names and roundTrip
// picks its case by index, so the cases must come in the same order each time.
QVector<RoundTripCase> roundTripCases()
{
    QVector<RoundTripCase> cases;
    cases.append({ QStringLiteral("five axis kinds at four alignments"), &axesChart,
        [](QChart &, QChart &opened, const QByteArray &) {
            const QList<QAbstractAxis *> axes = opened.axes();
            QCOMPARE(axes.size(), 5);
            // Expected kinds and alignments in the order in which axesChart adds its axes.
            const QAbstractAxis::AxisType types[] = { QAbstractAxis::AxisTypeValue,
                QAbstractAxis::AxisTypeBarCategory, QAbstractAxis::AxisTypeCategory,
                QAbstractAxis::AxisTypeDateTime, QAbstractAxis::AxisTypeLogValue };
            const Qt::Alignment alignments[]
                = { Qt::AlignLeft, Qt::AlignBottom, Qt::AlignRight, Qt::AlignTop, Qt::AlignLeft };
            for (int i = 0; i < 5; ++i) {
                // Compares the type the axis reports, not a cast: a category axis is also a
                // QValueAxis, so a cast would let the one pass for the other. A mismatch leaves
                // the lambda here, before the unchecked casts below could yield null.
                QCOMPARE(axes.at(i)->type(), types[i]);
                QCOMPARE(axes.at(i)->alignment(), alignments[i]);
            }
            auto *value = qobject_cast<QValueAxis *>(axes.at(0));
            QCOMPARE(value->min(), -3.5);
            QCOMPARE(value->max(), 12.25);
            QCOMPARE(value->titleText(), QStringLiteral("value"));
            auto *category = qobject_cast<QCategoryAxis *>(axes.at(2));
            QVERIFY(category);
            QCOMPARE(category->startValue(), 0.5);
            QCOMPARE(category->categoriesLabels(), QStringList({ "low", "high" }));
            QCOMPARE(category->endValue(QStringLiteral("low")), 2.0);
            QCOMPARE(category->endValue(QStringLiteral("high")), 7.5);
            QCOMPARE(category->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
            QCOMPARE(qobject_cast<QBarCategoryAxis *>(axes.at(1))->categories(),
                QStringList({ "a", "b", "c" }));
            QCOMPARE(qobject_cast<QLogValueAxis *>(axes.at(4))->base(), 2.0);
        } });
    cases.append({ QStringLiteral("line, spline and scatter on two axes each"), &xyChart,
        [](QChart &, QChart &opened, const QByteArray &) {
            QCOMPARE(opened.series().size(), 4);
            // Positions in the axis list of xyChart: 0 is x, 1 is y and 2 is y2.
            QCOMPARE(attachedIndexes(opened, 0), QList<int>({ 0, 1 }));
            QCOMPARE(attachedIndexes(opened, 1), QList<int>({ 0, 2 }));
            // Not sorted, since the scatter attached y before x.
            QCOMPARE(attachedIndexes(opened, 2), QList<int>({ 1, 0 }));
            QCOMPARE(attachedIndexes(opened, 3), QList<int>());
            QCOMPARE(seriesOf<QLineSeries>(opened, 0)->points(),
                QList<QPointF>({ QPointF(0, 1), QPointF(1, 3), QPointF(2, 2) }));
            QCOMPARE(seriesOf<QSplineSeries>(opened, 1)->name(), QStringLiteral("spline"));
            auto *scatter = seriesOf<QScatterSeries>(opened, 2);
            QVERIFY(scatter);
            QCOMPARE(scatter->markerShape(), QScatterSeries::MarkerShapeRectangle);
            QCOMPARE(scatter->markerSize(), 12.0);
            QCOMPARE(scatter->brush().color(), QColor(Qt::red));
            QVERIFY(seriesOf<QLineSeries>(opened, 3)->points().isEmpty());
            // The point-label colour has no key: the opened line shows the default one.
            QChart reference;
            // The new line is added to a chart so that the chart's theme colours it as it did the
            // opened line; outside a chart the two would not be comparable.
            auto *fresh = new QLineSeries;
            reference.addSeries(fresh);
            QCOMPARE(
                seriesOf<QLineSeries>(opened, 0)->pointLabelsColor(), fresh->pointLabelsColor());
            QCOMPARE(
                seriesOf<QLineSeries>(opened, 0)->pointLabelsFormat(), QStringLiteral("@yPoint"));
        } });
    cases.append({ QStringLiteral("area with a lower series"), [] { return areaChart(true); },
        [](QChart &, QChart &opened, const QByteArray &bytes) {
            auto *area = seriesOf<QAreaSeries>(opened, 0);
            QVERIFY(area && area->upperSeries() && area->lowerSeries());
            QCOMPARE(
                area->lowerSeries()->points(), QList<QPointF>({ QPointF(0, 1), QPointF(2, 2) }));
            QCOMPARE(area->upperSeries()->count(), 3);
            QCOMPARE(area->brush().color(), QColor(Qt::cyan));
            // The search includes the length in front of the text, so it finds the key as a string
            // of its own. The case without a lower line checks that the same bytes are absent.
            QVERIFY(bytes.contains(encodedString(QStringLiteral("lowerSeries"))));
        } });
    cases.append({ QStringLiteral("area without a lower series"), [] { return areaChart(false); },
        [](QChart &, QChart &opened, const QByteArray &bytes) {
            auto *area = seriesOf<QAreaSeries>(opened, 0);
            QVERIFY(area && area->upperSeries());
            QVERIFY(!area->lowerSeries());
            QVERIFY(!bytes.contains(encodedString(QStringLiteral("lowerSeries"))));
            QVERIFY(bytes.contains(encodedString(QStringLiteral("upperSeries"))));
        } });
    cases.append({ QStringLiteral("bar"), &barChart<QBarSeries>, &checkBars });
    cases.append({ QStringLiteral("stacked bar"), &barChart<QStackedBarSeries>, &checkBars });
    cases.append({ QStringLiteral("percent bar"), &barChart<QPercentBarSeries>, &checkBars });
    cases.append({ QStringLiteral("horizontal bar"), &barChart<QHorizontalBarSeries>, &checkBars });
    cases.append({ QStringLiteral("horizontal stacked bar"), &barChart<QHorizontalStackedBarSeries>,
        &checkBars });
    cases.append({ QStringLiteral("horizontal percent bar"), &barChart<QHorizontalPercentBarSeries>,
        &checkBars });
    cases.append({ QStringLiteral("box plot and pie"),
        [] {
            auto *chart = new QChart;
            auto *box = new QBoxPlotSeries;
            // The five values go from lower extreme to upper extreme, so set 1 holds 1, 2, 3, 4
            // and 5.5. The half in the last value breaks the even steps.
            for (int s = 0; s < 3; ++s)
                box->append(
                    new QBoxSet(s, s + 1, s + 2, s + 3, s + 4.5, QStringLiteral("box %1").arg(s)));
            box->setBrush(QBrush(Qt::yellow));
            box->setBoxWidth(0.3);
            chart->addSeries(box);
            auto *pie = new QPieSeries;
            for (int s = 0; s < 3; ++s) {
                QPieSlice *slice = pie->append(QStringLiteral("slice %1").arg(s), s + 1.5);
                // Only slice 1 is exploded and only slice 2 hides its label. The two flags
                // therefore have different patterns over the slices, and a swap of them is seen.
                slice->setExploded(s == 1);
                slice->setLabelVisible(s != 2);
                slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            }
            pie->setHoleSize(0.45);
            pie->setPieStartAngle(30);
            pie->setPieEndAngle(300);
            chart->addSeries(pie);
            return chart;
        },
        [](QChart &, QChart &opened, const QByteArray &) {
            auto *box = seriesOf<QBoxPlotSeries>(opened, 0);
            QVERIFY(box);
            QCOMPARE(box->count(), 3);
            for (int s = 0; s < 3; ++s) {
                QBoxSet *set = box->boxSets().at(s);
                QCOMPARE(set->label(), QStringLiteral("box %1").arg(s));
                // Only the two extremes are compared by value here; the three values between them
                // are covered by the comparison of bytes.
                QCOMPARE(set->at(QBoxSet::LowerExtreme), double(s));
                QCOMPARE(set->at(QBoxSet::UpperExtreme), s + 4.5);
            }
            QCOMPARE(box->brush().color(), QColor(Qt::yellow));
            QCOMPARE(box->boxWidth(), 0.3);
            auto *pie = seriesOf<QPieSeries>(opened, 1);
            QVERIFY(pie);
            QCOMPARE(pie->count(), 3);
            QCOMPARE(pie->holeSize(), 0.45);
            QCOMPARE(pie->pieStartAngle(), 30.0);
            QCOMPARE(pie->pieEndAngle(), 300.0);
            for (int s = 0; s < 3; ++s) {
                QPieSlice *slice = pie->slices().at(s);
                QCOMPARE(slice->label(), QStringLiteral("slice %1").arg(s));
                QCOMPARE(slice->value(), s + 1.5);
                QCOMPARE(slice->isExploded(), s == 1);
                QCOMPARE(slice->isLabelVisible(), s != 2);
                QCOMPARE(slice->labelPosition(), QPieSlice::LabelInsideHorizontal);
            }
        } });
    cases.append({ QStringLiteral("candlestick"),
        [] {
            auto *chart = new QChart;
            auto *candles = new QCandlestickSeries;
            // The set is there to show what happens to it: the check expects the series to come
            // back with its name, opacity and visibility but with no sets.
            candles->append(new QCandlestickSet(1, 4, 0.5, 3, 100));
            candles->setName(QStringLiteral("candles"));
            candles->setOpacity(0.25);
            // Hidden, unlike a new series, so that the flag is known to come from the file.
            candles->setVisible(false);
            chart->addSeries(candles);
            return chart;
        },
        [](QChart &, QChart &opened, const QByteArray &) {
            auto *candles = seriesOf<QCandlestickSeries>(opened, 0);
            QVERIFY(candles);
            QCOMPARE(candles->name(), QStringLiteral("candles"));
            QCOMPARE(candles->opacity(), 0.25);
            QVERIFY(!candles->isVisible());
            // The candle that was added before writing is not restored, so the count is 0 and not
            // 1.
            QCOMPARE(candles->count(), 0);
        } });
    cases.append({ QStringLiteral("spline animation curve"),
        [] {
            auto *chart = new QChart;
            QEasingCurve curve(QEasingCurve::BezierSpline);
            // One segment with two control points and the end point (1, 1), where an easing curve
            // has to end for progress 1 to give 1.
            curve.addCubicBezierSegment(QPointF(0.25, 0.0), QPointF(0.5, 1.0), QPointF(1, 1));
            chart->setAnimationEasingCurve(curve);
            chart->setAnimationOptions(QChart::SeriesAnimations);
            return chart;
        },
        [](QChart &original, QChart &opened, const QByteArray &) {
            QCOMPARE(opened.animationEasingCurve().type(), QEasingCurve::BezierSpline);
            // The type alone would also match a spline without its points; the value halfway
            // depends on the control points and shows that they came back.
            QCOMPARE(opened.animationEasingCurve().valueForProgress(0.5),
                original.animationEasingCurve().valueForProgress(0.5));
            QCOMPARE(opened.animationOptions(), QChart::SeriesAnimations);
        } });
    cases.append({ QStringLiteral("hidden legend with a label brush, polar chart"),
        [] {
            // A polar chart is a QChart to the writer, while readChart gives the reader a plain
            // QChart to fill. The check therefore expects the chart type to change and the title,
            // margins and axis alignments to remain.
            auto *chart = new QPolarChart;
            chart->setTitle(QStringLiteral("polar"));
            chart->legend()->hide();
            chart->legend()->setLabelBrush(QBrush(Qt::magenta));
            chart->addAxis(new QValueAxis, QPolarChart::PolarOrientationAngular);
            chart->addAxis(new QValueAxis, QPolarChart::PolarOrientationRadial);
            // Four different margins, so that two sides read in the wrong order do not compare
            // equal.
            chart->setMargins(QMargins(1, 2, 3, 4));
            return static_cast<QChart *>(chart);
        },
        [](QChart &original, QChart &opened, const QByteArray &) {
            QCOMPARE(original.chartType(), QChart::ChartTypePolar);
            QCOMPARE(opened.chartType(), QChart::ChartTypeCartesian);
            QVERIFY(!opened.legend()->isVisible());
            // The magenta brush does not come back: the opened legend has the label brush of a new
            // chart.
            QCOMPARE(opened.legend()->labelBrush(), QChart().legend()->labelBrush());
            QCOMPARE(opened.title(), QStringLiteral("polar"));
            QCOMPARE(opened.margins(), QMargins(1, 2, 3, 4));
            QCOMPARE(opened.axes().size(), 2);
            for (int i = 0; i < 2; ++i)
                QCOMPARE(opened.axes().at(i)->alignment(), original.axes().at(i)->alignment());
        } });
    // Neighbouring flags of the legend and the chart set unlike each other, in both patterns, so
    // that a field written or read in its neighbour's place shows.
    for (const bool first : { true, false }) {
        // The bool is inserted as a number, so the two rows end in "from 1" and "from 0". Between
        // the two rows each flag takes both values, so one that merely stayed at its default fails
        // in one of them.
        cases.append({ QStringLiteral("legend and chart flags alternating from %1").arg(first),
            [first] {
                // Going down the list, the background is set to first, the drop shadow to its
                // opposite and the plot area to first again; the legend's four flags alternate
                // likewise.
                auto *chart = new QChart;
                chart->setBackgroundVisible(first);
                chart->setDropShadowEnabled(!first);
                chart->setPlotAreaBackgroundVisible(first);
                QLegend *legend = chart->legend();
                legend->setBackgroundVisible(first);
                legend->setReverseMarkers(!first);
                legend->setShowToolTips(first);
                legend->setVisible(!first);
                return chart;
            },
            [first](QChart &, QChart &opened, const QByteArray &) {
                QCOMPARE(opened.isBackgroundVisible(), first);
                QCOMPARE(opened.isDropShadowEnabled(), !first);
                QCOMPARE(opened.isPlotAreaBackgroundVisible(), first);
                QLegend *legend = opened.legend();
                QCOMPARE(legend->isBackgroundVisible(), first);
                QCOMPARE(legend->reverseMarkers(), !first);
                QCOMPARE(legend->showToolTips(), first);
                QCOMPARE(legend->isVisible(), !first);
            } });
    }
    return cases;
}


// Finds the first place at or after from where the text is stored as a whole string, or -1. The
// encoded form begins with the length, so "min" is not found inside "minorTickCount". Where
// several records use the same key, from has to be the position of a marker that opens the wanted
// record.
int encodedAt(const QByteArray &bytes, const QString &text, int from = 0)
{
    return bytes.indexOf(encodedString(text), from);
}

// The position of the qint32 that follows the key.
int valueAfterKey(const QByteArray &bytes, const QString &key, int from = 0)
{
    // The value begins where the encoded key ends, length field included. -1 is passed on when the
    // key is absent, and the patch helpers take a negative position as no change.
    const int at = encodedAt(bytes, key, from);
    return at < 0 ? -1 : at + encodedString(key).size();
}

// Overwrites four bytes and keeps the length, so other positions stay valid. At a negative
// position the bytes come back unchanged, and a row that expects a refusal then fails because the
// file opens. A caller that adds an offset to a found position loses that sign and needs the key
// to be present.
QByteArray patched(QByteArray bytes, int at, qint32 value)
{
    if (at >= 0)
        bytes.replace(at, 4, encodedInt(value));
    return bytes;
}

// A small plot holding every list the reader counts.
QChart *damageChart()
{
    auto *chart = new QChart;
    QPen dashed(Qt::black);
    // 3.5 and 7.25 are looked for in the bytes, together with the count of 2 before them, to find
    // the dash list, which has no key of its own.
    dashed.setDashPattern({ 3.5, 7.25 });
    chart->setBackgroundPen(dashed);
    QLinearGradient gradient(0, 0, 1, 1);
    // The first stop is found by the count of 2 followed by 0.25, the second by searching for 0.75
    // after it, so these positions are tied to the rows of damagedFilesAreRefused_data.
    gradient.setColorAt(0.25, Qt::red);
    gradient.setColorAt(0.75, Qt::blue);
    chart->setPlotAreaBackgroundBrush(gradient);
    auto *x = new QValueAxis;
    auto *categories = new QBarCategoryAxis;
    categories->setCategories({ "u", "v" });
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(categories, Qt::AlignLeft);
    auto *line = new QLineSeries;
    line->append({ QPointF(1, 2), QPointF(3, 4) });
    // The line is series 1 in the messages, the bars are series 2 and the pie is series 3; the
    // axes are likewise counted from 1.
    chart->addSeries(line);
    line->attachAxis(x);
    auto *bars = new QBarSeries;
    auto *set = new QBarSet(QStringLiteral("s"));
    set->append({ 1.0, 2.0 });
    bars->append(set);
    chart->addSeries(bars);
    auto *pie = new QPieSeries;
    pie->append(QStringLiteral("p"), 1.0);
    chart->addSeries(pie);
    return chart;
}

// Changes a single byte, for stored values such as a style, a colour model or the kind of a date
// and time; a negative position leaves the bytes as they are.
QByteArray patchedByte(QByteArray bytes, int at, char value)
{
    if (at >= 0)
        bytes[at] = value;
    return bytes;
}

// Replaces the eight bytes of a stored double and so keeps the length. It can put in NaN or
// infinity, which Qt's own setters might not let into a chart.
QByteArray patchedDouble(QByteArray bytes, int at, double value)
{
    if (at >= 0)
        bytes.replace(at, 8, encodedDouble(value));
    return bytes;
}

// Axis 1 a value axis, axis 2 a date-time axis, axis 3 a bar category axis; series 1 a scatter,
// series 2 a pie of one slice, series 3 bars of one set.
QChart *boundsChart(const std::function<void(QChart &)> &change = {})
{
    // The raw pointer passes to the caller. Positions in code count from 0 but the messages count
    // from 1, so c.axes().at(2) is "axis 3" in a reason.
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("bounds"));
    chart->addAxis(new QValueAxis, Qt::AlignLeft);
    chart->addAxis(new QDateTimeAxis, Qt::AlignBottom);
    auto *categories = new QBarCategoryAxis;
    categories->setCategories({ "a", "b" });
    chart->addAxis(categories, Qt::AlignTop);
    auto *scatter = new QScatterSeries;
    scatter->append(1, 2);
    chart->addSeries(scatter);
    auto *pie = new QPieSeries;
    pie->append(QStringLiteral("slice"), 1.0);
    chart->addSeries(pie);
    auto *bars = new QBarSeries;
    // The set has a label but no values; barsChart fills it with the number it is asked for.
    bars->append(new QBarSet(QStringLiteral("set")));
    chart->addSeries(bars);
    // The change runs last, when the three axes and three series are in place, so an axis it adds
    // becomes axis 4 and a series it adds becomes series 4. An empty function leaves the plain
    // fixture.
    if (change)
        change(*chart);
    return chart;
}

// Like seriesOf, null for a position outside the list and for an axis of another class, while an
// axis of a derived class passes.
template <typename Axis> Axis *axisOf(QChart &chart, int index)
{
    return qobject_cast<Axis *>(chart.axes().value(index));
}

// The running number keeps the texts distinct. A bar category axis holds each name once, so equal
// names would leave fewer categories than the row counts on.
QStringList numbered(const QString &prefix, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(prefix + QString::number(i));
    return texts;
}


// Changes the series out of the chart: in it, each point, slice or set added lays the chart out
// again. They return in their order.
void changeSeriesApart(QChart &chart, const std::function<void(QChart &)> &change)
{
    // The list is copied first, because removing a series changes the chart's own. Removal hands
    // each series to this function and adding gives it back to the chart. Attachments to axes are
    // not restored, which does no harm here as the bounds chart attaches none.
    const QList<QAbstractSeries *> series = chart.series();
    for (QAbstractSeries *each : series)
        chart.removeSeries(each);
    // The chart passed on holds no series at this point, so the change cannot look one up in it;
    // callers fetch their pointer beforehand.
    change(chart);
    for (QAbstractSeries *each : series)
        chart.addSeries(each);
}

// The bounds chart with a category axis (axis 4) of that many pairs.
QChart *categoryPairsChart(int pairs)
{
    return boundsChart([pairs](QChart &c) {
        auto *axis = new QCategoryAxis;
        // The end values 1, 2, 3 and so on grow with the index and the labels differ, as Qt
        // requires before it takes a category. Pair 0 is "k0" ending at 1.
        for (int i = 0; i < pairs; ++i)
            axis->append(QStringLiteral("k") + QString::number(i), i + 1);
        c.addAxis(axis, Qt::AlignRight);
    });
}

// The bounds chart with a box plot (series 4) of that many sets.
QChart *boxSetsChart(int sets)
{
    return boundsChart([sets](QChart &c) {
        auto *boxes = new QBoxPlotSeries;
        QList<QBoxSet *> all;
        // The sets are gathered in a list and handed over in one call before the series joins the
        // chart, so the chart is not laid out once per set.
        for (int i = 0; i < sets; ++i)
            all.append(new QBoxSet(1, 2, 3, 4, 5));
        boxes->append(all);
        c.addSeries(boxes);
    });
}

// The bounds chart whose pie (series 2) has that many slices.
QChart *slicesChart(int slices)
{
    return boundsChart([slices](QChart &c) {
        // Fetched while the pie is still in the chart, since changeSeriesApart empties the chart
        // before it runs the inner function.
        auto *pie = seriesOf<QPieSeries>(c, 1);
        changeSeriesApart(c, [&](QChart &) {
            for (int i = 1; i < slices; ++i)
                pie->append(QStringLiteral("s") + QString::number(i), 1.0);
        });
    });
}

// The bounds chart whose bar series (series 3) has that many sets of that many values.
QChart *barsChart(int sets, int values)
{
    // The values count per set, so the chart has sets * values bars: barsChart(2, 5001) makes
    // 10002. With 0 values the sets are there but empty.
    return boundsChart([sets, values](QChart &c) {
        auto *bars = seriesOf<QBarSeries>(c, 2);
        changeSeriesApart(c, [&](QChart &) {
            // The fixture's own set is the first of those asked for, which is why the loop below
            // starts at 1.
            bars->barSets().at(0)->append(QVector<qreal>(values, 1.0).toList());
            QList<QBarSet *> more;
            for (int i = 1; i < sets; ++i) {
                auto *set = new QBarSet(QStringLiteral("b") + QString::number(i));
                set->append(QVector<qreal>(values, 1.0).toList());
                more.append(set);
            }
            bars->append(more);
        });
    });
}

// The bounds chart whose scatter (series 1) shows that many points with their labels.
QChart *labelledPointsChart(int points)
{
    return boundsChart([points](QChart &c) {
        auto *scatter = seriesOf<QScatterSeries>(c, 0);
        QList<QPointF> more;
        // Starts at 1 because the fixture already has one point. The heights repeat from 0 to 6,
        // so only the width of the data grows with the count.
        for (int i = 1; i < points; ++i)
            more.append(QPointF(i, i % 7));
        scatter->append(more);
        // Switched on because the limit under test counts points that show labels.
        scatter->setPointLabelsVisible(true);
    });
}

// Puts the format on axis 1 when axis is 0; with any other number it adds a log axis, axis 4 in
// the messages, and sets the format there. Only whether the number is 0 matters.
QChart *formatChart(const QString &format, int axis = 0)
{
    return boundsChart([format, axis](QChart &c) {
        if (axis == 0) {
            axisOf<QValueAxis>(c, 0)->setLabelFormat(format);
            return;
        }
        auto *log = new QLogValueAxis;
        log->setLabelFormat(format);
        c.addAxis(log, Qt::AlignRight);
    });
}


// What the tests need to know about an opening, copied out because the opener and its chart do not
// outlive openInGuiThread.
struct OpenOutcome
{
    bool error = false;
    QString message;
    int series = 0;
    int axes = 0;
    QString title;
};

// Runs the opener in the calling thread, so time and memory measured around the call are those of
// the opening. The outcome is declared before the opener, which holds pointers to its flag and
// message.
OpenOutcome openInGuiThread(const QString &path)
{
    OpenOutcome outcome;
    OpenPlotFromFile opener(nullptr, path, &outcome.error, &outcome.message);
    // Read after a refusal too, so the tests can check that the opener's chart was left with no
    // series and no axes.
    outcome.series = opener.chart()->series().size();
    outcome.axes = opener.chart()->axes().size();
    outcome.title = opener.chart()->title();
    return outcome;
}



// Every enumerated value at the largest that Qt 5.15 defines for it: axis 1 value, axis 2
// category, axis 3 date-time, axis 4 log (the largest axis tag); series 1 scatter, 2 bars, 3 pie,
// 4 candlestick (the largest series tag).
QChart *largestEnumerationsChart()
{
    auto *chart = new QChart;
    // The highest value of the options is 3, both kinds of animation together; the refusal row for
    // it writes 4.
    chart->setAnimationOptions(QChart::AllAnimations);
    // The last type before the count: a function of the program's own, stored without it.
    QEasingCurve custom;
    // A lambda that captures nothing turns into the plain function pointer that Qt asks for, and
    // setting it makes the type Custom.
    custom.setCustomType([](qreal progress) { return progress; });
    chart->setAnimationEasingCurve(custom);
    QPen pen(QBrush(Qt::black), 2.0, Qt::DashLine, Qt::RoundCap, Qt::SvgMiterJoin);
    // Giving a pattern changes the pen style from DashLine to CustomDashLine, the highest style.
    // valuesQtDoesNotDefineAreRefused_data relies on that when it compares the stored word.
    pen.setDashPattern({ 2.0, 3.0 });
    chart->setBackgroundPen(pen);
    // Conical is the last gradient type; the spread, coordinate mode and interpolation mode set
    // below are likewise the last of their enumerations, so one more is a value Qt does not know.
    QConicalGradient gradient(0.5, 0.5, 30.0);
    gradient.setColorAt(0.0, Qt::red);
    gradient.setColorAt(1.0, Qt::blue);
    gradient.setSpread(QGradient::RepeatSpread);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    chart->setPlotAreaBackgroundBrush(gradient);
    QFont font;
    // Every style strategy flag of qfont.h, deprecated ones included.
    font.setStyleHint(QFont::Fantasy, QFont::StyleStrategy(0x9FFF));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setCapitalization(QFont::Capitalize);
    // 99 is the heaviest weight and 4000 the widest stretch that Qt 5 takes; the refusal rows
    // write 100 and 4001.
    font.setWeight(99);
    font.setStretch(4000);
    chart->legend()->setFont(font);
    // Every bit of Qt::Alignment.
    chart->legend()->setAlignment(Qt::Alignment(0x1FF));
    // A component above 1 cannot be held as ordinary RGB, so Qt stores the colour in its extended
    // RGB model, number 5 and the last one.
    chart->legend()->setBorderColor(QColor::fromRgbF(1.5, 0.5, 0.25));
    chart->addAxis(new QValueAxis, Qt::AlignLeft);
    auto *category = new QCategoryAxis;
    category->append(QStringLiteral("one"), 1.0);
    category->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(category, Qt::AlignRight);
    auto *dateTime = new QDateTimeAxis;
    // These ends are in local time, which largestValuesQtDefinesOpenAndShow_data depends on when
    // it looks for their stored form.
    dateTime->setRange(
        QDateTime::fromMSecsSinceEpoch(86400000), QDateTime::fromMSecsSinceEpoch(3 * 86400000));
    chart->addAxis(dateTime, Qt::AlignBottom);
    auto *log = new QLogValueAxis;
    log->setRange(1.0, 100.0);
    chart->addAxis(log, Qt::AlignTop);
    auto *scatter = new QScatterSeries;
    scatter->append(1, 2);
    scatter->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    chart->addSeries(scatter);
    auto *bars = new QBarSeries;
    auto *set = new QBarSet(QStringLiteral("set"));
    set->append(3.0);
    bars->append(set);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(bars);
    auto *pie = new QPieSeries;
    // append returns the new slice, so its label position can be set in the same statement.
    pie->append(QStringLiteral("slice"), 1.0)->setLabelPosition(QPieSlice::LabelInsideNormal);
    chart->addSeries(pie);
    // Left without sets: only its series tag matters here.
    chart->addSeries(new QCandlestickSeries);
    return chart;
}

// The bytes with the 16 bits at the position replaced.
QByteArray patchedWord(QByteArray bytes, int at, quint16 value)
{
    if (at >= 0) {
        // High byte first, the order in which QDataStream stores numbers by default: 0xBFFF
        // becomes BF, FF.
        bytes[at] = char(value >> 8);
        bytes[at + 1] = char(value & 0xFF);
    }
    return bytes;
}

// Reads back what patchedWord writes. The conversion to uchar keeps a byte of 0x80 or more from
// being extended with its sign, which would set the upper bits of the result.
quint16 wordAt(const QByteArray &bytes, int at)
{
    return quint16(uchar(bytes.at(at)) << 8 | uchar(bytes.at(at + 1)));
}

// The bytes of a value in Qt's own stream form at the program's stream version.
template <typename T> QByteArray streamed(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot ending in _data
// first to get the rows of the slot named before it. The class has no fields, so a test can be run
// alone or moved without affecting another.
class TestPlotRecords : public QObject
{
    Q_OBJECT

private slots:
    void plotFileFraming();
    void chartWithoutAxesAndPieEntry();
    void splineNesting();
    void commonAxisKeysInOrder();
    void categoryAxisRecord();
    void roundTrip_data();
    void roundTrip();
    void setsWithoutLabelKeepPlaceholders();
    void storedEasingFunctionAddressIsNotUsed();
    void openerReadsOtherFirstString();
    void truncatedFilesAreRefused();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void missingFileSetsTheFlag();
    void hostileValuesAreRefused_data();
    void hostileValuesAreRefused();
    void valuesAtTheBoundsOpen_data();
    void valuesAtTheBoundsOpen();
    void largestAcceptedPlotsOpenAndShow_data();
    void largestAcceptedPlotsOpenAndShow();
    void misspeltMarkersAreRefused_data();
    void misspeltMarkersAreRefused();
    void easingFunctionAddressIsWrittenAsZero();
    void valuesQtDoesNotDefineAreRefused_data();
    void valuesQtDoesNotDefineAreRefused();
    void largestValuesQtDefinesOpenAndShow_data();
    void largestValuesQtDefinesOpenAndShow();
    void axisRangesQtWouldNotHoldAreRefused_data();
    void axisRangesQtWouldNotHoldAreRefused();
    void layoutKindsAtTheBudgetOpenAndPastItAreRefused_data();
    void layoutKindsAtTheBudgetOpenAndPastItAreRefused();
    void budgetHoldsWhatTheProbeAccepts();
};

// Pins the first and last strings of a file byte for byte. Texts are stored as a length in bytes
// and two bytes per character: "_Plot_begin#" has 12 characters, hence 24 or 0x18,
// "_QChart_begin#" has 14, hence 0x1C, and "_Plot_end#" has 10, hence 0x14.
void TestPlotRecords::plotFileFraming()
{
    QChart chart;
    const QByteArray bytes = PlotFile::bytes(chart);
    // mid(4) drops the length that encodedString puts in front, so that the length is compared
    // with a literal and not with the helper's own result.
    QVERIFY(bytes.startsWith(QByteArray::fromHex("00000018") + encodedString("_Plot_begin#").mid(4)
        + QByteArray::fromHex("0000001C") + encodedString("_QChart_begin#").mid(4)));
    QVERIFY(bytes.endsWith(encodedString("_QChart_end#") + QByteArray::fromHex("00000014")
        + encodedString("_Plot_end#").mid(4)));
}

// Walks through a chart record with the decoder. Each call takes the next value from where the
// last one stopped, so the order of the statements is the order of the file and none can be moved
// or left out.
void TestPlotRecords::chartWithoutAxesAndPieEntry()
{
    auto *chart = new QChart;
    auto *pie = new QPieSeries;
    pie->append(QStringLiteral("only"), 1.0);
    chart->addSeries(pie);
    PlotBytesDecoder decoder { plotWith(chart) };
    QCOMPARE(decoder.string(), QStringLiteral("_Plot_begin#"));
    QCOMPARE(decoder.string(), QStringLiteral("_QChart_begin#"));
    QCOMPARE(decoder.string(), QStringLiteral("animationDuration"));
    // The chart sets no duration, so this is Qt's default of one second.
    QCOMPARE(decoder.integer(), 1000);
    QCOMPARE(decoder.string(), QStringLiteral("animationEasingCurve"));
    QVERIFY(decoder.skipPast(QStringLiteral("animationOptions")));
    QCOMPARE(decoder.integer(), 0);
    QCOMPARE(decoder.string(), QStringLiteral("axes"));
    // A chart without axes still has the key, followed by a count of 0.
    QCOMPARE(decoder.integer(), 0);
    QCOMPARE(decoder.string(), QStringLiteral("backgroundBrush"));
    QVERIFY(decoder.skipPast(QStringLiteral("series")));
    // The list of series: the count 1, the tag 5 for a pie, the record between its markers and
    // then the number of attached axes, 0 here, before the next key of the chart.
    QCOMPARE(decoder.integer(), 1);
    QCOMPARE(decoder.integer(), 5);
    QCOMPARE(decoder.string(), QStringLiteral("_QPieSeries_begin#"));
    QVERIFY(decoder.skipPast(QStringLiteral("_QPieSeries_end#")));
    QCOMPARE(decoder.integer(), 0);
    QCOMPARE(decoder.string(), QStringLiteral("title"));
    QVERIFY(decoder.ok);
}

// A spline's record holds that of its base class as the value of a key, and so on down to the
// common series: spline, line, XY, abstract series. The markers close in the reverse order, and
// the keys of each level follow the record nested in it.
void TestPlotRecords::splineNesting()
{
    auto *chart = new QChart;
    auto *spline = new QSplineSeries;
    spline->setName(QStringLiteral("s"));
    spline->setOpacity(0.75);
    chart->addSeries(spline);
    PlotBytesDecoder decoder { plotWith(chart) };
    QVERIFY(decoder.skipPast(QStringLiteral("series")));
    QCOMPARE(decoder.integer(), 1);
    // 7 is the tag of a spline series; the pie in the test above has 5.
    QCOMPARE(decoder.integer(), 7);
    for (const char *text : { "_QSplineSeries_begin#", "lineSeries", "_QLineSeries_begin#",
             "xySeries", "_QXYSeries_begin#", "abstractSeries", "_QAbstractSeries_begin#", "name" })
        QCOMPARE(decoder.string(), QString::fromLatin1(text));
    QCOMPARE(decoder.string(), QStringLiteral("s"));
    QCOMPARE(decoder.string(), QStringLiteral("opacity"));
    QCOMPARE(decoder.real(), 0.75);
    QCOMPARE(decoder.string(), QStringLiteral("useOpenGL"));
    QCOMPARE(decoder.boolean(), false);
    QCOMPARE(decoder.string(), QStringLiteral("visible"));
    QCOMPARE(decoder.boolean(), true);
    QCOMPARE(decoder.string(), QStringLiteral("_QAbstractSeries_end#"));
    QCOMPARE(decoder.string(), QStringLiteral("brush"));
    QVERIFY(decoder.skipPast(QStringLiteral("points")));
    // The spline has no points, so the count after the key is 0 and the next key follows at once.
    QCOMPARE(decoder.integer(), 0);
    QCOMPARE(decoder.string(), QStringLiteral("pointLabelsClipping"));
    QVERIFY(decoder.skipPast(QStringLiteral("pointsVisible")));
    QCOMPARE(decoder.boolean(), false);
    for (const char *text : { "_QXYSeries_end#", "_QLineSeries_end#", "_QSplineSeries_end#" })
        QCOMPARE(decoder.string(), QString::fromLatin1(text));
    // The count of attached axes comes after the series' own end marker.
    QCOMPARE(decoder.integer(), 0);
    QVERIFY(decoder.ok);
}

void TestPlotRecords::commonAxisKeysInOrder()
{
    auto *chart = new QChart;
    chart->addAxis(new QValueAxis, Qt::AlignBottom);
    PlotBytesDecoder decoder { plotWith(chart) };
    QVERIFY(decoder.skipPast(QStringLiteral("axes")));
    // The first 1 is the number of axes, the second the kind of the axis, which is 1 for a value
    // axis. Its alignment follows, before the record.
    QCOMPARE(decoder.integer(), 1);
    QCOMPARE(decoder.integer(), 1);
    QCOMPARE(decoder.integer(), int(Qt::AlignBottom));
    for (const char *text :
        { "_QValueAxis_begin#", "abstractAxis", "_QAbstractAxis_begin#", "gridLinePen" })
        QCOMPARE(decoder.string(), QString::fromLatin1(text));
    // Past the first pen, the keys are found in order.
    for (const char *key : { "isGridLineVisible", "labelsAngle", "labelsBrush", "labelsFont",
             "labelsVisible", "linePen", "isLineVisible", "minorGridLinePen",
             "isMinorGridLineVisible", "isReverse", "shadesBrush", "shadesPen", "shadesVisible",
             "titleBrush", "titleFont", "titleText", "isTitleVisible", "isVisible" })
        QVERIFY2(decoder.skipPast(QString::fromLatin1(key)), key);
    // The value of the last key, isVisible, stands directly before the end marker; the keys
    // special to a value axis begin after it.
    QCOMPARE(decoder.boolean(), true);
    for (const char *text : { "_QAbstractAxis_end#", "labelFormat" })
        QCOMPARE(decoder.string(), QString::fromLatin1(text));
    QVERIFY(decoder.ok);
}

// The category axis record wraps a whole value axis record and then adds its own three keys. The
// categories are stored as a count and then pairs of label and end value; where a category begins
// follows from the one before it and the start value.
void TestPlotRecords::categoryAxisRecord()
{
    auto *chart = new QChart;
    auto *axis = new QCategoryAxis;
    axis->setStartValue(0.5);
    axis->append(QStringLiteral("a"), 1.0);
    axis->append(QStringLiteral("bb"), 2.5);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(axis, Qt::AlignBottom);
    PlotBytesDecoder decoder { plotWith(chart) };
    QVERIFY(decoder.skipPast(QStringLiteral("axes")));
    QCOMPARE(decoder.integer(), 1);
    // 4 is the kind of a category axis, although the record inside is that of a value axis.
    QCOMPARE(decoder.integer(), 4);
    QCOMPARE(decoder.integer(), int(Qt::AlignBottom));
    for (const char *text : { "_QCategoryAxis_begin#", "valueAxis", "_QValueAxis_begin#",
             "abstractAxis", "_QAbstractAxis_begin#" })
        QCOMPARE(decoder.string(), QString::fromLatin1(text));
    QVERIFY(decoder.skipPast(QStringLiteral("_QValueAxis_end#")));
    QCOMPARE(decoder.string(), QStringLiteral("startValue"));
    QCOMPARE(decoder.real(), 0.5);
    QCOMPARE(decoder.string(), QStringLiteral("categoriesLabelsWithEndValues"));
    QCOMPARE(decoder.integer(), 2);
    QCOMPARE(decoder.string(), QStringLiteral("a"));
    QCOMPARE(decoder.real(), 1.0);
    QCOMPARE(decoder.string(), QStringLiteral("bb"));
    QCOMPARE(decoder.real(), 2.5);
    QCOMPARE(decoder.string(), QStringLiteral("labelsPosition"));
    QCOMPARE(decoder.integer(), int(QCategoryAxis::AxisLabelsPositionOnValue));
    QCOMPARE(decoder.string(), QStringLiteral("_QCategoryAxis_end#"));
    QVERIFY(decoder.ok);
}

void TestPlotRecords::roundTrip_data()
{
    // The row carries only the place of its case in the table, because a case holds functions,
    // which a test column could not take without registering a type.
    QTest::addColumn<int>("index");
    const QVector<RoundTripCase> cases = roundTripCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(cases.at(i).name)) << i;
}

void TestPlotRecords::roundTrip()
{
    QFETCH(int, index);
    // Copied out of the temporary table, which is gone at the end of the statement.
    const RoundTripCase roundTripCase = roundTripCases().at(index);
    ChartPointer original(roundTripCase.build());
    const QByteArray written = PlotFile::bytes(*original);
    ChartPointer opened = readChart(written);
    QVERIFY(opened);
    // Writing the opened chart again shows a setting that the reader dropped, since the second
    // bytes would then hold the default. A setting that the writer leaves out is missing from
    // both, which is why the case's check follows.
    QCOMPARE(PlotFile::bytes(*opened), written);
    roundTripCase.check(*original, *opened, written);
}

void TestPlotRecords::setsWithoutLabelKeepPlaceholders()
{
    auto *chart = new QChart;
    auto *bars = new QBarSeries;
    bars->append(new QBarSet(QStringLiteral("bar label")));
    chart->addSeries(bars);
    auto *boxes = new QBoxPlotSeries;
    boxes->append(new QBoxSet(QStringLiteral("box label")));
    chart->addSeries(boxes);
    // One array is patched twice, once for each set, and read once at the end.
    QByteArray bytes = plotWith(chart);
    // The "label" key and its value give way to an unknown key of no value.
    for (const QString &label : { QStringLiteral("bar label"), QStringLiteral("box label") }) {
        // Key and text are searched for together, since the key "label" alone could belong to
        // another part of the chart. The search is repeated for each set because the replacement
        // has a different length and moves what comes after it.
        const QByteArray keyAndValue = encodedString("label") + encodedString(label);
        const int at = bytes.indexOf(keyAndValue);
        QVERIFY(at > 0);
        bytes.replace(at, keyAndValue.size(), encodedString("unknownKeyOfNoValue"));
    }
    ChartPointer opened = readChart(bytes);
    QVERIFY(opened);
    // With the label gone, the reader must step over the unknown key and leave the set with the
    // name it was created with.
    QCOMPARE(seriesOf<QBarSeries>(*opened, 0)->barSets().at(0)->label(), QStringLiteral("barSet"));
    QCOMPARE(
        seriesOf<QBoxPlotSeries>(*opened, 1)->boxSets().at(0)->label(), QStringLiteral("boxSet"));
}

void TestPlotRecords::storedEasingFunctionAddressIsNotUsed()
{
    auto *chart = new QChart;
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::OutQuad));
    QByteArray bytes = plotWith(chart);
    // Qt stores the curve as its type, the address of its function, and more.
    const int at = valueAfterKey(bytes, QStringLiteral("animationEasingCurve"));
    QVERIFY(at > 0);
    // The type byte at the found position stays OutQuad; the eight bytes after it become the
    // address 1, which cannot be called.
    bytes.replace(at + 1, 8, QByteArray::fromHex("0000000000000001"));
    ChartPointer opened = readChart(bytes);
    QVERIFY(opened);
    QCOMPARE(opened->animationEasingCurve().type(), QEasingCurve::OutQuad);
    // OutQuad: -t (t - 2); an address from the file would crash here instead.
    QCOMPARE(opened->animationEasingCurve().valueForProgress(0.5), 0.75);
}

void TestPlotRecords::openerReadsOtherFirstString()
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("after another string"));
    QByteArray bytes = plotWith(chart);
    // The new first string has 10 characters instead of 12, so this also shows that the reader
    // goes by the stored length. Its text is not compared; the chart's own marker after it is.
    bytes.replace(0, encodedString("_Plot_begin#").size(), encodedString("_Anything#"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("template.plot"));
    QVERIFY(writeFile(path, bytes));
    const OpenOutcome outcome = openInGuiThread(path);
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.title, QStringLiteral("after another string"));
}

// Cuts one file at each length from 0 to one byte short of the whole. A cut before the end string
// must be refused, a later one must open.
void TestPlotRecords::truncatedFilesAreRefused()
{
    auto *chart = new QChart;
    auto *line = new QLineSeries;
    line->append({ QPointF(1, 2), QPointF(3, 4) });
    chart->addSeries(line);
    const QByteArray bytes = plotWith(chart);
    // Where the end string begins, length field included: the smallest size that still holds the
    // whole chart.
    const int endString = bytes.size() - encodedString("_Plot_end#").size();
    // Every cut through the reader; every 61st also through the opener and a file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.plot"));
    const QString refusal = "could not read file \"" + path + "\" -> damaged or incomplete record";
    for (int size = 0; size < bytes.size(); ++size) {
        const QByteArray cut = bytes.left(size);
        // The end string is never read: a cut inside it still opens.
        const bool opens = size >= endString;
        ChartPointer read = readChart(cut);
        QVERIFY2(bool(read) == opens, qPrintable(QString::number(size)));
        // Going through a file and the opener costs more than reading in memory, so it is done for
        // 0, 61, 122 and so on and for the two sizes on either side of the border: endString - 1
        // is the longest cut refused and endString the shortest that opens.
        if (size % 61 != 0 && size != endString - 1 && size != endString)
            continue;
        QVERIFY(writeFile(path, cut));
        const OpenOutcome outcome = openInGuiThread(path);
        QVERIFY2(outcome.error == !opens, qPrintable(QString::number(size)));
        // A refused file must leave nothing behind, even when the line series had been read before
        // the cut was reached.
        QCOMPARE(outcome.series, opens ? 1 : 0);
        if (!opens)
            QCOMPARE(outcome.message, refusal);
    }
}

void TestPlotRecords::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Empty for damage that no bound names.
    QTest::addColumn<QString>("reason");
    const QByteArray bytes = plotWith(damageChart());
    // The largest qint32. A reader that set aside room for that many entries before reading them
    // would ask for gigabytes.
    const qint32 huge = 0x7FFFFFFF;
    QTest::newRow("intact") << bytes << QString(); // the fixture itself opens
    // Each of these keys is followed directly by the count of its list, so the file claims
    // 2147483647 entries where it has three at most.
    for (const char *key :
        { "points", "categories", "barSets", "values", "slices", "axes", "series" })
        QTest::newRow(key) << patched(bytes, valueAfterKey(bytes, QString::fromLatin1(key)), huge)
                           << (QByteArray(key) == "axes" ? QStringLiteral(
                                   "chart axes count 2147483647 is out of range")
                                                         : QString());
    // The dash pattern of the background pen: a count, then 3.5 and 7.25.
    const int dashes = bytes.indexOf(encodedInt(2) + encodedDouble(3.5) + encodedDouble(7.25));
    // The position found is that of the count, because the search text begins with it.
    QTest::newRow("pen dash count") << patched(bytes, dashes,
        huge) << QStringLiteral("chart background pen dash count 2147483647 is out of range");
    // The gradient stops of the plot area's brush: a count, then the first position.
    const int stops = bytes.indexOf(encodedInt(2) + encodedDouble(0.25));
    QTest::newRow("gradient stop count") << patched(bytes, stops, huge) << QString();
    // The first stop's position comes right after the four bytes of the count. NaN needs its own
    // row, since comparisons with it are false and a test written as "below 0 or above 1" would
    // let it through.
    QTest::newRow("gradient stop at NaN") << patchedDouble(bytes, stops + 4,
        qQNaN()) << "chart plot area background brush gradient stop position nan is out of range";
    QTest::newRow("gradient stop past 1") << patchedDouble(bytes, stops + 4,
        1.5) << "chart plot area background brush gradient stop position 1.5 is out of range";
    // The second and last stop: its position 0.75 after the first stop's colour.
    QTest::newRow("last gradient stop past 1")
        << patchedDouble(bytes, bytes.indexOf(encodedDouble(0.75), stops + 4 + 8), 1.5)
        << "chart plot area background brush gradient stop position 1.5 is out of range";
    ChartPointer textured(damageChart());
    QImage texture(2, 2, QImage::Format_ARGB32);
    texture.fill(Qt::green);
    // A brush with an image is written by the program itself and needs no patch: the reader
    // refuses it as it stands.
    textured->setBackgroundBrush(QBrush(texture));
    QTest::newRow("texture brush") << PlotFile::bytes(*textured) << QString();
    // The points of a spline easing curve: a count, then the first point.
    ChartPointer eased(damageChart());
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.125, 0.375), QPointF(0.625, 0.875), QPointF(1, 1));
    eased->setAnimationEasingCurve(curve);
    const QByteArray easedBytes = PlotFile::bytes(*eased);
    // One segment has three points, two control points and the end, of 16 bytes each. The second
    // count therefore lies 4 + 3 * 16 = 52 bytes after the first.
    const int curvePoints
        = easedBytes.indexOf(encodedInt(3) + encodedDouble(0.125) + encodedDouble(0.375));
    QTest::newRow("easing curve point count")
        << patched(easedBytes, curvePoints, huge) << QString();
    // The TCB points follow the spline points, as a count (0 here) and 40 bytes each.
    QTest::newRow("easing curve TCB count")
        << patched(easedBytes, curvePoints + 4 + 3 * 16, 0x1000000) << QString();
    // The family list closes the stored font: a count, then each family.
    ChartPointer fonts(damageChart());
    QFont titleFont(QStringLiteral("Fam1"));
    titleFont.setFamilies({ QStringLiteral("Fam1"), QStringLiteral("Fam2") });
    fonts->setTitleFont(titleFont);
    const QByteArray fontBytes = PlotFile::bytes(*fonts);
    QTest::newRow("font family count")
        << patched(fontBytes, fontBytes.indexOf(encodedInt(2) + encodedString("Fam1")), huge)
        << QString();
    // 16384 is a modest count next to the one above, but the list in the file still has only two
    // names.
    QTest::newRow("font family count past the end")
        << patched(fontBytes, fontBytes.indexOf(encodedInt(2) + encodedString("Fam1")), 0x4000)
        << QString();
    // A family of an odd byte count that Qt would read from its second byte on: an empty style
    // name, point size 12, pixel size -1, 19 bytes of hints and two billion families.
    {
        // The font begins with its family, so this is the position of the family's length, and the
        // decoder set there reads that length first.
        const int family = valueAfterKey(bytes, "titleFont");
        PlotBytesDecoder decoder { bytes, family };
        const int stored = int(decoder.unsignedInt());
        // 4 + 8 + 4 + 19 + 4 = 39 bytes, the odd length that is written in front of them below.
        // The last four are the count of families.
        const QByteArray inside = encodedInt(0) + encodedDouble(12) + encodedInt(-1)
            + QByteArray(19, '\0') + encodedInt(huge);
        QTest::newRow("odd family byte count")
            << QByteArray(bytes).replace(family, 4 + stored, encodedInt(39) + inside) << QString();
    }
    // A colour: its model byte (0 to 5), then alpha, red, green, blue and padding.
    QTest::newRow("bar set label colour model")
        << patchedByte(bytes, valueAfterKey(bytes, "labelColor"), 'r')
        << QStringLiteral("series 2 bar set 1 label color model 114 is out of range");
    // The letter r is byte 114, the number that the message shows.
    QTest::newRow("legend border colour model")
        << patchedByte(bytes, valueAfterKey(bytes, "borderColor"), 'r')
        << QStringLiteral("legend border color model 114 is out of range");
    // A brush: its style byte, then its colour.
    QTest::newRow("brush colour model")
        << patchedByte(bytes, valueAfterKey(bytes, "titleBrush") + 1, 6)
        << QStringLiteral("axis 1 title brush colour model 6 is out of range");
    // Past the count (4) and the first position (8) comes the first stop's colour, beginning with
    // its model.
    QTest::newRow("gradient stop colour model") << patchedByte(bytes, stops + 4 + 8, 'r')
        << QStringLiteral(
               "chart plot area background brush gradient stop colour model 114 is out of range");
    QTest::newRow("axis tag 3") << patched(bytes, valueAfterKey(bytes, "axes") + 4, 3)
                                << QStringLiteral("axis 1 type 3 is out of range");
    // After the key come the count of series and then the tag of the first one, hence the 4. The
    // axes are laid out alike, with the alignment of the first axis 8 bytes after the key.
    QTest::newRow("series tag 13") << patched(bytes, valueAfterKey(bytes, "series") + 4, 13)
                                   << QStringLiteral("series 1 type 13 is out of range");
    const int lineEnd = valueAfterKey(bytes, "_QLineSeries_end#");
    // After the line's end marker come the number of its attached axes and then the position of
    // the first. The chart has two axes, so 99 names none.
    QTest::newRow("attached index 99") << patched(bytes, lineEnd + 4, 99) << QString();
    QTest::newRow("axis alignment 0") << patched(bytes, valueAfterKey(bytes, "axes") + 8, 0)
                                      << QStringLiteral("axis 1 alignment 0 is out of range");
    // Another kind of file that this program writes through a QDataStream, given to the plot
    // opener as if it were a plot.
    std::unique_ptr<BaseDataset> dataset(new Dataset<double>());
    QByteArray datasetFile;
    {
        QBuffer buffer(&datasetFile);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out << *dataset;
    }
    QTest::newRow("dataset file as a template") << datasetFile << QString();
    // The misspelt marker has the same length, so the strings and values after it are still in
    // place and only the text can cause the refusal.
    QTest::newRow("chart begin marker missing") << QByteArray(bytes).replace(
        encodedString("_QChart_begin#"), encodedString("_QChart_begun#"))
                                                << QString();
}

void TestPlotRecords::damagedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.plot"));
    QVERIFY(writeFile(path, bytes));
    const OpenOutcome outcome = openInGuiThread(path);
    // The unpatched file opens with its three series, which shows that the refusals of the other
    // rows come from their damage and not from the fixture.
    if (QByteArray(QTest::currentDataTag()) == "intact") {
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.series, 3);
        return;
    }
    QFETCH(QString, reason);
    QVERIFY(outcome.error);
    // Two forms of message: a general one when the record cannot be followed, and one that names
    // the part and the value when a bound was broken.
    QCOMPARE(outcome.message,
        reason.isEmpty() ? "could not read file \"" + path + "\" -> damaged or incomplete record"
                         : "plot file \"" + path + "\": " + reason);
    QCOMPARE(outcome.series + outcome.axes, 0);
}

void TestPlotRecords::missingFileSetsTheFlag()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.plot"));
    const OpenOutcome outcome = openInGuiThread(path);
    QVERIFY(outcome.error);
    // The path lies in a fresh directory and is never written, so opening fails before there is
    // anything to read; the message differs from that of a damaged file.
    QCOMPARE(outcome.message, "could not open file \"" + path + '"');
    QCOMPARE(outcome.series + outcome.axes, 0);
}

void TestPlotRecords::hostileValuesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray bytes = plotWith(boundsChart());
    // Both the value axis and the date-time axis have a "tickCount". A search from the start finds
    // that of axis 1, a search from this marker that of axis 2.
    const int dateTimeAxis = encodedAt(bytes, "_QDateTimeAxis_begin#");
    // One character more than the 10000 that valuesAtTheBoundsOpen shows to be accepted for a
    // title.
    const QString longText(10001, QLatin1Char('x'));
    QTest::newRow("tick count") << patched(bytes, valueAfterKey(bytes, "tickCount"), 0x7FFFFFFF)
                                << "axis 1 tick count 2147483647 is out of range";
    QTest::newRow("minor tick count -1") << patched(bytes, valueAfterKey(bytes, "minorTickCount"),
        -1) << "axis 1 minor tick count -1 is out of range";
    QTest::newRow("date-time tick count")
        << patched(bytes, valueAfterKey(bytes, "tickCount", dateTimeAxis), 1001)
        << "axis 2 tick count 1001 is out of range";
    // 1000 ticks and 999 * 1000 minor ticks between them: a million grid lines.
    QTest::newRow("minor ticks with ticks")
        << patched(patched(bytes, valueAfterKey(bytes, "tickCount"), 1000),
               valueAfterKey(bytes, "minorTickCount"), 1000)
        << "axis 1 minor tick count 1000 with 1000 ticks is out of range";
    // A tick per power of 1.00001 from 1 to e: 1 / ln(1.00001) + 1 = 100001.5 ticks.
    QTest::newRow("log axis base") << plotWith(boundsChart([](QChart &c) {
        auto *axis = new QLogValueAxis;
        axis->setBase(1.00001);
        axis->setRange(1.0, M_E);
        c.addAxis(axis, Qt::AlignRight);
    })) << "axis 4 tick count 100001 is out of range";
    QTest::newRow("axis count") << patched(bytes, valueAfterKey(bytes, "axes"), 1001)
                                << "chart axes count 1001 is out of range";
    // Two "axes" keys of 501 axes each: the bound is the chart's, not the key's.
    QTest::newRow("axis count over two keys") << [] {
        // 501 axes are within the bound of 1000, so each of the two lists would pass alone.
        auto *chart = new QChart;
        for (int i = 0; i < 501; ++i)
            chart->addAxis(new QValueAxis, Qt::AlignLeft);
        QByteArray twice = plotWith(chart);
        const int axes = encodedAt(twice, "axes");
        // Everything from the "axes" key up to the next key of the chart: key, count and records.
        // Put in again at the same place, it gives two complete lists of 501 axes, 1002 in all.
        const QByteArray key = twice.mid(axes, encodedAt(twice, "backgroundBrush") - axes);
        return twice.insert(axes, key);
    }() << "chart axes count 1002 is out of range";
    QTest::newRow("chart title") << plotWith(
        boundsChart([](QChart &c) { c.setTitle(QString(100000, QLatin1Char('t'))); }))
                                 << "chart title length 100000 is out of range";
    QTest::newRow("axis title") << plotWith(
        boundsChart([&](QChart &c) { c.axes().at(2)->setTitleText(longText); }))
                                << "axis 3 title text length 10001 is out of range";
    QTest::newRow("category") << plotWith(
        boundsChart([&](QChart &c) { axisOf<QBarCategoryAxis>(c, 2)->append(longText); }))
                              << "axis 3 categories length 10001 is out of range";
    QTest::newRow("bar set label") << plotWith(boundsChart([&](QChart &c) {
        seriesOf<QBarSeries>(c, 2)->barSets().at(0)->setLabel(longText);
    })) << "series 3 bar set 1 label length 10001 is out of range";
    QTest::newRow("pen width") << plotWith(
        boundsChart([](QChart &c) { c.setBackgroundPen(QPen(QBrush(Qt::black), 5000.5)); }))
                               << "chart background pen width 5000.5 is out of range";
    // The pen's style with cap and join, then its cosmetic flag, then the width.
    QTest::newRow("pen width NaN")
        << patchedDouble(bytes, valueAfterKey(bytes, "backgroundPen") + 3, qQNaN())
        << "chart background pen width nan is out of range";
    QTest::newRow("dash pattern") << plotWith(boundsChart([](QChart &c) {
        QPen pen(Qt::black);
        // The next even number after the 64 that are accepted. Qt wants an even number of entries
        // and adds one to an odd pattern, so 65 would be stored as 66.
        pen.setDashPattern(QVector<qreal>(66, 2.0));
        c.setBackgroundPen(pen);
    })) << "chart background pen dash count 66 is out of range";
    QTest::newRow("legend font point size") << plotWith(boundsChart([](QChart &c) {
        QFont font;
        font.setPointSizeF(5000);
        c.legend()->setFont(font);
    })) << "legend font point size 5000 is out of range";
    QTest::newRow("axis font pixel size") << plotWith(boundsChart([](QChart &c) {
        QFont font;
        font.setPixelSize(100000);
        c.axes().at(0)->setLabelsFont(font);
    })) << "axis 1 labels font pixel size 100000 is out of range";
    QTest::newRow("font family") << plotWith(
        boundsChart([&](QChart &c) { c.setTitleFont(QFont(longText)); }))
                                 << "chart title font family length 10001 is out of range";
    QTest::newRow("negative margin")
        << plotWith(boundsChart([](QChart &c) { c.setMargins(QMargins(-1, 0, 0, 0)); }))
        << "chart margins left -1 is out of range";
    QTest::newRow("margin beyond a chart")
        << plotWith(boundsChart([](QChart &c) { c.setMargins(QMargins(0, 0, 0, 20000)); }))
        << "chart margins bottom 20000 is out of range";
    QTest::newRow("marker size") << plotWith(
        boundsChart([](QChart &c) { seriesOf<QScatterSeries>(c, 0)->setMarkerSize(1e6); }))
                                 << "series 1 marker size 1000000 is out of range";
    QTest::newRow("slice border width") << plotWith(boundsChart([](QChart &c) {
        seriesOf<QPieSeries>(c, 1)->slices().at(0)->setBorderWidth(2000);
    })) << "series 2 slice 1 border width 2000 is out of range";
    // 12 ticks and 11 * 909 minor ticks: 10,011 grid lines.
    QTest::newRow("one grid line too many")
        << patched(patched(bytes, valueAfterKey(bytes, "tickCount"), 12),
               valueAfterKey(bytes, "minorTickCount"), 909)
        << "axis 1 minor tick count 909 with 12 ticks is out of range";
    // 101 ticks and 100 * 99 minor ticks: 10,001 grid lines.
    QTest::newRow("one grid line too many at 101 ticks")
        << patched(patched(bytes, valueAfterKey(bytes, "tickCount"), 101),
               valueAfterKey(bytes, "minorTickCount"), 99)
        << "axis 1 minor tick count 99 with 101 ticks is out of range";
    QTest::newRow("long entry in the family list") << plotWith(boundsChart([&](QChart &c) {
        QFont font(QStringLiteral("Fam1"));
        font.setFamilies({ QStringLiteral("Fam1"), longText });
        c.setTitleFont(font);
    })) << "chart title font family length 10001 is out of range";
    // A label format is used in the manner of printf with a single number. The rows ask for widths
    // or precisions of three digits and more, conversions that do not take this number, length
    // modifiers, arguments taken from elsewhere, a second conversion or one that is never
    // finished.
    for (const char *format : { "%99999999f", "%999999999f", "%.999999999f", "%100f", "%.100f",
             "%n", "%s", "%p", "%c", "%x", "%*d", "%.*f", "%ld", "%lf", "%Lf", "%hd", "%1$f",
             "%f %f", "%d%%%e", "%", "x%", "%-+ #", "%5" }) {
        const QString text = QString::fromLatin1(format);
        QTest::newRow(format) << plotWith(formatChart(text))
                              << "axis 1 label format \"" + text
                + "\" is not a number format this program accepts";
    }
    // The 16 only has to differ from 0 for formatChart to add a log axis, which becomes axis 4.
    QTest::newRow("log axis format") << plotWith(formatChart(QStringLiteral("%99999999e"), 16))
                                     << "axis 4 label format \"%99999999e\" is not a number "
                                        "format this program accepts";
    QTest::newRow("point size") << plotWith(
        boundsChart([](QChart &c) { c.legend()->setFont(fontOfPoints(500.5)); }))
                                << "legend font point size 500.5 is out of range";
    // 2,001 characters at 500 points and 10,000 at 101: each past a million.
    QTest::newRow("chart title at its font") << plotWith(boundsChart([](QChart &c) {
        c.setTitleFont(fontOfPoints(500));
        c.setTitle(QString(2001, QLatin1Char('t')));
    })) << "chart title length 2001 at font size 500 is out of range";
    QTest::newRow("axis title at its font") << plotWith(boundsChart([](QChart &c) {
        c.axes().at(2)->setTitleFont(fontOfPoints(101));
        c.axes().at(2)->setTitleText(QString(10000, QLatin1Char('t')));
    })) << "axis 3 title text length 10000 at font size 101 is out of range";
    QTest::newRow("bar categories") << plotWith(boundsChart([](QChart &c) {
        axisOf<QBarCategoryAxis>(c, 2)->setCategories(numbered(QStringLiteral("c"), 10001));
    })) << "axis 3 categories count 10001 is out of range";
    QTest::newRow("category pairs")
        << plotWith(categoryPairsChart(10001))
        << "axis 4 categories labels with end values count 10001 is out of range";
    QTest::newRow("slices") << plotWith(slicesChart(1001))
                            << "series 2 slices count 1001 is out of range";
    QTest::newRow("bar sets") << plotWith(barsChart(1001, 0))
                              << "series 3 bar sets count 1001 is out of range";
    // Each set stays below 10000 values; the two together, 10002, do not. The bound is on the sum
    // over the series.
    QTest::newRow("bars") << plotWith(barsChart(2, 5001))
                          << "series 3 bar sets values 10002 is out of range";
    QTest::newRow("box sets") << plotWith(boxSetsChart(5001))
                              << "series 4 box sets count 5001 is out of range";
    QTest::newRow("labelled points") << plotWith(labelledPointsChart(10001))
                                     << "series 1 points with labels 10001 is out of range";
}

void TestPlotRecords::hostileValuesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.plot"));
    QVERIFY(writeFile(path, bytes));
    // The peak is reset after the row's bytes exist and the file has been written, so that the
    // difference taken below is what the opening itself added.
    QVERIFY(resetPeakResident());
    const qint64 before = peakResidentBytes();
    QVERIFY(before > 0);
    // Processor time, which a loaded machine hardly changes: the opener runs in this thread.
    const double start = threadSeconds();
    const OpenOutcome outcome = openInGuiThread(path);
    QVERIFY2(threadSeconds() - start < refusalDeadline * sanitizerSlowdown(),
        qPrintable(QString::number(threadSeconds() - start)));
    // Read after the opening has ended. The peak keeps the highest point, so memory that the
    // opener took and gave back still counts against the 100 MB.
    QVERIFY(peakResidentBytes() - before < 100 * 1024 * 1024);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.message, "plot file \"" + path + "\": " + reason);
    QCOMPARE(outcome.series + outcome.axes, 0);
}

void TestPlotRecords::valuesAtTheBoundsOpen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Names the branch in which the test looks at the opened chart. For formats it carries the
    // format itself after the word.
    QTest::addColumn<QString>("check");
    const QByteArray bytes = plotWith(boundsChart());
    // 1000 + 999 * 9 grid lines, and 2 + 1 * 1000: both within 10000.
    QTest::newRow("ticks") << patched(patched(bytes, valueAfterKey(bytes, "tickCount"), 1000),
        valueAfterKey(bytes, "minorTickCount"), 9)
                           << "ticks";
    QTest::newRow("minor ticks") << patched(patched(bytes, valueAfterKey(bytes, "tickCount"), 2),
        valueAfterKey(bytes, "minorTickCount"), 1000)
                                 << "minor ticks";
    QTest::newRow("log axis") << plotWith(boundsChart([](QChart &c) {
        auto *axis = new QLogValueAxis;
        axis->setBase(2.0);
        axis->setRange(1.0, std::ldexp(1.0, 999));
        c.addAxis(axis, Qt::AlignRight);
    })) << "log";
    QTest::newRow("title") << plotWith(
        boundsChart([](QChart &c) { c.setTitle(QString(10000, QLatin1Char('t'))); }))
                           << "title";
    QTest::newRow("pen") << plotWith(boundsChart([](QChart &c) {
        QPen pen(QBrush(Qt::black), 1000.0);
        pen.setDashPattern(QVector<qreal>(64, 2.0));
        c.setBackgroundPen(pen);
    })) << "pen";
    QTest::newRow("font and margins") << plotWith(boundsChart([](QChart &c) {
        c.setTitleFont(fontOfPoints(500));
        // The arguments are left, top, right and bottom, so both sides are at the largest margin
        // at once, more than the width of an ordinary window.
        c.setMargins(QMargins(10000, 0, 10000, 0));
    })) << "font";
    // What may stand in a format: nothing at all, text around one conversion, flags, widths and
    // precisions of up to two digits, and doubled percent signs. "100%%" has no conversion and
    // prints the same text at each tick.
    for (const char *format :
        { "", "%.2f", "%d", "%i", "x = %+08.3e units", "%G%%", "100%%", "%-99.99F", "% #g", "%E" })
        QTest::newRow(format) << plotWith(formatChart(QString::fromLatin1(format)))
                              << QStringLiteral("format ") + QString::fromLatin1(format);
}

void TestPlotRecords::valuesAtTheBoundsOpen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, check);
    ChartPointer opened = readChart(bytes);
    QVERIFY(opened);
    // The counts of the fixture are unchanged, since the rows alter settings or add an axis but no
    // series.
    QCOMPARE(opened->series().size(), 3);
    if (check == "ticks") {
        QCOMPARE(axisOf<QValueAxis>(*opened, 0)->tickCount(), 1000);
        QCOMPARE(axisOf<QValueAxis>(*opened, 0)->minorTickCount(), 9);
    } else if (check == "minor ticks") {
        QCOMPARE(axisOf<QValueAxis>(*opened, 0)->tickCount(), 2);
        QCOMPARE(axisOf<QValueAxis>(*opened, 0)->minorTickCount(), 1000);
    } else if (check == "log") {
        // 2^0 .. 2^999: a thousand ticks.
        QCOMPARE(axisOf<QLogValueAxis>(*opened, 3)->max(), std::ldexp(1.0, 999));
    } else if (check == "title") {
        QCOMPARE(opened->title().size(), 10000);
    } else if (check.startsWith("format ")) {
        // "format " has 7 characters; the rest is the format as it was set, which is empty in the
        // first of these rows.
        QCOMPARE(axisOf<QValueAxis>(*opened, 0)->labelFormat(), check.mid(7));
    } else if (check == "pen") {
        QCOMPARE(opened->backgroundPen().widthF(), 1000.0);
        QCOMPARE(opened->backgroundPen().dashPattern().size(), 64);
    } else {
        QCOMPARE(opened->titleFont().pointSizeF(), 500.0);
        QCOMPARE(opened->margins(), QMargins(10000, 0, 10000, 0));
    }
}

void TestPlotRecords::largestAcceptedPlotsOpenAndShow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("what");
    // The count that what names, as the chart was built.
    QTest::addColumn<int>("expected");
    const QByteArray bytes = plotWith(boundsChart());
    // 12 ticks and 11 * 908 minor ticks make exactly 10000 grid lines; one minor tick more is a
    // refused row of hostileValuesAreRefused_data.
    QTest::newRow("grid lines") << patched(patched(bytes, valueAfterKey(bytes, "tickCount"), 12),
        valueAfterKey(bytes, "minorTickCount"), 908)
                                << "minor ticks" << 908;
    // The widest labels at the largest font that the layout budget takes for them.
    QTest::newRow("widest labels") << plotWith(boundsChart([](QChart &c) {
        auto *axis = axisOf<QValueAxis>(c, 0);
        axis->setTickCount(1000);
        axis->setLabelFormat(QStringLiteral("%+-#099.99e%%"));
        axis->setLabelsFont(fontOfPoints(150));
    })) << "ticks" << 1000;
    // 2000 characters at 500 points, a product of one million, and below 10000 characters at 100
    // points, the same product. The refused rows go just past it with 2001 characters and with 101
    // points.
    QTest::newRow("chart title") << plotWith(boundsChart([](QChart &c) {
        c.setTitleFont(fontOfPoints(500));
        c.setTitle(QString(2000, QLatin1Char('t')));
    })) << "title" << 2000;
    QTest::newRow("axis title") << plotWith(boundsChart([](QChart &c) {
        c.axes().at(2)->setTitleFont(fontOfPoints(100));
        c.axes().at(2)->setTitleText(QString(10000, QLatin1Char('t')));
    })) << "axis title" << 10000;
    QTest::newRow("bar categories") << plotWith(boundsChart([](QChart &c) {
        axisOf<QBarCategoryAxis>(c, 2)->setCategories(numbered(QStringLiteral("c"), 10000));
    })) << "bar categories" << 10000;
    QTest::newRow("category pairs")
        << plotWith(categoryPairsChart(10000)) << "category pairs" << 10000;
    QTest::newRow("slices") << plotWith(slicesChart(1000)) << "slices" << 1000;
    // The legend entries and bars of more sets are past the layout budget.
    QTest::newRow("bar sets") << plotWith(barsChart(600, 10)) << "bar sets" << 600;
    // Twice 5000 values, the full 10000 for one series.
    QTest::newRow("bars") << plotWith(barsChart(2, 5000)) << "bars" << 10000;
    QTest::newRow("box sets") << plotWith(boxSetsChart(5000)) << "box sets" << 5000;
    // Past about 4000 labelled points the layout budget binds before the bound of 10000.
    QTest::newRow("labelled points") << plotWith(labelledPointsChart(4000)) << "points" << 4000;
}

// Opens the largest plots that should be accepted and draws each one in a window, to show that
// what the reader lets through can also be displayed in time.
void TestPlotRecords::largestAcceptedPlotsOpenAndShow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, what);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largest.plot"));
    QVERIFY(writeFile(path, bytes));
    // Opening and showing run in this thread, against a deadline of processor time.
    const double start = threadSeconds();
    bool error = false;
    QString message;
    // Declared outside the inner block, so the chart outlives the view and can be counted after
    // the view is gone.
    OpenPlotFromFile opener(nullptr, path, &error, &message);
    QVERIFY2(!error, qPrintable(message));
    QChart &chart = *opener.chart();
    {
        QChartView view(&chart);
        view.resize(1200, 800);
        view.show();
        // Handles the events that show() has queued, so that the layout work falls inside the
        // measured time. The grab then paints the view.
        QCoreApplication::processEvents();
        QVERIFY(!view.grab().isNull());
        // The view deletes the chart it shows; the opener owns this one.
        view.setChart(new QChart);
    }
    // Taken after the block, so the time includes opening, layout, painting and the removal of the
    // view.
    const double seconds = threadSeconds() - start;
    QVERIFY2(seconds < showDeadline * sanitizerSlowdown(), qPrintable(QString::number(seconds)));
    // Stays at -1 for a name that no branch knows, which then fails the comparison at the end.
    int count = -1;
    if (what == "minor ticks")
        count = axisOf<QValueAxis>(chart, 0)->minorTickCount();
    else if (what == "ticks")
        count = axisOf<QValueAxis>(chart, 0)->tickCount();
    else if (what == "title")
        count = chart.title().size();
    else if (what == "axis title")
        count = chart.axes().at(2)->titleText().size();
    else if (what == "bar categories")
        count = axisOf<QBarCategoryAxis>(chart, 2)->count();
    else if (what == "category pairs")
        count = axisOf<QCategoryAxis>(chart, 3)->count();
    else if (what == "slices")
        count = seriesOf<QPieSeries>(chart, 1)->count();
    else if (what == "bar sets")
        count = seriesOf<QBarSeries>(chart, 2)->count();
    else if (what == "bars")
        count = seriesOf<QBarSeries>(chart, 2)->barSets().at(0)->count()
            + seriesOf<QBarSeries>(chart, 2)->barSets().at(1)->count();
    else if (what == "box sets")
        count = seriesOf<QBoxPlotSeries>(chart, 3)->count();
    else if (what == "points")
        count = seriesOf<QScatterSeries>(chart, 0)->count();
    QCOMPARE(count, expected);
}

void TestPlotRecords::misspeltMarkersAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray bytes = plotWith(areaChart(true));
    // Searches begin here, so the marker that gets damaged is the first one after the
    // "lowerSeries" key, inside the record nested there.
    const int lower = encodedAt(bytes, "lowerSeries");
    QTest::newRow("intact") << bytes;
    // Each spelling keeps the length, so only the marker changes.
    const auto misspelt = [&](const char *marker, const char *damaged) {
        QByteArray copy = bytes;
        const int at = encodedAt(copy, marker, lower);
        // An empty array tells the test that the marker was not found; without this sign an
        // unchanged file would be read and the cause of the failure would be less clear.
        return at < 0 ? QByteArray()
                      : copy.replace(at, encodedString(damaged).size(), encodedString(damaged));
    };
    QTest::newRow("XY series end") << misspelt("_QXYSeries_end#", "_QXYSeries_eNd#");
    QTest::newRow("line series end") << misspelt("_QLineSeries_end#", "_QLineSeries_END#");
    QTest::newRow("common series end")
        << misspelt("_QAbstractSeries_end#", "_QAbstractSeries_End#");
}

void TestPlotRecords::misspeltMarkersAreRefused()
{
    QFETCH(QByteArray, bytes);
    // Catches a marker that the data function did not find. An empty file would be refused as
    // well, and the row would pass for the wrong reason.
    QVERIFY(!bytes.isEmpty());
    ChartPointer opened = readChart(bytes);
    if (QByteArray(QTest::currentDataTag()) == "intact") {
        QVERIFY(opened);
        auto *area = seriesOf<QAreaSeries>(*opened, 0);
        // Both lines must be present in the undamaged file, or the damaged markers would not
        // belong to anything that is read.
        QVERIFY(area && area->lowerSeries() && area->upperSeries());
        return;
    }
    QVERIFY(!opened);
}

void TestPlotRecords::easingFunctionAddressIsWrittenAsZero()
{
    // A curve of Qt's own functions, and one of parameters and spline points.
    QEasingCurve spline(QEasingCurve::BezierSpline);
    spline.addCubicBezierSegment(QPointF(0.25, 0.5), QPointF(0.75, 0.5), QPointF(1, 1));
    // The two curves are stored differently: OutQuad needs nothing but its type, while the spline
    // also has points to store after the address.
    for (const QEasingCurve &curve : { QEasingCurve(QEasingCurve::OutQuad), spline }) {
        auto *chart = new QChart;
        chart->setAnimationEasingCurve(curve);
        const QByteArray bytes = plotWith(chart);
        const int at = valueAfterKey(bytes, "animationEasingCurve");
        QVERIFY(at > 0);
        QCOMPARE(int(uchar(bytes.at(at))), int(curve.type()));
        // The eight bytes after the type byte are where Qt's own form has the address of the
        // curve's function.
        QCOMPARE(bytes.mid(at + 1, 8), QByteArray(8, '\0'));
        ChartPointer opened = readChart(bytes);
        QVERIFY(opened);
        QCOMPARE(PlotFile::bytes(*opened), bytes);
        // With no address in the file, the function has to follow from the type; an equal value
        // halfway shows that it does, and for the spline that its points came back too.
        QCOMPARE(opened->animationEasingCurve().valueForProgress(0.5), curve.valueForProgress(0.5));
    }
}

void TestPlotRecords::valuesQtDoesNotDefineAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Each row patches a fresh copy of these bytes, so a file has exactly one wrong value and the
    // message must name that one.
    const QByteArray bytes = plotWith(largestEnumerationsChart());
    // A qint32 value one past the largest that Qt defines and one below the smallest.
    const auto both = [&](const char *name, int at, qint32 pastLargest, qint32 belowSmallest,
                          const QString &line) {
        // The message text has one %1 for the value. It also goes into the row name, which keeps
        // the two rows of a pair apart.
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(name).arg(pastLargest)))
            << patched(bytes, at, pastLargest) << line.arg(pastLargest);
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(name).arg(belowSmallest)))
            << patched(bytes, at, belowSmallest) << line.arg(belowSmallest);
    };
    both("animation options", valueAfterKey(bytes, "animationOptions"), 4, -1,
        "chart animation options %1 is out of range");
    // The position of the count of axes. The first axis has its kind 4 bytes further on and its
    // alignment 8 bytes further on.
    const int axes = valueAfterKey(bytes, "axes");
    // Axis kinds are 1, 2, 4, 8 and 16; 0 is no axis.
    both("axis type", axes + 4, 17, 0, "axis 1 type %1 is out of range");
    both("series type", valueAfterKey(bytes, "series") + 4, 13, -1,
        "series 1 type %1 is out of range");
    // "labelsPosition" is a key of both the category axis and the bar series, so each search
    // starts at the marker of the record it is meant for.
    const int categoryAxis = encodedAt(bytes, "_QCategoryAxis_begin#");
    both("axis labels position", valueAfterKey(bytes, "labelsPosition", categoryAxis), 2, -1,
        "axis 2 labels position %1 is out of range");
    const int barSeries = encodedAt(bytes, "_QBarSeries_begin#");
    both("bar labels position", valueAfterKey(bytes, "labelsPosition", barSeries), 4, -1,
        "series 2 labels position %1 is out of range");
    both("marker shape", valueAfterKey(bytes, "markerShape"), 2, -1,
        "series 1 marker shape %1 is out of range");
    both("slice label position", valueAfterKey(bytes, "labelPosition"), 4, -1,
        "series 3 slice 1 label position %1 is out of range");
    // The legend holds all nine bits, 0x1FF; 0x200 is the first bit above them. As a signed number
    // -1 would have every bit set.
    both("legend alignment", valueAfterKey(bytes, "alignment"), 0x200, -1,
        "legend alignment %1 is out of range");
    // Only one side of the chart takes an axis.
    QTest::newRow("axis alignment top left")
        << patched(bytes, axes + 8, int(Qt::AlignTop | Qt::AlignLeft))
        << "axis 1 alignment 33 is out of range";

    // Inside a stored gradient brush: style byte, colour (11 bytes), then kind, spread,
    // coordinate mode and interpolation mode as qint32.
    const int brush = valueAfterKey(bytes, "plotAreaBackgroundBrush");
    const QString brushLine = QStringLiteral("chart plot area background brush %1 is out of range");
    QTest::newRow("brush style 25") << patchedByte(bytes, brush, 25) << brushLine.arg("style 25");
    QTest::newRow("brush style 18, between the patterns and the texture")
        << patchedByte(bytes, brush, 18) << brushLine.arg("style 18");
    // The style byte and the 11 bytes of the colour put the gradient type at 12, and each of the
    // next three fields 4 bytes further. The inserted text brings its own %1 into the message,
    // which is filled later with the value.
    both("gradient type", brush + 12, 3, -1, brushLine.arg("gradient type %1"));
    both("gradient spread", brush + 16, 3, -1, brushLine.arg("gradient spread %1"));
    both("gradient coordinate mode", brush + 20, 4, -1,
        brushLine.arg("gradient coordinate mode %1"));
    both("gradient interpolation mode", brush + 24, 2, -1,
        brushLine.arg("gradient interpolation mode %1"));
    const int colour = valueAfterKey(bytes, "borderColor");
    QTest::newRow("colour model 6") << patchedByte(bytes, colour, 6)
                                    << "legend border color model 6 is out of range";
    // The model is a signed byte, so 0xFF is reported as -1 and not as 255.
    QTest::newRow("colour model -1") << patchedByte(bytes, colour, char(-1))
                                     << "legend border color model -1 is out of range";

    // A pen's style, cap and join share one unsigned word, which has no value below 0.
    const int pen = valueAfterKey(bytes, "backgroundPen");
    const quint16 word = wordAt(bytes, pen);
    // Custom dashes 0x6, round cap 0x20 and SVG miter join 0x100 give 0x126. The rows below change
    // bits of this word, so it is checked before they are built.
    QCOMPARE(word, quint16(Qt::CustomDashLine | Qt::RoundCap | Qt::SvgMiterJoin));
    const QString penLine = QStringLiteral("chart background pen %1 is out of range");
    // Clears the four style bits and sets 7: 0x126 becomes 0x127, with cap and join as before.
    QTest::newRow("pen style 7") << patchedWord(bytes, pen, (word & ~0x0F) | 7)
                                 << penLine.arg("style 7");
    QTest::newRow("pen cap 0x30") << patchedWord(bytes, pen, word | 0x30)
                                  << penLine.arg("cap style 48");
    // The old join bits are cleared first, since 0x100 and 0x140 share one; 0x126 becomes 0x166,
    // and the message gives the join alone, 0x140 or 320.
    QTest::newRow("pen join 0x140") << patchedWord(bytes, pen, (word & ~0x1C0) | 0x140)
                                    << penLine.arg("join style 320");
    // The masks of the style and the join are no values a pen holds, though Qt's meta-object
    // lists the join's among its values.
    QTest::newRow("pen style mask 15") << patchedWord(bytes, pen, word | 0x0F)
                                       << penLine.arg("style 15");
    QTest::newRow("pen join mask 0x1C0") << patchedWord(bytes, pen, word | 0x1C0)
                                         << penLine.arg("join style 448");
    // The bit belongs to neither style, cap nor join, so the message shows the whole word: 0x326
    // or 806.
    QTest::newRow("pen bit 0x200") << patchedWord(bytes, pen, word | 0x200)
                                   << penLine.arg(QStringLiteral("style %1").arg(word | 0x200));
    // The pen's brush: a style byte after the word, the cosmetic flag and the width.
    QTest::newRow("pen brush style 25") << patchedByte(bytes, pen + 11, 25)
                                        << penLine.arg("brush style 25");

    // The legend font after its family and style name: point size, pixel size, style hint,
    // style strategy (16 bits), a byte Qt ignores, weight, style bits, stretch (16 bits), more
    // bits, letter and word spacing, hinting preference and capitalization. All unsigned.
    PlotBytesDecoder font { bytes, valueAfterKey(bytes, "font") };
    font.string();
    font.string();
    // Past the point size (8 bytes) and the pixel size (4). Counted from here the style hint is at
    // 0, the strategy at 1, the weight at 4, the stretch at 6, the two spacings at 9 and 13, the
    // hinting preference at 17 and the capitalization at 18.
    const int hints = font.pos + 8 + 4;
    const QString fontLine = QStringLiteral("legend font %1 is out of range");
    QTest::newRow("font style hint 9") << patchedByte(bytes, hints, 9)
                                       << fontLine.arg("style hint 9");
    // The fixture's 0x9FFF with the one bit added that it lacks: 0xBFFF, or 49151.
    QTest::newRow("font style strategy 0x2000") << patchedWord(bytes, hints + 1, 0xBFFF)
                                                << fontLine.arg("style strategy 49151");
    QTest::newRow("font weight 100") << patchedByte(bytes, hints + 4, 100)
                                     << fontLine.arg("weight 100");
    QTest::newRow("font stretch 4001") << patchedWord(bytes, hints + 6, 4001)
                                       << fontLine.arg("stretch 4001");
    QTest::newRow("font hinting preference 4") << patchedByte(bytes, hints + 17, 4)
                                               << fontLine.arg("hinting preference 4");
    QTest::newRow("font capitalization 5") << patchedByte(bytes, hints + 18, 5)
                                           << fontLine.arg("capitalization 5");

    // The easing curve's type byte; the count of types is none.
    QTest::newRow("easing curve type past Custom")
        << patchedByte(bytes, valueAfterKey(bytes, "animationEasingCurve"),
               char(QEasingCurve::NCurveTypes))
        << QStringLiteral("chart animation easing curve type %1 is out of range")
               .arg(int(QEasingCurve::NCurveTypes));
    // A date and time: the day (8 bytes), the milliseconds (4), then the kind of time (qint8).
    const int dateTimeMax = valueAfterKey(bytes, "max", encodedAt(bytes, "_QDateTimeAxis_begin#"));
    QTest::newRow("time spec 4") << patchedByte(bytes, dateTimeMax + 12, 4)
                                 << "axis 3 max time spec 4 is out of range";
    QTest::newRow("time spec -1") << patchedByte(bytes, dateTimeMax + 12, char(-1))
                                  << "axis 3 max time spec -1 is out of range";
}

void TestPlotRecords::valuesQtDoesNotDefineAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("undefined.plot"));
    QVERIFY(writeFile(path, bytes));
    const OpenOutcome outcome = openInGuiThread(path);
    QVERIFY(outcome.error);
    // The whole message is compared, so a value that is refused under the name of a neighbouring
    // field fails the row.
    QCOMPARE(outcome.message, "plot file \"" + path + "\": " + reason);
    QCOMPARE(outcome.series + outcome.axes, 0);
}

void TestPlotRecords::largestValuesQtDefinesOpenAndShow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray bytes = plotWith(largestEnumerationsChart());
    QTest::newRow("largest of each") << bytes;
    // A date-time axis keeps its ends in local time; a file may hold them in a time zone, the
    // largest spec, which Qt follows with the zone's name.
    const int dateTimeMax = valueAfterKey(bytes, "max", encodedAt(bytes, "_QDateTimeAxis_begin#"));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(3 * 86400000);
    // Makes sure that the local form really stands at this position before it is replaced below.
    QCOMPARE(bytes.mid(dateTimeMax, streamed(local).size()), streamed(local));
    // The same instant as the fixture's end, in a form that is longer because the name of the zone
    // follows.
    const QByteArray zoned
        = streamed(QDateTime::fromMSecsSinceEpoch(3 * 86400000, QTimeZone("UTC")));
    // The kind of time follows the day (8 bytes) and the milliseconds (4).
    QCOMPARE(int(qint8(streamed(local).at(12))), int(Qt::LocalTime));
    QCOMPARE(int(qint8(zoned.at(12))), int(Qt::TimeZone));
    // The replacement changes the length of the file, which is possible because the reader takes
    // the values one after another.
    QTest::newRow("time zone") << QByteArray(bytes).replace(
        dateTimeMax, streamed(local).size(), zoned);
}

void TestPlotRecords::largestValuesQtDefinesOpenAndShow()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largest.plot"));
    QVERIFY(writeFile(path, bytes));
    // A comparison macro inside the callback would leave only the callback and the test would go
    // on. The first wrong setting is noted here instead and reported once the chart has been
    // shown.
    QString failure;
    const ShownOutcome outcome = openAndShow(path, [&](QChart &chart) {
        const auto expect = [&](bool fine, const char *what) {
            if (!fine && failure.isEmpty())
                failure = QString::fromLatin1(what);
        };
        expect(chart.animationOptions() == QChart::AllAnimations, "animation options");
        expect(chart.legend()->alignment() == Qt::Alignment(0x1FF), "legend alignment");
        expect(chart.legend()->font().capitalization() == QFont::Capitalize, "capitalization");
        expect(chart.legend()->font().stretch() == 4000, "stretch");
        expect(chart.backgroundPen().joinStyle() == Qt::SvgMiterJoin, "join");
        // A brush that lost its gradient returns null here, so that is tested before the mode is
        // read.
        expect(chart.plotAreaBackgroundBrush().gradient()
                && chart.plotAreaBackgroundBrush().gradient()->interpolationMode()
                    == QGradient::ComponentInterpolation,
            "interpolation mode");
        auto *category = axisOf<QCategoryAxis>(chart, 1);
        expect(category
                && category->labelsPosition() == QCategoryAxis::AxisLabelsPositionOnValue,
            "axis labels position");
        expect(axisOf<QLogValueAxis>(chart, 3), "log axis");
        auto *scatter = seriesOf<QScatterSeries>(chart, 0);
        expect(scatter && scatter->markerShape() == QScatterSeries::MarkerShapeRectangle,
            "marker shape");
        auto *bars = seriesOf<QBarSeries>(chart, 1);
        expect(bars && bars->labelsPosition() == QAbstractBarSeries::LabelsOutsideEnd,
            "bar labels position");
        auto *pie = seriesOf<QPieSeries>(chart, 2);
        expect(pie && pie->slices().value(0)
                && pie->slices().at(0)->labelPosition() == QPieSlice::LabelInsideNormal,
            "slice label position");
        expect(seriesOf<QCandlestickSeries>(chart, 3), "candlestick");
        // The opened axis keeps its end at the same instant.
        auto *dateTime = axisOf<QDateTimeAxis>(chart, 2);
        // True for both rows: three days after the epoch is the same moment whether the file gave
        // it in local time or in a zone.
        expect(dateTime && dateTime->max().toMSecsSinceEpoch() == 3 * 86400000, "time");
    });
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(outcome.seconds < showDeadline * sanitizerSlowdown(),
        qPrintable(QString::number(outcome.seconds)));
}

void TestPlotRecords::axisRangesQtWouldNotHoldAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Empty when the file opens.
    QTest::addColumn<QString>("reason");
    // The expected ends, used only by a row that opens; the refused rows fill these two columns
    // with zeros that are not looked at.
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    // Axis 1 a value axis from 0 to 10, axis 4 a log axis from 1 to 100, axis 2 date-time.
    const QByteArray bytes = plotWith(boundsChart([](QChart &c) {
        auto *log = new QLogValueAxis;
        log->setRange(1.0, 100.0);
        c.addAxis(log, Qt::AlignRight);
    }));
    // The first "max" and "min" in the file belong to axis 1. Those of the log and date-time axes
    // are searched for from the markers of their records.
    const int valueMax = valueAfterKey(bytes, "max");
    const int valueMin = valueAfterKey(bytes, "min");
    const int log = encodedAt(bytes, "_QLogValueAxis_begin#");
    const int logMax = valueAfterKey(bytes, "max", log);
    const int logMin = valueAfterKey(bytes, "min", log);
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("max NaN") << patchedDouble(bytes, valueMax, qQNaN())
                             << "axis 1 max nan is out of range" << 0.0 << 0.0;
    QTest::newRow("min -inf") << patchedDouble(bytes, valueMin, -inf)
                              << "axis 1 min -inf is out of range" << 0.0 << 0.0;
    QTest::newRow("max inf") << patchedDouble(bytes, valueMax, inf)
                             << "axis 1 max inf is out of range" << 0.0 << 0.0;
    // Both ends are valid numbers taken singly, 5 and 1; only their order is wrong. The axis
    // setters would not keep such a pair, so it is patched into the bytes.
    QTest::newRow("inverted") << patchedDouble(patchedDouble(bytes, valueMax, 1.0), valueMin, 5.0)
                              << "axis 1 range from 5 to 1 is inverted" << 0.0 << 0.0;
    QTest::newRow("log max inf") << patchedDouble(bytes, logMax, inf)
                                 << "axis 4 max inf is out of range" << 0.0 << 0.0;
    QTest::newRow("log min NaN") << patchedDouble(bytes, logMin, qQNaN())
                                 << "axis 4 min nan is out of range" << 0.0 << 0.0;
    QTest::newRow("log inverted")
        << patchedDouble(patchedDouble(bytes, logMax, 2.0), logMin, 50.0)
        << "axis 4 range from 50 to 2 is inverted" << 0.0 << 0.0;
    // 1e300 / 1e-300 overflows to infinity: no count of ticks to tell.
    QTest::newRow("log range overflows")
        << patchedDouble(patchedDouble(bytes, logMax, 1e300), logMin, 1e-300)
        << "axis 4 has too many ticks: one per power of 10 from 1e-300 to 1e+300" << 0.0 << 0.0;
    // The date-time ends as Qt writes them, swapped.
    const int dateTime = encodedAt(bytes, "_QDateTimeAxis_begin#");
    const int dateTimeMax = valueAfterKey(bytes, "max", dateTime);
    const int dateTimeMin = valueAfterKey(bytes, "min", dateTime);
    const QDateTime early = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const QDateTime late = QDateTime::fromMSecsSinceEpoch(86400000, Qt::UTC);
    QByteArray swapped = bytes;
    // The stored length of one end, measured on the axis as it comes back from the unchanged file.
    const int endBytes = streamed(axisOf<QDateTimeAxis>(*readChart(bytes), 1)->max()).size();
    swapped.replace(dateTimeMin, endBytes, streamed(late));
    // The position is searched for again in the changed array, so it is right even if the first
    // replacement had another length than what it replaced.
    swapped.replace(valueAfterKey(swapped, "max", dateTime), endBytes, streamed(early));
    QTest::newRow("date-time inverted")
        << swapped
        << "axis 2 range from 1970-01-02T00:00:00.000Z to 1970-01-01T00:00:00.000Z is inverted"
        << 0.0 << 0.0;
    // The day Qt reads as no date at all.
    QByteArray noDay = bytes;
    // The length is given because the text contains zero bytes, at the first of which it would
    // otherwise end.
    noDay.replace(dateTimeMax, 8, QByteArray("\x80\0\0\0\0\0\0\0", 8));
    QTest::newRow("date-time not a date") << noDay << "axis 2 max is not a valid date and time"
                                          << 0.0 << 0.0;
    // A range wholly below zero is in order, from -2.5 to -1. It is the row that shows the checks
    // do not refuse too much.
    QTest::newRow("negative range")
        << patchedDouble(patchedDouble(bytes, valueMax, -1.0), valueMin, -2.5) << QString()
        << -2.5 << -1.0;
}

void TestPlotRecords::axisRangesQtWouldNotHoldAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.plot"));
    QVERIFY(writeFile(path, bytes));
    if (reason.isEmpty()) {
        QFETCH(double, min);
        QFETCH(double, max);
        // NaN equals no expected number, so if the chart has no value axis at this place and the
        // callback sets nothing, the comparisons below fail.
        double openedMin = qQNaN();
        double openedMax = qQNaN();
        const ShownOutcome outcome = openAndShow(path, [&](QChart &chart) {
            if (auto *axis = axisOf<QValueAxis>(chart, 0)) {
                openedMin = axis->min();
                openedMax = axis->max();
            }
        });
        QVERIFY2(!outcome.error, qPrintable(outcome.message));
        QCOMPARE(openedMin, min);
        QCOMPARE(openedMax, max);
        return;
    }
    const OpenOutcome outcome = openInGuiThread(path);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.message, "plot file \"" + path + "\": " + reason);
    QCOMPARE(outcome.series + outcome.axes, 0);
}

void TestPlotRecords::layoutKindsAtTheBudgetOpenAndPastItAreRefused_data()
{
    QTest::addColumn<int>("kind");
    const QVector<LayoutKind> kinds = layoutKinds();
    // As in the round trip test, the row holds the place in a list that is built again when the
    // test runs.
    for (int i = 0; i < kinds.size(); ++i)
        QTest::newRow(kinds.at(i).name) << i;
}

// Decided by counts: what each kind costs in time, and that a unit costs alike in every kind, is
// bench_plot_layout's to measure.
void TestPlotRecords::layoutKindsAtTheBudgetOpenAndPastItAreRefused()
{
    QFETCH(int, kind);
    const LayoutKind layoutKind = layoutKinds().at(kind);
    // Qt's theme walks every series of a chart for each one added or removed: a chart of the
    // sixty thousand series the budget takes would be minutes of Qt's here.
    if (QByteArray(layoutKind.name) == "series")
        QSKIP("tens of thousands of series take Qt minutes to add to a chart and remove");
    {
        // Estimates the kind at its largest count first. The parts are kept out of any chart,
        // which spares the layout Qt would do for each one; the chart here only supplies the
        // settings that the estimate depends on.
        QChart sizing;
        if (layoutKind.setUp)
            layoutKind.setUp(sizing);
        ChartParts parts;
        layoutKind.build(parts, layoutKind.largestCount);
        const double largest = parts.estimate(sizing).units;
        // Before the comparison, because a skip returns from the function at once.
        parts.deleteAll();
        // Such a kind cannot go past the budget without breaking another bound first, so there is
        // no border to test.
        if (largest <= PlotLayoutBudget::budget)
            QSKIP(qPrintable(QStringLiteral("the reader's bounds keep the kind within the budget "
                                            "(%1 units at its largest)")
                                 .arg(largest)));
    }
    // Yields two files: one that costs exactly the budget and one that costs a unit more. Either
    // is empty when the kind cannot meet the budget exactly, and the test then stops.
    const BudgetChart chart = chartAtTheBudget(layoutKind);
    QVERIFY2(!chart.atBudget.isEmpty() && !chart.pastBudget.isEmpty(),
        "the kind does not meet the budget to the unit within the reader's bounds");
    // The reader takes a chart of the budget's units to the unit.
    {
        // In a block of its own, so that the large chart is gone before the refusal is timed.
        const ChartPointer opened = readChart(chart.atBudget);
        QVERIFY(opened);
        QVERIFY(!opened->series().isEmpty());
    }
    // One unit more is refused at once, before anything is laid out, with the part that costs
    // most.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.plot"));
    QVERIFY(writeFile(path, chart.pastBudget));
    // Starts after the file has been written, so only the opening counts.
    const double start = threadSeconds();
    const OpenOutcome refused = openInGuiThread(path);
    QVERIFY2(threadSeconds() - start < refusalDeadline * sanitizerSlowdown(),
        qPrintable(QString::number(threadSeconds() - start)));
    QVERIFY(refused.error);
    const QString prefix = "plot file \"" + path + "\": the chart";
    QVERIFY2(refused.message.startsWith(prefix), qPrintable(refused.message));
    // The end of the message names the costliest part, the total and the limit. The casts print
    // them as whole numbers with all their digits.
    QVERIFY2(refused.message.endsWith(" too large to lay out (" + chart.largestPart + "; "
                 + QString::number(qint64(PlotLayoutBudget::budget) + 1) + " units in all, at most "
                 + QString::number(qint64(PlotLayoutBudget::budget)) + ")"),
        qPrintable(refused.message));
    QCOMPARE(refused.series + refused.axes, 0);
}

// What the weights are for, in units: the probe accepts a chart of up to timesReference times
// its reference's cost, so the series of that many references, on the reference's axes, must be
// within the budget; where a unit of theirs costs what one of any other kind does, the budget
// then refuses nothing the probe would take.
void TestPlotRecords::budgetHoldsWhatTheProbeAccepts()
{
    const ChartPointer reference = readChart(PlotCheck::referencePlot());
    QVERIFY(reference);
    // Rounded up, so that a factor of 2.5 would give 3 copies and the chart is at least as large
    // as what the probe accepts.
    const int copies = int(std::ceil(PlotCheck::Limits().timesReference));
    QList<QAbstractSeries *> series;
    for (int copy = 0; copy < copies; ++copy) {
        for (QAbstractSeries *each : reference->series()) {
            QXYSeries *to = nullptr;
            // The reference may hold only scatter and line series; any other kind stops the test
            // in the branch below. The marker size is copied because it is a setting that a line
            // does not have.
            if (auto *scatter = qobject_cast<QScatterSeries *>(each)) {
                auto *markers = new QScatterSeries;
                markers->setMarkerSize(scatter->markerSize());
                to = markers;
            } else {
                QVERIFY(qobject_cast<QLineSeries *>(each));
                to = new QLineSeries;
            }
            // Both kinds that get this far derive from QXYSeries, so the cast needs no test.
            auto *from = static_cast<QXYSeries *>(each);
            to->setName(from->name());
            to->replace(from->pointsVector());
            series.append(to);
        }
    }
    auto *chart = new QChart;
    chart->setTitle(reference->title());
    QList<QAbstractAxis *> axes;
    for (QAbstractAxis *axis : reference->axes()) {
        // A value axis stands in for each axis whatever its kind, with the same title and side.
        // The axes join the chart before the series do.
        auto *copy = new QValueAxis;
        copy->setTitleText(axis->titleText());
        chart->addAxis(copy, axis->alignment());
        axes.append(copy);
    }
    for (QAbstractSeries *each : series) {
        // A series can be attached to an axis only when both are in the same chart, so adding it
        // comes first.
        chart->addSeries(each);
        for (QAbstractAxis *axis : axes)
            each->attachAxis(axis);
    }
    // The estimate is made on the chart built here and the reader is tried with the same chart
    // further down, so a disagreement between the two would show as well.
    const double units = PlotLayoutBudget::estimate(*chart, chart->axes(), chart->series()).units;
    QVERIFY2(units <= PlotLayoutBudget::budget,
        qPrintable(QStringLiteral("%1 references' series are %2 units, the budget %3")
                       .arg(copies)
                       .arg(units)
                       .arg(PlotLayoutBudget::budget)));
    const ChartPointer opened = readChart(plotWith(chart));
    QVERIFY(opened);
    QCOMPARE(opened->series().size(), copies * reference->series().size());
}

// Creates the application object that charts and views need and runs the slots. The generated file
// is included after it because the class with Q_OBJECT is declared in this source file and not in
// a header.
QTEST_MAIN(TestPlotRecords)
#include "tst_plotrecords.moc"
