#include "createboxandwhiskersplotworkerclass.h"
#include "mainwindowmetatypes.h"
#include "plotfixture.h"
#include "plotresultitem.h"
#include "plotworkerrun.h"

#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <cmath>

using namespace QtCharts;
using Parameters = CreateBoxAndWhiskersPlotWorkerClass::Parameters;

namespace {

QPair<QStringList, QList<int>> pick(const QString &prefix, int count)
{
    QPair<QStringList, QList<int>> pair;
    for (int i = 0; i < count; ++i) {
        pair.first.append(prefix + QString::number(i + 1));
        pair.second.append(i);
    }
    return pair;
}

QChart *chartOf(const PlotRun &run, int item)
{
    auto *plot = qobject_cast<PlotResultItem *>(run.resultItems.value(item).data());
    return plot ? plot->chart().data() : nullptr;
}

QVector<double> pointsOf(QChart *chart, const QString &name)
{
    QVector<double> ys;
    for (QAbstractSeries *series : chart->series())
        if (auto *points = qobject_cast<QScatterSeries *>(series))
            if (points->name() == name)
                for (const QPointF &point : points->points())
                    ys.append(point.y());
    return ys;
}

} // namespace

class TestCreateBoxAndWhiskersPlotWorkerClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerMainWindowMetaTypes();
    }
    void quartilesAndOutliers_data();
    void quartilesAndOutliers();
    void subsetsAreTheCategoriesInChosenOrder();
};

void TestCreateBoxAndWhiskersPlotWorkerClass::quartilesAndOutliers_data()
{
    const double nan = std::nan("");
    QTest::addColumn<QVector<double>>("values");
    // lower whisker, Q1, median, Q3, upper whisker: linear percentiles h = (n - 1) p by hand.
    QTest::addColumn<QVector<double>>("box");
    QTest::addColumn<QVector<double>>("outliers");
    QTest::addColumn<QVector<double>>("suspected");
    QTest::newRow("1 2 3 4") << QVector<double> { 1, 2, 3, 4 }
                             << QVector<double> { 1, 1.75, 2.5, 3.25, 4 } << QVector<double>()
                             << QVector<double>();
    QTest::newRow("100 beyond 3 IQR")
        << QVector<double> { 1, 2, 3, 4, 100 } << QVector<double> { 1, 2, 3, 4, 100 }
        << QVector<double> { 100 } << QVector<double>();
    QTest::newRow("9 beyond 1.5 IQR")
        << QVector<double> { 1, 2, 3, 4, 9 } << QVector<double> { 1, 2, 3, 4, 9 }
        << QVector<double>() << QVector<double> { 9 };
    QTest::newRow("one value") << QVector<double> { 7 } << QVector<double> { 7, 7, 7, 7, 7 }
                               << QVector<double>() << QVector<double>();
    QTest::newRow("NaN left out") << QVector<double> { 1, 2, nan, 3, 4 }
                                  << QVector<double> { 1, 1.75, 2.5, 3.25, 4 } << QVector<double>()
                                  << QVector<double>();
}

void TestCreateBoxAndWhiskersPlotWorkerClass::quartilesAndOutliers()
{
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, box);
    QFETCH(QVector<double>, outliers);
    QFETCH(QVector<double>, suspected);
    Parameters p;
    p.baseDataset = makeSubsetDataset({ values }, {});
    p.variableIdentifiersAndIndexes = pick("v", 1);
    p.itemIdentifiersAndIndexes = pick("i", values.size());
    p.plotMode = QStringLiteral("Each variable in seperate plot");
    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    QVERIFY(r.finished);
    QCOMPARE(r.resultItems.value(0)->name(), QStringLiteral("box and whiskers plot - v1"));
    QChart *chart = chartOf(r, 0);
    QVERIFY(chart);
    auto *series = qobject_cast<QBoxPlotSeries *>(chart->series().first());
    QVERIFY(series);
    QCOMPARE(series->name(), QStringLiteral("v1- box and whiskers"));
    QCOMPARE(series->count(), 1);
    QBoxSet *set = series->boxSets().first();
    QCOMPARE(set->label(), QString());
    const QVector<double> drawn { set->at(QBoxSet::LowerExtreme), set->at(QBoxSet::LowerQuartile),
        set->at(QBoxSet::Median), set->at(QBoxSet::UpperQuartile), set->at(QBoxSet::UpperExtreme) };
    QCOMPARE(drawn, box);
    QCOMPARE(pointsOf(chart, "outliers"), outliers);
    QCOMPARE(pointsOf(chart, "suspected outliers"), suspected);
}

void TestCreateBoxAndWhiskersPlotWorkerClass::subsetsAreTheCategoriesInChosenOrder()
{
    Parameters p;
    p.baseDataset = makeSubsetDataset(
        { { 1, 2, 3, 4, 5, 6 }, { 6, 5, 4, 3, 2, 1 } }, { "A", "B", "A", "B", "", "A" });
    p.variableIdentifiersAndIndexes = pick("v", 2);
    p.itemIdentifiersAndIndexes = pick("i", 6);
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "B", "A" };
    p.plotMode = QStringLiteral("All variables in single plot");
    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    QVERIFY(r.finished);
    QVERIFY(r.lines.contains("3|subset identifiers: \"B\", \"A\""));
    QCOMPARE(r.resultItems.value(0)->name(), QStringLiteral("box and whiskers plot"));
    QChart *chart = chartOf(r, 0);
    QCOMPARE(chart->title(), QString());
    auto *v1 = qobject_cast<QBoxPlotSeries *>(chart->series().at(0));
    QVERIFY(v1);
    QCOMPARE(v1->boxSets().at(0)->label(), QStringLiteral("B"));
    QCOMPARE(v1->boxSets().at(1)->label(), QStringLiteral("A"));
    // v1 of B: 2, 4 (median 3); of A: 1, 3, 6 (median 3); v2 of B: 5, 3 (median 4).
    QCOMPARE(v1->boxSets().at(0)->at(QBoxSet::Median), 3.0);
    QCOMPARE(v1->boxSets().at(1)->at(QBoxSet::UpperExtreme), 6.0);
    auto *v2 = qobject_cast<QBoxPlotSeries *>(chart->series().at(1));
    QVERIFY(v2);
    QCOMPARE(v2->boxSets().at(0)->at(QBoxSet::Median), 4.0);
}

QTEST_MAIN(TestCreateBoxAndWhiskersPlotWorkerClass)
#include "tst_createboxandwhiskersplotworkerclass.moc"
