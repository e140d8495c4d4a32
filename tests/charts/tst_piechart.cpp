/*
 * Builds pie charts through buildInWorkerThread from a title, subsets, labels and values, then
 * inspects the finished chart's series, slices and legend markers. With subsets given, series 0 is
 * an inner pie with one slice per distinct subset, and the series after it are rings holding the
 * single values. With an empty subset list the chart is one ordinary pie. The shared pointer owns
 * the chart, so the raw series pointers are good only while it lives.
 */
#include "chartbuildrun.h"
#include "mainwindowmetatypes.h"
#include "piechart.h"

#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtTest>

#include <cmath>
#include <limits>

QT_CHARTS_USE_NAMESPACE

typedef QVector<double> Vec;

namespace {
// Reads the legend's text rather than the slices' labels, because the two differ: slice "a1" has
// the marker "a1 50.00%".
QStringList markerLabels(QChart *chart, QPieSeries *series)
{
    QStringList labels;
    for (QLegendMarker *marker : chart->legend()->markers(series))
        labels.append(marker->label());
    return labels;
}
} // namespace

class TestPieChart : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the test functions, so the registration is in place when the
    // first chart is built.
    void initTestCase();
    void nestedPie();
    void paletteStartsAgainAfter25Subsets();
    void allValuesZeroGiveFiniteAngles();
    void plainPie();
};

void TestPieChart::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestPieChart::nestedPie()
{
    // Subset A comes twice and is merged: its values 1 + 1 = 2 equal B's 2, so each takes half the
    // circle.
    const QSharedPointer<QChart> chart = buildInWorkerThread<PieChart>(QString("pie"),
        QStringList { "A", "B", "A" }, QStringList { "a1", "b1", "a2" }, Vec { 1, 2, 1 });
    QVERIFY(chart);
    QCOMPARE(chart->title(), QString("pie"));
    QVERIFY(!chart->legend()->isVisible());

    // The inner pie, then the rings in the order of the subsets' first appearance.
    QCOMPARE(chart->series().size(), 3);
    auto *inner = seriesAt<QPieSeries>(chart.data(), 0);
    auto *ringA = seriesAt<QPieSeries>(chart.data(), 1);
    auto *ringB = seriesAt<QPieSeries>(chart.data(), 2);
    // A failed QVERIFY leaves the function, which keeps the lines below from using a null series.
    QVERIFY(inner && ringA && ringB);
    QCOMPARE(inner->name(), QString("Inner pie (subgroups)"));
    QCOMPARE(inner->pieSize(), 0.4);
    QCOMPARE(ringA->name(), QString("A"));
    QCOMPARE(ringB->name(), QString("B"));

    const QVector<QColor> colors { QColor("#56a9f6"), QColor("#72be48") };
    const QVector<QPieSeries *> rings { ringA, ringB };
    QCOMPARE(inner->count(), 2);
    for (int c = 0; c < 2; ++c) {
        auto *slice = qobject_cast<MainSlice *>(inner->slices().at(c));
        QVERIFY(slice);
        // Slice c must point to ring c, so the inner slices and the rings have to stay in the same
        // order.
        QCOMPARE(slice->breakdownSeries(), rings.at(c));
        QCOMPARE(slice->label(), rings.at(c)->name());
        QCOMPARE(slice->value(), 2.0);
        QCOMPARE(slice->color(), colors.at(c));
        QVERIFY(slice->isLabelVisible());
        QCOMPARE(slice->labelColor(), QColor(Qt::white));
        QCOMPARE(slice->labelPosition(), QPieSlice::LabelInsideNormal);

        QPieSeries *ring = rings.at(c);
        QCOMPARE(ring->pieSize(), 0.6);
        // The hole is wider than the inner pie's 0.4, which leaves a gap of 0.05 between pie and
        // ring.
        QCOMPARE(ring->holeSize(), 0.45);
        for (QPieSlice *ringSlice : ring->slices()) {
            QVERIFY(ringSlice->isLabelVisible());
            QCOMPARE(ringSlice->brush(), QBrush(colors.at(c).lighter(110)));
        }
    }

    QCOMPARE(ringA->slices().size(), 2);
    QCOMPARE(ringA->slices().at(0)->label(), QString("a1"));
    QCOMPARE(ringA->slices().at(1)->label(), QString("a2"));
    QCOMPARE(ringA->pieStartAngle(), 0.0);
    // A holds 2 of the total 4, and 2 / 4 * 360 = 180 degrees; B's ring begins where A's ends.
    QCOMPARE(ringA->pieEndAngle(), 180.0);
    QCOMPARE(ringB->pieStartAngle(), 180.0);
    QCOMPARE(ringB->pieEndAngle(), 360.0);

    for (QLegendMarker *marker : chart->legend()->markers(inner))
        QVERIFY(!marker->isVisible());
    // Percentages are shares of the ring, not of the whole chart: a1 is 1 of A's 2, so 50%, though
    // only a quarter of all values.
    QCOMPARE(markerLabels(chart.data(), ringA), QStringList({ "a1 50.00%", "a2 50.00%" }));
    QCOMPARE(markerLabels(chart.data(), ringB), QStringList({ "b1 100.00%" }));
}

