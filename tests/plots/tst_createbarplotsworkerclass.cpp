/*
 * Tests a worker that draws bar charts from a dataset, either as result items in memory or as
 * files in an export directory. Each test starts from a common parameter set, changes a few
 * fields, runs a fresh worker to its end and compares the recorded outcome: events, log lines,
 * progress, items and files. Small helpers dig the chart, series, axis and values out of a
 * recorded run, and they return null instead of failing where a part is absent. An empty export
 * directory selects items and a filled one selects files, so several tests run the same parameters
 * both ways. Tables of rows supply the variants, and temporary directories keep the files of the
 * tests apart.
 */
#include "../io/filesizelimit.h"
#include "chartrecords.h"
#include "createbarplotsworkerclass.h"
#include "mainwindowmetatypes.h"
#include "plotfixture.h"
#include "plotresultitem.h"
#include "plotworkerrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>

using namespace QtCharts;
using Parameters = CreateBarPlotsWorkerClass::Parameters;

// Lets the enum travel in a QVariant, which addColumn and QFETCH in the seriesTypes test need in
// order to compile. The macro has to stand at global scope, before the first use of the type.
Q_DECLARE_METATYPE(QAbstractSeries::SeriesType)

namespace {

// The mode is passed to the worker as this text and comes back unchanged in its "plot mode" log
// line, so the exact wording counts.
const QString single = QStringLiteral("All bar sets in single plot");
const QString perBarSet = QStringLiteral("Each bar set in seperate plot");
// The file suffix is derived from this text, here "png"; exportTypes checks that for each type it
// lists.
const QString png = QStringLiteral("Portable Network Graphics (*.png)");

// The lists run in parallel: the identifier at position i belongs to the row or column with the
// index at position i. Their order is the order of selection, which the plots follow, so { "C",
// "A" } goes with { 2, 0 }. Nothing here checks that the lengths agree.
QPair<QStringList, QList<int>> pick(const QStringList &identifiers, const QList<int> &indexes)
{
    return { identifiers, indexes };
}

// Rows A, B, C as bar sets over c1 .. c4, one chart per bar set, as result items.
Parameters defaultParameters()
{
    Parameters p;
    p.baseDataset = makePlotDataset();
    p.orientation = BaseMatrix::row;
    p.barSetIdentifiersAndIndexes = pick({ "A", "B", "C" }, { 0, 1, 2 });
    p.barCategoryIdentifiersAndIndexes = pick({ "c1", "c2", "c3", "c4" }, { 0, 1, 2, 3 });
    p.plotMode = perBarSet;
    // Of interest only once a test sets exportDirectory. It is filled in here so that such a test
    // needs to add just the directory and the size.
    p.typeOfPlot = png;
    p.seriesType = QAbstractSeries::SeriesTypeBar;
    return p;
}

// Takes the parameters by value: the worker gets the address of this call's own copy, which lives
// until runPlotWorker returns. A test can therefore change its parameters after a run and run them
// again. The optional function receives the worker before it starts, which is the moment to
// connect to its signals.
PlotRun run(Parameters p, const std::function<void(BaseWorkerClass *)> &beforeStart = {})
{
    return runPlotWorker(new CreateBarPlotsWorkerClass(nullptr, &p), beforeStart);
}

// Gives nullptr for an item number beyond the list as well as for an item that is not a plot,
// because value() returns a default pointer there and the cast passes null on. Callers that don't
// test the result rely on the item being there.
QChart *chartOf(const PlotRun &run, int item)
{
    auto *plot = qobject_cast<PlotResultItem *>(run.resultItems.value(item).data());
    return plot ? plot->chart().data() : nullptr;
}

// Accepts the nullptr that chartOf may return, so the two can be chained. All six bar series
// classes derive from QAbstractBarSeries, so one cast serves vertical and horizontal ones alike.
// Only the first series is looked at.
QAbstractBarSeries *barSeriesOf(QChart *chart)
{
    return chart && !chart->series().isEmpty()
        ? qobject_cast<QAbstractBarSeries *>(chart->series().first())
        : nullptr;
}

// The axis of the category labels, added after the chart's default axes.
QBarCategoryAxis *categoryAxisOf(QChart *chart)
{
    // Relies on the order of the axes, not on their side, since the category axis lies at the
    // bottom or at the left depending on the series type. If another kind of axis came last, the
    // cast would give nullptr.
    return chart && !chart->axes().isEmpty()
        ? qobject_cast<QBarCategoryAxis *>(chart->axes().last())
        : nullptr;
}

// The position in the vector is the position of the category, so a value missing from the set
// would shift those after it. The set must not be null.
QVector<double> valuesOf(QBarSet *set)
{
    QVector<double> values;
    for (int i = 0; i < set->count(); ++i)
        values.append(set->at(i));
    return values;
}

// Keeps the order in which the run recorded the items, so a comparison with its result checks the
// order of the plots too.
QStringList itemNames(const PlotRun &run)
{
    QStringList names;
    for (const auto &item : run.resultItems)
        names.append(item->name());
    return names;
}

// Lists plain files only. A subdirectory doesn't count, so a parent directory holding nothing but
// "out" gives an empty list. A leftover temporary file with a visible name would show up.
QStringList fileNames(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files, QDir::Name);
}

