/*
 * Builds histogram charts and checks their axes, series, legend, bar heights and the range of the
 * count axis. A data function supplies the arguments and expected results for most tests. The test
 * passes the arguments to buildInWorkerThread and inspects the chart it gets back through a shared
 * pointer. Two argument forms are used: a list of identifiers with one vector of values each, and
 * a single vector with no identifier. Axes are looked up by position, so the tests rely on the
 * order x, category axis, y.
 */
#include "chartbuildrun.h"
#include "histogramchart.h"
#include "mainwindowmetatypes.h"

#include <QGraphicsScene>
#include <QScopeGuard>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <limits>

QT_CHARTS_USE_NAMESPACE

typedef QVector<double> Vec;
// One Vec per subset, in the order of the identifiers. Vec and Values both travel through QTest
// columns, so Qt's meta-type system has to know them.
typedef QVector<Vec> Values;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

class TestHistogramChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void axesSeriesAndLegend_data();
    void axesSeriesAndLegend();
    void barsAreReadOnTheCountAxis_data();
    void barsAreReadOnTheCountAxis();
    void bins_data();
    void bins();
    void withoutSubsetsOnlyTheXAxisIsInTheChart();
};

// Qt Test runs this once before the other test functions, so the types are registered before any
// chart is built.
void TestHistogramChart::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestHistogramChart::axesSeriesAndLegend_data()
{
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<bool>("frequencies");
    QTest::addColumn<bool>("legendVisible");
    QTest::addColumn<double>("opacity");

    // One subset is drawn opaque without a legend; two are drawn at half opacity with one. The
    // last row shows that an empty identifier still counts as a subset.
    QTest::newRow("one subset, counts") << QStringList { "s" } << false << false << 1.0;
    QTest::newRow("two subsets, frequencies") << QStringList { "s", "t" } << true << true << 0.5;
    QTest::newRow("an empty identifier") << QStringList { "s", "" } << false << true << 0.5;
}

void TestHistogramChart::axesSeriesAndLegend()
{
    QFETCH(QStringList, identifiers);
    QFETCH(bool, frequencies);
    QFETCH(bool, legendVisible);
    QFETCH(double, opacity);

    Values values;
    // The third value is 0.7 for the first subset and 0.8 for the second. With four bins of width
    // 1 from -1 to 3, all values land in [0, 1), yet four bars are expected below: empty bins stay
    // in the set.
    for (int i = 0; i < identifiers.size(); ++i)
        values.append(Vec { 0.1, 0.2, 0.7 + 0.1 * i });
    const QSharedPointer<QChart> chart = buildInWorkerThread<HistogramChart>(
        QString("histogram"), identifiers, values, 4, -1.0, 3.0, frequencies);
    QVERIFY(chart);
    QCOMPARE(chart->legend()->isVisible(), legendVisible);

    // x, the hidden category axis, y: templates match axes by this position.
    QCOMPARE(chart->axes().size(), 3);
    auto *x = axisAt<QValueAxis>(chart.data(), 0);
    auto *category = axisAt<QBarCategoryAxis>(chart.data(), 1);
    auto *y = axisAt<QValueAxis>(chart.data(), 2);
    QVERIFY(x && category && y);
    QCOMPARE(x->alignment(), Qt::AlignBottom);
    QCOMPARE(x->min(), -1.0);
    QCOMPARE(x->max(), 3.0);
    QVERIFY(!x->isGridLineVisible());
    QVERIFY(!category->isVisible());
    QVERIFY(!category->isGridLineVisible());
    QVERIFY(category->categories().isEmpty());
    QCOMPARE(y->alignment(), Qt::AlignLeft);
    QCOMPARE(y->titleText(), frequencies ? QString("Frequency") : QString("Count"));

    QCOMPARE(chart->series().size(), identifiers.size());
    for (int i = 0; i < identifiers.size(); ++i) {
        auto *series = seriesAt<QBarSeries>(chart.data(), i);
        QVERIFY(series);
        QCOMPARE(series->name(), identifiers.at(i));
        QCOMPARE(series->opacity(), opacity);
        QCOMPARE(series->barWidth(), 1.0);
        // The bars hang on the y axis alone; x and the hidden category axis are in the chart
        // without being attached to a series.
        QCOMPARE(series->attachedAxes(), QList<QAbstractAxis *>({ y }));
        QCOMPARE(series->count(), 1);
        QCOMPARE(series->barSets().first()->label(), identifiers.at(i));
        QCOMPARE(series->barSets().first()->count(), 4);
    }
}

