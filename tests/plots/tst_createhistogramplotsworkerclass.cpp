/*
 * Runs the histogram worker on small datasets and checks the charts, log lines, progress and
 * exported picture it yields. Each test fills a parameter record, hands it to run() and reads the
 * returned PlotRun through helpers that dig out charts, bar series, bar heights and axes. Expected
 * bars are worked out by hand from bin edges spread evenly between the smallest and largest value.
 * Tests with several cases take their rows from the function of the same name ending in _data. The
 * record must be complete before run(), and the PlotRun must be kept while its charts are looked
 * at.
 */
#include "countsrefusal.h"
#include "createhistogramplotsworkerclass.h"
#include "mainwindowmetatypes.h"
#include "plotcheck.h"
#include "plotfixture.h"
#include "plotresultitem.h"
#include "plotworkerrun.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cmath>

using namespace QtCharts;
using Parameters = CreateHistogramPlotsWorkerClass::Parameters;

namespace {

// These texts are values, not just captions: the tests select the plot mode by them and the log
// repeats the chosen one, so the spelling "seperate" has to match wherever it is used.
const QString single = QStringLiteral("All variables in single plot");
const QString perVariable = QStringLiteral("Each variable in seperate plot");

QList<int> range(int count)
{
    QList<int> indexes;
    for (int i = 0; i < count; ++i)
        indexes.append(i);
    return indexes;
}

// Identifiers count from 1 and indexes from 0, so pick("v", { 0, 2 }) gives "v1", "v3" beside 0,
// 2. The two lists belong together by position and have equal length.
QPair<QStringList, QList<int>> pick(const QString &prefix, const QList<int> &indexes)
{
    QStringList identifiers;
    for (int index : indexes)
        identifiers.append(prefix + QString::number(index + 1));
    return { identifiers, indexes };
}

// The grouped dataset: v1 named "first", v2 "second", v3 without name.
Parameters fixtureParameters()
{
    // numberOfBins is not set here, so each test that starts from this record sets the bins it
    // needs.
    Parameters p;
    p.baseDataset = makeGroupedDataset();
    p.orientation = BaseMatrix::row;
    p.variableIdentifiersAndIndexes = pick("v", range(3));
    p.itemIdentifiersAndIndexes = pick("i", range(20));
    p.plotMode = perVariable;
    p.typeOfPlot = QStringLiteral("Portable Network Graphics (*.png)");
    p.scaleToFrequencies = false;
    return p;
}

// One variable v1 over the given values, no subsets.
Parameters valuesParameters(const QVector<double> &values, int bins, bool frequencies)
{
    Parameters p;
    p.baseDataset = makeSubsetDataset({ values }, {});
    p.variableIdentifiersAndIndexes = pick("v", range(1));
    // One item is selected for each value, so a NaN in the vector still counts as a selected item.
    p.itemIdentifiersAndIndexes = pick("i", range(values.size()));
    p.plotMode = perVariable;
    p.numberOfBins = bins;
    p.scaleToFrequencies = frequencies;
    return p;
}

// The record is taken by value, so a test can alter its own and run again, as the single chart
// test does. The worker gets the address of this copy, which lives until runPlotWorker returns.
PlotRun run(Parameters p)
{
    return runPlotWorker(new CreateHistogramPlotsWorkerClass(nullptr, &p));
}

// An index past the end gives a null item through value(), and an item of another type fails the
// cast; both come back as nullptr. The returned pointer owns nothing, so the PlotRun has to
// outlive its use.
QChart *chartOf(const PlotRun &run, int item)
{
    auto *plot = qobject_cast<PlotResultItem *>(run.resultItems.value(item).data());
    return plot ? plot->chart().data() : nullptr;
}

// Keeps the order in which the chart lists its series, on which the tests rely when they pick a
// subset by position.
QList<QBarSeries *> seriesOf(QChart *chart)
{
    QList<QBarSeries *> list;
    for (QAbstractSeries *series : chart->series())
        if (auto *bars = qobject_cast<QBarSeries *>(series))
            list.append(bars);
    return list;
}

// Gives the heights of the first bar set, bin by bin. No bar set and an empty one both give an
// empty vector, so a size of 0 stands for a series without columns.
QVector<double> barsOf(QBarSeries *series)
{
    QVector<double> values;
    if (series->barSets().isEmpty())
        return values;
    QBarSet *set = series->barSets().first();
    for (int i = 0; i < set->count(); ++i)
        values.append(set->at(i));
    return values;
}

// Yields the first value axis of that orientation and passes over axes of other types; nullptr
// tells the caller there is none.
QValueAxis *axisOf(QChart *chart, Qt::Orientation orientation)
{
    for (QAbstractAxis *axis : chart->axes(orientation))
        if (auto *values = qobject_cast<QValueAxis *>(axis))
            return values;
    return nullptr;
}

QStringList namesOf(QChart *chart)
{
    QStringList names;
    for (QBarSeries *series : seriesOf(chart))
        names.append(series->name());
    return names;
}

QStringList itemNames(const PlotRun &run)
{
    QStringList names;
    for (const auto &item : run.resultItems)
        names.append(item->name());
    return names;
}

} // namespace

