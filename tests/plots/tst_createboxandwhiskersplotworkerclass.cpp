/*
 * Runs the box and whiskers worker on hand-made datasets and compares its charts, log lines,
 * progress and exported files with values worked out by hand. A test fills a Parameters record,
 * hands its address to a new worker through runPlotWorker and inspects the returned PlotRun with
 * the helpers below. The export directory decides where the outcome is found: left empty, the
 * charts come back as result items; set, files are written and no result items return. The plot
 * mode decides between one shared chart and one chart per variable.
 */
#include "charts/chartimage.h"
#include "countsrefusal.h"
#include "createboxandwhiskersplotworkerclass.h"
#include "mainwindowmetatypes.h"
#include "plotcheck.h"
#include "plotfixture.h"
#include "plotresultitem.h"
#include "plotworkerrun.h"

#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <cmath>

using namespace QtCharts;
using Parameters = CreateBoxAndWhiskersPlotWorkerClass::Parameters;

namespace {

// Builds names counted from 1 beside indexes counted from 0: pick("v", 3) gives v1, v2, v3 with 0,
// 1, 2. The two lists must stay parallel, since the record takes them as a pair.
QPair<QStringList, QList<int>> pick(const QString &prefix, int count)
{
    QPair<QStringList, QList<int>> pair;
    for (int i = 0; i < count; ++i) {
        pair.first.append(prefix + QString::number(i + 1));
        pair.second.append(i);
    }
    return pair;
}

// An index past the end yields a null item, and an item of another kind fails the cast, so both
// end in nullptr for the caller to check. The raw pointer does not keep the chart alive: the run
// has to stay in scope while it is used.
QChart *chartOf(const PlotRun &run, int item)
{
    auto *plot = qobject_cast<PlotResultItem *>(run.resultItems.value(item).data());
    return plot ? plot->chart().data() : nullptr;
}

// Joins the points of all scatter series with this name, in chart order, so a test need not know
// over how many series they are spread. A missing series and an empty one look the same here: both
// give an empty list.
QList<QPointF> markedPoints(QChart *chart, const QString &name)
{
    QList<QPointF> marked;
    for (QAbstractSeries *series : chart->series())
        if (auto *points = qobject_cast<QScatterSeries *>(series))
            if (points->name() == name)
                marked.append(points->points());
    return marked;
}

// Drops the x positions for tests that ask just which values were marked.
QVector<double> pointsOf(QChart *chart, const QString &name)
{
    QVector<double> ys;
    for (const QPointF &point : markedPoints(chart, name))
        ys.append(point.y());
    return ys;
}

// Filters out the scatter series of the marked points and keeps the order of the chart, which is
// that of the variables.
QList<QBoxPlotSeries *> boxSeriesOf(QChart *chart)
{
    QList<QBoxPlotSeries *> list;
    for (QAbstractSeries *series : chart->series())
        if (auto *boxes = qobject_cast<QBoxPlotSeries *>(series))
            list.append(boxes);
    return list;
}

// The placeholder keeps a missing axis apart from an axis without categories, which is a valid
// outcome when a subsets label is set but no subset is chosen.
QStringList categoriesOf(QChart *chart)
{
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal))
        if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
            return categories->categories();
    return { QStringLiteral("(no category axis)") };
}

QStringList itemNames(const PlotRun &run)
{
    QStringList names;
    for (const auto &item : run.resultItems)
        names.append(item->name());
    return names;
}

// The worker compares the mode as text. Just this exact string gives one shared chart; a variant
// in lower case already falls to one chart per variable, as a row further down shows.
const QString single = QStringLiteral("All variables in single plot");
const QString perVariable = QStringLiteral("Each variable in seperate plot");

