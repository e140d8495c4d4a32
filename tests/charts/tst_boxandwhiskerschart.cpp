/*
 * Checks the boxes, outlier points and axes that BoxAndWhiskersChart derives from raw numbers. The
 * tests build a chart in a worker thread and read its series by position: one box plot series per
 * variable comes first, then one scatter series for the outliers and one for the suspected
 * outliers. A table of small, hand-computed samples covers the quartiles and fences, and separate
 * tests cover two variables side by side, vectors without numbers and an unnamed subset.
 * pointsOf() and atX() give found and expected points the same form for comparison.
 */
#include "boxandwhiskerschart.h"
#include "chartbuildrun.h"
#include "mainwindowmetatypes.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QLegend>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cmath>
#include <limits>

QT_CHARTS_USE_NAMESPACE

typedef QVector<double> Vec;
// Indexed by variable, then by subset, then by value: the outer size matches the variable names
// and the second one the subset names.
typedef QVector<QVector<QVector<double>>> Data;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Gives an empty vector if seriesAt yields no scatter series at this index.
QVector<QPointF> pointsOf(QChart *chart, int index)
{
    auto *series = seriesAt<QScatterSeries>(chart, index);
    return series ? series->pointsVector() : QVector<QPointF> {};
}

// Expected points for values that share one x; their order is kept, because the vectors are
// compared element by element.
QVector<QPointF> atX(double x, const Vec &values)
{
    QVector<QPointF> points;
    for (const double value : values)
        points.append(QPointF(x, value));
    return points;
}
} // namespace

class TestBoxAndWhiskersChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boxesAndOutliers_data();
    void boxesAndOutliers();
    void twoVariables();
    void aVectorWithoutNumbersKeepsItsCategory();
    void anUnnamedSubsetIsAnUnnamedCategory();
};

void TestBoxAndWhiskersChart::initTestCase()
{
    registerMainWindowMetaTypes();
}

// For { 1, 2, 3, 4 }, n is 4: Q1 has h = 0.25 * 3 = 0.75 and lies at 1 + 0.75 = 1.75, the median
// has h = 1.5 and is 2.5, Q3 has h = 2.25 and is 3.25.
void TestBoxAndWhiskersChart::boxesAndOutliers_data()
{
    QTest::addColumn<Vec>("values");
    QTest::addColumn<Vec>("box"); // lower extreme, Q1, median, Q3, upper extreme
    QTest::addColumn<Vec>("outliers");
    QTest::addColumn<Vec>("suspected");

    // By hand, with h = p * (n - 1) and linear interpolation; fences Q1 - k * IQR, Q3 + k * IQR.
    QTest::newRow("1 2 3 4") << Vec { 1, 2, 3, 4 } << Vec { 1, 1.75, 2.5, 3.25, 4 } << Vec {}
                             << Vec {};
    QTest::newRow("in any order") << Vec { 4, 1, 3, 2 } << Vec { 1, 1.75, 2.5, 3.25, 4 } << Vec {}
                                  << Vec {};
    // Here Q1 = 2, Q3 = 4 and IQR = 2, so the inner fence is 4 + 1.5 * 2 = 7 and the outer one 4 +
    // 3 * 2 = 10. The upper extreme stays 100: outliers are drawn as points in addition, not cut
    // from the whiskers.
    QTest::newRow("100 beyond the outer fence 10")
        << Vec { 1, 2, 3, 4, 100 } << Vec { 1, 2, 3, 4, 100 } << Vec { 100 } << Vec {};
    // Sorted, Q1 is 1 and Q3 is 3, so the lower outer fence is 1 - 3 * 2 = -5.
    QTest::newRow("-100 beyond the outer fence -5")
        << Vec { -100, 1, 2, 3, 4 } << Vec { -100, 1, 2, 3, 4 } << Vec { -100 } << Vec {};
    QTest::newRow("9 beyond the inner fence 7")
        << Vec { 1, 2, 3, 4, 9 } << Vec { 1, 2, 3, 4, 9 } << Vec {} << Vec { 9 };
    // The fences themselves count as inside. A 7 on the inner fence is not suspected, and a 10 on
    // the outer fence in the next row is suspected but no outlier yet.
    QTest::newRow("7 on the inner fence")
        << Vec { 1, 2, 3, 4, 7 } << Vec { 1, 2, 3, 4, 7 } << Vec {} << Vec {};
    QTest::newRow("10 on the outer fence")
        << Vec { 1, 2, 3, 4, 10 } << Vec { 1, 2, 3, 4, 10 } << Vec {} << Vec { 10 };
    QTest::newRow("NaN left out") << Vec { 1, 2, NaN, 3, 4 } << Vec { 1, 1.75, 2.5, 3.25, 4 }
                                  << Vec {} << Vec {};
    // With IQR 0 both fences fall on 5 itself; since a value on a fence is not beyond it, no point
    // may appear.
    QTest::newRow("all equal") << Vec { 5, 5, 5 } << Vec { 5, 5, 5, 5, 5 } << Vec {} << Vec {};
    QTest::newRow("one value") << Vec { -2 } << Vec { -2, -2, -2, -2, -2 } << Vec {} << Vec {};
}