// QtTest runs the private slots in the order declared here. A failing QVERIFY or QCOMPARE returns
// from the test at once, so later lines may depend on earlier checks, such as a chart not being
// null.
class TestCreateHistogramPlotsWorkerClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedByItsCountsBeforeTheCheck_data();
    void refusedByItsCountsBeforeTheCheck();

    void parameterLinesAndProgress();
    void automaticNumberOfBins_data();
    void automaticNumberOfBins();
    void automaticBinsCountTheItemsOfTheSubsetsOnce();
    void countsAndFrequencies_data();
    void countsAndFrequencies();
    void subsetsShareTheBinEdges();
    void subsetsWithoutItemsDrawNoSeries_data();
    void subsetsWithoutItemsDrawNoSeries();
    void perVariableChartsAreTitledByTheAlternativeLabel();
    void singleChartHoldsEveryVariableAndSubset();
    void degenerateValues_data();
    void degenerateValues();
};

void TestCreateHistogramPlotsWorkerClass::initTestCase()
{
    // Done once before the tests; Qt needs custom types registered before queued signals can carry
    // them.
    registerMainWindowMetaTypes();
}

// The settings have to appear in the log in a fixed order, with the subsets as chosen, B before A.
// A positive number of bins is logged as entered, without the word auto.
void TestCreateHistogramPlotsWorkerClass::parameterLinesAndProgress()
{
    Parameters p = fixtureParameters();
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "B", "A" };
    p.annotationLabelDefiningAlternativeVariableIdentifier = "name";
    p.scaleToFrequencies = true;
    p.numberOfBins = 7;
    const PlotRun r = run(p);
    QVERIFY(r.finished);
    QCOMPARE(r.lines,
        QStringList({ "3|dataset: \"subset data\"", "3|orientation: row",
            "3|number of variables selected: 3", "3|number of items selected: 20",
            "3|annotation label defining subsets: \"group\"", "3|subset identifiers: \"B\", \"A\"",
            "3|scale to frequencies: true", "3|number of bins: 7",
            "3|annotation label defining alternative variable label: name",
            "3|plot mode: Each variable in seperate plot" }));
    QCOMPARE(r.events.first(), QStringLiteral("started create histogram plots"));
    QCOMPARE(r.events.at(1), QStringLiteral("result Histogram plots"));
    // The second stage spans 0 to 3, matching the three selected variables, and begins after the
    // collecting stage has stopped. Later progress is not compared.
    QCOMPARE(r.progress.mid(0, 3),
        QStringList(
            { "start 0 Collecting data 0 0", "stop 0", "start 0 Creating histogram plots 0 3" }));
    // v3 holds 3 everywhere: a chart without columns.
    QCOMPARE(barsOf(seriesOf(chartOf(r, 0)).first()).size(), 7);
    QCOMPARE(barsOf(seriesOf(chartOf(r, 1)).first()).size(), 7);
    QCOMPARE(barsOf(seriesOf(chartOf(r, 2)).first()).size(), 0);
}