// The grouped dataset, by default v1 named "first", v2 "second", v3 without name.
Parameters fixtureParameters(const QStringList &names = { "first", "second" })
{
    // Leaves the export directory, both labels and the subset identifiers unset, so the charts
    // come back as result items until a test calls exportTo or sets more.
    Parameters p;
    p.baseDataset = makeGroupedDataset(names);
    p.variableIdentifiersAndIndexes = pick("v", 3);
    p.itemIdentifiersAndIndexes = pick("i", 20);
    p.plotMode = perVariable;
    p.typeOfPlot = QStringLiteral("Portable Network Graphics (*.png)");
    return p;
}

// Files of 80 by 60 mm at 100 dpi.
void exportTo(Parameters &p, const QString &directory)
{
    // Setting the directory is what switches the worker from returning charts to writing files;
    // the three numbers after it fix the size of those files.
    p.exportDirectory = directory;
    p.widthOfPlot = 80;
    p.heightOfPlot = 60;
    p.dpiOfPlot = 100;
}

} // namespace

// Most tests here are table driven: a _data slot supplies rows to the slot of the same name. No
// row needs another to have run before it, as each builds its own record and dataset.
class TestCreateBoxAndWhiskersPlotWorkerClass : public QObject
{
    Q_OBJECT

private slots:
    // Run once, before the first test. Qt has to know custom types before a queued signal can
    // carry them, so this must come before any worker is started.
    void initTestCase()
    {
        registerMainWindowMetaTypes();
    }
    void quartilesAndOutliers_data();
    void quartilesAndOutliers();
    void subsetsAreTheCategoriesInChosenOrder();
    void parameterLinesAndProgress();
    void namesFollowTheAlternativeLabel_data();
    void namesFollowTheAlternativeLabel();
    void pointsStandInTheirVariablesSlice_data();
    void pointsStandInTheirVariablesSlice();
    void subsetsWithoutItems_data();
    void subsetsWithoutItems();
    void exportsOneFilePerChart_data();
    void exportsOneFilePerChart();
    void refusedByItsCountsBeforeTheCheck_data();
    void refusedByItsCountsBeforeTheCheck();
};