void TestBoxAndWhiskersChart::boxesAndOutliers()
{
    QFETCH(Vec, values);
    QFETCH(Vec, box);
    QFETCH(Vec, outliers);
    QFETCH(Vec, suspected);

    const QSharedPointer<QChart> chart = buildInWorkerThread<BoxAndWhiskersChart>(
        QString("box"), QStringList { "v" }, QStringList { "s" }, Data { { values } });
    QVERIFY(chart);
    QVERIFY(!chart->legend()->isVisible());
    auto *series = seriesAt<QBoxPlotSeries>(chart.data(), 0);
    QVERIFY(series);
    QCOMPARE(series->count(), 1);
    QBoxSet *set = series->boxSets().first();
    QCOMPARE(set->label(), QString("s"));
    // The positions in a QBoxSet run from lower extreme over lower quartile, median and upper
    // quartile to upper extreme, the same order as the box column.
    for (int k = 0; k < 5; ++k)
        QCOMPARE(set->at(k), box.at(k));
    // A single variable is centred on its category, so the points of category 0 have x = 0.
    QCOMPARE(pointsOf(chart.data(), 1), atX(0.0, outliers));
    QCOMPARE(pointsOf(chart.data(), 2), atX(0.0, suspected));

    // A finite range of some width that shows the whole box.
    auto *valueAxis = axisAt<QValueAxis>(chart.data(), 0);
    QVERIFY(valueAxis);
    QVERIFY(std::isfinite(valueAxis->min()) && std::isfinite(valueAxis->max()));
    // Matters for the rows "all equal" and "one value", where the box has no height and the axis
    // must still be given some width.
    QVERIFY(valueAxis->min() < valueAxis->max());
    QVERIFY(valueAxis->min() <= box.first() && box.last() <= valueAxis->max());
}

void TestBoxAndWhiskersChart::twoVariables()
{
    // Variable "a" has an outlier in s0 and a suspected outlier in s1; "b" has an outlier in s0
    // and none of either kind in s1. This makes the points of both variables and both subsets
    // distinguishable below.
    const Data data { { { 1, 2, 3, 4, 100 }, { 1, 2, 3, 4, 9 } },
        { { 1, 2, 3, 4, 100 }, { 1, 2, 3, 4 } } };
    const QSharedPointer<QChart> chart = buildInWorkerThread<BoxAndWhiskersChart>(
        QString("boxes"), QStringList { "a", "b" }, QStringList { "s0", "s1" }, data);
    QVERIFY(chart);
    QVERIFY(chart->legend()->isVisible());

    QCOMPARE(chart->axes().size(), 2);
    auto *valueAxis = axisAt<QValueAxis>(chart.data(), 0);
    auto *categoryAxis = axisAt<QBarCategoryAxis>(chart.data(), 1);
    QVERIFY(valueAxis && categoryAxis);
    QCOMPARE(valueAxis->alignment(), Qt::AlignLeft);
    QCOMPARE(categoryAxis->alignment(), Qt::AlignBottom);
    QCOMPARE(categoryAxis->categories(), QStringList({ "s0", "s1" }));
    QVERIFY(!categoryAxis->isGridLineVisible());

    const QStringList names { "a- box and whiskers", "b- box and whiskers", "outliers",
        "suspected outliers" };
    QCOMPARE(chart->series().size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(chart->series().at(i)->name(), names.at(i));
        const auto attached = chart->series().at(i)->attachedAxes();
        QCOMPARE(attached.size(), 2);
        // The boxes and the points share one pair of axes; with different ones the points would
        // not line up with their boxes.
        QVERIFY(attached.contains(valueAxis) && attached.contains(categoryAxis));
    }
    QVERIFY(seriesAt<QBoxPlotSeries>(chart.data(), 0) && seriesAt<QBoxPlotSeries>(chart.data(), 1));
    // Series 1 is variable "b" and box set 1 is subset "s1", that is { 1, 2, 3, 4 } with the
    // median 2.5. Swapped indices would find the median 3.
    QCOMPARE(seriesAt<QBoxPlotSeries>(chart.data(), 1)->boxSets().at(1)->at(QBoxSet::Median), 2.5);

    // Variable 0 sits at j - 0.25, variable 1 at j + 0.25.
    QCOMPARE(pointsOf(chart.data(), 2), QVector<QPointF>({ { -0.25, 100 }, { 0.25, 100 } }));
    // The 9 belongs to variable 0 in subset 1, hence x = 1 - 0.25 = 0.75. Points of different
    // variables go into the same scatter series.
    QCOMPARE(pointsOf(chart.data(), 3), QVector<QPointF>({ { 0.75, 9 } }));

    auto *outliers = seriesAt<QScatterSeries>(chart.data(), 2);
    auto *suspected = seriesAt<QScatterSeries>(chart.data(), 3);
    QCOMPARE(outliers->markerSize(), 5.0);
    QCOMPARE(outliers->color(), QColor(Qt::black));
    QCOMPARE(outliers->borderColor(), QColor(Qt::black));
    QCOMPARE(suspected->markerSize(), 5.0);
    QCOMPARE(suspected->color(), QColor(Qt::white));
    QCOMPARE(suspected->borderColor(), QColor(Qt::black));
    QVERIFY(valueAxis->min() <= 1.0 && 100.0 <= valueAxis->max());
}