void TestCreateHistogramPlotsWorkerClass::automaticNumberOfBins_data()
{
    QTest::addColumn<int>("entered");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("bins");
    QTest::addColumn<QString>("line");
    // ceil(sqrt(N)) by hand: sqrt(10) = 3.16, sqrt(16) = 4, sqrt(17) = 4.12.
    QTest::newRow("10 items, -1") << -1 << 10 << 4 << "3|number of bins: auto-1";
    // Both 0 and -1 ask for automatic bins, and the log appends the entered number to auto. An
    // exact square must not round up: 16 items give 4 bins, while 17 give 5.
    QTest::newRow("16 items, 0") << 0 << 16 << 4 << "3|number of bins: auto0";
    QTest::newRow("17 items, -1") << -1 << 17 << 5 << "3|number of bins: auto-1";
    // With nothing selected the root is 0, and the run must still end with a chart whose one
    // series has no columns.
    QTest::newRow("no item, 0") << 0 << 0 << 0 << "3|number of bins: auto0";
}

void TestCreateHistogramPlotsWorkerClass::automaticNumberOfBins()
{
    QFETCH(int, entered);
    QFETCH(int, items);
    QFETCH(int, bins);
    QFETCH(QString, line);
    Parameters p = fixtureParameters();
    p.itemIdentifiersAndIndexes = pick("i", range(items));
    // v1 has differing values; the constant v3 would give no columns whatever the number of bins.
    p.variableIdentifiersAndIndexes = pick("v", { 0 });
    p.numberOfBins = entered;
    const PlotRun r = run(p);
    QVERIFY(r.finished);
    QVERIFY(r.lines.contains(line));
    QCOMPARE(r.resultItems.size(), 1);
    QChart *chart = chartOf(r, 0);
    QVERIFY(chart);
    // Without a subsets label: one unnamed series, no legend.
    const QList<QBarSeries *> series = seriesOf(chart);
    QCOMPARE(series.size(), 1);
    QCOMPARE(series.first()->name(), QString());
    QVERIFY(!chart->legend()->isVisible());
    QCOMPARE(barsOf(series.first()).size(), bins);
}

// Other ways of counting would show in the number of bins: all 20 items give 5, the 7 items of one
// subset give 3, and the 14 items counted again for each of three variables, 42, give 7.
void TestCreateHistogramPlotsWorkerClass::automaticBinsCountTheItemsOfTheSubsetsOnce()
{
    // 20 items, of which A and B hold 7 each: ceil(sqrt(14)) = 4, whatever the three variables.
    Parameters p = fixtureParameters();
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "A", "B" };
    p.numberOfBins = -1;
    const PlotRun r = run(p);
    QVERIFY(r.finished);
    QCOMPARE(r.resultItems.size(), 3);
    // The third chart is left out of the loop because v3 is constant and draws no columns.
    for (int item = 0; item < 2; ++item) {
        QCOMPARE(seriesOf(chartOf(r, item)).size(), 2);
        for (QBarSeries *series : seriesOf(chartOf(r, item)))
            QCOMPARE(barsOf(series).size(), 4);
    }
}

void TestCreateHistogramPlotsWorkerClass::countsAndFrequencies_data()
{
    QTest::addColumn<bool>("frequencies");
    QTest::addColumn<QVector<double>>("bars");
    QTest::addColumn<QString>("axisTitle");
    // 0, 1, 1, 1 in two bins of [0, 1]: the maximum belongs to the last one.
    QTest::newRow("counts") << false << QVector<double> { 1, 3 } << "Count";
    // Each count is divided by the number of values: 1 / 4 = 0.25 and 3 / 4 = 0.75.
    QTest::newRow("frequencies") << true << QVector<double> { 0.25, 0.75 } << "Frequency";
}