// With n = 4 the first quartile lies at h = 3 * 0.25 = 0.75, between the values 1 and 2, which
// gives 1.75; the third lies at h = 2.25 and gives 3.25. The expected numbers are exact in binary,
// so the vectors can be compared without a tolerance.
void TestCreateBoxAndWhiskersPlotWorkerClass::quartilesAndOutliers_data()
{
    const double nan = std::nan("");
    QTest::addColumn<QVector<double>>("values");
    // lower whisker, Q1, median, Q3, upper whisker: linear percentiles h = (n - 1) p by hand.
    QTest::addColumn<QVector<double>>("box");
    // The two marked groups exclude each other: beyond 3 IQR from the quartiles a value is an
    // outlier, between 1.5 and 3 IQR a suspected one.
    QTest::addColumn<QVector<double>>("outliers");
    QTest::addColumn<QVector<double>>("suspected");
    QTest::newRow("1 2 3 4") << QVector<double> { 1, 2, 3, 4 }
                             << QVector<double> { 1, 1.75, 2.5, 3.25, 4 } << QVector<double>()
                             << QVector<double>();
    // The quartiles are 2 and 4, so IQR = 2 and the outer fence stands at 4 + 3 * 2 = 10. The
    // upper whisker still reaches 100: whiskers run to the extremes and are not cut at the fences.
    QTest::newRow("100 beyond 3 IQR")
        << QVector<double> { 1, 2, 3, 4, 100 } << QVector<double> { 1, 2, 3, 4, 100 }
        << QVector<double> { 100 } << QVector<double>();
    // Same quartiles, but 9 lies between the inner fence 4 + 1.5 * 2 = 7 and the outer one at 10.
    QTest::newRow("9 beyond 1.5 IQR")
        << QVector<double> { 1, 2, 3, 4, 9 } << QVector<double> { 1, 2, 3, 4, 9 }
        << QVector<double>() << QVector<double> { 9 };
    // With a single value the IQR is 0 and both fences fall on the value itself; it is not marked,
    // because a point must lie beyond a fence.
    QTest::newRow("one value") << QVector<double> { 7 } << QVector<double> { 7, 7, 7, 7, 7 }
                               << QVector<double>() << QVector<double>();
    // The NaN must go before the values are counted: the box equals that of 1 2 3 4 with n = 4,
    // not one computed with n = 5.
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
    // One variable and no group labels, so the whole row of values ends up in one box.
    p.baseDataset = makeSubsetDataset({ values }, {});
    p.variableIdentifiersAndIndexes = pick("v", 1);
    p.itemIdentifiersAndIndexes = pick("i", values.size());
    p.plotMode = QStringLiteral("Each variable in seperate plot");
    // The worker gets the address of the local record, so p has to live until the run is over. The
    // test does not delete the worker it creates.
    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    QVERIFY(r.finished);
    QCOMPARE(r.resultItems.value(0)->name(), QStringLiteral("box and whiskers plot - v1"));
    QChart *chart = chartOf(r, 0);
    QVERIFY(chart);
    // The box series is expected ahead of the scatter series that hold the marked points.
    auto *series = qobject_cast<QBoxPlotSeries *>(chart->series().first());
    QVERIFY(series);
    QCOMPARE(series->name(), QStringLiteral("v1- box and whiskers"));
    QCOMPARE(series->count(), 1);
    QBoxSet *set = series->boxSets().first();
    // Without a subsets label the one box carries an empty name.
    QCOMPARE(set->label(), QString());
    // Collected in the order of the "box" column, from the lower whisker up to the upper one.
    const QVector<double> drawn { set->at(QBoxSet::LowerExtreme), set->at(QBoxSet::LowerQuartile),
        set->at(QBoxSet::Median), set->at(QBoxSet::UpperQuartile), set->at(QBoxSet::UpperExtreme) };
    QCOMPARE(drawn, box);
    QCOMPARE(pointsOf(chart, "outliers"), outliers);
    QCOMPARE(pointsOf(chart, "suspected outliers"), suspected);
}

// Two variables over six items in groups A, B, A, B, none, A. The identifiers are given as B, A,
// against the order of their appearance in the data, so a worker that used the data order would
// swap the boxes.
void TestCreateBoxAndWhiskersPlotWorkerClass::subsetsAreTheCategoriesInChosenOrder()
{
    Parameters p;
    // The fifth item has an empty group and belongs to neither chosen subset, so its values 5 and
    // 2 must enter no box.
    p.baseDataset = makeSubsetDataset(
        { { 1, 2, 3, 4, 5, 6 }, { 6, 5, 4, 3, 2, 1 } }, { "A", "B", "A", "B", "", "A" });
    p.variableIdentifiersAndIndexes = pick("v", 2);
    p.itemIdentifiersAndIndexes = pick("i", 6);
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "B", "A" };
    p.plotMode = QStringLiteral("All variables in single plot");
    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    QVERIFY(r.finished);
    // The part before the bar is the type of the log line. The identifiers are listed in the
    // chosen order, each in quotes.
    QVERIFY(r.lines.contains("3|subset identifiers: \"B\", \"A\""));
    QCOMPARE(r.resultItems.value(0)->name(), QStringLiteral("box and whiskers plot"));
    QChart *chart = chartOf(r, 0);
    // A shared chart has no title, as it does not stand for a single variable.
    QCOMPARE(chart->title(), QString());
    auto *v1 = qobject_cast<QBoxPlotSeries *>(chart->series().at(0));
    QVERIFY(v1);
    QCOMPARE(v1->boxSets().at(0)->label(), QStringLiteral("B"));
    QCOMPARE(v1->boxSets().at(1)->label(), QStringLiteral("A"));
    // v1 of B: 2, 4 (median 3); of A: 1, 3, 6 (median 3); v2 of B: 5, 3 (median 4).
    QCOMPARE(v1->boxSets().at(0)->at(QBoxSet::Median), 3.0);
    // A holds items 1, 3 and 6, whose values in v1 are 1, 3 and 6.
    QCOMPARE(v1->boxSets().at(1)->at(QBoxSet::UpperExtreme), 6.0);
    // The second series is again a box series: all variables come before the marked points, in the
    // order selected.
    auto *v2 = qobject_cast<QBoxPlotSeries *>(chart->series().at(1));
    QVERIFY(v2);
    QCOMPARE(v2->boxSets().at(0)->at(QBoxSet::Median), 4.0);
}

