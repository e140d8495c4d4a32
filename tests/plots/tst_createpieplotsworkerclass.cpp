/*
 * Runs the pie plot worker on a small dataset with known numbers and checks the charts, log lines,
 * progress and files it yields. A test takes defaultParameters, changes a few fields and passes
 * the record to run, which returns a PlotRun with all that the worker reported. Without an export
 * directory the charts come back as result items, which chartOf and seriesOf unpack; with one, the
 * tests look at the files written. The meta types have to be registered before the first run,
 * which initTestCase does.
 */
#include "createpieplotsworkerclass.h"
#include "itemlabelsfixture.h"
#include "mainwindowmetatypes.h"
#include "plotresultitem.h"
#include "plotworkerrun.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace QtCharts;
using Parameters = CreatePiePlotsWorkerClass::Parameters;

namespace {

const QString png = QStringLiteral("Portable Network Graphics (*.png)");

// Items geneA .. geneD; v1 = 3.14159265, 1234567, 2, 0.5; v2 = 4, 5, 6, 7. Item label "name":
// geneA "nA", geneC "nC"; "group": geneA "b", geneB "a", geneC "b", geneD none.
QSharedPointer<BaseDataset> makeDataset()
{
    // The gaps supply the empty texts that the tests look for: geneB and geneD have no "name", and
    // geneD has no "group" either.
    return makeItemDataset({ "geneA", "geneB", "geneC", "geneD" },
        { { "v1", { 3.14159265, 1234567, 2, 0.5 } }, { "v2", { 4, 5, 6, 7 } } },
        { { "name", { { "geneA", "nA" }, { "geneC", "nC" } } },
            { "group", { { "geneA", "b" }, { "geneB", "a" }, { "geneC", "b" } } } });
}

// Leaves the three annotation labels and the export directory unset, so a plain run gives one pie
// per variable, titled by identifiers and returned as result items.
Parameters defaultParameters()
{
    Parameters p;
    p.baseDataset = makeDataset();
    p.orientation = BaseMatrix::row;
    // Identifiers and indexes are parallel lists: entry i of the second is the dataset position of
    // entry i of the first.
    p.variableIdentifiersAndIndexes = { { "v1", "v2" }, { 0, 1 } };
    p.itemIdentifiersAndIndexes = { { "geneA", "geneB", "geneC", "geneD" }, { 0, 1, 2, 3 } };
    p.addValueToLabel = true;
    p.typeOfPlot = png;
    return p;
}

// Takes the record by value: the worker gets a pointer to this copy, which lives until
// runPlotWorker has returned, and the caller can go on changing its own record for a further run.
PlotRun run(Parameters p)
{
    return runPlotWorker(new CreatePiePlotsWorkerClass(nullptr, &p));
}

// Gives null when there is no such item or it is not a plot, so callers verify the chart before
// they use it. The pointer is borrowed: keep the PlotRun while using the chart.
QChart *chartOf(const PlotRun &run, int item)
{
    auto *plot = qobject_cast<PlotResultItem *>(run.resultItems.value(item).data());
    return plot ? plot->chart().data() : nullptr;
}

// An index past the last series gives null as well, because value() returns a default there and
// the cast passes null through.
QPieSeries *seriesOf(QChart *chart, int index)
{
    return chart ? qobject_cast<QPieSeries *>(chart->series().value(index)) : nullptr;
}

// Needs a series that is not null. The labels come in slice order, which lets the tests check the
// order of items too.
QStringList labelsOf(QPieSeries *series)
{
    QStringList labels;
    for (QPieSlice *slice : series->slices())
        labels.append(slice->label());
    return labels;
}

QVector<double> valuesOf(QPieSeries *series)
{
    QVector<double> values;
    for (QPieSlice *slice : series->slices())
        values.append(slice->value());
    return values;
}

QStringList itemNames(const PlotRun &run)
{
    QStringList names;
    for (const auto &item : run.resultItems)
        names.append(item->name());
    return names;
}

} // namespace

class TestCreatePiePlotsWorkerClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sliceTitles_data();
    void sliceTitles();
    void nestedPieGroupsItemsBySubset();
    void emptyTitles();
    void parameterLines();
    void nothingChosen();
    void chartsRender_data();
    void chartsRender();
};

void TestCreatePiePlotsWorkerClass::initTestCase()
{
    // QtTest calls this once before the first test function, so the types are known before any
    // worker starts.
    registerMainWindowMetaTypes();
}

void TestCreatePiePlotsWorkerClass::sliceTitles_data()
{
    QTest::addColumn<bool>("addValue");
    QTest::addColumn<QString>("sliceLabel");
    QTest::addColumn<QStringList>("titles");
    // The value texts are the shortest of six significant digits.
    QTest::newRow("identifiers with values")
        << true << QString()
        << QStringList { "geneA (3.14159)", "geneB (1.23457e+06)", "geneC (2)", "geneD (0.5)" };
    QTest::newRow("identifiers") << false << QString()
                                 << QStringList { "geneA", "geneB", "geneC", "geneD" };
    // An item without a value under the chosen label gets an empty title, not its identifier. The
    // value is still appended with its leading blank, so geneB becomes " (1.23457e+06)".
    QTest::newRow("alternative label with values")
        << true << "name" << QStringList { "nA (3.14159)", " (1.23457e+06)", "nC (2)", " (0.5)" };
    QTest::newRow("alternative label") << false << "name" << QStringList { "nA", "", "nC", "" };
}