void TestCreateHistogramPlotsWorkerClass::countsAndFrequencies()
{
    QFETCH(bool, frequencies);
    QFETCH(QVector<double>, bars);
    QFETCH(QString, axisTitle);
    const PlotRun r = run(valuesParameters({ 0, 1, 1, 1 }, 2, frequencies));
    QVERIFY(r.finished);
    QChart *chart = chartOf(r, 0);
    QVERIFY(chart);
    QCOMPARE(barsOf(seriesOf(chart).first()), bars);
    QValueAxis *x = axisOf(chart, Qt::Horizontal);
    QVERIFY(x);
    // The axis ends at the smallest and largest value themselves, with no margin added.
    QCOMPARE(x->min(), 0.0);
    QCOMPARE(x->max(), 1.0);
    QValueAxis *y = axisOf(chart, Qt::Vertical);
    QVERIFY(y);
    QCOMPARE(y->titleText(), axisTitle);
}

// The edges come from the values of both subsets taken together. With edges of its own, A would
// run from 0 to 18 with cuts at 6 and 12, which moves 6 to the second bin and gives 2, 2, 3
// instead of 3, 2, 2.
void TestCreateHistogramPlotsWorkerClass::subsetsShareTheBinEdges()
{
    Parameters p = fixtureParameters();
    p.variableIdentifiersAndIndexes = pick("v", { 0 });
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "B", "A" };
    p.numberOfBins = 3;
    const PlotRun r = run(p);
    QVERIFY(r.finished);
    QChart *chart = chartOf(r, 0);
    QVERIFY(chart);
    QCOMPARE(namesOf(chart), QStringList({ "B", "A" }));
    const QList<QBarSeries *> series = seriesOf(chart);
    // v1 over A and B runs from 0 to 19; edges 0, 6.33, 12.67, 19 by hand.
    // B = 1 4 | 7 10 | 13 16 19, A = 0 3 6 | 9 12 | 15 18.
    QCOMPARE(barsOf(series.at(0)), QVector<double>({ 2, 2, 3 }));
    QCOMPARE(barsOf(series.at(1)), QVector<double>({ 3, 2, 2 }));
    // Both series cover the same bins, so half opacity lets one show through the other.
    QCOMPARE(series.at(0)->opacity(), 0.5);
    QCOMPARE(series.at(1)->opacity(), 0.5);
    QVERIFY(chart->legend()->isVisible());
    QValueAxis *x = axisOf(chart, Qt::Horizontal);
    QCOMPARE(x->min(), 0.0);
    QCOMPARE(x->max(), 19.0);
}

void TestCreateHistogramPlotsWorkerClass::subsetsWithoutItemsDrawNoSeries_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("line");
    // The selected items include 0, 3 and 6 of A and none of B, while item 2 is in neither. B
    // stays in the log line but gets no series.
    QTest::newRow("B without selected item")
        << QStringList { "B", "A" } << QList<int> { 0, 2, 3, 6 } << QStringList { "A" }
        << "3|subset identifiers: \"B\", \"A\"";
    // A subsets label with no subset chosen admits no item, unlike an absent label, where one
    // unnamed series takes all selected items.
    QTest::newRow("none chosen") << QStringList() << range(20) << QStringList()
                                 << "3|subset identifiers: ";
}

void TestCreateHistogramPlotsWorkerClass::subsetsWithoutItemsDrawNoSeries()
{
    QFETCH(QStringList, chosen);
    QFETCH(QList<int>, items);
    QFETCH(QStringList, names);
    QFETCH(QString, line);
    Parameters p = fixtureParameters();
    p.variableIdentifiersAndIndexes = pick("v", { 0 });
    p.itemIdentifiersAndIndexes = pick("i", items);
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = chosen;
    p.numberOfBins = -1;
    const PlotRun r = run(p);
    QVERIFY(r.finished);
    QVERIFY(r.lines.contains(line));
    QChart *chart = chartOf(r, 0);
    QVERIFY(chart);
    QCOMPARE(namesOf(chart), names);
    // A holds items 0, 3 and 6: ceil(sqrt(3)) = 2 bins; no item admitted: 0 bins.
    for (QBarSeries *series : seriesOf(chart))
        QCOMPARE(barsOf(series).size(), names.isEmpty() ? 0 : 2);
}

