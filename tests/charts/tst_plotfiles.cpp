#include "../io/filesizelimit.h"
#include "../io/recordedworkerrun.h"
#include "chartbuildrun.h"
#include "chartrecords.h"
#include "childprocess.h"
#include "dashedjaggedseries.h"
#include "exportplottofile.h"
#include "guithreadhandoff.h"
#include "hangguard.h"
#include "mainwindowmetatypes.h"
#include "openplotfromfile.h"
#include "openplotworkerclass.h"
#include "plotcheck.h"
#include "plotlayoutbudget.h"
#include "plotresultitem.h"
#include "plotvaluebounds.h"
#include "saveplotworkerclass.h"
#include "threadcputime.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <memory>

using namespace QtCharts;

namespace {

struct SavedPlot
{
    RecordedRun run;
    QByteArray expected; // the plot file of the view's chart, taken before the run
};

// A plot page's view with a small titled chart; the view owns the chart.
std::unique_ptr<QChartView> plotView(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    auto *line = new QLineSeries;
    line->append({ QPointF(0, 1), QPointF(1, 2) });
    chart->addSeries(line);
    return std::make_unique<QChartView>(chart);
}

// A bar plot's view: one set of that many values over as many categories.
std::unique_ptr<QChartView> barView(int categories)
{
    QStringList names;
    auto *set = new QBarSet(QStringLiteral("expression"));
    for (int i = 0; i < categories; ++i) {
        names.append(QStringLiteral("g") + QString::number(i));
        set->append(i % 5 + 1.0);
    }
    // Filled before it joins the chart, which would lay itself out again for each bar.
    auto *bars = new QBarSeries;
    bars->append(set);
    auto *axis = new QBarCategoryAxis;
    axis->setCategories(names);
    auto *chart = new QChart;
    chart->addAxis(axis, Qt::AlignBottom);
    chart->addSeries(bars);
    bars->attachAxis(axis);
    return std::make_unique<QChartView>(chart);
}

// A pie plot's view of that many slices.
std::unique_ptr<QChartView> pieView(int slices)
{
    auto *pie = new QPieSeries;
    for (int i = 0; i < slices; ++i)
        pie->append(QStringLiteral("s") + QString::number(i), i % 3 + 1.0);
    auto *chart = new QChart;
    chart->addSeries(pie);
    return std::make_unique<QChartView>(chart);
}

RecordedRun runSave(const QString &path, QChartView *view, const QString &title)
{
    SavePlotWorkerClass::Parameters parameters;
    parameters.pathToFile = path;
    parameters.chartView = view;
    parameters.chartTitle = title;
    return runRecorded(new SavePlotWorkerClass(nullptr, &parameters), {}, true);
}

struct OpenedPlot
{
    RecordedRun run;
    QStringList recent; // "<name>|<path>" for each addToRecentlyOpenedFiles
};

OpenedPlot runOpen(const QString &path, std::function<void(const RecordedRun &)> onProgress = {})
{
    OpenedPlot opened;
    QString pathToFile = path;
    auto *worker = new OpenPlotWorkerClass(nullptr, &pathToFile);
    QObject::connect(
        worker, &BaseWorkerClass::addToRecentlyOpenedFiles, worker,
        [&opened](const QString &name, const QString &file) {
            opened.recent.append(name + QLatin1Char('|') + file);
        },
        Qt::DirectConnection);
    opened.run = runRecorded(worker, onProgress, true);
    return opened;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray plotFileOf(const QString &title)
{
    QChart chart;
    chart.setTitle(title);
    return PlotFile::bytes(chart);
}

const char openWithinVariable[] = "CORVALA_TEST_OPEN_WITHIN_BYTES";

// The child's side: reads and lays out the plot file while the address space may grow by that
// many bytes only, and says "opened" or "refused: <line>". A process of its own, so that no
// memory freed by earlier tests is there to be reused.
int openWithin(const QString &path, rlim_t margin)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    QChart chart;
    QString refusal;
    if (!limitAddressSpaceGrowth(margin))
        return 3;
    const bool opened = OpenPlotFromFile::readChecked(buffer, chart, &refusal);
    const QByteArray said = opened ? QByteArrayLiteral("opened") : "refused: " + refusal.toUtf8();
    sayAndExit(said);
}

// Runs the child's side in a new process of this test: what it says, or how it ended otherwise.
QString openInChildWithin(const QString &path, rlim_t margin)
{
    return runChildWithin(openWithinVariable, margin, { path }, HangGuard::childMs / 1000);
}

} // namespace

class TestPlotFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveReplacesTheFileExactly();
    void failedWriteKeepsTheOldFile();
    void pathBelowARegularFile();
    void closedPageSavesNothing();
    void plotBeyondTheBoundsIsNotSaved_data();
    void plotBeyondTheBoundsIsNotSaved();
    void plotAtTheBoundsSavesAndOpens_data();
    void plotAtTheBoundsSavesAndOpens();
    void savedOnlyWhatOpensAgain_data();
    void savedOnlyWhatOpensAgain();
    void openGivesANamedItem_data();
    void openGivesANamedItem();
    void openMissingFile();
    void fileVanishingBeforeTheOpener();
    void damagedFileGivesNothing();
    void plotBeyondTheLayoutBudgetIsNotSaved();
    void layoutRunningOutOfMemoryRefusesTheFile();
};

void TestPlotFiles::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestPlotFiles::saveReplacesTheFileExactly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    // A longer file than the plot: nothing of it may remain.
    QVERIFY(writeFile(path, QByteArray(200000, 'x')));
    const auto view = plotView(QStringLiteral("Expression"));
    const QByteArray expected = PlotFile::bytes(*view->chart());

    const RecordedRun run = runSave(path, view.get(), QStringLiteral("Expression"));
    QVERIFY(run.finished);
    QCOMPARE(run.title, QStringLiteral("Save plot"));
    QCOMPARE(run.linesOfType(LogListModel::Parameter),
        QStringList({ "path to file: \"" + path + '"', "plot to save: \"Expression\"" }));
    QCOMPARE(run.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(run.progress, QStringList({ "start 0 Saving plot 0 0", "stop 0" }));
    QCOMPARE(contentsOf(path), expected);
}

void TestPlotFiles::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    const QByteArray old("old plot");
    QVERIFY(writeFile(path, old));
    const auto view = plotView(QStringLiteral("T"));
    RecordedRun run;
    {
        // The plot is some kilobytes; the file written aside fails past 512 bytes.
        FileSizeLimit limit(512);
        QVERIFY(limit.isSet());
        run = runSave(path, view.get(), QStringLiteral("T"));
    }
    QVERIFY(run.finished);
    const QStringList errors = run.linesOfType(LogListModel::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith("could not write file \"" + path + "\" : "),
        qPrintable(errors.first()));
    QCOMPARE(contentsOf(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("p.plot"));
}

void TestPlotFiles::pathBelowARegularFile()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("file")), "x"));
    const QString path = dir.filePath(QStringLiteral("file/p.plot"));
    const auto view = plotView(QStringLiteral("T"));
    const RecordedRun run = runSave(path, view.get(), QStringLiteral("T"));
    // The reason is the system's own for ENOTDIR.
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList("could not open file \"" + path + "\" : Not a directory"));
    QVERIFY(!QFileInfo::exists(path));
}

void TestPlotFiles::closedPageSavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    auto view = plotView(QStringLiteral("T"));
    SavePlotWorkerClass::Parameters parameters;
    parameters.pathToFile = path;
    parameters.chartView = view.get();
    parameters.chartTitle = QStringLiteral("T");
    auto *worker = new SavePlotWorkerClass(nullptr, &parameters);
    // The page goes after the save was asked for and before its record is taken.
    view.reset();
    const RecordedRun run = runRecorded(worker, {}, true);
    QVERIFY(run.finished);
    QCOMPARE(
        run.linesOfType(LogListModel::Error), QStringList("could not save plot, no plot on show"));
    QVERIFY(!QFileInfo::exists(path));
}