// One small plot per bar set, each named after its identifier, into the directory.
Parameters exportedBarSets(const QStringList &identifiers, const QString &directory)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c1", "c2" });
    QList<int> indexes;
    for (const QString &identifier : identifiers) {
        // The size is taken before the append, so the indexes become 0, 1, 2 and so on, matching
        // the rows appended in the same loop.
        indexes.append(indexes.size());
        dataset->appendVector<double>(identifier, QVector<double> { 1, 2 }, BaseMatrix::row);
    }
    // The plot mode stays at one plot per bar set and the type at PNG, so each identifier leads to
    // a file of its own.
    Parameters p = defaultParameters();
    p.baseDataset = dataset;
    p.barSetIdentifiersAndIndexes = pick(identifiers, indexes);
    p.barCategoryIdentifiersAndIndexes = pick({ "c1", "c2" }, { 0, 1 });
    p.exportDirectory = directory;
    // 20 mm at 96 dpi is about 76 pixels a side, which keeps the runs that only look at file names
    // quick.
    p.widthOfPlot = 20;
    p.heightOfPlot = 20;
    p.dpiOfPlot = 96;
    return p;
}

// Connects, in the worker thread, a stop request to the first emission of the signal.
template <typename Signal> std::function<void(BaseWorkerClass *)> stopAtFirst(Signal signal)
{
    // The returned function makes a new flag for each worker it is given, so one run can't use up
    // the request of another.
    return [signal](BaseWorkerClass *worker) {
        auto asked = QSharedPointer<bool>::create(false);
        // The direct connection runs the lambda inside the emission, on the emitting thread. That
        // makes currentThread() the worker's thread, and the request is in place before the
        // worker's next statement. A queued call would come only when that thread returned to its
        // event loop, too late for a loop still busy with plots. The flag sits behind a shared
        // pointer because the lambda's own captures are const.
        QObject::connect(
            worker, signal, worker,
            [asked] {
                if (!*asked)
                    QThread::currentThread()->requestInterruption();
                *asked = true;
            },
            Qt::DirectConnection);
    };
}

} // namespace

// Qt Test calls the private slots in the order of declaration, initTestCase first. A slot ending
// in _data fills the table for the slot with the same name before it, and that slot then runs once
// per row. The tests share no state: each builds its own parameters and directories.
class TestCreateBarPlotsWorkerClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void exportTypes_data();
    void exportTypes();
    void pdfPageIsTheGivenSize();
    void missingExportDirectoryEndsTheRun();
    void parameterLines_data();
    void parameterLines();
    void missingTemplateIsReportedAndIgnored();
    void hostileTemplateIsReportedAndIgnored();
    void templateAppearanceGoesOntoEveryChart_data();
    void templateAppearanceGoesOntoEveryChart();
    void stopRequest_data();
    void stopRequest();
    void fileNamesStayInsideAndUnique();
    void longAndCaseFoldedNamesAreAllWritten();
    void unwritableFileIsReportedAndTheRunGoesOn();
    void fullDiskKeepsTheEarlierFiles_data();
    void fullDiskKeepsTheEarlierFiles();

    void seriesTypes_data();
    void seriesTypes();
    void perBarSetUsesIdentifierAndAlternativeLabel();
    void singlePlot_data();
    void singlePlot();
    void categoryLabels_data();
    void categoryLabels();
    void nonFiniteValueKeepsLaterCategoriesInPlace();
    void noBarSetChosen();
};

void TestCreateBarPlotsWorkerClass::initTestCase()
{
    // Queued signals between threads can carry only types known to the meta-type system, so this
    // has to happen before the first worker runs.
    registerMainWindowMetaTypes();
}

// The suffix serves three times: as the expected result of suffixOfTypeOfPlot, as the extension of
// the written file and as the format name for reading the image back.
void TestCreateBarPlotsWorkerClass::exportTypes_data()
{
    QTest::addColumn<QString>("typeOfPlot");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("pdf") << "Project file (*.pdf)"
                         << "pdf";
    QTest::newRow("png") << png << "png";
    QTest::newRow("bmp") << "Windows Bitmap (*.bmp)"
                         << "bmp";
    QTest::newRow("jpg") << "Joint Photographic Experts Group (*.jpg)"
                         << "jpg";
    QTest::newRow("pbm") << "Portable Bitmap (*.pbm)"
                         << "pbm";
    QTest::newRow("pgm") << "Portable Graymap (*.pgm)"
                         << "pgm";
    QTest::newRow("ppm") << "Portable Pixmap (*.ppm)"
                         << "ppm";
    QTest::newRow("xbm") << "X11 Bitmap (*.xbm)"
                         << "xbm";
    QTest::newRow("xpm") << "X11 Pixmap (*.xpm)"
                         << "xpm";
}

void TestCreateBarPlotsWorkerClass::exportTypes()
{
    QFETCH(QString, typeOfPlot);
    QFETCH(QString, suffix);
    QCOMPARE(PlotCommandFrame::suffixOfTypeOfPlot(typeOfPlot), suffix);
    // Image formats depend on the plugins installed with Qt, so a format that can't be written
    // skips its row alone. PDF is exempt because it is not an image writer format. The suffix
    // comparison above has been made by then, even for skipped rows.
    if (suffix != QLatin1String("pdf")
        && !QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
        QSKIP("the image writer lacks this format");

    QTemporaryDir directory;
    Parameters p = defaultParameters();
    p.plotMode = single;
    p.exportDirectory = directory.path();
    p.typeOfPlot = typeOfPlot;
    // 50 x 40 mm at 254 dpi: 500 x 400 pixels.
    p.widthOfPlot = 50;
    p.heightOfPlot = 40;
    // 254 dpi is exactly 10 pixels per millimetre, so the expected size involves no rounding.
    p.dpiOfPlot = 254;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    QVERIFY(result.results.isEmpty());
    QVERIFY(result.resultItems.isEmpty());
    // With all bar sets in one plot the file name has no title part: "barChart." and the suffix.
    QCOMPARE(fileNames(directory.path()), QStringList { "barChart." + suffix });

    const QString path = directory.filePath("barChart." + suffix);
    // A PDF can't be loaded as a QImage here, so its leading signature has to do.
    if (suffix == QLatin1String("pdf")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        return;
    }
    const QImage image(path, suffix.toLatin1());
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(500, 400));
    // A blank picture has the right size too, but a single colour. Every third pixel of every
    // third row is sampled, and both loops end as soon as a second colour is found.
    QSet<QRgb> pixels;
    for (int y = 0; y < image.height() && pixels.size() < 2; y += 3)
        for (int x = 0; x < image.width() && pixels.size() < 2; x += 3)
            pixels.insert(image.pixel(x, y));
    QVERIFY(pixels.size() > 1);
}

