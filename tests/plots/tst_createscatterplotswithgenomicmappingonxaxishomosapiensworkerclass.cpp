/*
 * Runs the worker that plots values against their position in the human genome and checks the
 * points, axes, names, log lines and files. Items carry a chromosome and a base pair label; the
 * worker turns the two into one running position, drops items that do not map, sorts the rest and
 * builds one chart per variable or a single chart for all. A test builds a dataset with
 * makeGenomicDataset, adjusts the record from parametersFor, and passes it to run. Later tests
 * cover subsets, separate Y axes and interruption on top of this mapping.
 */
#include "charts/chartimage.h"
#include "createscatterplotswithgenomicmappingonxaxishomosapiensworkerclass.h"
#include "genomicfixture.h"
#include "mainwindowmetatypes.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <QtTest>

using namespace QtCharts;
using Worker = CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass;
using Parameters = Worker::Parameters;

namespace {

// The plot mode is passed to the worker as this text, so the spelling has to stay as it is; echo
// also finds it unchanged in the log.
const QString perVariable = QStringLiteral("Each variable in seperate plot");
const QString singlePlot = QStringLiteral("All variables in single plot");
// Starts the plot name when no prefix is given, and is the whole name and title in single plot
// mode.
const QString fixedPhrase
    = QStringLiteral("scatter plot - genomic mapping on x-axis - Homo Sapiens");

Parameters parametersFor(const QSharedPointer<BaseDataset> &dataset)
{
    return genomicParametersFor<Parameters>(dataset);
}

// The worker gets a pointer to this by-value copy, so one record can serve several runs. The
// optional beforeStart receives the worker, which lets a test connect to its signals.
PlotRun run(Parameters p, const std::function<void(BaseWorkerClass *)> &beforeStart = {})
{
    return runPlotWorker(new Worker(nullptr, &p), beforeStart);
}

// Lists plain files of the directory itself, sorted by name. A file that ended up in a
// subdirectory would be absent and fail the comparison.
QStringList fileNames(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files, QDir::Name);
}

// The axis reaches the last mapped item and a hair beyond it, at most a millionth of its range,
// so that the label of the last band is kept.
bool reachesJustPast(const QCategoryAxis *axis, double last)
{
    // For an axis from 100 to 200 the end has to lie above 200 and at most at 200.0001. It needs
    // last to be greater than the axis minimum: with both equal the allowance is 0 and nothing
    // passes.
    return axis->max() > last && axis->max() - last <= (last - axis->min()) * 1e-6;
}

} // namespace

class TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void chromosomeTables();
    void genomicPosition_data();
    void genomicPosition();
    void itemsLeftOut_data();
    void itemsLeftOut();
    void axisSpansFirstToLastMappedItem();
    void noUsableMappingEndsWithAnError_data();
    void noUsableMappingEndsWithAnError();
    void echo_data();
    void echo();
    void namesWithPrefix_data();
    void namesWithPrefix();
    void singlePlotMode();
    void separateYAxes();
    void subsetChoices_data();
    void subsetChoices();
    void stopAfterFirstPlot();
};

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::chromosomeTables()
{
    // GRCh37 primary assembly: 3095677412 base pairs in all; the start of X and of Y.
    quint64 sum = 0;
    // Compares before adding, so entry c has to be the total length of the chromosomes ahead of
    // it: entry 0 is 0 and entry 1 is the length of chromosome 1.
    for (int c = 0; c < 24; ++c) {
        QCOMPARE(quint64(Worker::d_numberOfBasepairsPerAutosomalChromosome_cumulative[c]), sum);
        sum += Worker::d_numberOfBasepairsPerAutosomalChromosome[c];
    }
    QCOMPARE(sum, quint64(3095677412u));
    // The cumulative table has one entry more than the table of lengths; entry 24 closes
    // chromosome 24 and equals the whole sum.
    QCOMPARE(Worker::d_numberOfBasepairsPerAutosomalChromosome_cumulative[24], 3095677412u);
    QCOMPARE(Worker::d_numberOfBasepairsPerAutosomalChromosome_cumulative[22], 2881033286u);
    QCOMPARE(Worker::d_numberOfBasepairsPerAutosomalChromosome_cumulative[23], 3036303846u);
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::genomicPosition_data()
{
    // The labels are QVariant columns because they may arrive as text or as numbers; the last row
    // uses numbers and has to give the same position as its text twin.
    QTest::addColumn<QVariant>("chromosome");
    QTest::addColumn<QVariant>("basepair");
    QTest::addColumn<double>("position");
    // By hand from the GRCh37 lengths: chr 1 249250621, chr 1-13 together 2199936179.
    QTest::newRow("1, 1000") << QVariant("1") << QVariant("1000") << 1000.0;
    // A position is the length of the preceding chromosomes plus the base pair: 249250621 + 5 =
    // 249250626.
    QTest::newRow("2, 5") << QVariant("2") << QVariant("5") << 249250626.0;
    QTest::newRow("2, 10") << QVariant("2") << QVariant("10") << 249250631.0;
    // 2199936179 + 1 is above 2147483647, the largest 32-bit signed int, so a sum taken in int
    // would not hold it.
    QTest::newRow("14, 1: beyond the int range") << QVariant("14") << QVariant("1") << 2199936180.0;
    QTest::newRow("23 (X), 1000") << QVariant("23") << QVariant("1000") << 2881034286.0;
    QTest::newRow("24 (Y), 1") << QVariant("24") << QVariant("1") << 3036303847.0;
    // Base pairs are read as floating point numbers, so a fraction is kept rather than cut off or
    // refused.
    QTest::newRow("1, 12.5") << QVariant("1") << QVariant("12.5") << 12.5;
    QTest::newRow("numbers 14, 1") << QVariant(14) << QVariant(1.0) << 2199936180.0;
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::genomicPosition()
{
    QFETCH(QVariant, chromosome);
    QFETCH(QVariant, basepair);
    QFETCH(double, position);
    const PlotRun result = run(parametersFor(makeGenomicDataset({ { chromosome, basepair } })));
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    auto *series = qobject_cast<QScatterSeries *>(chartOf(result)->series().value(0));
    QVERIFY(series);
    // The y value 10 is what the fixture holds for TP53 at item 0; x is the position under test.
    QCOMPARE(series->points(), QList<QPointF>({ QPointF(position, 10) }));
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::itemsLeftOut_data()
{
    // The expected text reads as series name, a bar, then item:position pairs in plotted order.
    // The name is empty because no subsets are chosen.
    QTest::addColumn<QVariant>("chromosome");
    QTest::addColumn<QVariant>("basepair");
    QTest::addColumn<QString>("points");
    // i1 between (1, 100) at i0 and (1, 200) at i2.
    const QString leftOut = QStringLiteral("|0:100 2:200");
    QTest::newRow("chr X") << QVariant("X") << QVariant("150") << leftOut;
    QTest::newRow("chr chr1") << QVariant("chr1") << QVariant("150") << leftOut;
    // 0 and 25 are the nearest numbers outside the accepted range of 1 to 24.
    QTest::newRow("chr 0") << QVariant("0") << QVariant("150") << leftOut;
    QTest::newRow("chr 25") << QVariant("25") << QVariant("150") << leftOut;
    QTest::newRow("chr empty") << QVariant("") << QVariant("150") << leftOut;
    QTest::newRow("chr 1.5") << QVariant("1.5") << QVariant("150") << leftOut;
    // Cut down to 32 bits this number would become 1, a valid chromosome, and the item would be
    // plotted by mistake.
    QTest::newRow("chr 2^32 + 1") << QVariant("4294967297") << QVariant("150") << leftOut;
    QTest::newRow("chr missing") << QVariant() << QVariant("150") << leftOut;
    QTest::newRow("bp abc") << QVariant("1") << QVariant("abc") << leftOut;
    // Qt parses "nan" and "inf" as numbers without an error, so a successful conversion is not
    // enough: the value has to be finite as well.
    QTest::newRow("bp nan") << QVariant("1") << QVariant("nan") << leftOut;
    QTest::newRow("bp inf") << QVariant("1") << QVariant("inf") << leftOut;
    QTest::newRow("bp -inf") << QVariant("1") << QVariant("-inf") << leftOut;
    QTest::newRow("bp missing") << QVariant("1") << QVariant() << leftOut;
    // Both items at one position are plotted.
    QTest::newRow("same position") << QVariant("1") << QVariant("100") << "|0:100 1:100 2:200";
    // The base pair is not checked against the length of the chromosome: 3000000000 is far beyond
    // chromosome 1 and is still plotted. It sorts behind 200, which puts item 1 last.
    QTest::newRow("kept, 3000000000")
        << QVariant("1") << QVariant("3000000000") << "|0:100 2:200 1:3000000000";
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::itemsLeftOut()
{
    QFETCH(QVariant, chromosome);
    QFETCH(QVariant, basepair);
    QFETCH(QString, points);
    // The item under test sits between two that map, so a chart is drawn in every row and a
    // dropped item shows as a gap in the numbering.
    const PlotRun result = run(parametersFor(
        makeGenomicDataset({ { "1", "100" }, { chromosome, basepair }, { "1", "200" } })));
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    // The axis spans the mapped items: a base pair that is not finite would leave no range.
    QCategoryAxis *axis = genomeAxisOf(chartOf(result));
    QVERIFY(axis);
    QCOMPARE(axis->min(), 100.0);
    const double last = basepair == QVariant("3000000000") ? 3e9 : 200.0;
    QVERIFY(reachesJustPast(axis, last));
    // One chromosome gives one band, which ends at the last mapped item and not at the end of the
    // chromosome.
    QCOMPARE(axis->categoriesLabels(), QStringList { "1" });
    QCOMPARE(axis->endValue("1"), last);
    // Items at one position keep no defined order.
    const QString series = pointsOf(chartOf(result)).join(QLatin1Char(','));
    QVERIFY2(series == points
            || (points == QLatin1String("|0:100 1:100 2:200")
                && series == QLatin1String("|1:100 0:100 2:200")),
        qPrintable(series));
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::
    axisSpansFirstToLastMappedItem()
{
    // Genome order i1 (1, 7), i2 (2, 3), i0 (3, 4).
    const PlotRun result
        = run(parametersFor(makeGenomicDataset({ { "3", "4" }, { "1", "7" }, { "2", "3" } })));
    QVERIFY(result.finished);
    // 249250621 + 3 = 249250624 for item 2. For item 0 the lengths of chromosomes 1 and 2
    // together, 492449994, plus 4 give 492449998.
    QCOMPARE(pointsOf(chartOf(result)), QStringList { "|1:7 2:249250624 0:492449998" });
    QCategoryAxis *axis = genomeAxisOf(chartOf(result));
    QVERIFY(axis);
    // The axis starts exactly at the first item, not at 0; the small extra stretch is at the upper
    // end alone.
    QCOMPARE(axis->min(), 7.0);
    QVERIFY(reachesJustPast(axis, 492449998.0));
    QCOMPARE(axis->titleText(), QStringLiteral("Genomic mapping"));
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::
    noUsableMappingEndsWithAnError_data()
{
    QTest::addColumn<bool>("labels");
    QTest::newRow("no item annotation labels") << false;
    QTest::newRow("no item maps") << true;
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::
    noUsableMappingEndsWithAnError()
{
    QFETCH(bool, labels);
    // Both items have labels, but neither "X" nor "chr2" is a plain number, so nothing maps.
    Parameters p = parametersFor(makeGenomicDataset({ { "X", "1" }, { "chr2", "5" } }));
    if (!labels) {
        // Here the items carry no labels, and the label names in the record are cleared to match,
        // so there is nothing to look a mapping up in.
        p = parametersFor(makeGenomicDataset({ {}, {} }));
        p.annotationLabelDefiningChromosomeMapping.clear();
        p.annotationLabelDefiningBasepairMapping.clear();
    }
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error),
        QStringList { "no selected item has a usable genomic mapping" });
    // The result is still created and stays empty; the failure shows in the error line, not in a
    // missing result.
    QCOMPARE(result.results.size(), 1);
    QCOMPARE(result.resultItems.size(), 0);
    // The mapping phase is closed with its stop before the run ends, and the plotting phase is not
    // begun.
    QCOMPARE(result.progress, QStringList({ "start 0 Obtaining genomic mappings 0 0", "stop 0" }));
    QCOMPARE(result.events.last(), QStringLiteral("stopped"));
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::echo_data()
{
    QTest::addColumn<QString>("subsetsLabel");
    QTest::addColumn<QString>("plotMode");
    QTest::addColumn<QStringList>("lines");
    // The lines common to the three rows, split where the optional lines for subsets and separate
    // Y axes belong.
    const QStringList head { "dataset: \"item data\"", "orientation: row",
        "number of variables selected: 1", "number of items selected: 2",
        "annotation label defining chromosome position: \"chr\"",
        "annotation label defining basepair position: \"bp\"" };
    const QStringList tail { "annotation label defining title: \"name\"",
        "prefix string to use in plot name: \"run7_\"", "chart type: cartesian" };
    // The Y-axis line is missing here although the setting is on: with one plot per variable and
    // no subsets there is nothing to separate, so it is not logged.
    QTest::newRow("no subsets, one plot per variable")
        << QString() << perVariable << head + tail + QStringList { "plot mode: " + perVariable };
    QTest::newRow("no subsets, single plot")
        << QString() << singlePlot
        << head + QStringList { "seperate Y-axis for each subset/variable: enabled" } + tail
            + QStringList { "plot mode: " + singlePlot };
    QTest::newRow("subsets") << QStringLiteral("group") << perVariable
                             << head
            + QStringList { "annotation label defining subsets: \"group\"",
                  "subset identifiers: \"s1\"",
                  "seperate Y-axis for each subset/variable: enabled" }
            + tail + QStringList { "plot mode: " + perVariable };
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::echo()
{
    QFETCH(QString, subsetsLabel);
    QFETCH(QString, plotMode);
    QFETCH(QStringList, lines);
    Parameters p = parametersFor(makeGenomicDataset({ { "1", "1", "s1" }, { "2", "2", "s1" } }));
    p.annotationLabelDefiningSubsets = subsetsLabel;
    // Leaves the identifiers empty when there is no label; the two rows without subsets expect no
    // line about them.
    if (!subsetsLabel.isEmpty())
        p.subsetIdentifiers = QStringList { "s1" };
    p.plotMode = plotMode;
    // On in each row, so whether its line appears depends on subsets and plot mode alone.
    p.seperateYAxisForEachSubset = true;
    p.annotationLabelDefiningAlternativeVariableIdentifier = QStringLiteral("name");
    p.prefixStringToUseInPlotName = QStringLiteral("run7_");
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.title,
        QStringLiteral("create scatter plots with genomic mapping on x-axis (Homo Sapiens)"));
    QCOMPARE(result.results.value(0)->name(),
        QStringLiteral("Scatter plots with genomic mapping on x-axis (Homo Sapiens)"));
    QCOMPARE(result.linesOfType(LogListModel::Parameter), lines);
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::namesWithPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("titleLabel");
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<QString>("fileName");
    // A prefix is put straight in front of the variable's title with nothing between: "run7_" and
    // "TP53" give "run7_TP53". The fixed phrase used in its place is joined with " - ".
    QTest::newRow("prefix") << "run7_" << QString() << "run7_TP53"
                            << "run7_TP53.png";
    QTest::newRow("fixed phrase") << QString() << QString() << fixedPhrase + " - TP53"
                                  << fixedPhrase + " - TP53.png";
    // The title keeps its double blank in the item only.
    QTest::newRow("title with a double blank") << "run7_"
                                               << "name"
                                               << "run7_tumour  protein"
                                               << "run7_tumour protein.png";
    // A separator in the prefix stays inside the export directory.
    QTest::newRow("prefix with a separator") << "run/7_" << QString() << "run/7_TP53"
                                             << "run_7_TP53.png";
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::namesWithPrefix()
{
    QFETCH(QString, prefix);
    QFETCH(QString, titleLabel);
    QFETCH(QString, itemName);
    QFETCH(QString, fileName);
    Parameters p = parametersFor(makeGenomicDataset({ { "1", "1" }, { "2", "2" } }));
    p.prefixStringToUseInPlotName = prefix;
    p.annotationLabelDefiningAlternativeVariableIdentifier = titleLabel;
    const PlotRun items = run(p);
    QVERIFY(items.finished);
    QCOMPARE(itemNames(items), QStringList { itemName });
    // Two phases in sequence: the mapping with the range 0 0 and no updates, then the plots with a
    // range up to the number of variables, here 1.
    QCOMPARE(items.progress,
        QStringList({ "start 0 Obtaining genomic mappings 0 0", "stop 0",
            "start 0 Creating scatter plots 0 1", "update 0 1", "stop 0" }));

    QTemporaryDir directory;
    // Turns the same record into an export, so that item name and file name can be compared for
    // equal input.
    exportTo(p, directory.path());
    const PlotRun files = run(p);
    QVERIFY(files.finished);
    QCOMPARE(files.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(fileNames(directory.path()), QStringList { fileName });
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::singlePlotMode()
{
    // Chromosomes, base pairs and subsets are all out of order, so the points expected below come
    // out right only if the worker sorts by genome position and then splits by subset.
    Parameters p = parametersFor(makeGenomicDataset(
        { { "2", "5", "s2" }, { "1", "9", "s1" }, { "1", "3", "s2" }, { "2", "1", "s1" } }));
    // A and B stand at dataset positions 1 and 2, behind TP53 at 0, so the indexes do not start at
    // 0.
    p.variableIdentifiersAndIndexes = { { "A", "B" }, { 1, 2 } };
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    // This order sets the order of the series within each variable: A - s1, A - s2, B - s1, B -
    // s2.
    p.subsetIdentifiers = QStringList { "s1", "s2" };
    // The title label and the prefix are filled in to show that neither enters the plot name,
    // which is the fixed phrase in this mode.
    p.annotationLabelDefiningAlternativeVariableIdentifier = QStringLiteral("name");
    p.prefixStringToUseInPlotName = QStringLiteral("run7_");
    p.plotMode = singlePlot;
    const PlotRun items = run(p);
    QVERIFY(items.finished);
    QCOMPARE(items.progress,
        QStringList({ "start 0 Obtaining genomic mappings 0 0", "stop 0",
            "start 0 Creating plot 0 0", "stop 0" }));
    QCOMPARE(itemNames(items), QStringList { fixedPhrase });
    QCOMPARE(chartOf(items)->title(), fixedPhrase);
    // Genome order i2 i1 i3 i0; chromosome 2 starts at 249250621.
    QCOMPARE(pointsOf(chartOf(items)),
        QStringList({ "A - s1|1:9 3:249250622", "A - s2|2:3 0:249250626", "B - s1|1:9 3:249250622",
            "B - s2|2:3 0:249250626" }));

    QTemporaryDir directory;
    exportTo(p, directory.path());
    QVERIFY(run(p).finished);
    // The exported file has a fixed name of its own, different from the item's name and also
    // without the prefix.
    QCOMPARE(fileNames(directory.path()),
        QStringList { "scatterChart_GenomicMappingOnXAxis_HomoSapiens.png" });
    const QImage image(directory.filePath("scatterChart_GenomicMappingOnXAxis_HomoSapiens.png"));
    QCOMPARE(image.size(), exportedSize);
    // More than one colour: the file holds a drawing, not a blank page.
    QVERIFY(distinctPixelValues(image) > 1);
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::separateYAxes()
{
    // TP53 holds 10 + j: s1 has 10 and 11, s2 16 and 17, s3 25 and 26.
    QList<GenomicItem> items;
    // Items 0 and 1 go to s1, 6 and 7 to s2, 15 to s3, and the rest get an empty group. The
    // distance between the groups keeps their value ranges apart.
    for (int j = 0; j < 16; ++j)
        items.append({ "1", QString::number(j + 1),
            j < 2                 ? "s1"
                : j >= 6 && j < 8 ? "s2"
                : j >= 15         ? "s3"
                                  : "" });
    // Item 16 with the value 26; together with item 15 it gives s3 two points.
    items.append({ "1", "99", "s3" });
    Parameters p = parametersFor(makeGenomicDataset(items));
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    p.subsetIdentifiers = QStringList { "s1", "s2", "s3" };
    for (bool separate : { true, false }) {
        p.seperateYAxisForEachSubset = separate;
        const PlotRun result = run(p);
        QVERIFY(result.finished);
        QChart *chart = chartOf(result);
        const QList<QAbstractAxis *> axes = chart->axes(Qt::Vertical);
        // Three subsets of one variable give three vertical axes when separated and one shared
        // axis otherwise.
        QCOMPARE(axes.size(), separate ? 3 : 1);
        const QList<QPair<double, double>> subsetRanges { { 10, 11 }, { 16, 17 }, { 25, 26 } };
        for (int i = 0; i < 3; ++i) {
            auto *series = qobject_cast<QScatterSeries *>(chart->series().at(i));
            // Relies on the genome axis being attached first and the value axis second.
            // QCategoryAxis derives from QValueAxis, so the cast alone does not tell the two
            // apart; the comparison with the chart's vertical axes does.
            auto *axis = qobject_cast<QValueAxis *>(series->attachedAxes().value(1));
            QVERIFY(axis);
            QCOMPARE(axis, qobject_cast<QValueAxis *>(axes.value(separate ? i : 0)));
            // Asks for containment and not for equal ends, which leaves room for margins on the
            // axis.
            QVERIFY(axis->min() <= subsetRanges.at(i).first);
            QVERIFY(axis->max() >= subsetRanges.at(i).second);
            // Take s2, whose values are 16 and 17: its axis has to start above 11 and end below
            // 25. A shared axis reaching from 10 to 26 would fail.
            if (separate) {
                // Its own subset only: the other subsets' values lie outside.
                for (int other = 0; other < 3; ++other)
                    if (other != i)
                        QVERIFY(axis->max() < subsetRanges.at(other).first
                            || axis->min() > subsetRanges.at(other).second);
            }
        }
    }
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::subsetChoices_data()
{
    // The series follow the order in which subsets were chosen, not their names, so s2 precedes
    // s1. A chosen subset without points is left out rather than drawn as an empty series.
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("series");
    // s3's only item does not map; none chosen filters nothing but draws no series.
    QTest::newRow("a subset without mapped items")
        << QStringList { "s2", "s3", "s1" } << QStringList({ "s2|1:5", "s1|0:3 2:7" });
    QTest::newRow("none chosen") << QStringList() << QStringList();
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::subsetChoices()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, series);
    Parameters p = parametersFor(makeGenomicDataset(
        { { "1", "3", "s1" }, { "1", "5", "s2" }, { "1", "7", "s1" }, { "X", "1", "s3" } }));
    p.annotationLabelDefiningSubsets = QStringLiteral("group");
    p.subsetIdentifiers = chosen;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(pointsOf(chartOf(result)), series);
    QCategoryAxis *axis = genomeAxisOf(chartOf(result));
    // The axis comes from the mapped items and not from the drawn series: with no subset chosen it
    // still runs from 3 to 7.
    QCOMPARE(axis->min(), 3.0);
    QVERIFY(reachesJustPast(axis, 7.0));
}

void TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass::stopAfterFirstPlot()
{
    Parameters p = parametersFor(makeGenomicDataset({ { "1", "1" }, { "2", "2" } }));
    p.variableIdentifiersAndIndexes = { { "TP53", "A", "B" }, { 0, 1, 2 } };
    // The direct connection runs the lambda in the emitting thread, inside the emit itself. The
    // interruption is therefore requested on the thread doing the work, before the worker goes on
    // to its second plot.
    const PlotRun result = run(p, [](BaseWorkerClass *worker) {
        QObject::connect(
            worker, &BaseWorkerClass::resultItemAvailable, worker,
            [] { QThread::currentThread()->requestInterruption(); }, Qt::DirectConnection);
    });
    // An interrupted run still reports that it finished and keeps the plot made so far.
    QVERIFY(result.finished);
    QCOMPARE(itemNames(result), QStringList { fixedPhrase + " - TP53" });
    // The phase was announced for 3 plots but is left without an update or a stop, because the
    // worker quits right after the first item.
    QCOMPARE(result.progress.last(), QStringLiteral("start 0 Creating scatter plots 0 3"));
}

QTEST_MAIN(TestCreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass)
#include "tst_createscatterplotswithgenomicmappingonxaxishomosapiensworkerclass.moc"