void TestCreatePiePlotsWorkerClass::sliceTitles()
{
    QFETCH(bool, addValue);
    QFETCH(QString, sliceLabel);
    QFETCH(QStringList, titles);
    Parameters p = defaultParameters();
    p.addValueToLabel = addValue;
    p.annotationLabelDefiningAlternativeItemIdentifier = sliceLabel;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(itemNames(result), QStringList({ "pie chart - v1", "pie chart - v2" }));
    QChart *chart = chartOf(result, 0);
    QVERIFY(chart);
    QCOMPARE(chart->title(), QStringLiteral("v1"));
    QCOMPARE(chart->series().size(), 1);
    QCOMPARE(labelsOf(seriesOf(chart, 0)), titles);
    // The slices keep the full values; only the title text is rounded, so 3.14159265 stays here
    // while the label reads 3.14159.
    QCOMPARE(valuesOf(seriesOf(chart, 0)), QVector<double>({ 3.14159265, 1234567, 2, 0.5 }));
}

void TestCreatePiePlotsWorkerClass::nestedPieGroupsItemsBySubset()
{
    Parameters p = defaultParameters();
    // With values off the slice labels are bare identifiers, and the rings can be compared by
    // membership alone.
    p.addValueToLabel = false;
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QChart *chart = chartOf(result, 0);
    QVERIFY(chart);
    // The inner pie, then one ring per subset in order of first appearance: b, a, the empty one.
    QCOMPARE(chart->series().size(), 4);
    QPieSeries *inner = seriesOf(chart, 0);
    QCOMPARE(inner->name(), QStringLiteral("Inner pie (subgroups)"));
    QCOMPARE(labelsOf(inner), QStringList({ "b", "a", "" }));
    // b sums geneA and geneC: 3.14159265 + 2.
    QCOMPARE(valuesOf(inner), QVector<double>({ 5.14159265, 1234567, 0.5 }));
    // Ring i + 1 belongs to inner slice i. Within a ring the items keep their selection order, so
    // b holds geneA and then geneC.
    QCOMPARE(labelsOf(seriesOf(chart, 1)), QStringList({ "geneA", "geneC" }));
    QCOMPARE(labelsOf(seriesOf(chart, 2)), QStringList({ "geneB" }));
    QCOMPARE(labelsOf(seriesOf(chart, 3)), QStringList({ "geneD" }));
    // v2: 4 + 6 for b.
    QCOMPARE(valuesOf(seriesOf(chartOf(result, 1), 0)), QVector<double>({ 10, 5, 7 }));
}

void TestCreatePiePlotsWorkerClass::emptyTitles()
{
    // Neither variable has a value under the variable label "name".
    QTemporaryDir directory;
    Parameters p = defaultParameters();
    // "name" is a label of the items, not of the variables v1 and v2, so the lookup finds nothing
    // and the title stays empty instead of falling back to the identifier.
    p.annotationLabelDefiningAlternativeVariableIdentifier = QStringLiteral("name");
    const PlotRun items = run(p);
    QVERIFY(items.finished);
    QCOMPARE(itemNames(items), QStringList({ "pie chart - ", "pie chart - " }));
    QCOMPARE(chartOf(items, 0)->title(), QString());

    // Setting a directory turns the next run into an export of the same two pies. Both have an
    // empty title and so ask for the same file name.
    p.exportDirectory = directory.path();
    p.widthOfPlot = 20;
    p.heightOfPlot = 20;
    p.dpiOfPlot = 96;
    const PlotRun files = run(p);
    QVERIFY(files.finished);
    // The second pie does not overwrite the first.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name),
        QStringList({ "pieChart_ (2).png", "pieChart_.png" }));
    // Two pies share one name, so one of them is renamed with " (2)", and that is logged as a
    // single warning, not as an error.
    QCOMPARE(files.linesOfType(LogListModel::Warning).size(), 1);
    QCOMPARE(files.linesOfType(LogListModel::Error), QStringList());
}