// Checks the complete log, the progress and the file names of one exporting run, so a new or
// reordered parameter line in the worker has to be entered here as well.
void TestCreateBoxAndWhiskersPlotWorkerClass::parameterLinesAndProgress()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Parameters p = fixtureParameters();
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "B", "A" };
    p.annotationLabelDefiningAlternativeVariableIdentifier = "name";
    exportTo(p, directory.path());
    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    QVERIFY(r.finished);
    // Compared as a whole list: order, wording and quoting all count. The subsets label is quoted,
    // the alternative label is not.
    QCOMPARE(r.lines,
        QStringList({ "3|dataset: \"subset data\"", "3|orientation: row",
            "3|number of variables selected: 3", "3|number of items selected: 20",
            "3|annotation label defining subsets: \"group\"", "3|subset identifiers: \"B\", \"A\"",
            "3|annotation label defining alternative variable label: name",
            "3|plot mode: Each variable in seperate plot", "3|width of plot: 80",
            "3|height of plot: 60", "3|dpi of plot: 100",
            "3|export type of plot: Portable Network Graphics (*.png)",
            "3|export directory: \"" + directory.path() + "\"" }));
    QCOMPARE(r.events.first(), QStringLiteral("started create box and whiskers plots"));
    // An exporting run must announce neither a result nor an item.
    QVERIFY(r.events.filter(QRegularExpression("^(result|item) ")).isEmpty());
    // Two phases follow one another under the same number 0. The first has the range 0 to 0, as it
    // reports no steps; the second counts to 3, one step for each variable.
    QCOMPARE(r.progress,
        QStringList(
            { "start 0 Collecting data 0 0", "stop 0", "start 0 Creating box and whisker plots 0 3",
                "update 0 1", "update 0 2", "update 0 3", "stop 0" }));
    QStringList files = QDir(directory.path()).entryList(QDir::Files);
    files.sort();
    // v3 has no name, so its file name ends right after the underscore. It sorts first because the
    // dot comes before the letters.
    QCOMPARE(files,
        QStringList({ "boxAndWhiskersPlot_.png", "boxAndWhiskersPlot_first.png",
            "boxAndWhiskersPlot_second.png" }));
}

// The lists hold one entry per chart for items and titles, and the series names of all charts in
// one run. The mode decides the number of charts, the alternative label just the names in them.
void TestCreateBoxAndWhiskersPlotWorkerClass::namesFollowTheAlternativeLabel_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("alternative");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("series");
    QTest::addColumn<bool>("legend");
    // One chart for three variables: the title stays empty and the legend is shown, since it is
    // what tells the variables apart.
    QTest::newRow("single chart") << single << "" << QStringList { "box and whiskers plot" }
                                  << QStringList { "" }
                                  << QStringList { "v1- box and whiskers", "v2- box and whiskers",
                                         "v3- box and whiskers" }
                                  << true;
    // v3 has no name under this label. The empty text is used as it is, without falling back to
    // "v3", which leaves a series name that starts with the hyphen.
    QTest::newRow("single chart, alternative label")
        << single << "name" << QStringList { "box and whiskers plot" } << QStringList { "" }
        << QStringList { "first- box and whiskers", "second- box and whiskers",
               "- box and whiskers" }
        << true;
    // With one variable per chart the title takes over the naming, so the legend is hidden.
    QTest::newRow("per variable, alternative label")
        << perVariable << "name"
        << QStringList { "box and whiskers plot - first", "box and whiskers plot - second",
               "box and whiskers plot - " }
        << QStringList { "first", "second", "" }
        << QStringList { "first- box and whiskers", "second- box and whiskers",
               "- box and whiskers" }
        << false;
    // Differs from the single chart text just in its first letter, and that is enough: the
    // comparison is case sensitive and other text means one chart per variable.
    QTest::newRow("other plot mode text")
        << "all variables in single plot"
        << ""
        << QStringList { "box and whiskers plot - v1", "box and whiskers plot - v2",
               "box and whiskers plot - v3" }
        << QStringList { "v1", "v2", "v3" }
        << QStringList { "v1- box and whiskers", "v2- box and whiskers", "v3- box and whiskers" }
        << false;
}

