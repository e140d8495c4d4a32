/*
 * Checks how the worker turns a numeric item label into ranks 1 .. n and draws, logs, names and
 * exports the scatter plots. makeDataset builds items whose values give away their index,
 * parametersFor selects all of them with both variables, and run executes the worker and returns a
 * PlotRun. chartOf and pointsOf then turn a result into text such as "A|2:3 0:4", meaning series A
 * with i2 at rank 3 and i0 at rank 4. Tests adjust the Parameters between these steps; those that
 * set no export directory read the charts from the result items.
 */
#include "createscatterplotswithrankonxaxisworkerclass.h"
#include "itemlabelsfixture.h"
#include "mainwindowmetatypes.h"
#include "plotresultitem.h"
#include "plotworkerrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

using namespace QtCharts;
using Parameters = CreateScatterPlotsWithRankOnXAxisWorkerClass::Parameters;

namespace {

const QString perVariable = QStringLiteral("Each variable in seperate plot");

// Items i0 .. i(n-1) with the rank texts given (an invalid variant: no value) and groups; v1
// holds 10 + j at item j, so a point's value names its item, and v2 holds 20 + j.
QSharedPointer<BaseDataset> makeDataset(
    const QList<QVariant> &ranks, const QStringList &groups = QStringList())
{
    QStringList items;
    QVector<double> v1;
    QVector<double> v2;
    ItemLabel rank { QStringLiteral("rank"), {} };
    ItemLabel group { QStringLiteral("group"), {} };
    for (int j = 0; j < ranks.size(); ++j) {
        items.append(QStringLiteral("i%1").arg(j));
        v1.append(10 + j);
        v2.append(20 + j);
        // An invalid variant leaves the item without any value for the label, whereas an empty
        // string is valid and is stored. The two cases reach the worker differently, and the ranks
        // test covers both.
        if (ranks.at(j).isValid())
            rank.values.append({ items.last(), ranks.at(j) });
        // value(j) gives an empty string past the end of the list, so groups may be shorter than
        // ranks or absent, and at(j) is reached only for an index that exists.
        if (!groups.value(j).isEmpty())
            group.values.append({ items.last(), groups.at(j) });
    }
    auto dataset = makeItemDataset(items, { { "v1", v1 }, { "v2", v2 } }, { rank, group });
    // Only v1 gets a title, so that tests can see what a variable without one is called.
    dataset->annotations(BaseMatrix::row).appendValue("v1", QString("title"), QVariant("T1"));
    return dataset;
}

// Selects both variables and all items, with one plot per variable and chart type 1, the Cartesian
// one. Export directory, plot size and subsets are not set here; tests that need them add them.
Parameters parametersFor(const QSharedPointer<BaseDataset> &dataset)
{
    Parameters p;
    p.baseDataset = dataset;
    p.orientation = BaseMatrix::row;
    p.annotationLabelDefiningRank = QStringLiteral("rank");
    p.chartType = 1;
    p.plotMode = perVariable;
    p.typeOfPlot = QStringLiteral("Portable Network Graphics (*.png)");
    p.variableIdentifiersAndIndexes = { { "v1", "v2" }, { 0, 1 } };
    const int items = dataset->header(BaseMatrix::column).count(false);
    for (int j = 0; j < items; ++j) {
        p.itemIdentifiersAndIndexes.first.append(QStringLiteral("i%1").arg(j));
        p.itemIdentifiersAndIndexes.second.append(j);
    }
    return p;
}

// The worker receives a pointer to this function's own copy, which outlives the call to
// runPlotWorker. The caller's Parameters stay as they were and can be used for another run.
PlotRun run(Parameters p)
{
    return runPlotWorker(new CreateScatterPlotsWithRankOnXAxisWorkerClass(nullptr, &p));
}

// An index out of range, or a result that is not a plot, gives nullptr and no crash. The pointer
// does not own the chart, so the PlotRun has to stay alive while it is used.
QChart *chartOf(const PlotRun &run, int item)
{
    auto *plot = qobject_cast<PlotResultItem *>(run.resultItems.value(item).data());
    return plot ? plot->chart().data() : nullptr;
}

// Per series its name and "item:rank" for each point, the item read back from v1's value.
QStringList pointsOf(QChart *chart)
{
    QStringList series;
    for (QAbstractSeries *abstract : chart->series()) {
        auto *scatter = qobject_cast<QScatterSeries *>(abstract);
        QStringList points;
        // The last digit of the value is the item index: 12 in v1 and 22 in v2 both read as item
        // 2. This holds for up to ten items. Points appear in the order the series stores them,
        // which the expected texts give by rising rank.
        for (const QPointF &point : scatter->points())
            points.append(QStringLiteral("%1:%2").arg(int(point.y()) % 10).arg(point.x()));
        series.append(scatter->name() + QLatin1Char('|') + points.join(QLatin1Char(' ')));
    }
    return series;
}

QStringList itemNames(const PlotRun &run)
{
    QStringList names;
    for (const auto &item : run.resultItems)
        names.append(item->name());
    return names;
}

} // namespace