void TestCreatePiePlotsWorkerClass::parameterLines()
{
    Parameters p = defaultParameters();
    p.annotationLabelDefiningAlternativeVariableIdentifier = QStringLiteral("name");
    p.annotationLabelDefiningAlternativeItemIdentifier = QStringLiteral("name");
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.title, QStringLiteral("create pie plots"));
    // The comparison is exact in wording, order and quoting: the subsets label stands in quotes
    // while the two title labels do not.
    QCOMPARE(result.linesOfType(LogListModel::Parameter),
        QStringList({ "dataset: \"item data\"", "orientation: row",
            "number of variables selected: 2", "number of items selected: 4",
            "annotation label defining subsets: \"group\"",
            "annotation label defining pie title: name",
            "annotation label defining pie slice title: name", "append value to label: Enabled" }));
    // The range runs from 0 to the number of variables, with one update after each plot: two
    // variables give 0 to 2.
    QCOMPARE(result.progress,
        QStringList({ "start 0 Creating plots 0 2", "update 0 1", "update 0 2", "stop 0" }));

    // Starts again from the defaults, so that the labels set above do not carry over into this
    // run.
    p = defaultParameters();
    p.addValueToLabel = false;
    QCOMPARE(run(p).linesOfType(LogListModel::Parameter).last(),
        QStringLiteral("append value to label: Disabled"));
}

void TestCreatePiePlotsWorkerClass::nothingChosen()
{
    Parameters p = defaultParameters();
    // Empties identifiers and indexes together. The run still finishes and leaves its named
    // result, but that result holds no plot.
    p.variableIdentifiersAndIndexes = {};
    const PlotRun noVariable = run(p);
    QVERIFY(noVariable.finished);
    QCOMPARE(noVariable.results.size(), 1);
    QCOMPARE(noVariable.results.first()->name(), QStringLiteral("Pie plots"));
    QVERIFY(noVariable.resultItems.isEmpty());

    p = defaultParameters();
    p.itemIdentifiersAndIndexes = {};
    const PlotRun noItem = run(p);
    QVERIFY(noItem.finished);
    // Plots follow the variables, not the items: two variables give two charts even with no item,
    // each with a series of no slices.
    QCOMPARE(noItem.resultItems.size(), 2);
    QCOMPARE(seriesOf(chartOf(noItem, 1), 0)->count(), 0);
}

void TestCreatePiePlotsWorkerClass::chartsRender_data()
{
    // "firstValue" goes to item 0 and "otherValues" to the rest, so a row can place a single odd
    // value among normal ones.
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("subsets");
    QTest::addColumn<double>("firstValue");
    QTest::addColumn<double>("otherValues");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each item gets a group of its own, so 30 items make 30 rings around the inner pie.
    QTest::newRow("30 subsets") << 30 << true << 1.0 << 2.0;
    // More slices than a plot file may hold: an export is drawn all the same.
    QTest::newRow("1500 items") << 1500 << false << 1.0 << 2.0;
    QTest::newRow("a NaN value") << 3 << false << nan << 2.0;
    QTest::newRow("a NaN value in a subset") << 3 << true << nan << 2.0;
    // The slices sum to 0 here, so no slice has a share that could be derived from that sum.
    QTest::newRow("all values 0") << 3 << true << 0.0 << 0.0;
}

void TestCreatePiePlotsWorkerClass::chartsRender()
{
    QFETCH(int, items);
    QFETCH(bool, subsets);
    QFETCH(double, firstValue);
    QFETCH(double, otherValues);
    QStringList identifiers;
    QList<int> indexes;
    QVector<double> values;
    ItemLabel group { QStringLiteral("group"), {} };
    for (int j = 0; j < items; ++j) {
        identifiers.append(QStringLiteral("i%1").arg(j));
        indexes.append(j);
        values.append(j == 0 ? firstValue : otherValues);
        // Reads the identifier appended at the top of this pass, so item 0 gives the pair i0, g0
        // and item 1 gives i1, g1.
        group.values.append({ identifiers.last(), QStringLiteral("g%1").arg(j) });
    }
    QTemporaryDir directory;
    Parameters p = defaultParameters();
    p.baseDataset = makeItemDataset(identifiers, { { "v", values } }, { group });
    p.variableIdentifiersAndIndexes = { { "v" }, { 0 } };
    p.itemIdentifiersAndIndexes = { identifiers, indexes };
    // The dataset carries the group label in every row; leaving the field empty is what keeps the
    // pie flat.
    if (subsets)
        p.annotationLabelDefiningSubsets = QStringLiteral("group");
    p.exportDirectory = directory.path();
    // 50 x 40 mm at 254 dpi: 500 x 400 pixels.
    p.widthOfPlot = 50;
    p.heightOfPlot = 40;
    p.dpiOfPlot = 254;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    // The file is named after the variable: "pieChart_" followed by "v".
    const QImage image(directory.filePath("pieChart_v.png"));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(500, 400));
    // Samples every third pixel in both directions and stops at the second distinct colour. A
    // blank page would leave one colour in the set and fail the check below.
    QSet<QRgb> pixels;
    for (int y = 0; y < image.height() && pixels.size() < 2; y += 3)
        for (int x = 0; x < image.width() && pixels.size() < 2; x += 3)
            pixels.insert(image.pixel(x, y));
    QVERIFY(pixels.size() > 1);
}

QTEST_MAIN(TestCreatePiePlotsWorkerClass)
#include "tst_createpieplotsworkerclass.moc"