// The name annotation replaces the identifier both in the result item's name and in the chart
// title. Without it the identifier is used, as in "histogram plot - v1" of the refusal rows.
void TestCreateHistogramPlotsWorkerClass::perVariableChartsAreTitledByTheAlternativeLabel()
{
    Parameters p = fixtureParameters();
    p.variableIdentifiersAndIndexes = pick("v", { 0, 1 });
    p.annotationLabelDefiningAlternativeVariableIdentifier = "name";
    p.numberOfBins = 2;
    const PlotRun r = run(p);
    QVERIFY(r.finished);
    QCOMPARE(itemNames(r), QStringList({ "histogram plot - first", "histogram plot - second" }));
    QCOMPARE(chartOf(r, 0)->title(), QStringLiteral("first"));
    // Each chart spans its own variable: v1 0 .. 19, v2 0 .. 38.
    QCOMPARE(axisOf(chartOf(r, 0), Qt::Horizontal)->max(), 19.0);
    QCOMPARE(axisOf(chartOf(r, 1), Qt::Horizontal)->max(), 38.0);
    // v2 holds the even numbers from 0 to 38 and the inner edge is 19, so 0 to 18 makes ten values
    // and 20 to 38 the other ten.
    QCOMPARE(barsOf(seriesOf(chartOf(r, 1)).first()), QVector<double>({ 10, 10 }));
}

// The same record is run twice: first for a result item, then with an export directory, which
// makes the worker write a file. The temporary directory is removed together with its object, so
// that object must stay in scope until the picture has been read.
void TestCreateHistogramPlotsWorkerClass::singleChartHoldsEveryVariableAndSubset()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Parameters p = fixtureParameters();
    p.variableIdentifiersAndIndexes = pick("v", { 0, 1 });
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "A", "B" };
    p.annotationLabelDefiningAlternativeVariableIdentifier = "name";
    p.plotMode = single;
    p.numberOfBins = 2;

    const PlotRun items = run(p);
    QVERIFY(items.finished);
    QCOMPARE(itemNames(items), QStringList({ "histogram plot" }));
    QChart *chart = chartOf(items, 0);
    QCOMPARE(chart->title(), QString());
    // Variables form the outer order and subsets the inner one. The series names use the
    // identifiers v1 and v2 even though the name label is set.
    QCOMPARE(namesOf(chart), QStringList({ "v1 - A", "v1 - B", "v2 - A", "v2 - B" }));
    // Shared edges over 0 .. 38 (v2 of B reaches 38): v1's A and B all lie below 19.
    QCOMPARE(axisOf(chart, Qt::Horizontal)->max(), 38.0);
    QCOMPARE(barsOf(seriesOf(chart).at(0)), QVector<double>({ 7, 0 }));
    // v2 of A: 0 6 12 18 | 24 30 36.
    QCOMPARE(barsOf(seriesOf(chart).at(2)), QVector<double>({ 4, 3 }));

    p.exportDirectory = directory.path();
    p.widthOfPlot = 80;
    p.heightOfPlot = 60;
    p.dpiOfPlot = 100;
    const PlotRun files = run(p);
    QVERIFY(files.finished);
    // One chart for both variables gives one file, and its png ending goes with the typeOfPlot set
    // in fixtureParameters.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files), QStringList({ "histogramPlot.png" }));
    const QImage image(directory.filePath("histogramPlot.png"));
    QVERIFY(!image.isNull());
    QSet<QRgb> colours;
    // Sampling every fourth pixel in each direction is enough, as two different colours prove that
    // the picture is not blank.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    QVERIFY(colours.size() > 1);
}

