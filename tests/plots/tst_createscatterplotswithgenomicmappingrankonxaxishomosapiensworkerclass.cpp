/*
 * Checks how the worker ranks items by chromosome and base pair, draws them as scatter charts, and
 * logs, names and exports the outcome. A test builds a small dataset, turns it into Parameters
 * with parametersFor, adjusts single fields and hands them to run, which returns a PlotRun holding
 * log lines, progress and result items. Charts are compared as text: a series reads
 * "name|item:rank item:rank", so "|2:1 0:2" is an unnamed series with i2 at rank 1 and i0 at rank
 * 2. The tests share no dataset or parameters; only the meta type registration done in
 * initTestCase carries over.
 */
#include "charts/chartimage.h"
#include "createscatterplotswithgenomicmappingrankonxaxishomosapiensworkerclass.h"
#include "genomicfixture.h"
#include "mainwindowmetatypes.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QPolarChart>
#include <QtTest>

using namespace QtCharts;
using Parameters
    = CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::Parameters;

namespace {

// Goes to the worker as plotMode and is expected back letter for letter in the logged "plot mode"
// line, so the spelling has to stay as it is.
const QString perVariable = QStringLiteral("Each variable in seperate plot");
const QString singlePlot = QStringLiteral("All variables in single plot");

Parameters parametersFor(const QSharedPointer<BaseDataset> &dataset)
{
    return genomicParametersFor<Parameters>(dataset);
}

// Takes p by value: the worker gets the address of a copy that lives until runPlotWorker returns,
// and a test can change its own Parameters afterwards and run again, as singlePlotAndFiles does.
PlotRun run(Parameters p)
{
    return runPlotWorker(
        new CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass(nullptr, &p));
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared,
// initTestCase first. A slot ending in _data is not a test itself: it fills the table for the slot
// of the same name.
class TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void ranksByChromosomeThenBasepair();
    void itemsLeftOut_data();
    void itemsLeftOut();
    void chromosomeCategories();
    void withoutItemLabelsEveryItemTies();
    void noKeptItemGivesAnEmptyChart();
    void subsetsShareOneChromosomeSequence();
    void echoProgressAndNames();
    void singlePlotAndFiles();
};

void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::
    ranksByChromosomeThenBasepair()
{
    // (2, 10), (1, 500), (1, 20): genome order i2, i1, i0.
    const PlotRun result
        = run(parametersFor(makeGenomicDataset({ { "2", "10" }, { "1", "500" }, { "1", "20" } })));
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(pointsOf(chartOf(result)), QStringList { "|2:1 1:2 0:3" });
}

// One row per value tried for i1, which sits between two items that are always kept. An item left
// out must also leave no gap, so i2 then moves up from rank 3 to rank 2.
void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::itemsLeftOut_data()
{
    QTest::addColumn<QVariant>("chromosome");
    QTest::addColumn<QVariant>("basepair");
    QTest::addColumn<QString>("points");
    // i1 between (1, 100) at i0 and (1, 200) at i2; a kept i1 on chromosome 1 ranks between them.
    const QString leftOut = QStringLiteral("|0:1 2:2");
    QTest::newRow("chr X") << QVariant("X") << QVariant("150") << leftOut;
    QTest::newRow("chr chr1") << QVariant("chr1") << QVariant("150") << leftOut;
    QTest::newRow("chr 0") << QVariant("0") << QVariant("150") << leftOut;
    QTest::newRow("chr 25") << QVariant("25") << QVariant("150") << leftOut;
    QTest::newRow("chr 12.5") << QVariant("12.5") << QVariant("150") << leftOut;
    // 4294967297 cut down to 32 bits would be 1, a valid chromosome. The row fails if the number
    // is narrowed before its range is checked, because i1 would then appear at rank 2.
    QTest::newRow("chr 2^32 + 1") << QVariant("4294967297") << QVariant("150") << leftOut;
    QTest::newRow("chr missing") << QVariant() << QVariant("150") << leftOut;
    // Above 2147483647, the largest signed 32-bit value, which the row "kept, bp 2147483647" shows
    // to be still accepted.
    QTest::newRow("bp 3000000000") << QVariant("1") << QVariant("3000000000") << leftOut;
    QTest::newRow("bp 12.5") << QVariant("1") << QVariant("12.5") << leftOut;
    QTest::newRow("bp abc") << QVariant("1") << QVariant("abc") << leftOut;
    QTest::newRow("bp missing") << QVariant("1") << QVariant() << leftOut;
    QTest::newRow("kept, 1") << QVariant("1") << QVariant("150") << "|0:1 1:2 2:3";
    // Ties take consecutive ranks in an order of their own.
    QTest::newRow("kept, tied with i0") << QVariant("1") << QVariant("100") << "|0:1 1:2 2:3";
    // The upper limit itself is kept and sorts after base pair 200, so i1 comes last with rank 3.
    QTest::newRow("kept, bp 2147483647")
        << QVariant("1") << QVariant("2147483647") << "|0:1 2:2 1:3";
    // Labels held as integers instead of text must rank the same way as the row "kept, 1".
    QTest::newRow("kept, numbers") << QVariant(1) << QVariant(150) << "|0:1 1:2 2:3";
    // X and Y after 22.
    QTest::newRow("kept, 23") << QVariant("23") << QVariant("1") << "|0:1 2:2 1:3";
    QTest::newRow("kept, 24") << QVariant("24") << QVariant("1") << "|0:1 2:2 1:3";
}

void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::itemsLeftOut()
{
    QFETCH(QVariant, chromosome);
    QFETCH(QVariant, basepair);
    QFETCH(QString, points);
    // The row's values go to i1, so a wrongly kept item shows up in the middle of the series and
    // not only at its end.
    const PlotRun result = run(parametersFor(
        makeGenomicDataset({ { "1", "100" }, { chromosome, basepair }, { "1", "200" } })));
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    // Without subsets one series is expected. Should there be more, the comma from join makes the
    // comparison fail and shows them all in the message.
    const QString series = pointsOf(chartOf(result)).join(QLatin1Char(','));
    // i0 and i1 are both at (1, 100) in the tied row and may take ranks 1 and 2 either way round,
    // so that row alone accepts a second result. i2 has rank 3 in both.
    QVERIFY2(series == points
            || (QTest::currentDataTag() == QLatin1String("kept, tied with i0")
                && series == QLatin1String("|1:1 0:2 2:3")),
        qPrintable(series));
}

void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::
    chromosomeCategories()
{
    // Sorted by chromosome, then base pair: i3 (22, 1), i1 (22, 9), i5 (23, 2), i2 (23, 7), i4
    // (24, 3), i0 (24, 5). The input is shuffled so that neither dataset order nor base pair alone
    // gives this sequence.
    const PlotRun result = run(parametersFor(makeGenomicDataset({ { "24", "5" }, { "22", "9" },
        { "23", "7" }, { "22", "1" }, { "24", "3" }, { "23", "2" } })));
    QVERIFY(result.finished);
    QCOMPARE(pointsOf(chartOf(result)), QStringList { "|3:1 1:2 5:3 2:4 4:5 0:6" });
    QCategoryAxis *axis = genomeAxisOf(chartOf(result));
    // QVERIFY leaves the test when it fails, so the lines below never use a null axis.
    QVERIFY(axis);
    QCOMPARE(axis->titleText(), QStringLiteral("Genomic mapping"));
    // One label per chromosome that occurs, in rank order and not one per item; 23 is shown as X
    // and 24 as Y.
    QCOMPARE(axis->categoriesLabels(), QStringList({ "22", "X", "Y" }));
}

void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::
    withoutItemLabelsEveryItemTies()
{
    // Both labels empty: every item reads chromosome 0 and base pair 0 and is kept.
    Parameters p = parametersFor(makeGenomicDataset({ {}, {}, {} }));
    // An empty label name differs from a label without a value: here the items stay, whereas the
    // rows "chr missing" and "bp missing" drop theirs. A chromosome given as the text "0" is
    // dropped as well.
    p.annotationLabelDefiningChromosomeMapping.clear();
    p.annotationLabelDefiningBasepairMapping.clear();
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    auto *series = qobject_cast<QScatterSeries *>(chartOf(result)->series().value(0));
    QVERIFY(series);
    QSet<double> ranks;
    for (const QPointF &point : series->points())
        ranks.insert(point.x());
    // Which item gets which rank is open for ties, so only the set is compared. Two items sharing
    // a rank would shrink it to fewer than three values.
    QCOMPARE(ranks, QSet<double>({ 1, 2, 3 }));
    QCOMPARE(genomeAxisOf(chartOf(result))->categoriesLabels(), QStringList { "0" });
}

void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::
    noKeptItemGivesAnEmptyChart()
{
    // i0 fails on its chromosome and i1 on its base pair, so nothing is left to rank. This is no
    // error: the unnamed series is still drawn, without points, and the axis has no categories.
    const PlotRun result = run(parametersFor(makeGenomicDataset({ { "X", "1" }, { "1", "abc" } })));
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(pointsOf(chartOf(result)), QStringList { "|" });
    QCOMPARE(genomeAxisOf(chartOf(result))->categoriesLabels(), QStringList());
}

void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::
    subsetsShareOneChromosomeSequence()
{
    Parameters p = parametersFor(makeGenomicDataset({ { "3", "1", "A" }, { "1", "1", "B" },
        { "3", "2", "B" }, { "2", "1", "A" }, { "1", "2", "A" }, { "X", "1", "C" } }));
    // Two variables give two charts. The ranking belongs to the items, so both charts must show
    // the same ranks and categories.
    p.variableIdentifiersAndIndexes = { { "TP53", "A" }, { 0, 1 } };
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    // C's only item does not map: it draws no series.
    p.subsetIdentifiers = QStringList { "B", "C", "A" };
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.resultItems.size(), 2);
    // Genome order i1 i4 i3 i0 i2: each subset keeps its overall ranks.
    for (int item = 0; item < 2; ++item) {
        // Series follow the order of subsetIdentifiers, not the alphabet. B holds i1 (1, 1) and i2
        // (3, 2), at ranks 1 and 5 of the five mapped items; ranking inside the subset would give
        // 1 and 2.
        QCOMPARE(pointsOf(chartOf(result, item)), QStringList({ "B|1:1 2:5", "A|4:2 3:3 0:4" }));
        // B has no item on chromosome 2, yet the category is there: the axis covers the mapped
        // items of all chosen subsets.
        QCOMPARE(genomeAxisOf(chartOf(result, item))->categoriesLabels(),
            QStringList({ "1", "2", "3" }));
    }
}