void TestCreateBarPlotsWorkerClass::pdfPageIsTheGivenSize()
{
    QTemporaryDir directory;
    Parameters p = defaultParameters();
    p.plotMode = single;
    p.exportDirectory = directory.path();
    p.typeOfPlot = QStringLiteral("Project file (*.pdf)");
    p.widthOfPlot = 100;
    p.heightOfPlot = 80;
    // The resolution must not influence the page size: the expected numbers below follow from the
    // millimetres alone.
    p.dpiOfPlot = 300;
    QVERIFY(run(p).finished);
    QFile file(directory.filePath("barChart.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    // The search text is 11 characters long, bracket included, which is the 11 used below to cut
    // out what lies between the brackets.
    const int boxAt = pdf.indexOf("/MediaBox [");
    QVERIFY(boxAt >= 0);
    const int boxEnd = pdf.indexOf(']', boxAt);
    QVERIFY(boxEnd > boxAt);
    // The box lists left, bottom, right and top. For a page starting at 0 0 the entries at 2 and 3
    // are therefore width and height. simplified() reduces the white space to single blanks, so
    // that split gives exactly four parts.
    const QList<QByteArray> box = pdf.mid(boxAt + 11, boxEnd - boxAt - 11).simplified().split(' ');
    QCOMPARE(box.size(), 4);
    // 100 mm and 80 mm at 72 / 25.4 points per millimetre.
    QVERIFY2(std::abs(box.at(2).toDouble() - 283.46) <= 1.0, box.at(2).constData());
    // A tolerance of one point admits a page size rounded to whole points, such as 283 by 227.
    QVERIFY2(std::abs(box.at(3).toDouble() - 226.77) <= 1.0, box.at(3).constData());
}

void TestCreateBarPlotsWorkerClass::missingExportDirectoryEndsTheRun()
{
    Parameters p = defaultParameters();
    // The test needs this path not to exist on the machine.
    p.exportDirectory = QStringLiteral("/nope");
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    // The whole event list is compared, so a result announced or a parameter line logged before
    // the directory is checked would make the test fail.
    QCOMPARE(result.events,
        QStringList(
            { "started create bar plots", "2|no valid export directory : \"/nope\"", "stopped" }));
}

// A width or height of -1 stands for autoscaling. The series type is given as the number of the
// QtCharts enum, so that a value which is no bar type can be a row as well. "<dir>" is filled in
// by the test, since the temporary directory has no name yet when the table is built.
void TestCreateBarPlotsWorkerClass::parameterLines_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("barSetLabel");
    QTest::addColumn<QString>("categoryLabel");
    QTest::addColumn<QString>("templatePlot");
    QTest::addColumn<int>("seriesType");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("exporting") << true << -1 << 120 << ""
                               << ""
                               << "" << 2
                               << QStringList { "dataset: \"plot data\"", "orientation: row",
                                      "plot mode: " + perBarSet, "autoscale width of plot",
                                      "height of plot: 120", "dpi of plot: 1200",
                                      "export type of plot: " + png, "export directory: \"<dir>\"",
                                      "bar series type: vertical bar" };
    QTest::newRow("exporting with width")
        << true << 70 << -1 << ""
        << ""
        << "" << 10
        << QStringList { "dataset: \"plot data\"", "orientation: row", "plot mode: " + perBarSet,
               "width of plot: 70", "autoscale height of plot", "dpi of plot: 1200",
               "export type of plot: " + png, "export directory: \"<dir>\"",
               "bar series type: horizontal percent bar" };
    // Width and height are set here too, yet no line about size, resolution or file type is
    // expected: those lines belong to an export.
    QTest::newRow("no export directory")
        << false << 70 << 120 << ""
        << ""
        << "" << 3
        << QStringList { "dataset: \"plot data\"", "orientation: row", "plot mode: " + perBarSet,
               "bar series type: vertical stacked bar" };
    // The lines are compared in order: the two alternative labels come between orientation and
    // plot mode, the template after the plot mode.
    QTest::newRow("alternative labels and template")
        << false << -1 << -1 << "symbol"
        << "batch"
        << "/x.plot" << 9
        << QStringList { "dataset: \"plot data\"", "orientation: row",
               "annotation label defining alternative bar set labels: \"symbol\"",
               "annotation label defining alternative bar category labels: \"batch\"",
               "plot mode: " + perBarSet, "template plot selected: \"/x.plot\"",
               "bar series type: horizontal stacked bar" };
    // 0 is the line series of QtCharts. As it is not a bar type, the series type line is left out
    // altogether.
    QTest::newRow("no bar series type")
        << false << -1 << -1 << ""
        << ""
        << "" << 0
        << QStringList { "dataset: \"plot data\"", "orientation: row", "plot mode: " + perBarSet };
}

void TestCreateBarPlotsWorkerClass::parameterLines()
{
    QFETCH(bool, exporting);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, barSetLabel);
    QFETCH(QString, categoryLabel);
    QFETCH(QString, templatePlot);
    QFETCH(int, seriesType);
    QFETCH(QStringList, lines);

    QTemporaryDir directory;
    Parameters p = defaultParameters();
    // No bar set: the lines alone.
    p.barSetIdentifiersAndIndexes = {};
    // The empty string selects result items; the directory of the test is then simply not used.
    p.exportDirectory = exporting ? directory.path() : QString();
    p.widthOfPlot = width;
    p.heightOfPlot = height;
    p.annotationLabelDefiningAlternativeBarSetLabels = barSetLabel;
    p.annotationLabelDefiningAlternativeBarCategoryLabels = categoryLabel;
    p.templatePlot = templatePlot;
    p.seriesType = QAbstractSeries::SeriesType(seriesType);
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    lines.replaceInStrings(QStringLiteral("<dir>"), directory.path());
    // Only lines of the parameter type are compared, so messages of other types, such as one about
    // the template "/x.plot", don't disturb the list.
    QCOMPARE(result.linesOfType(LogListModel::Parameter), lines);
    QCOMPARE(result.title, QStringLiteral("create bar plots"));
    // The result comes before the first parameter line, and only without export directory.
    const int resultAt = result.events.indexOf(QStringLiteral("result Bar plots"));
    // Event 0 is the start message, so the result has to be event 1. indexOf gives -1 when
    // exporting, where no result may be announced.
    QCOMPARE(resultAt, exporting ? -1 : 1);
}