void TestBoxAndWhiskersChart::aVectorWithoutNumbersKeepsItsCategory()
{
    const QSharedPointer<QChart> chart
        = buildInWorkerThread<BoxAndWhiskersChart>(QString("box"), QStringList { "v" },
            QStringList { "empty", "no number", "full" }, Data { { {}, { NaN }, { 10, 11, 12 } } });
    QVERIFY(chart);
    auto *series = seriesAt<QBoxPlotSeries>(chart.data(), 0);
    QVERIFY(series);
    QCOMPARE(series->count(), 3);
    for (int j = 0; j < 2; ++j) {
        QBoxSet *set = series->boxSets().at(j);
        QCOMPARE(set->label(), j == 0 ? QString("empty") : QString("no number"));
        // A vector that is empty or holds only NaN still gets a box set, filled with zeros. It
        // keeps the place of its category, so that "full" stays at index 2.
        for (int k = 0; k < 5; ++k)
            QCOMPARE(set->at(k), 0.0);
        // Without brush and pen the placeholder is invisible; otherwise it would look like a real
        // box at 0.
        QCOMPARE(set->brush().style(), Qt::NoBrush);
        QCOMPARE(set->pen().style(), Qt::NoPen);
    }
    QBoxSet *full = series->boxSets().at(2);
    QCOMPARE(full->label(), QString("full"));
    QCOMPARE(full->at(QBoxSet::Median), 11.0);

    // The range comes from the one real box and leaves 0 out.
    auto *valueAxis = axisAt<QValueAxis>(chart.data(), 0);
    QVERIFY(valueAxis->min() > 0.0);
    QVERIFY(valueAxis->min() <= 10.0 && 12.0 <= valueAxis->max());
}

// A subset without a name must still produce its category and a box with computed values: for { 1,
// 2, 3 } the median has h = 0.5 * 2 = 1 and is 2.
void TestBoxAndWhiskersChart::anUnnamedSubsetIsAnUnnamedCategory()
{
    // A null subset text, as the plot command passes for items without subsets.
    const QSharedPointer<QChart> chart = buildInWorkerThread<BoxAndWhiskersChart>(
        QString("box"), QStringList { "v" }, QStringList { QString() }, Data { { { 1, 2, 3 } } });
    QVERIFY(chart);
    auto *categoryAxis = axisAt<QBarCategoryAxis>(chart.data(), 1);
    QVERIFY(categoryAxis);
    QCOMPARE(categoryAxis->categories(), QStringList { QStringLiteral("") });
    auto *series = seriesAt<QBoxPlotSeries>(chart.data(), 0);
    QVERIFY(series);
    QCOMPARE(series->boxSets().first()->label(), QString());
    QCOMPARE(series->boxSets().first()->at(QBoxSet::Median), 2.0);
}

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file has
// no header through which moc could otherwise supply its code.
QTEST_MAIN(TestBoxAndWhiskersChart)
#include "tst_boxandwhiskerschart.moc"