void TestPlotFiles::plotBeyondTheBoundsIsNotSaved_data()
{
    QTest::addColumn<bool>("pie");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("reason");
    // The reasons are the opener's, for one past the bound of the plot records.
    QTest::newRow("bar categories") << false << PlotValueBounds::barCategories + 1
                                    << "axis 1 categories count 10001 is out of range";
    QTest::newRow("pie slices") << true << PlotValueBounds::pieSlices + 1
                                << "series 1 slices count 1001 is out of range";
}

void TestPlotFiles::plotBeyondTheBoundsIsNotSaved()
{
    QFETCH(bool, pie);
    QFETCH(int, count);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    const QByteArray old = plotFileOf(QStringLiteral("old"));
    QVERIFY(writeFile(path, old));
    const auto view = pie ? pieView(count) : barView(count);
    const RecordedRun run = runSave(path, view.get(), QString());
    QVERIFY(run.finished);
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList("could not save plot to \"" + path + "\" : " + reason));
    QCOMPARE(contentsOf(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList("p.plot"));
    QVERIFY(run.progress.isEmpty());
}

void TestPlotFiles::plotAtTheBoundsSavesAndOpens_data()
{
    QTest::addColumn<bool>("pie");
    QTest::addColumn<int>("count");
    QTest::newRow("bar categories") << false << PlotValueBounds::barCategories;
    QTest::newRow("pie slices") << true << PlotValueBounds::pieSlices;
}

void TestPlotFiles::plotAtTheBoundsSavesAndOpens()
{
    QFETCH(bool, pie);
    QFETCH(int, count);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    const auto view = pie ? pieView(count) : barView(count);
    const QByteArray expected = PlotFile::bytes(*view->chart());
    const RecordedRun run = runSave(path, view.get(), QString());
    QVERIFY(run.finished);
    QCOMPARE(run.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(contentsOf(path), expected);

    const OpenedPlot opened = runOpen(path);
    QVERIFY(opened.run.finished);
    QCOMPARE(opened.run.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(opened.run.resultItems.size(), 1);
    auto *item = qobject_cast<PlotResultItem *>(opened.run.resultItems.first().data());
    QVERIFY(item && item->chart());
    const QChart &chart = *item->chart();
    QCOMPARE(chart.series().size(), 1);
    if (pie) {
        auto *slices = qobject_cast<QPieSeries *>(chart.series().first());
        QVERIFY(slices);
        QCOMPARE(slices->count(), count);
    } else {
        QCOMPARE(chart.axes().size(), 1);
        auto *axis = qobject_cast<QBarCategoryAxis *>(chart.axes().first());
        QVERIFY(axis);
        QCOMPARE(axis->count(), count);
    }
}

void TestPlotFiles::savedOnlyWhatOpensAgain_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("saved");
    // A hundred points of the dashed line are drawn in a moment; twenty thousand take Qt's
    // stroker tens of seconds, hundreds of times the probe's plain chart, within the layout
    // budget all the same.
    QTest::newRow("opens again") << 100 << true;
    QTest::newRow("past the probe's limit") << 20000 << false;
}

void TestPlotFiles::savedOnlyWhatOpensAgain()
{
    QFETCH(int, points);
    QFETCH(bool, saved);
    // The wall-clock deadline only against a hang: on a loaded machine the probe reaches its
    // processor-time limit long after half a minute. Within the guard of the step that waits.
    const PlotCheck::Limits defaults = PlotCheck::limits();
    PlotCheck::Limits limits = defaults;
    limits.wallSeconds = 2 * HangGuard::ms / 1000;
    PlotCheck::setLimits(limits);
    const auto restore = qScopeGuard([defaults] { PlotCheck::setLimits(defaults); });
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("dashed"));
    chart->addSeries(dashedJaggedSeries(points));
    QChartView view(chart);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    const QByteArray old = plotFileOf(QStringLiteral("old"));
    QVERIFY(writeFile(path, old));
    const QByteArray bytes = PlotFile::bytes(*chart);
    const RecordedRun run = runSave(path, &view, QStringLiteral("dashed"));
    QVERIFY(run.finished);
    // The open of the same bytes, as another file.
    const QString other = dir.filePath(QStringLiteral("other.plot"));
    QVERIFY(writeFile(other, bytes));
    const OpenedPlot opened = runOpen(other);
    QVERIFY(opened.run.finished);
    if (saved) {
        QVERIFY2(run.linesOfType(LogListModel::Error).isEmpty(),
            qPrintable(run.linesOfType(LogListModel::Error).join('\n')));
        QCOMPARE(contentsOf(path), bytes);
        QCOMPARE(opened.run.linesOfType(LogListModel::Error), QStringList());
        const OpenedPlot reopened = runOpen(path);
        QCOMPARE(reopened.run.linesOfType(LogListModel::Error), QStringList());
        QCOMPARE(reopened.run.resultItems.size(), 1);
        return;
    }
    // The save's line gives the open's reason, and the old file stays.
    const QStringList openLines = opened.run.linesOfType(LogListModel::Error);
    QCOMPARE(openLines.size(), 1);
    const QString openPrefix = "plot file \"" + other + "\": ";
    QVERIFY2(openLines.first().startsWith(openPrefix), qPrintable(openLines.first()));
    const QString reason = openLines.first().mid(openPrefix.size());
    QVERIFY2(reason.startsWith("the chart takes more than "), qPrintable(reason));
    const QStringList saveLines = run.linesOfType(LogListModel::Error);
    QCOMPARE(saveLines.size(), 1);
    const QString savePrefix = "could not save plot to \"" + path + "\" : ";
    QVERIFY2(saveLines.first().startsWith(savePrefix), qPrintable(saveLines.first()));
    // The seconds the limit came to here may differ between the two runs.
    const auto withoutSeconds = [](QString line) {
        return line.remove(QRegularExpression(QStringLiteral(" \\([0-9.]+ s here\\)$")));
    };
    QCOMPARE(withoutSeconds(saveLines.first().mid(savePrefix.size())), withoutSeconds(reason));
    QCOMPARE(contentsOf(path), old);
    QVERIFY(opened.run.resultItems.isEmpty());
}