void TestCreateBarPlotsWorkerClass::missingTemplateIsReportedAndIgnored()
{
    Parameters p = defaultParameters();
    p.barSetIdentifiersAndIndexes = pick({ "A", "B" }, { 0, 1 });
    p.templatePlot = QStringLiteral("/x.plot");
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    const int templateLine = result.lines.indexOf("3|template plot selected: \"/x.plot\"");
    QVERIFY(templateLine >= 0);
    // The error has to follow the template line directly. value() gives an empty string if there
    // is no such line, so the comparison fails without reading past the end.
    QCOMPARE(
        result.lines.value(templateLine + 1), QStringLiteral("2|could not open file \"/x.plot\""));
    // Both plots are made in spite of the error: a template only affects the look.
    QCOMPARE(itemNames(result), QStringList({ "A", "B" }));
    // The progress entry for opening is expected even though the file doesn't exist.
    QVERIFY(result.progress.contains("start 0 Opening template plot 0 0"));
}

void TestCreateBarPlotsWorkerClass::hostileTemplateIsReportedAndIgnored()
{
    QTemporaryDir directory;
    const QString path = directory.filePath("hostile.plot");
    {
        // A template whose blue bar set would show, were the file not refused for its title.
        QChart chart;
        // A title of 10001 characters is refused by the reader, and with it the entire file, not
        // the title alone.
        chart.setTitle(QString(10001, QLatin1Char('t')));
        auto *series = new QBarSeries;
        auto *set = new QBarSet(QStringLiteral("t"));
        *set << 1;
        set->setColor(Qt::blue);
        series->append(set);
        // The chart takes ownership of the series, and the series already owns its set, so both go
        // when the chart on the stack does.
        chart.addSeries(series);
        // The file is closed at the end of this block, which puts its bytes on disk before the
        // worker opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PlotFile::bytes(chart));
    }
    Parameters p = defaultParameters();
    p.barSetIdentifiersAndIndexes = pick({ "A", "B" }, { 0, 1 });
    p.templatePlot = path;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error),
        QStringList("plot file \"" + path + "\": chart title length 10001 is out of range"));
    QCOMPARE(itemNames(result), QStringList({ "A", "B" }));
    // Blue on a bar would mean that part of the refused file had been applied all the same.
    for (int i = 0; i < 2; ++i)
        QVERIFY(barSeriesOf(chartOf(result, i))->barSets().first()->color() != QColor(Qt::blue));
}

void TestCreateBarPlotsWorkerClass::templateAppearanceGoesOntoEveryChart_data()
{
    // The titles double as the expected item names, and their number says how many charts to
    // check.
    QTest::addColumn<QString>("plotMode");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("per bar set") << perBarSet << QStringList { "A", "B" };
    QTest::newRow("single plot") << single << QStringList { "Bar plot" };
}

void TestCreateBarPlotsWorkerClass::templateAppearanceGoesOntoEveryChart()
{
    QFETCH(QString, plotMode);
    QFETCH(QStringList, titles);
    QTemporaryDir directory;
    const QString path = directory.filePath("template.plot");
    {
        QChart chart;
        // A title unlike any expected one: the charts have to take the colour from the template
        // but keep their own titles.
        chart.setTitle(QStringLiteral("template"));
        auto *series = new QBarSeries;
        auto *set = new QBarSet(QStringLiteral("t"));
        *set << 1 << 2;
        set->setColor(Qt::blue);
        series->append(set);
        chart.addSeries(series);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PlotFile::bytes(chart));
    }
    Parameters p = defaultParameters();
    p.plotMode = plotMode;
    p.barSetIdentifiersAndIndexes = pick({ "A", "B" }, { 0, 1 });
    p.templatePlot = path;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    // The first two entries show that opening the template is over before the progress of the
    // plots begins.
    QCOMPARE(
        result.progress.mid(0, 2), QStringList({ "start 0 Opening template plot 0 0", "stop 0" }));
    QCOMPARE(itemNames(result), titles);
    for (int i = 0; i < titles.size(); ++i) {
        QChart *chart = chartOf(result, i);
        QCOMPARE(chart->title(), titles.at(i));
        // Only the first bar set is compared. The template has a single set, so it says nothing
        // about the colour of the second one in the single plot.
        QCOMPARE(barSeriesOf(chart)->barSets().first()->color(), QColor(Qt::blue));
    }
}