class TestCreateScatterPlotsWithRankOnXAxisWorkerClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void ranks_data();
    void ranks();
    void nanRankValuesTakeTheLastRanks();
    void tiesTakeConsecutiveDistinctRanks();
    void subsets_data();
    void subsets();
    // The remaining slots cover the output around the ranking: log lines, names, chart kinds and
    // files.
    void parameterLinesAndPolarChart();
    void singlePlot();
    void perVariableFiles();
};

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::ranks_data()
{
    QTest::addColumn<QList<QVariant>>("rankValues");
    QTest::addColumn<QString>("points");
    // The value 1 belongs to i1, 3 to i2 and 5 to i0, which gives ranks 1, 2 and 3 in that order.
    QTest::newRow("5 1 3") << QList<QVariant> { "5", "1", "3" } << "|1:1 2:2 0:3";
    // The same values stored as doubles must rank exactly like their texts.
    QTest::newRow("numbers") << QList<QVariant> { 5.0, 1.0, 3.0 } << "|1:1 2:2 0:3";
    // Items without a number take no rank, and the others no gap.
    QTest::newRow("empty, text and missing")
        << QList<QVariant> { "2", "", "1", "abc", QVariant(), "3" } << "|2:1 0:2 5:3";
}

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::ranks()
{
    QFETCH(QList<QVariant>, rankValues);
    QFETCH(QString, points);
    const PlotRun result = run(parametersFor(makeDataset(rankValues)));
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    QChart *chart = chartOf(result, 0);
    QVERIFY(chart);
    QCOMPARE(pointsOf(chart), QStringList { points });
    // The hidden rank axis leaves one rank of room at both ends.
    auto *rankAxis = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).value(0));
    // Stops the test when the horizontal axis is absent or of another type, before it is used
    // below.
    QVERIFY(rankAxis);
    QVERIFY(!rankAxis->isVisible());
    QCOMPARE(rankAxis->min(), 0.0);
    // The upper end is the number of ranked items plus one: 3 + 1 = 4. In the last row that still
    // holds although the dataset has six items, as three of them take no rank.
    QCOMPARE(rankAxis->max(), 4.0);
}

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::nanRankValuesTakeTheLastRanks()
{
    // The text "nan" converts to a number, so these items are kept, unlike "abc". NaN is neither
    // less nor greater than any value, which leaves a plain comparison without a usable order; the
    // worker has to place them last. i2 and i0 come first, and i1 and i3 may share out ranks 3 and
    // 4 either way.
    const PlotRun result = run(parametersFor(makeDataset({ "2", "nan", "1", "nan" })));
    QVERIFY(result.finished);
    const QString points = pointsOf(chartOf(result, 0)).value(0);
    QVERIFY2(points == "|2:1 0:2 1:3 3:4" || points == "|2:1 0:2 3:3 1:4", qPrintable(points));
}

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::tiesTakeConsecutiveDistinctRanks()
{
    // Without a rank label every item reads 0; with equal values likewise all tie.
    for (const QString &label : { QString(), QStringLiteral("rank") }) {
        // Rebuilt for each label, so both passes start from the same three items.
        Parameters p = parametersFor(makeDataset({ "7", "7", "7" }));
        p.annotationLabelDefiningRank = label;
        const PlotRun result = run(p);
        QVERIFY(result.finished);
        auto *series = qobject_cast<QScatterSeries *>(chartOf(result, 0)->series().value(0));
        QVERIFY(series);
        QSet<double> ranks;
        QSet<double> values;
        for (const QPointF &point : series->points()) {
            ranks.insert(point.x());
            values.insert(point.y());
        }
        // Sets are compared because the order among ties is open. The ranks must be three
        // different numbers, and the values 10, 11 and 12 show that no item was lost or drawn in
        // place of another.
        QCOMPARE(ranks, QSet<double>({ 1, 2, 3 }));
        QCOMPARE(values, QSet<double>({ 10, 11, 12 }));
    }
}

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::subsets_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("series");
    QTest::addColumn<QString>("line");
    // Rank values 4 1 3 2 on items i0 .. i3 of the groups A B A B; C's only item, i4, has no rank
    // value, so the four kept items are ranked 1 .. 4 across both subsets.
    QTest::newRow("A and B keep the overall ranks")
        << QStringList { "A", "B" } << QStringList { "A|2:3 0:4", "B|1:1 3:2" }
        << "subset identifiers: \"A\", \"B\"";
    // C is still listed in the log line, as it was chosen, but gets no series because its item has
    // no rank.
    QTest::newRow("a subset without kept items") << QStringList { "B",
        "C" } << QStringList { "B|1:1 3:2" } << "subset identifiers: \"B\", \"C\"";
    // With a subsets label set, an empty choice means no series at all, not one series with all
    // items. The log line then ends in a blank.
    QTest::newRow("none chosen") << QStringList() << QStringList() << "subset identifiers: ";
}

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::subsets()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, series);
    QFETCH(QString, line);
    Parameters p = parametersFor(
        makeDataset({ "4", "1", "3", "2", QVariant() }, { "A", "B", "A", "B", "C" }));
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    p.subsetIdentifiers = chosen;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(pointsOf(chartOf(result, 0)), series);
    QVERIFY(result.linesOfType(LogListModel::Parameter).contains(line));
}

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::parameterLinesAndPolarChart()
{
    Parameters p = parametersFor(makeDataset({ "1", "2" }));
    // The cleared label must still be logged, as a pair of empty quotes.
    p.annotationLabelDefiningRank.clear();
    p.annotationLabelDefiningAlternativeVariableIdentifier = QStringLiteral("title");
    p.chartType = 2;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(
        result.title, QStringLiteral("create scatter plots with rank on x-axis (Homo Sapiens)"));
    QCOMPARE(result.results.value(0)->name(),
        QStringLiteral("Scatter plots with rank on x-axis (Homo Sapiens)"));
    // The whole list is compared, so order matters too. No subset lines are expected, as no
    // subsets label is set.
    QCOMPARE(result.linesOfType(LogListModel::Parameter),
        QStringList({ "dataset: \"item data\"", "orientation: row",
            "number of variables selected: 2", "number of items selected: 2",
            "annotation label defining rank: \"\"", "annotation label defining title: title",
            "chart type: polar", "plot mode: Each variable in seperate plot" }));
    // Just the first three entries are compared; the steps after the start of the drawing are left
    // open. The 2 is the number of selected variables.
    QCOMPARE(result.progress.mid(0, 3),
        QStringList({ "start 0 Obtaining ranking 0 0", "stop 0", "start 0 Creating plots 0 2" }));
    // v2 has no title.
    QCOMPARE(itemNames(result),
        QStringList({ "scatter plot - rank on x-axis - T1", "scatter plot - rank on x-axis - " }));
    // In a polar chart the rank axis is the angular one. It is hidden as in the Cartesian chart,
    // and the values have a radial axis of their own.
    auto *polar = qobject_cast<QPolarChart *>(chartOf(result, 0));
    QVERIFY(polar);
    QCOMPARE(polar->title(), QStringLiteral("T1"));
    const QList<QAbstractAxis *> angular = polar->axes(QPolarChart::PolarOrientationAngular);
    QCOMPARE(angular.size(), 1);
    QVERIFY(!angular.first()->isVisible());
    QCOMPARE(polar->axes(QPolarChart::PolarOrientationRadial).size(), 1);
}

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::singlePlot()
{
    QTemporaryDir directory;
    // Values 2, 1, 3 put i1 first, i0 second and i2 third, so A holds ranks 2 and 3 and B rank 1.
    Parameters p = parametersFor(makeDataset({ "2", "1", "3" }, { "A", "B", "A" }));
    p.plotMode = QStringLiteral("All variables in single plot");
    // Set to show that a single plot ignores it for its series names: they start with v1, not with
    // its title T1.
    p.annotationLabelDefiningAlternativeVariableIdentifier = QStringLiteral("title");
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    p.subsetIdentifiers = QStringList { "A", "B" };
    const PlotRun items = run(p);
    QVERIFY(items.finished);
    QCOMPARE(itemNames(items), QStringList { "scatter plot - rank on x-axis" });
    QChart *chart = chartOf(items, 0);
    QCOMPARE(chart->title(), QStringLiteral("scatter plot - rank on x-axis"));
    QCOMPARE(pointsOf(chart),
        QStringList({ "v1 - A|0:2 2:3", "v1 - B|1:1", "v2 - A|0:2 2:3", "v2 - B|1:1" }));

    // The same Parameters run again, now with a directory and a plot size. One file without a
    // variable suffix is expected, although two variables are drawn.
    p.exportDirectory = directory.path();
    p.widthOfPlot = 20;
    p.heightOfPlot = 20;
    p.dpiOfPlot = 96;
    QVERIFY(run(p).finished);
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files),
        QStringList { "scatterChart_RankOnXAxis.png" });
}

void TestCreateScatterPlotsWithRankOnXAxisWorkerClass::perVariableFiles()
{
    QTemporaryDir directory;
    // No title label is chosen here, so the files are named by the identifiers v1 and v2, even
    // though v1 has a title in the dataset.
    Parameters p = parametersFor(makeDataset({ "1", "2" }));
    p.exportDirectory = directory.path();
    p.widthOfPlot = 20;
    p.heightOfPlot = 20;
    p.dpiOfPlot = 96;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    // Sorted by name, so the comparison does not depend on the order in which the files were
    // written.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name),
        QStringList({ "scatterChart_RankOnXAxis_v1.png", "scatterChart_RankOnXAxis_v2.png" }));
}

QTEST_MAIN(TestCreateScatterPlotsWithRankOnXAxisWorkerClass)
#include "tst_createscatterplotswithrankonxaxisworkerclass.moc"