void TestPlotFiles::openGivesANamedItem_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("titled") << "Expression by sample";
    QTest::newRow("untitled") << "";
}

void TestPlotFiles::openGivesANamedItem()
{
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    QVERIFY(writeFile(path, plotFileOf(title)));
    const OpenedPlot opened = runOpen(path);
    QVERIFY(opened.run.finished);
    QCOMPARE(opened.run.title, QStringLiteral("Open plot"));
    QCOMPARE(opened.run.linesOfType(LogListModel::Parameter),
        QStringList("path to file: \"" + path + '"'));
    QCOMPARE(opened.run.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(opened.run.progress, QStringList({ "start 0 Opening plot 0 0", "stop 0" }));
    QCOMPARE(opened.run.resultItems.size(), 1);
    auto *item = qobject_cast<PlotResultItem *>(opened.run.resultItems.first().data());
    QVERIFY(item);
    QCOMPARE(item->name(), title);
    QVERIFY(item->chart());
    QCOMPARE(item->chart()->title(), title);
    QCOMPARE(item->chart()->thread(), QThread::currentThread());
    QCOMPARE(opened.recent, QStringList(title + '|' + path));
}

void TestPlotFiles::openMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.plot"));
    const OpenedPlot opened = runOpen(path);
    QVERIFY(opened.run.finished);
    QCOMPARE(opened.run.linesOfType(LogListModel::Error),
        QStringList("could not open file \"" + path + '"'));
    QVERIFY(opened.run.resultItems.isEmpty());
    QVERIFY(opened.recent.isEmpty());
    QVERIFY(opened.run.progress.isEmpty());
}