void TestCreateBarPlotsWorkerClass::stopRequest_data()
{
    QTest::addColumn<QString>("plotMode");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("progress");
    // The request comes with the first plot's hand-over; the per-plot mode looks right after it.
    QTest::newRow("per bar set") << perBarSet << QStringList { "A" }
                                 << QStringList { "start 0 Creating bar plots 0 3" };
    // The only plot has already been handed over when the request arrives, so this mode still
    // closes its progress with "stop 0". The other row has no such entry, nor any update, because
    // the loop is left first.
    QTest::newRow("single plot") << single << QStringList { "Bar plot" }
                                 << QStringList { "start 0 Creating plot 0 0", "stop 0" };
}

void TestCreateBarPlotsWorkerClass::stopRequest()
{
    QFETCH(QString, plotMode);
    QFETCH(QStringList, items);
    QFETCH(QStringList, progress);
    Parameters p = defaultParameters();
    p.plotMode = plotMode;
    // The default parameters select three bar sets, so B and C would follow if the request went
    // unnoticed.
    const PlotRun result = run(p, stopAtFirst(&BaseWorkerClass::resultItemAvailable));
    QVERIFY(result.finished);
    QCOMPARE(itemNames(result), items);
    QCOMPARE(result.progress, progress);
    QCOMPARE(result.events.last(), QStringLiteral("stopped"));
}

void TestCreateBarPlotsWorkerClass::fileNamesStayInsideAndUnique()
{
    QTemporaryDir root;
    // The export goes one level down so that a name leading out of it, through ".." or a slash,
    // would put its file into the temporary root, where it is looked for below.
    QVERIFY(QDir(root.path()).mkdir("out"));
    const QString directory = root.filePath("out");
    // Slashes become underscores, outer blanks are dropped and inner runs of blanks shrink to one.
    // The first two identifiers thus both end as "_a b_", and the later one gets " (2)". The third
    // becomes "a b". The last stays "..", harmless behind the prefix: "barChart_" + ".." + ".png".
    const QStringList identifiers { "/a b/", " /a  b/ ", " a  b ", ".." };
    Parameters p = exportedBarSets(identifiers, directory);
    const PlotRun exported = run(p);
    QVERIFY(exported.finished);
    // The order is that of QDir::Name: a blank sorts before a full stop, so the name with " (2)"
    // precedes the one without.
    QCOMPARE(fileNames(directory),
        QStringList({ "barChart_...png", "barChart__a b_ (2).png", "barChart__a b_.png",
            "barChart_a b.png" }));
    QCOMPARE(fileNames(root.path()), QStringList());
    // The warning quotes the identifier with its original blanks, so the user can tell which plot
    // was renamed.
    QCOMPARE(exported.linesOfType(LogListModel::Warning),
        QStringList { "file \"barChart__a b_.png\" already written by this process, plot "
                      "\" /a  b/ \" is written to \"barChart__a b_ (2).png\"" });
    QCOMPARE(exported.linesOfType(LogListModel::Error), QStringList());

    // Item names keep the identifiers as they are.
    p.exportDirectory.clear();
    const PlotRun items = run(p);
    QCOMPARE(itemNames(items), identifiers);
    QCOMPARE(chartOf(items, 2)->title(), QStringLiteral(" a  b "));
}

void TestCreateBarPlotsWorkerClass::longAndCaseFoldedNamesAreAllWritten()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir("out"));
    const QString directory = root.filePath("out");
    // The last name has 86 characters, few enough for a limit counted in characters, but 258 bytes
    // in UTF-8 at three bytes each. It shows that bytes are what counts. "Abc" and "abc" are told
    // apart by a number because a file system that ignores case would let the second overwrite the
    // first.
    const Parameters p = exportedBarSets(
        { QString(300, QLatin1Char('x')), "Abc", "abc", QString(86, QChar(0x4E2D)) }, directory);
    const PlotRun exported = run(p);
    QVERIFY(exported.finished);
    QCOMPARE(exported.linesOfType(LogListModel::Error), QStringList());
    // 248 bytes at most: "barChart_" and ".png" leave 235 for the title, 78 CJK characters.
    QStringList expected { "barChart_" + QString(235, QLatin1Char('x')) + ".png",
        "barChart_Abc.png", "barChart_abc (2).png",
        "barChart_" + QString(78, QChar(0x4E2D)) + ".png" };
    // Both lists are sorted the same way, so the comparison doesn't depend on how the directory
    // listing orders names. The 78 characters take 234 of the 235 bytes, as a 79th would need
    // three more.
    expected.sort();
    QStringList written = fileNames(directory);
    written.sort();
    QCOMPARE(written, expected);
    QCOMPARE(fileNames(root.path()), QStringList());
    QCOMPARE(exported.linesOfType(LogListModel::Warning),
        QStringList { "file \"barChart_Abc.png\" already written by this process, plot "
                      "\"abc\" is written to \"barChart_abc (2).png\"" });
}