void TestCreateBoxAndWhiskersPlotWorkerClass::namesFollowTheAlternativeLabel()
{
    QFETCH(QString, mode);
    QFETCH(QString, alternative);
    QFETCH(QStringList, items);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, series);
    QFETCH(bool, legend);
    Parameters p = fixtureParameters();
    p.plotMode = mode;
    p.annotationLabelDefiningAlternativeVariableIdentifier = alternative;
    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    QVERIFY(r.finished);
    // The start event comes first, so the result stands at index 1, ahead of the items that belong
    // to it.
    QCOMPARE(r.events.at(1), QStringLiteral("result Box and whiskers plots"));
    QCOMPARE(itemNames(r), items);
    // Gathered over all charts before comparing, so that a wrong name, a wrong order and a wrong
    // number of charts all show in one list.
    QStringList drawnTitles;
    QStringList drawnSeries;
    for (int item = 0; item < r.resultItems.size(); ++item) {
        QChart *chart = chartOf(r, item);
        QVERIFY(chart);
        drawnTitles.append(chart->title());
        for (QBoxPlotSeries *boxes : boxSeriesOf(chart))
            drawnSeries.append(boxes->name());
        // Visible in the shared chart, hidden in a chart of one variable.
        QCOMPARE(chart->legend()->isVisible(), legend);
        // Without a subsets label, one unnamed category holds every item.
        QCOMPARE(categoriesOf(chart), QStringList { QString() });
    }
    QCOMPARE(drawnTitles, titles);
    QCOMPARE(drawnSeries, series);
}

// A category is one unit wide and centred on its index j. The n variables split that unit into
// equal slices, and a marked point belongs in the middle of its variable's slice, over the
// matching box.
void TestCreateBoxAndWhiskersPlotWorkerClass::pointsStandInTheirVariablesSlice_data()
{
    QTest::addColumn<int>("variables");
    QTest::addColumn<QVector<double>>("xs");
    // One outlier per variable i and subset j, at x = j + (i + 0.5) / n - 0.5 by hand; listed
    // by variable, then subset.
    QTest::newRow("one variable") << 1 << QVector<double> { 0, 1 };
    // For n = 2 the first variable sits at 0.5 / 2 - 0.5 = -0.25 from the centre and the second at
    // 1.5 / 2 - 0.5 = 0.25; in the second subset both move right by 1.
    QTest::newRow("two variables") << 2 << QVector<double> { -0.25, 0.75, 0.25, 1.25 };
    // The slices are thirds, so the middle variable falls on the category centre: 1.5 / 3 - 0.5 =
    // 0.
    QTest::newRow("three variables")
        << 3 << QVector<double> { -1.0 / 3, 2.0 / 3, 0, 1, 1.0 / 3, 4.0 / 3 };
}