void TestHistogramChart::barsAreReadOnTheCountAxis_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<double>("top");
    // Bins [0, 1), [1, 2), [2, 3] over 0.5, 1.5 and 2.5 repeated: the counts 7, 5, 2 (and 3,
    // 1, 0); 0 .. 7 widened to nice numbers is 0 .. 8.
    const Vec first = Vec(7, 0.5) + Vec(5, 1.5) + Vec(2, 2.5);
    QTest::newRow("one subset") << Values { first } << 8.0;
    // The second subset's tallest bin holds 3, so the 7 of the first still decides the common top
    // of 8.
    QTest::newRow("two subsets") << Values { first, Vec(3, 0.5) + Vec(1, 1.5) } << 8.0;
}

void TestHistogramChart::barsAreReadOnTheCountAxis()
{
    QFETCH(Values, values);
    QFETCH(double, top);
    QStringList identifiers;
    for (int i = 0; i < values.size(); ++i)
        identifiers.append(QString::number(i));
    const QSharedPointer<QChart> chart = buildInWorkerThread<HistogramChart>(
        QString("histogram"), identifiers, values, 3, 0.0, 3.0, false);
    QVERIFY(chart);
    auto *y = axisAt<QValueAxis>(chart.data(), 2);
    QVERIFY(y);
    QCOMPARE(y->max(), top);

    // Declared after the chart pointer and before the guard. On any return the guard takes the
    // chart out first, then the scene goes, and the pointer lets go of the chart last.
    QGraphicsScene scene;
    scene.addItem(chart.data());
    // The scene must not delete the chart the pointer owns, whatever fails below.
    const auto release = qScopeGuard([&] { scene.removeItem(chart.data()); });
    chart->setGeometry(0, 0, 500, 350);
    QCoreApplication::processEvents(); // the chart lays itself out on a posted event
    const QRectF area = chart->plotArea();
    // Every series maps the axis' range onto the plot area, whatever its own largest bin.
    for (QAbstractSeries *series : chart->series()) {
        // Scene y grows downwards, so the axis maximum of 8 belongs at the top edge of the plot
        // area and 0 at the bottom edge, each within half a pixel.
        QVERIFY(qAbs(chart->mapToPosition(QPointF(0, top), series).y() - area.top()) < 0.5);
        QVERIFY(qAbs(chart->mapToPosition(QPointF(0, 0), series).y() - area.bottom()) < 0.5);
    }
}