void TestCreateBarPlotsWorkerClass::unwritableFileIsReportedAndTheRunGoesOn()
{
    QTemporaryDir directory;
    // A directory where the first plot's file should go.
    QVERIFY(QDir(directory.path()).mkdir("barChart_A.png"));
    Parameters p = defaultParameters();
    // The plot that fails comes first, so the file of B proves that the loop went on after the
    // error.
    p.barSetIdentifiersAndIndexes = pick({ "A", "B" }, { 0, 1 });
    p.exportDirectory = directory.path();
    p.widthOfPlot = 20;
    p.heightOfPlot = 20;
    p.dpiOfPlot = 96;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    // QSaveFile's own reason for a directory in the way.
    QCOMPARE(result.linesOfType(LogListModel::Error),
        QStringList("could not export plot to file \"" + directory.filePath("barChart_A.png")
            + "\": Filename refers to a directory"));
    QVERIFY(QFileInfo(directory.filePath("barChart_B.png")).isFile());
    // The failed plot counts as progress too; otherwise the count would not reach 2 of 2.
    QVERIFY(result.progress.contains("update 0 2"));
}

void TestCreateBarPlotsWorkerClass::fullDiskKeepsTheEarlierFiles_data()
{
    QTest::addColumn<QString>("typeOfPlot");
    QTest::addColumn<QString>("suffix");
    // One page format and one pixel format, which Qt writes by different classes.
    QTest::newRow("pdf") << "Project file (*.pdf)"
                         << "pdf";
    QTest::newRow("png") << png << "png";
}

// Every write fails past a few hundred bytes: an earlier file stays as it was, no partial file is
// left, and each failure names its file and the reason.
void TestCreateBarPlotsWorkerClass::fullDiskKeepsTheEarlierFiles()
{
    QFETCH(QString, typeOfPlot);
    QFETCH(QString, suffix);
    QTemporaryDir directory;
    const QString first = directory.filePath("barChart_A." + suffix);
    const QString second = directory.filePath("barChart_B." + suffix);
    // These 17 bytes lie below the limit and are written before it applies.
    const QByteArray old("an earlier export");
    {
        QFile file(first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(old.size()));
    }
    Parameters p = defaultParameters();
    p.barSetIdentifiersAndIndexes = pick({ "A", "B" }, { 0, 1 });
    p.exportDirectory = directory.path();
    p.typeOfPlot = typeOfPlot;
    // At 300 dpi this is about 1181 by 945 pixels, so the output is sure to exceed 512 bytes and
    // the write has to fail.
    p.widthOfPlot = 100;
    p.heightOfPlot = 80;
    p.dpiOfPlot = 300;
    // Declared outside the block so that it outlives the limit: only the run itself takes place
    // under it, not the checks and the reading that follow.
    PlotRun result;
    {
        FileSizeLimit limit(512);
#if defined(__SANITIZE_ADDRESS__)
        // Qt's PNG writer does not free its row buffer when the device fails mid-image.
        __lsan::ScopedDisabler qtLeakOnFailedWrite;
#endif
        // Without a limit in place the exports would succeed and the comparisons below would fail
        // for a misleading reason, so the test ends here instead.
        QVERIFY(limit.isSet());
        result = run(p);
    }
    QVERIFY(result.finished);
    // EFBIG, as the file-size limit gives it.
    QCOMPARE(result.linesOfType(LogListModel::Error),
        QStringList({ "could not export plot to file \"" + first + "\": File too large",
            "could not export plot to file \"" + second + "\": File too large" }));
    // The list holds the earlier file alone, which rules out a file for B as well as a temporary
    // file beside either.
    QCOMPARE(fileNames(directory.path()), QStringList("barChart_A." + suffix));
    QFile file(first);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
}

void TestCreateBarPlotsWorkerClass::seriesTypes_data()
{
    QTest::addColumn<QAbstractSeries::SeriesType>("seriesType");
    QTest::addColumn<QString>("line");
    // QTest compares the type of each value with that of its column at run time, so the rows need
    // Qt::Alignment(...): a bare Qt::AlignBottom has the type of the flag, not of the flag set.
    QTest::addColumn<Qt::Alignment>("labelledAxis");
    using S = QAbstractSeries;
    QTest::newRow("vertical") << S::SeriesTypeBar << "bar series type: vertical bar"
                              << Qt::Alignment(Qt::AlignBottom);
    QTest::newRow("vertical stacked")
        << S::SeriesTypeStackedBar << "bar series type: vertical stacked bar"
        << Qt::Alignment(Qt::AlignBottom);
    QTest::newRow("vertical percentage")
        << S::SeriesTypePercentBar << "bar series type: vertical percent bar"
        << Qt::Alignment(Qt::AlignBottom);
    QTest::newRow("horizontal") << S::SeriesTypeHorizontalBar << "bar series type: horizontal bar"
                                << Qt::Alignment(Qt::AlignLeft);
    QTest::newRow("horizontal stacked")
        << S::SeriesTypeHorizontalStackedBar << "bar series type: horizontal stacked bar"
        << Qt::Alignment(Qt::AlignLeft);
    QTest::newRow("horizontal percentage")
        << S::SeriesTypeHorizontalPercentBar << "bar series type: horizontal percent bar"
        << Qt::Alignment(Qt::AlignLeft);
}

void TestCreateBarPlotsWorkerClass::seriesTypes()
{
    QFETCH(QAbstractSeries::SeriesType, seriesType);
    QFETCH(QString, line);
    QFETCH(Qt::Alignment, labelledAxis);
    Parameters p = defaultParameters();
    p.plotMode = single;
    p.seriesType = seriesType;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    // The series type is expected as the last of the parameter lines.
    QCOMPARE(result.linesOfType(LogListModel::Parameter).last(), line);
    QAbstractBarSeries *series = barSeriesOf(chartOf(result, 0));
    QVERIFY(series);
    QCOMPARE(series->type(), seriesType);
    QBarCategoryAxis *axis = categoryAxisOf(chartOf(result, 0));
    QVERIFY(axis);
    // The categories follow the direction of the bars: at the bottom for vertical ones, at the
    // left for horizontal ones.
    QCOMPARE(axis->alignment(), labelledAxis);
    QCOMPARE(axis->categories(), QStringList({ "c1", "c2", "c3", "c4" }));
}

