/*
 * Checks the charts that BarChart makes from category names, set labels and one vector of numbers
 * per set. The tests build each chart through buildInWorkerThread, receive it as a shared pointer
 * and then read its series, bar sets, axes and legend. Two tests are table driven: a _data
 * function fills rows whose columns the function of the same name fetches by name. The tests share
 * no state, so none depends on the order of the others.
 */
#include "barchart.h"
#include "chartbuildrun.h"
#include "mainwindowmetatypes.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegend>
#include <QtTest>

#include <limits>

QT_CHARTS_USE_NAMESPACE

typedef QVector<QVector<double>> Values;

class TestBarChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seriesAndLabelledAxis_data();
    void seriesAndLabelledAxis();
    void legendAndSets_data();
    void legendAndSets();
    void valuesThatAreNoNumberStayAtTheirCategory();
};

void TestBarChart::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestBarChart::seriesAndLabelledAxis_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("seriesType");
    QTest::addColumn<int>("alignment"); // 0: no labelled axis

    QTest::newRow("bar") << 2 << 2 << int(Qt::AlignBottom);
    QTest::newRow("stacked") << 3 << 3 << int(Qt::AlignBottom);
    QTest::newRow("percent") << 4 << 4 << int(Qt::AlignBottom);
    QTest::newRow("horizontal") << 8 << 8 << int(Qt::AlignLeft);
    QTest::newRow("horizontal stacked") << 9 << 9 << int(Qt::AlignLeft);
    QTest::newRow("horizontal percent") << 10 << 10 << int(Qt::AlignLeft);
    // The types travel as the int values of QAbstractSeries::SeriesType. A pie (5) is no bar type,
    // so the expected series is a plain vertical one (2). Its alignment 0 equals neither
    // Qt::AlignLeft nor Qt::AlignBottom and thus can mark the case without a labelled axis.
    QTest::newRow("pie: a plain bar series") << 5 << 2 << 0;
}

void TestBarChart::seriesAndLabelledAxis()
{
    QFETCH(int, type);
    QFETCH(int, seriesType);
    QFETCH(int, alignment);

    const QStringList categories { "c1", "c2", "c3" };
    const QSharedPointer<QChart> chart
        = buildInWorkerThread<BarChart>(QString("bars"), categories, QStringList { "s", "t" },
            Values { { 1, 2, 3 }, { 4, 5, 6 } }, QAbstractSeries::SeriesType(type));
    // QVERIFY leaves the test function when it fails, so the dereferences below are reached only
    // with a chart.
    QVERIFY(chart);
    QCOMPARE(chart->title(), QString("bars"));
    QCOMPARE(chart->series().size(), 1);
    auto *series = qobject_cast<QAbstractBarSeries *>(chart->series().first());
    QVERIFY(series);
    QCOMPARE(int(series->type()), seriesType);
    QCOMPARE(series->count(), 2);

    // The two default axes of the series come first.
    const QList<QAbstractAxis *> axes = chart->axes();
    QCOMPARE(axes.size(), alignment ? 3 : 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY(series->attachedAxes().contains(axes.at(i)));
    if (alignment) {
        auto *labelled = qobject_cast<QBarCategoryAxis *>(axes.last());
        QVERIFY(labelled);
        QCOMPARE(labelled->categories(), categories);
        QCOMPARE(int(labelled->alignment()), alignment);
        // The category axis belongs to the chart but not to the series: it only shows the labels,
        // while the bars are placed by the two default axes.
        QVERIFY(!series->attachedAxes().contains(labelled));
    }
}

void TestBarChart::legendAndSets_data()
{
    QTest::addColumn<QStringList>("setLabels");
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("legendVisible");

    QTest::newRow("one set") << QStringList { "s" } << Values { { 1, 2 } } << false;
    QTest::newRow("two sets") << QStringList { "s", "t" } << Values { { 1, 2 }, { 3, 4 } } << true;
    // Only exactly one set hides the legend in these rows; a chart without sets shows it, so the
    // condition is not "more than one set".
    QTest::newRow("no set") << QStringList {} << Values {} << true;
    QTest::newRow("a further vector is ignored")
        << QStringList { "s", "t" } << Values { { 1, 2 }, { 3, 4 }, { 5, 6 } } << true;
}

void TestBarChart::legendAndSets()
{
    QFETCH(QStringList, setLabels);
    QFETCH(Values, values);
    QFETCH(bool, legendVisible);

    const QSharedPointer<QChart> chart = buildInWorkerThread<BarChart>(QString("bars"),
        QStringList { "c1", "c2" }, setLabels, values, QAbstractSeries::SeriesTypeBar);
    QVERIFY(chart);
    QCOMPARE(chart->legend()->isVisible(), legendVisible);
    QCOMPARE(chart->series().size(), 1);
    auto *series = seriesAt<QBarSeries>(chart.data(), 0);
    QVERIFY(series);
    // The labels decide how many sets there are. In the last row two labels meet three vectors, so
    // the count must be 2 and { 5, 6 } must not become a set.
    QCOMPARE(series->count(), setLabels.size());
    for (int i = 0; i < setLabels.size(); ++i) {
        QCOMPARE(series->barSets().at(i)->label(), setLabels.at(i));
        QCOMPARE(series->barSets().at(i)->count(), values.at(i).size());
        for (int k = 0; k < values.at(i).size(); ++k)
            QCOMPARE(series->barSets().at(i)->at(k), values.at(i).at(k));
    }

    // The single-set form has one set, hence no legend.
    const QSharedPointer<QChart> single
        = buildInWorkerThread<BarChart>(QString("bar"), QStringList { "c1", "c2" }, QString("s"),
            QVector<double> { 1, 2 }, QAbstractSeries::SeriesTypeBar);
    QVERIFY(single);
    QVERIFY(!single->legend()->isVisible());
}

void TestBarChart::valuesThatAreNoNumberStayAtTheirCategory()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QSharedPointer<QChart> chart
        = buildInWorkerThread<BarChart>(QString("bars"), QStringList { "c1", "c2", "c3", "c4" },
            QString("s"), QVector<double> { 1, nan, 3, -inf }, QAbstractSeries::SeriesTypeBar);
    QVERIFY(chart);
    QBarSet *set = seriesAt<QBarSeries>(chart.data(), 0)->barSets().first();
    // NaN and -inf become 0.0 instead of being dropped. Dropping them would leave two values and
    // move the 3 from "c3" to "c2".
    QCOMPARE(set->count(), 4);
    QCOMPARE(set->at(0), 1.0);
    QCOMPARE(set->at(1), 0.0);
    QCOMPARE(set->at(2), 3.0);
    QCOMPARE(set->at(3), 0.0);
}

QTEST_MAIN(TestBarChart)
#include "tst_barchart.moc"