void TestPlotFiles::fileVanishingBeforeTheOpener()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    QVERIFY(writeFile(path, plotFileOf(QStringLiteral("T"))));
    // The worker has read the file when its progress starts: what it read is checked and built,
    // whatever becomes of the path.
    const OpenedPlot opened = runOpen(path, [&path](const RecordedRun &run) {
        if (run.progress.size() == 1)
            QFile::remove(path);
    });
    QVERIFY(opened.run.finished);
    QCOMPARE(opened.run.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(opened.run.resultItems.size(), 1);
    QCOMPARE(opened.recent, QStringList("T|" + path));
}

void TestPlotFiles::damagedFileGivesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    const QByteArray bytes = plotFileOf(QStringLiteral("T"));
    QVERIFY(writeFile(path, bytes.left(bytes.size() / 2)));
    const OpenedPlot opened = runOpen(path);
    QVERIFY(opened.run.finished);
    QCOMPARE(opened.run.linesOfType(LogListModel::Error),
        QStringList("could not read file \"" + path + "\" -> damaged or incomplete record"));
    QVERIFY(opened.run.resultItems.isEmpty());
    QVERIFY(opened.recent.isEmpty());
    // The event loop still serves the next hand-off.
    QVERIFY(writeFile(path, bytes));
    QCOMPARE(runOpen(path).run.resultItems.size(), 1);
}

void TestPlotFiles::plotBeyondTheLayoutBudgetIsNotSaved()
{
    // Large scatter markers (within the reader's bound of sizes), one more than the budget takes:
    // the plot commands may build it, but the opener would refuse its file at once.
    const double size = 500.0;
    const double each = PlotLayoutBudget::perPoint + PlotLayoutBudget::perItem
        + size * size * PlotLayoutBudget::perMarkerPixel;
    const int points = int(PlotLayoutBudget::budget / each) + 1;
    auto *scatter = new QScatterSeries;
    QVector<QPointF> values(points);
    for (int i = 0; i < points; ++i)
        values[i] = QPointF(i, i % 17);
    scatter->replace(values);
    scatter->setMarkerSize(size);
    auto *chart = new QChart;
    chart->addSeries(scatter);
    QChartView view(chart);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    const QByteArray old = plotFileOf(QStringLiteral("old"));
    QVERIFY(writeFile(path, old));
    const RecordedRun run = runSave(path, &view, QString());
    QVERIFY(run.finished);
    QCOMPARE(run.linesOfType(LogListModel::Error).size(), 1);
    QVERIFY2(run.linesOfType(LogListModel::Error)
                 .first()
                 .startsWith("could not save plot to \"" + path
                     + "\" : the chart is too large to lay out (scatter markers: "
                     + QString::number(points) + "; "),
        qPrintable(run.linesOfType(LogListModel::Error).first()));
    QCOMPARE(contentsOf(path), old);
}

void TestPlotFiles::layoutRunningOutOfMemoryRefusesTheFile()
{
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    // Reading is cheap and laying the labels out is not, so most limits below what the open
    // needs run out in the layout, each at another allocation: every one must refuse the file
    // and none end the process.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bars.plot"));
    QVERIFY(writeFile(path, PlotFile::bytes(*barView(10000)->chart())));
    const QString refused = QStringLiteral("refused: the chart needs more memory than there is");
    rlim_t opens = rlim_t(2) << 30;
    QCOMPARE(openInChildWithin(path, opens), QStringLiteral("opened"));
    rlim_t fails = 0;
    while (opens - fails > (rlim_t(4) << 20)) {
        const rlim_t margin = fails + (opens - fails) / 2;
        const QString outcome = openInChildWithin(path, margin);
        if (outcome == QLatin1String("opened")) {
            opens = margin;
        } else {
            QCOMPARE(outcome, refused);
            fails = margin;
        }
    }
    QVERIFY2(fails > 0, "no limit made the open run out");
    for (int part = 1; part < 16; ++part)
        QCOMPARE(openInChildWithin(path, fails / 16 * rlim_t(part)), refused);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QByteArray margin = qgetenv(openWithinVariable);
    if (!margin.isEmpty())
        return openWithin(application.arguments().value(1), rlim_t(margin.toULongLong()));
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestPlotFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_plotfiles.moc"