void TestCreateBarPlotsWorkerClass::perBarSetUsesIdentifierAndAlternativeLabel()
{
    QTemporaryDir directory;
    Parameters p = defaultParameters();
    // Chosen against the order of the dataset, so the test can tell selection order from row
    // order.
    p.barSetIdentifiersAndIndexes = pick({ "C", "A" }, { 2, 0 });
    p.annotationLabelDefiningAlternativeBarSetLabels = QStringLiteral("symbol");
    const PlotRun items = run(p);
    QVERIFY(items.finished);
    // Event 0 is the start message, so the result is announced right after it and ahead of its
    // items.
    QCOMPARE(items.events.value(1), QStringLiteral("result Bar plots"));
    QCOMPARE(itemNames(items), QStringList({ "C", "A" }));
    QCOMPARE(items.progress,
        QStringList({ "start 0 Creating bar plots 0 2", "update 0 1", "update 0 2", "stop 0" }));
    // The alternative label names the bar set inside the chart only. Title, item name and file
    // name keep the identifier.
    const QStringList expectedSetNames { "sC", "sA" };
    // By the fixture's numbering, row C has index 2 and gives 10 * 3 + 1 = 31 up to 34, and row A
    // gives 11 to 14. Wrong indexes would show at once.
    const QVector<QVector<double>> expectedValues { { 31, 32, 33, 34 }, { 11, 12, 13, 14 } };
    for (int i = 0; i < 2; ++i) {
        QChart *chart = chartOf(items, i);
        QCOMPARE(chart->title(), items.resultItems.at(i)->name());
        // With a single bar set a legend is not shown; the singlePlot test has the same rule in
        // its table.
        QVERIFY(!chart->legend()->isVisible());
        QAbstractBarSeries *series = barSeriesOf(chart);
        QCOMPARE(series->count(), 1);
        QCOMPARE(series->barSets().first()->label(), expectedSetNames.at(i));
        QCOMPARE(valuesOf(series->barSets().first()), expectedValues.at(i));
    }

    // The same parameters again, now with a directory: no result is announced and the files are
    // named after the identifiers, not after "sC" and "sA".
    p.exportDirectory = directory.path();
    p.widthOfPlot = 20;
    p.heightOfPlot = 20;
    p.dpiOfPlot = 96;
    const PlotRun exported = run(p);
    QVERIFY(exported.finished);
    QVERIFY(exported.results.isEmpty());
    QCOMPARE(fileNames(directory.path()), QStringList({ "barChart_A.png", "barChart_C.png" }));
}

void TestCreateBarPlotsWorkerClass::singlePlot_data()
{
    QTest::addColumn<QStringList>("barSets");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QString>("barSetLabel");
    QTest::addColumn<QStringList>("setNames");
    QTest::addColumn<bool>("legend");
    // For B, row index 1, the categories c3 and c1 give 10 * 2 + 2 + 1 = 23 and 10 * 2 + 0 + 1 =
    // 21. One inner vector belongs to each bar set, in the order of selection.
    QTest::addColumn<QVector<QVector<double>>>("values");
    // Categories c3, c1 in that order; values by the fixture's rule 10 * (row + 1) + column + 1.
    QTest::newRow("one set") << QStringList { "B" } << QList<int> { 1 } << "" << QStringList { "B" }
                             << false << QVector<QVector<double>> { { 23, 21 } };
    QTest::newRow("two sets, selection order")
        << QStringList { "C", "A" } << QList<int> { 2, 0 } << "" << QStringList { "C", "A" } << true
        << QVector<QVector<double>> { { 33, 31 }, { 13, 11 } };
    // B has no value for "group", so its label is empty and doesn't fall back to the identifier.
    // The legend depends on the number of sets and stays visible.
    QTest::newRow("alternative labels, one without value")
        << QStringList { "A", "B" } << QList<int> { 0, 1 } << "group" << QStringList { "g2", "" }
        << true << QVector<QVector<double>> { { 13, 11 }, { 23, 21 } };
}

void TestCreateBarPlotsWorkerClass::singlePlot()
{
    QFETCH(QStringList, barSets);
    QFETCH(QList<int>, indexes);
    QFETCH(QString, barSetLabel);
    QFETCH(QStringList, setNames);
    QFETCH(bool, legend);
    QFETCH(QVector<QVector<double>>, values);
    Parameters p = defaultParameters();
    p.plotMode = single;
    p.barSetIdentifiersAndIndexes = pick(barSets, indexes);
    // Reversed and with a gap, so that both the order and the use of the indexes are tested, not
    // just the names.
    p.barCategoryIdentifiersAndIndexes = pick({ "c3", "c1" }, { 2, 0 });
    p.annotationLabelDefiningAlternativeBarSetLabels = barSetLabel;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(itemNames(result), QStringList { "Bar plot" });
    QCOMPARE(result.progress, QStringList({ "start 0 Creating plot 0 0", "stop 0" }));
    QChart *chart = chartOf(result, 0);
    QCOMPARE(chart->title(), QStringLiteral("Bar plot"));
    QCOMPARE(chart->legend()->isVisible(), legend);
    QAbstractBarSeries *series = barSeriesOf(chart);
    QCOMPARE(series->count(), setNames.size());
    for (int i = 0; i < setNames.size(); ++i) {
        QCOMPARE(series->barSets().at(i)->label(), setNames.at(i));
        QCOMPARE(valuesOf(series->barSets().at(i)), values.at(i));
    }
    QCOMPARE(categoryAxisOf(chart)->categories(), QStringList({ "c3", "c1" }));

    QTemporaryDir directory;
    p.exportDirectory = directory.path();
    p.widthOfPlot = 20;
    p.heightOfPlot = 20;
    p.dpiOfPlot = 96;
    QVERIFY(run(p).finished);
    // The title "Bar plot" doesn't enter the file name, since there is just one file.
    QCOMPARE(fileNames(directory.path()), QStringList { "barChart.png" });
}