void TestCreateBoxAndWhiskersPlotWorkerClass::pointsStandInTheirVariablesSlice()
{
    QFETCH(int, variables);
    QFETCH(QVector<double>, xs);
    // In both subsets of every variable 1, 2, 3, 4, 100: 100 lies beyond 4 + 3 * 2.
    const QVector<double> values { 1, 2, 3, 4, 100, 1, 2, 3, 4, 100 };
    Parameters p;
    // All variables share the same values, so the points differ in x alone and a point in the
    // wrong slice cannot be excused by its height.
    p.baseDataset = makeSubsetDataset(QVector<QVector<double>>(variables, values),
        { "A", "A", "A", "A", "A", "B", "B", "B", "B", "B" });
    p.variableIdentifiersAndIndexes = pick("v", variables);
    p.itemIdentifiersAndIndexes = pick("i", values.size());
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "A", "B" };
    p.plotMode = single;
    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    QVERIFY(r.finished);
    QChart *chart = chartOf(r, 0);
    QVERIFY(chart);
    QCOMPARE(categoriesOf(chart), QStringList({ "A", "B" }));
    const QList<QPointF> points = markedPoints(chart, "outliers");
    // Checked before the loop, which indexes both lists.
    QCOMPARE(points.size(), xs.size());
    for (int k = 0; k < xs.size(); ++k) {
        // QCOMPARE allows doubles a relative difference, which suits the thirds but leaves no room
        // at an expected 0: that position has to come out exactly.
        QCOMPARE(points.at(k).x(), xs.at(k));
        QCOMPARE(points.at(k).y(), 100.0);
    }
    // A value past the outer fence is also past the inner one; it must not be marked a second time
    // as suspected.
    QVERIFY(markedPoints(chart, "suspected outliers").isEmpty());
}

// Covers three ways to have nothing to draw: a chosen subset that no selected item belongs to, a
// label without chosen subsets, and no items at all. The item numbers are indexes counted from 0.
void TestCreateBoxAndWhiskersPlotWorkerClass::subsetsWithoutItems_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("line");
    // Items 0, 3 and 6 all lie in A.
    QTest::newRow("chosen subset without selected item")
        << "group" << QStringList { "B", "A" } << QList<int> { 0, 3, 6 } << QStringList { "A" }
        << "3|subset identifiers: \"B\", \"A\"";
    // With a label set but no subset chosen there is no category at all; the worker does not fall
    // back to one box over all items.
    QTest::newRow("subsets label, none chosen")
        << "group" << QStringList() << QList<int> { 0, 1, 2, 3 } << QStringList()
        << "3|subset identifiers: ";
    // Without a label the one unnamed category remains even though no item fills it.
    QTest::newRow("no item, no subsets label")
        << "" << QStringList() << QList<int>() << QStringList { "" }
        << "3|number of items selected: 0";
}

void TestCreateBoxAndWhiskersPlotWorkerClass::subsetsWithoutItems()
{
    QFETCH(QString, label);
    QFETCH(QStringList, chosen);
    QFETCH(QList<int>, items);
    QFETCH(QStringList, categories);
    QFETCH(QString, line);
    Parameters p = fixtureParameters();
    p.variableIdentifiersAndIndexes = pick("v", 1);
    // The names are rebuilt from the indexes so that the pair stays consistent: index 3 becomes
    // "i4".
    p.itemIdentifiersAndIndexes.first.clear();
    for (int item : items)
        p.itemIdentifiersAndIndexes.first.append(QStringLiteral("i%1").arg(item + 1));
    p.itemIdentifiersAndIndexes.second = items;
    p.annotationLabelDefiningSubsets = label;
    p.subsetIdentifiers = chosen;
    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    QVERIFY(r.finished);
    // On failure the whole log is printed, as the missing line alone would say little.
    QVERIFY2(r.lines.contains(line), qPrintable(r.lines.join('\n')));
    // Empty subsets are a normal case: the run must log no line of type 1 or 2.
    QVERIFY(r.lines.filter(QRegularExpression("^[12]\\|")).isEmpty());
    QChart *chart = chartOf(r, 0);
    QVERIFY(chart);
    QCOMPARE(categoriesOf(chart), categories);
    const QList<QBoxPlotSeries *> series = boxSeriesOf(chart);
    // The variable keeps its series even when there is no box to put into it.
    QCOMPARE(series.size(), 1);
    QStringList boxes;
    for (QBoxSet *set : series.first()->boxSets()) {
        // The labels are collected to be compared with the axis below: boxes and categories must
        // agree in number and order, since a box is placed by its position.
        boxes.append(set->label());
        // A subset of no value keeps its place but draws no box.
        if (items.isEmpty()) {
            // An empty box is made invisible through its pen and brush instead of being left out,
            // which would shift later boxes to the wrong category.
            QCOMPARE(set->pen().style(), Qt::NoPen);
            QCOMPARE(set->brush().style(), Qt::NoBrush);
        }
    }
    QCOMPARE(boxes, categories);
    QVERIFY(markedPoints(chart, "outliers").isEmpty());
    QVERIFY(markedPoints(chart, "suspected outliers").isEmpty());
    // Actually paints the chart, so that drawing a series without values is exercised as well.
    // More than one pixel value means that the picture is not blank.
    QVERIFY(distinctPixelValues(render(chart, QSize(400, 300))) > 1);
}