void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::
    echoProgressAndNames()
{
    Parameters p = parametersFor(makeGenomicDataset({ { "1", "1", "s1" }, { "2", "1", "s2" } }));
    p.variableIdentifiersAndIndexes = { { "TP53", "B" }, { 0, 2 } };
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    p.subsetIdentifiers = QStringList { "s1", "s2" };
    p.annotationLabelDefiningAlternativeVariableIdentifier = QStringLiteral("name");
    p.chartType = 2;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.title,
        QStringLiteral("create scatter plots with genomic mapping rank on x-axis (Homo Sapiens)"));
    QCOMPARE(result.results.value(0)->name(),
        QStringLiteral("Scatter plots with genomic mapping rank on x-axis (Homo Sapiens)"));
    // The list is compared whole, so a line added, dropped or moved in the worker's log fails
    // here.
    QCOMPARE(result.linesOfType(LogListModel::Parameter),
        QStringList({ "dataset: \"item data\"", "orientation: row",
            "number of variables selected: 2", "number of items selected: 2",
            "annotation label defining chromosome position: \"chr\"",
            "annotation label defining basepair position: \"bp\"",
            "annotation label defining subsets: \"group\"", "subset identifiers: \"s1\", \"s2\"",
            "annotation label defining title: name", "chart type: polar",
            "plot mode: Each variable in seperate plot" }));
    // Obtaining the mappings reports no step count (0 0), while the drawing counts to 2, one
    // update for each selected variable.
    QCOMPARE(result.progress,
        QStringList({ "start 0 Obtaining genomic mappings 0 0", "stop 0",
            "start 0 Creating scatter plots 0 2", "update 0 1", "update 0 2", "stop 0" }));
    // B has no name: its title is empty. The item keeps the title's double blank.
    QCOMPARE(itemNames(result),
        QStringList({ "scatter plot - genomic mapping rank on x-axis - Homo Sapiens - tumour  "
                      "protein",
            "scatter plot - genomic mapping rank on x-axis - Homo Sapiens - " }));
    // Chart type 2 must give a QPolarChart, where the genome axis runs around the circle; the
    // angular axis is therefore the one that has to be the category axis.
    auto *polar = qobject_cast<QPolarChart *>(chartOf(result));
    QVERIFY(polar);
    QCOMPARE(polar->title(), QStringLiteral("tumour  protein"));
    QVERIFY(
        qobject_cast<QCategoryAxis *>(polar->axes(QPolarChart::PolarOrientationAngular).value(0)));
}

void TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass::singlePlotAndFiles()
{
    QTemporaryDir directory;
    // Ranks are i2 (1, 3), i1 (1, 9), i3 (2, 1), i0 (2, 5), so s1 gets ranks 1 and 4 and s2 gets 2
    // and 3.
    Parameters p = parametersFor(makeGenomicDataset(
        { { "2", "5", "s1" }, { "1", "9", "s2" }, { "1", "3", "s1" }, { "2", "1", "s2" } }));
    p.variableIdentifiersAndIndexes = { { "A", "B" }, { 1, 2 } };
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    p.subsetIdentifiers = QStringList { "s1", "s2" };
    p.annotationLabelDefiningAlternativeVariableIdentifier = QStringLiteral("name");
    p.plotMode = singlePlot;
    const PlotRun items = run(p);
    QVERIFY(items.finished);
    // A single plot has no variables to count off, so its drawing step reports 0 0 and sends no
    // updates.
    QCOMPARE(items.progress,
        QStringList({ "start 0 Obtaining genomic mappings 0 0", "stop 0",
            "start 0 Creating plot 0 0", "stop 0" }));
    const QString name
        = QStringLiteral("scatter plot - genomic mapping rank on x-axis - Homo Sapiens");
    QCOMPARE(itemNames(items), QStringList { name });
    QCOMPARE(chartOf(items)->title(), name);
    // Genome order i2 i1 i3 i0; the single plot names its series by the bare identifiers.
    QCOMPARE(pointsOf(chartOf(items)),
        QStringList({ "A - s1|2:1 0:4", "A - s2|1:2 3:3", "B - s1|2:1 0:4", "B - s2|1:2 3:3" }));

    // Comes after the first run, whose result item and chart are checked directly; the two runs
    // below write into the directory.
    exportTo(p, directory.path());
    QVERIFY(run(p).finished);
    p.plotMode = perVariable;
    QVERIFY(run(p).finished);
    // Both modes write to the same directory without overwriting each other. The single plot has
    // no suffix; the name ending in a bare underscore is that of B, which has no name, and "_a" is
    // left for A.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name),
        QStringList({ "scatterChart_GenomicMappingRankOnXAxis_HomoSapiens.png",
            "scatterChart_GenomicMappingRankOnXAxis_HomoSapiens_.png",
            "scatterChart_GenomicMappingRankOnXAxis_HomoSapiens_a.png" }));
    const QImage image(
        directory.filePath("scatterChart_GenomicMappingRankOnXAxis_HomoSapiens.png"));
    QCOMPARE(image.size(), exportedSize);
    // More than one colour: the file holds a drawing, not a blank page.
    QVERIFY(distinctPixelValues(image) > 1);
}

// Supplies main() with the application object that the charts need. The moc include has to follow
// the class, as Q_OBJECT is used in a source file.
QTEST_MAIN(TestCreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass)
#include "tst_createscatterplotswithgenomicmappingrankonxaxishomosapiensworkerclass.moc"