void TestCreateBarPlotsWorkerClass::categoryLabels_data()
{
    // 0 makes rows the bar sets and columns the categories, 1 the other way round. The alternative
    // labels are then taken from the annotations of the category side: "batch" for columns,
    // "group" for rows.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("barSets");
    QTest::addColumn<QList<int>>("barSetIndexes");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QList<int>>("categoryIndexes");
    QTest::addColumn<QString>("categoryLabel");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QVector<double>>("values");
    // Row B has index 1, so c4, c2 and c1 give 24, 22 and 21. c4 has no batch; its empty label
    // still holds the first place, and the labels stay in line with the values.
    QTest::newRow("rows over columns, batch")
        << 0 << QStringList { "B" } << QList<int> { 1 } << QStringList { "c4", "c2", "c1" }
        << QList<int> { 3, 1, 0 } << "batch" << QStringList { "", "b2", "b1" }
        << QVector<double> { 24, 22, 21 };
    // Column c2 has index 1, so the rows A, B and C give 12, 22 and 32.
    QTest::newRow("columns over rows, group")
        << 1 << QStringList { "c2" } << QList<int> { 1 } << QStringList { "A", "B", "C" }
        << QList<int> { 0, 1, 2 } << "group" << QStringList { "g2", "", "g1" }
        << QVector<double> { 12, 22, 32 };
    QTest::newRow("columns over rows, identifiers")
        << 1 << QStringList { "c3" } << QList<int> { 2 } << QStringList { "C", "A" }
        << QList<int> { 2, 0 } << "" << QStringList { "C", "A" } << QVector<double> { 33, 13 };
}

void TestCreateBarPlotsWorkerClass::categoryLabels()
{
    QFETCH(int, orientation);
    QFETCH(QStringList, barSets);
    QFETCH(QList<int>, barSetIndexes);
    QFETCH(QStringList, categories);
    QFETCH(QList<int>, categoryIndexes);
    QFETCH(QString, categoryLabel);
    QFETCH(QStringList, labels);
    QFETCH(QVector<double>, values);
    Parameters p = defaultParameters();
    p.orientation = BaseMatrix::Orientation(orientation);
    p.barSetIdentifiersAndIndexes = pick(barSets, barSetIndexes);
    p.barCategoryIdentifiersAndIndexes = pick(categories, categoryIndexes);
    p.annotationLabelDefiningAlternativeBarCategoryLabels = categoryLabel;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    // The plot mode is still one plot per bar set and each row of the table selects one set, so
    // item 0 is the only chart of interest.
    QChart *chart = chartOf(result, 0);
    QVERIFY(chart);
    QCOMPARE(categoryAxisOf(chart)->categories(), labels);
    QCOMPARE(valuesOf(barSeriesOf(chart)->barSets().first()), values);
}

void TestCreateBarPlotsWorkerClass::nonFiniteValueKeepsLaterCategoriesInPlace()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c1", "c2", "c3", "c4" });
    // The value that is not a number sits in the second place, so dropping it would move 3 and 4
    // one category to the left.
    dataset->appendVector<double>("A", QVector<double> { 1, std::nan(""), 3, 4 }, BaseMatrix::row);
    Parameters p = defaultParameters();
    p.baseDataset = dataset;
    p.barSetIdentifiersAndIndexes = pick({ "A" }, { 0 });
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QBarSet *set = barSeriesOf(chartOf(result, 0))->barSets().first();
    // The set must still have one entry per category. What stands at index 1 is deliberately not
    // compared, because the test is about the places of the others.
    QCOMPARE(set->count(), 4);
    QCOMPARE(set->at(0), 1.0);
    QCOMPARE(set->at(2), 3.0);
    QCOMPARE(set->at(3), 4.0);
}

void TestCreateBarPlotsWorkerClass::noBarSetChosen()
{
    Parameters p = defaultParameters();
    // One plot per bar set means no plot here, yet the run still announces its empty result and
    // reports no error.
    p.barSetIdentifiersAndIndexes = {};
    const PlotRun perSet = run(p);
    QVERIFY(perSet.finished);
    QCOMPARE(perSet.results.size(), 1);
    QCOMPARE(perSet.results.first()->name(), QStringLiteral("Bar plots"));
    QVERIFY(perSet.resultItems.isEmpty());
    QCOMPARE(perSet.linesOfType(LogListModel::Error), QStringList());

    p.plotMode = single;
    const PlotRun one = run(p);
    QVERIFY(one.finished);
    // In this mode the chart doesn't depend on the number of sets, so one item appears even
    // without a selection.
    QCOMPARE(itemNames(one), QStringList { "Bar plot" });
    QAbstractBarSeries *series = barSeriesOf(chartOf(one, 0));
    // Both forms of an empty chart are accepted: no bar series at all, where barSeriesOf gives
    // nullptr, or a series without sets.
    QVERIFY(!series || series->count() == 0);
}

// Supplies main() with the application object that charts need. The moc output is included after
// it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestCreateBarPlotsWorkerClass)
#include "tst_createbarplotsworkerclass.moc"