// The names column sets how many of the three variables get a name under the alternative label;
// the files are listed in sorted order.
void TestCreateBoxAndWhiskersPlotWorkerClass::exportsOneFilePerChart_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("alternative");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("warnings");
    QTest::newRow("single chart") << single << "" << QStringList { "first", "second" }
                                  << QStringList { "boxAndWhiskesPlot.png" } << 0;
    QTest::newRow("per variable") << perVariable << "" << QStringList { "first", "second" }
                                  << QStringList { "boxAndWhiskersPlot_v1.png",
                                         "boxAndWhiskersPlot_v2.png", "boxAndWhiskersPlot_v3.png" }
                                  << 0;
    // v2 and v3 have no name: the second of them does not overwrite the first.
    QTest::newRow("per variable, two without name")
        << perVariable << "name" << QStringList { "first" }
        << QStringList { "boxAndWhiskersPlot_ (2).png", "boxAndWhiskersPlot_.png",
               "boxAndWhiskersPlot_first.png" }
        << 1;
}

void TestCreateBoxAndWhiskersPlotWorkerClass::exportsOneFilePerChart()
{
    QFETCH(QString, mode);
    QFETCH(QString, alternative);
    QFETCH(QStringList, names);
    QFETCH(QStringList, files);
    QFETCH(int, warnings);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // The subsets are set in all rows, so the file names are shown to depend on the mode and the
    // variable, not on the subsets.
    Parameters p = fixtureParameters(names);
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "A", "B" };
    p.annotationLabelDefiningAlternativeVariableIdentifier = alternative;
    p.plotMode = mode;
    exportTo(p, directory.path());
    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    QVERIFY(r.finished);
    // Export replaces the result: neither a result nor an item may come back beside the files.
    QVERIFY(r.results.isEmpty());
    QVERIFY(r.resultItems.isEmpty());
    QVERIFY(r.lines.filter(QRegularExpression("^2\\|")).isEmpty());
    // Lines of type 1 are the warnings; one is expected where a file had to be given a different
    // name.
    const QStringList warned = r.lines.filter(QRegularExpression("^1\\|"));
    QCOMPARE(warned.size(), warnings);
    if (warnings > 0)
        QVERIFY(warned.first().contains("boxAndWhiskersPlot_ (2).png"));
    QStringList written = QDir(directory.path()).entryList(QDir::Files);
    // A space sorts before a dot, so the numbered file " (2).png" comes ahead of the plain ".png"
    // one.
    written.sort();
    QCOMPARE(written, files);
    for (const QString &file : files) {
        // Reading the file back proves that it is a valid image; a file that cannot be decoded
        // gives a null image.
        const QImage image(directory.filePath(file));
        QVERIFY2(!image.isNull(), qPrintable(file));
        // 80 and 60 mm at 100 dpi: 80 / 25.4 * 100 = 314.96 and 60 / 25.4 * 100 = 236.22 px.
        QCOMPARE(image.size(), QSize(315, 236));
        // A picture of the right size could still be blank, so at least two different pixel values
        // are required.
        QVERIFY(distinctPixelValues(image) > 1);
    }
}