void TestHistogramChart::bins_data()
{
    QTest::addColumn<Vec>("values");
    QTest::addColumn<int>("numberOfBins");
    QTest::addColumn<double>("lowerBound");
    QTest::addColumn<double>("upperBound");
    QTest::addColumn<bool>("frequencies");
    QTest::addColumn<Vec>("heights"); // Qt leaves NaN heights out of a set
    QTest::addColumn<bool>("unitRange"); // y is [0, 1]; else [0, at least the tallest bar]

    // By hand: [0, 0.5) holds 0, and the closed last bin [0.5, 1] the three 1s.
    QTest::newRow("counts") << Vec { 0, 1, 1, 1 } << 2 << 0.0 << 1.0 << false << Vec { 1, 3 }
                            << false;
    QTest::newRow("frequencies") << Vec { 0, 1, 1, 1 } << 2 << 0.0 << 1.0 << true
                                 << Vec { 0.25, 0.75 } << false;
    // Ten additions of 0.1 end at 0.9999999999999999 (python3), short of the upper bound.
    QTest::newRow("upper bound in the last bin") << Vec { 0.05, 1 } << 10 << 0.0 << 1.0 << false
                                                 << Vec { 1, 0, 0, 0, 0, 0, 0, 0, 0, 1 } << true;
    // -1, 2 and NaN are dropped rather than moved into the nearest bin, which leaves 0.2 in [0,
    // 0.5).
    QTest::newRow("outside the bounds")
        << Vec { -1, 0.2, 2, NaN } << 2 << 0.0 << 1.0 << false << Vec { 1, 0 } << true;
    // Zero bins asks for a number derived from the data: ceil(sqrt(5)) is 3. Bins of width 1/3
    // then hold 0 and 0.3, then 0.6, then 0.9 and 0.95.
    QTest::newRow("ceil(sqrt(n)) bins")
        << Vec { 0, 0.3, 0.6, 0.9, 0.95 } << 0 << 0.0 << 1.0 << false << Vec { 2, 1, 2 } << false;
    QTest::newRow("equal bounds") << Vec { 1, 1 } << 2 << 1.0 << 1.0 << false << Vec {} << true;
    QTest::newRow("no value in range, counts")
        << Vec { 5, 6 } << 2 << 0.0 << 1.0 << false << Vec { 0, 0 } << true;
    // Without a value in range a count is 0 and stays as a bar of no height, but a frequency has
    // no total to divide by, so no height is left in the set.
    QTest::newRow("no value in range, frequencies")
        << Vec { 5, 6 } << 2 << 0.0 << 1.0 << true << Vec {} << true;
    QTest::newRow("no values") << Vec {} << 2 << 0.0 << 1.0 << false << Vec {} << true;
    QTest::newRow("no number: bounds that are no number")
        << Vec { NaN } << 2 << NaN << NaN << true << Vec {} << true;
}

void TestHistogramChart::bins()
{
    QFETCH(Vec, values);
    QFETCH(int, numberOfBins);
    QFETCH(double, lowerBound);
    QFETCH(double, upperBound);
    QFETCH(bool, frequencies);
    QFETCH(Vec, heights);
    QFETCH(bool, unitRange);

    const QSharedPointer<QChart> chart = buildInWorkerThread<HistogramChart>(
        QString("histogram"), values, numberOfBins, lowerBound, upperBound, frequencies);
    QVERIFY(chart);
    QVERIFY(!chart->legend()->isVisible());
    auto *series = seriesAt<QBarSeries>(chart.data(), 0);
    QVERIFY(series);
    QVERIFY(series->name().isEmpty());
    QBarSet *set = series->barSets().first();
    // The sizes must agree before the loop, which reads the set at each expected index.
    QCOMPARE(set->count(), heights.size());
    double tallest = 0.0;
    for (int k = 0; k < heights.size(); ++k) {
        // QCOMPARE compares doubles by relative difference, so an expected 0 is met only by an
        // exact 0.
        QCOMPARE(set->at(k), heights.at(k));
        tallest = qMax(tallest, heights.at(k));
    }

    auto *y = axisAt<QValueAxis>(chart.data(), 2);
    QVERIFY(y);
    QCOMPARE(y->min(), 0.0);
    // Otherwise the top depends on how the range is widened, so only a lower limit is checked,
    // such as 3 for the row with the counts 1 and 3.
    if (unitRange)
        QCOMPARE(y->max(), 1.0);
    else
        QVERIFY2(y->max() >= tallest, QByteArray::number(y->max()));
}

// Empty lists still give a chart, whose x axis keeps the bounds passed in; the category and y axes
// are left out with the series.
void TestHistogramChart::withoutSubsetsOnlyTheXAxisIsInTheChart()
{
    const QSharedPointer<QChart> chart = buildInWorkerThread<HistogramChart>(
        QString("histogram"), QStringList {}, Values {}, 2, 0.0, 1.0, false);
    QVERIFY(chart);
    QVERIFY(chart->series().isEmpty());
    QCOMPARE(chart->axes().size(), 1);
    auto *x = axisAt<QValueAxis>(chart.data(), 0);
    QVERIFY(x);
    QCOMPARE(x->alignment(), Qt::AlignBottom);
    QCOMPARE(x->max(), 1.0);
}

QTEST_MAIN(TestHistogramChart)
#include "tst_histogramchart.moc"