void TestPieChart::paletteStartsAgainAfter25Subsets()
{
    QStringList subsets;
    for (int c = 0; c < 26; ++c)
        subsets.append(QString("subset %1").arg(c));
    const QSharedPointer<QChart> chart
        = buildInWorkerThread<PieChart>(QString("pie"), subsets, subsets, Vec(26, 1.0));
    QVERIFY(chart);
    // One inner pie and 26 rings.
    QCOMPARE(chart->series().size(), 27);
    auto *inner = seriesAt<QPieSeries>(chart.data(), 0);
    QCOMPARE(inner->count(), 26);
    QCOMPARE(inner->slices().at(1)->color(), QColor("#72be48"));
    QCOMPARE(inner->slices().at(24)->color(), QColor("#3b214c"));
    // Index 25 is the 26th subset and gets the colour of index 0 again; index 24 above is the last
    // before the repeat.
    QCOMPARE(inner->slices().at(25)->color(), QColor("#56a9f6"));
    QCOMPARE(seriesAt<QPieSeries>(chart.data(), 26)->pieEndAngle(), 360.0);
}

void TestPieChart::allValuesZeroGiveFiniteAngles()
{
    // The total is 0 here, so a plain value / total would be 0 / 0, which is NaN, and would spread
    // into the ring angles.
    const QSharedPointer<QChart> chart = buildInWorkerThread<PieChart>(
        QString("pie"), QStringList { "A", "B" }, QStringList { "a", "b" }, Vec { 0, 0 });
    QVERIFY(chart);
    QCOMPARE(chart->series().size(), 3);
    for (int i = 1; i < 3; ++i) {
        auto *ring = seriesAt<QPieSeries>(chart.data(), i);
        QVERIFY(std::isfinite(ring->pieStartAngle()));
        QVERIFY(std::isfinite(ring->pieEndAngle()));
    }
}

void TestPieChart::plainPie()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN stands in the middle so that a label slipping onto its neighbour's value would show:
    // "y" must still carry 3.
    const QSharedPointer<QChart> chart = buildInWorkerThread<PieChart>(
        QString("plain"), QStringList {}, QStringList { "x", "no number", "y" }, Vec { 1, nan, 3 });
    QVERIFY(chart);
    QVERIFY(!chart->legend()->isVisible());
    QCOMPARE(chart->series().size(), 1);
    auto *series = seriesAt<QPieSeries>(chart.data(), 0);
    QVERIFY(series);
    // Qt refuses the slice without a number.
    QCOMPARE(series->count(), 2);
    QCOMPARE(series->slices().at(0)->label(), QString("x"));
    QCOMPARE(series->slices().at(1)->label(), QString("y"));
    QCOMPARE(series->slices().at(1)->value(), 3.0);
    QVERIFY(!series->slices().at(0)->isLabelVisible());
    // Compared with a fresh series, so a plain pie has to keep Qt's default size instead of the
    // nested pie's 0.4.
    QCOMPARE(series->pieSize(), QPieSeries().pieSize());
}

QTEST_MAIN(TestPieChart)
#include "tst_piechart.moc"