// A refusal names the plot and what it would have cost, so each row pairs the plot names with
// their costs in the same order.
void TestCreateBoxAndWhiskersPlotWorkerClass::refusedByItsCountsBeforeTheCheck_data()
{
    QTest::addColumn<QString>("plotMode");
    QTest::addColumn<QStringList>("plots");
    QTest::addColumn<QStringList>("costs");
    // v1 = 1 2 3 4 100: 100 past 3 IQR; v2 = 1 2 3 4 9: 9 past 1.5 IQR; v3 = 1 2 3 4 5: none
    // (quartiles 2 and 4, inner fences -1 and 7).
    QTest::newRow("single plot") << single << QStringList { "box and whiskers plot" }
                                 << QStringList {
                                        "2 points in 2 series, markers of 5 px, 3 boxes"
                                    };
    // The points follow the chart: v1 has its 100, v2 its 9, v3 none. Both scatter series are
    // counted even for v3, where they are empty.
    QTest::newRow("per variable") << perVariable
                                  << QStringList { "box and whiskers plot - v1",
                                         "box and whiskers plot - v2",
                                         "box and whiskers plot - v3" }
                                  << QStringList { "1 point in 2 series, markers of 5 px, 1 box",
                                         "1 point in 2 series, markers of 5 px, 1 box",
                                         "0 points in 2 series, markers of 5 px, 1 box" };
}

// With the check's limit far below what any chart takes, each chart is refused by what its data
// make it draw, counted before it is built: no chart comes back and the probe never runs (a
// probe that is not there would give a line of its own).
void TestCreateBoxAndWhiskersPlotWorkerClass::refusedByItsCountsBeforeTheCheck()
{
    QFETCH(QString, plotMode);
    QFETCH(QStringList, plots);
    QFETCH(QStringList, costs);
    // Has to be alive during the run, since the lowered limit is tied to this object's scope;
    // created as a bare temporary it would be gone before the worker starts.
    const CountsOnlyScope countsOnly;
    Parameters p;
    p.baseDataset
        = makeSubsetDataset({ { 1, 2, 3, 4, 100 }, { 1, 2, 3, 4, 9 }, { 1, 2, 3, 4, 5 } }, {});
    p.variableIdentifiersAndIndexes = pick("v", 3);
    p.itemIdentifiersAndIndexes = pick("i", 5);
    p.plotMode = plotMode;

    const PlotRun r = runPlotWorker(new CreateBoxAndWhiskersPlotWorkerClass(nullptr, &p));
    // Refusing all charts is not a failed run: the worker must still report that it finished.
    QVERIFY(r.finished);
    QCOMPARE(r.resultItems.size(), 0);
    // One error per refused chart, in the order of the variables. A refusal must not stop the
    // charts that come after it, or the number would fall short in the row with three plots.
    const QStringList errors = r.linesOfType(LogListModel::Error);
    QCOMPARE(errors.size(), plots.size());
    // The last argument is false for the shared chart and true where the plots belong to single
    // variables.
    for (int i = 0; i < plots.size(); ++i)
        QVERIFY2(isCountsRefusal(errors.at(i), plots.at(i), costs.at(i), plotMode != single),
            qPrintable(errors.at(i)));
}

// Charts and pixmaps need a GUI application, which this macro creates before it runs the tests.
QTEST_MAIN(TestCreateBoxAndWhiskersPlotWorkerClass)
#include "tst_createboxandwhiskersplotworkerclass.moc"