// Equal values, and likewise one value alone, span a range of zero width that cannot be cut into
// bins, so no bars are expected. NaN values must be left out of range and counts alike: 0, 1, 1, 1
// remain and give the bars 1 and 3.
void TestCreateHistogramPlotsWorkerClass::degenerateValues_data()
{
    const double nan = std::nan("");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("maximum");
    QTest::newRow("all equal") << QVector<double> { 3, 3, 3 } << 0.0 << 3.0;
    QTest::newRow("NaN at two items") << QVector<double> { 0, nan, 1, nan, 1, 1 } << 4.0 << 1.0;
    QTest::newRow("one item") << QVector<double> { 5 } << 0.0 << 5.0;
}

void TestCreateHistogramPlotsWorkerClass::degenerateValues()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, total);
    QFETCH(double, maximum);
    const PlotRun r = run(valuesParameters(values, 2, false));
    QVERIFY(r.finished);
    QChart *chart = chartOf(r, 0);
    QVERIFY(chart);
    const QVector<double> bars = barsOf(seriesOf(chart).first());
    // Summing also works for a series without columns, since the sum of no bars is 0.
    double sum = 0.0;
    for (double bar : bars)
        sum += bar;
    QCOMPARE(sum, total);
    if (total > 0.0) {
        QCOMPARE(bars, QVector<double>({ 1, 3 }));
        QCOMPARE(axisOf(chart, Qt::Horizontal)->max(), maximum);
    }
}

// The bars are bins times subsets times variables in the chart: 3 x 2 x 2 = 12 in 4 bar sets for
// the single plot, and 3 x 2 = 6 in 2 bar sets for a chart of one variable. Plots and costs pair
// up by position.
void TestCreateHistogramPlotsWorkerClass::refusedByItsCountsBeforeTheCheck_data()
{
    QTest::addColumn<QString>("plotMode");
    QTest::addColumn<QStringList>("plots");
    QTest::addColumn<QStringList>("costs");
    // A bar set of 3 bins for each of subsets A and B of each variable.
    QTest::newRow("single plot") << single << QStringList { "histogram plot" }
                                 << QStringList { "12 bars in 4 bar sets" };
    QTest::newRow("per variable")
        << perVariable << QStringList { "histogram plot - v1", "histogram plot - v2" }
        << QStringList { "6 bars in 2 bar sets", "6 bars in 2 bar sets" };
}

// With the check's limit far below what any chart takes, each chart is refused by the bars its
// bins and subsets make, counted before it is built: no chart comes back and the probe, which is
// not there, never runs.
void TestCreateHistogramPlotsWorkerClass::refusedByItsCountsBeforeTheCheck()
{
    QFETCH(QString, plotMode);
    QFETCH(QStringList, plots);
    QFETCH(QStringList, costs);
    // No later line uses this object; its lifetime is what counts, so it has to exist before run()
    // is called and until it returns.
    const CountsOnlyScope countsOnly;
    Parameters p = fixtureParameters();
    p.variableIdentifiersAndIndexes = pick("v", { 0, 1 });
    p.annotationLabelDefiningSubsets = "group";
    p.subsetIdentifiers = QStringList { "A", "B" };
    p.plotMode = plotMode;
    p.numberOfBins = 3;

    const PlotRun r = run(p);
    // A refusal does not break off the run: the worker still finishes, and each refused chart
    // leaves one error line.
    QVERIFY(r.finished);
    QCOMPARE(r.resultItems.size(), 0);
    const QStringList errors = r.linesOfType(LogListModel::Error);
    // Compared before the loop, which reads errors, plots and costs at the same position.
    QCOMPARE(errors.size(), plots.size());
    for (int i = 0; i < plots.size(); ++i)
        QVERIFY2(isCountsRefusal(errors.at(i), plots.at(i), costs.at(i), plotMode != single),
            qPrintable(errors.at(i)));
}

// Supplies main(). The include after it is needed because the Q_OBJECT class is declared in a
// source file, so its generated code has to be compiled here.
QTEST_MAIN(TestCreateHistogramPlotsWorkerClass)
#include "tst_createhistogramplotsworkerclass.moc"
