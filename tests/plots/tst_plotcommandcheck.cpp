#include "../shell/scriptedworker.h"
#include "boxandwhiskerschart.h"
#include "chartrecords.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"
#include "hangguard.h"
#include "itemlabelsfixture.h"
#include "mainwindowmetatypes.h"
#include "openplotworkerclass.h"
#include "plotcheck.h"
#include "plotcommandframe.h"
#include "plotresultitem.h"
#include "plotresultitemwidget.h"
#include "plotworkerrun.h"
#include "saveplotworkerclass.h"
#include "../charts/standinprobe.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QScatterSeries>
#include <QtTest>

using namespace QtCharts;
using Parameters = CreateScatterPlotsWithRankOnXAxisWorkerClass::Parameters;

namespace {

const QString single = QStringLiteral("All variables in single plot");
const QString perVariable = QStringLiteral("Each variable in seperate plot");

// Variables v1 .. v<variables> over items i0 .. i<items - 1>, item j ranked j; v<k> holds k + j.
QSharedPointer<BaseDataset> makeDataset(int variables, int items)
{
    QStringList identifiers;
    ItemLabel rank { QStringLiteral("rank"), {} };
    for (int j = 0; j < items; ++j) {
        identifiers.append(QStringLiteral("i%1").arg(j));
        rank.values.append({ identifiers.last(), QVariant(j) });
    }
    QList<QPair<QString, QVector<double>>> rows;
    for (int k = 1; k <= variables; ++k) {
        QVector<double> values(items);
        for (int j = 0; j < items; ++j)
            values[j] = k + j;
        rows.append({ QStringLiteral("v%1").arg(k), values });
    }
    return makeItemDataset(identifiers, rows, { rank });
}

Parameters parametersFor(const QSharedPointer<BaseDataset> &dataset, int variables)
{
    Parameters p;
    p.baseDataset = dataset;
    p.orientation = BaseMatrix::row;
    p.annotationLabelDefiningRank = QStringLiteral("rank");
    p.chartType = 1;
    p.typeOfPlot = QStringLiteral("Portable Network Graphics (*.png)");
    for (int k = 0; k < variables; ++k) {
        p.variableIdentifiersAndIndexes.first.append(QStringLiteral("v%1").arg(k + 1));
        p.variableIdentifiersAndIndexes.second.append(k);
    }
    const int items = dataset->header(BaseMatrix::column).count(false);
    for (int j = 0; j < items; ++j) {
        p.itemIdentifiersAndIndexes.first.append(QStringLiteral("i%1").arg(j));
        p.itemIdentifiersAndIndexes.second.append(j);
    }
    return p;
}

PlotRun run(Parameters p)
{
    return runPlotWorker(new CreateScatterPlotsWithRankOnXAxisWorkerClass(nullptr, &p));
}

QStringList itemEvents(const PlotRun &run)
{
    QStringList items;
    for (const QString &event : run.events)
        if (event.startsWith(QLatin1String("item ")))
            items.append(event);
    return items;
}

QScatterSeries *scatterOf(const PlotRun &run, int item)
{
    auto *plot = qobject_cast<PlotResultItem *>(run.resultItems.value(item).data());
    if (!plot || plot->chart()->series().isEmpty())
        return nullptr;
    return qobject_cast<QScatterSeries *>(plot->chart()->series().first());
}

// Refusals that cost the probe a fifth of its usual processor time: 25 times the plain chart
// still takes a rank plot of 5,000 items (measured: 3 to 10 times), not one of 80,000.
PlotCheck::Limits cheapRefusals()
{
    PlotCheck::Limits limits = PlotCheck::limits();
    limits.timesReference = 25.0;
    return limits;
}

// Splits a refusal line into what the probe said, between the two known ends; false when the
// ends differ or the probe's part is empty or names the file it was handed.
bool probeReasonBetween(const QString &line, const QString &head, const QString &tail)
{
    if (!line.startsWith(head) || !line.endsWith(tail) || line.size() <= head.size() + tail.size())
        return false;
    const QString reason = line.mid(head.size(), line.size() - head.size() - tail.size());
    return !reason.contains(QLatin1String("/dev/fd/"));
}

} // namespace

class TestPlotCommandCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void singlePlotOfManyPointsIsRefused_data();
    void singlePlotOfManyPointsIsRefused();
    void plotOfOneVariableIsRefusedWithoutSplitting();
    void oneVariableOfTheSameDataShowsSavesAndReopens();
    void costlyTemplateLeavesTheChartsOwnLook_data();
    void costlyTemplateLeavesTheChartsOwnLook();
    void chartsOfACommandAreCheckedInOneProbeStart();
    void eachChartOfACommandHasItsOwnVerdict();
    void refusalWithoutAProbeGivesNoAdvice_data();
    void refusalWithoutAProbeGivesNoAdvice();
    void chartPastTheLimitByItsCountsIsNotBuilt_data();
    void chartPastTheLimitByItsCountsIsNotBuilt();
    void templatedExportKeepsTheTemplate_data();
    void templatedExportKeepsTheTemplate();

private:
    PlotCheck::Limits d_limits;
};

void TestPlotCommandCheck::initTestCase()
{
    registerMainWindowMetaTypes();
    d_limits = PlotCheck::limits();
}

void TestPlotCommandCheck::cleanup()
{
    PlotCheck::setLimits(d_limits);
}

void TestPlotCommandCheck::singlePlotOfManyPointsIsRefused_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::newRow("shown") << false;
    QTest::newRow("exported") << true;
}

// Eight variables of 10,000 items in one chart: 80,000 points, which the window must never get;
// an export draws them in a process of its own instead, as the refusal's advice says.
void TestPlotCommandCheck::singlePlotOfManyPointsIsRefused()
{
    QFETCH(bool, exporting);
    PlotCheck::setLimits(cheapRefusals());
    QTemporaryDir directory;
    Parameters p = parametersFor(makeDataset(8, 10000), 8);
    p.plotMode = single;
    if (exporting)
        p.exportDirectory = directory.path();

    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(itemEvents(result), QStringList());
    const QStringList errors = result.linesOfType(LogListModel::Error);
    if (exporting) {
        QCOMPARE(errors, QStringList());
        QCOMPARE(QDir(directory.path()).entryList(QDir::Files),
            QStringList("scatterChart_RankOnXAxis.png"));
        QVERIFY(!QImage(directory.filePath("scatterChart_RankOnXAxis.png")).isNull());
        return;
    }
    QCOMPARE(errors.size(), 1);
    // 8 x 10,000 points, the builder's marker size 10, one legend entry per named series.
    const QString head = QStringLiteral("plot \"scatter plot - rank on x-axis\" is not shown: ");
    const QString tail
        = QStringLiteral("; it draws 80000 points in 8 series, markers of 10 px, 8 legend entries"
                         "; choose fewer variables, one plot per variable, or export the plots to "
                         "a file");
    QVERIFY2(probeReasonBetween(errors.first(), head, tail), qPrintable(errors.first()));
}

// One variable of 80,000 items in its own plot: refused as the eight variables in one are, but
// without the advice of one plot per variable, which it is already.
void TestPlotCommandCheck::plotOfOneVariableIsRefusedWithoutSplitting()
{
    PlotCheck::setLimits(cheapRefusals());
    Parameters p = parametersFor(makeDataset(1, 80000), 1);
    p.plotMode = perVariable;

    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(itemEvents(result), QStringList());
    const QStringList errors = result.linesOfType(LogListModel::Error);
    QCOMPARE(errors.size(), 1);
    // 80,000 points in one unnamed series, the builder's marker size 10.
    const QString head
        = QStringLiteral("plot \"scatter plot - rank on x-axis - v1\" is not shown: ");
    const QString tail = QStringLiteral("; it draws 80000 points, markers of 10 px; choose fewer "
                                        "variables or export the plots to a file");
    QVERIFY2(probeReasonBetween(errors.first(), head, tail), qPrintable(errors.first()));
}

// One plot per variable of three: one probe start checks all three, and each is shown.
void TestPlotCommandCheck::chartsOfACommandAreCheckedInOneProbeStart()
{
    QTemporaryDir directory;
    const QString starts = directory.filePath(QStringLiteral("starts"));
    const QString probe = PlotCheck::probePath();
    const StandInProbe counting(directory.filePath(QStringLiteral("probe.sh")),
        QStringLiteral("echo start >> '%1'\nexec '%2' \"$@\"").arg(starts, probe));
    QVERIFY(counting.written());
    Parameters p = parametersFor(makeDataset(3, 50), 3);
    p.plotMode = perVariable;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(itemEvents(result).size(), 3);
    QFile started(starts);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll(), QByteArray("start\n"));
    // Each its own chart: v<k> holds k + j over the 50 ranks.
    for (int k = 1; k <= 3; ++k) {
        QScatterSeries *scatter = scatterOf(result, k - 1);
        QVERIFY(scatter);
        QCOMPARE(scatter->count(), 50);
        QCOMPARE(scatter->at(0).y(), double(k));
    }
}

// One plot per variable of two, in one probe start: the first accepted, the second refused. Only
// the first is shown, and the line names the second.
void TestPlotCommandCheck::eachChartOfACommandHasItsOwnVerdict()
{
    QTemporaryDir directory;
    // In place of the probe: the digest of the first chart's bytes, of the size its arguments
    // give, then a refusal of the second.
    const StandInProbe standIn(directory.filePath(QStringLiteral("probe.sh")),
        QStringLiteral("for word; do [ \"$last\" = --sizes ] && sizes=$word; last=$word; done\n"
                       "echo 'limits 1.000 2048 0'\n"
                       "first=$(head -c \"${sizes%%,*}\" | sha256sum | cut -d ' ' -f 1)\n"
                       "echo \"accepted $first\"\n"
                       "cat >/dev/null\n"
                       "printf 'refused\\nthe stand-in refuses it\\n'"));
    QVERIFY(standIn.written());
    Parameters p = parametersFor(makeDataset(2, 50), 2);
    p.plotMode = perVariable;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(itemEvents(result), QStringList("item scatter plot - rank on x-axis - v1"));
    QCOMPARE(scatterOf(result, 0)->at(0).y(), 1.0);
    QCOMPARE(result.linesOfType(LogListModel::Error),
        QStringList(QStringLiteral("plot \"scatter plot - rank on x-axis - v2\" is not shown: the "
                                   "stand-in refuses it; it draws 50 points, markers of 10 px; "
                                   "choose fewer variables or export the plots to a file")));
}

void TestPlotCommandCheck::refusalWithoutAProbeGivesNoAdvice_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing") << false << "is missing";
    QTest::newRow("without its run bit") << true << "is not executable";
}

// Fewer variables or an export cannot help a chart that no probe could check: the line ends with
// the cause.
void TestPlotCommandCheck::refusalWithoutAProbeGivesNoAdvice()
{
    QFETCH(bool, present);
    QFETCH(QString, said);
    QTemporaryDir directory;
    const QString probe = directory.filePath(QStringLiteral("corvala-plotcheck"));
    if (present) {
        QFile file(probe);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n") > 0);
        file.close();
        QVERIFY(QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner));
    }
    const QString built = PlotCheck::probePath();
    PlotCheck::setProbePath(probe);
    const auto restore = qScopeGuard([&built] { PlotCheck::setProbePath(built); });
    Parameters p = parametersFor(makeDataset(1, 10), 1);
    p.plotMode = single;
    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(itemEvents(result), QStringList());
    QCOMPARE(result.linesOfType(LogListModel::Error),
        QStringList(QStringLiteral("plot \"scatter plot - rank on x-axis\" is not shown: the chart "
                                   "cannot be checked: \"")
            + probe + "\" " + said));
}

void TestPlotCommandCheck::oneVariableOfTheSameDataShowsSavesAndReopens()
{
    QTemporaryDir directory;
    Parameters p = parametersFor(makeDataset(8, 10000), 1);
    p.plotMode = perVariable;
    const PlotRun made = run(p);
    QVERIFY(made.finished);
    QCOMPARE(made.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(itemEvents(made), QStringList("item scatter plot - rank on x-axis - v1"));
    QCOMPARE(scatterOf(made, 0)->count(), 10000);

    // Shown as its page shows it, and drawn there: the points are blue on white.
    auto item = made.resultItems.first().staticCast<PlotResultItem>();
    PlotResultItemWidget page(nullptr, item);
    page.resize(800, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, HangGuard::ms));
    const QImage shown = page.grab().toImage();
    int bluish = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2) {
            const QColor c = shown.pixelColor(x, y);
            bluish += c.blue() > c.red() + 40 ? 1 : 0;
        }
    QVERIFY(bluish > 100);

    const QString path = directory.filePath("v1.plot");
    SavePlotWorkerClass::Parameters save;
    save.pathToFile = path;
    save.chartView = page.chartView();
    save.chartTitle = item->chart()->title();
    const PlotRun saved = runPlotWorker(new SavePlotWorkerClass(nullptr, &save));
    QVERIFY(saved.finished);
    QCOMPARE(saved.linesOfType(LogListModel::Error), QStringList());
    QVERIFY(QFile::exists(path));

    QString openPath = path;
    const PlotRun opened = runPlotWorker(new OpenPlotWorkerClass(nullptr, &openPath));
    QVERIFY(opened.finished);
    QCOMPARE(opened.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(opened.resultItems.size(), 1);
    QScatterSeries *reopened = scatterOf(opened, 0);
    QVERIFY(reopened);
    QCOMPARE(reopened->count(), 10000);
    // Ranks count from 1: item 9999 is ranked 10,000, and v1 holds 1 + 9999 there.
    QCOMPARE(reopened->at(9999), QPointF(10000.0, 10000.0));
}

void TestPlotCommandCheck::costlyTemplateLeavesTheChartsOwnLook_data()
{
    QTest::addColumn<double>("templateMarker");
    QTest::addColumn<double>("shownMarker");
    QTest::addColumn<bool>("refused");
    // The builder's own marker is 10.
    QTest::newRow("fits") << 12.0 << 12.0 << false;
    QTest::newRow("too costly") << 1000.0 << 10.0 << true;
}

void TestPlotCommandCheck::costlyTemplateLeavesTheChartsOwnLook()
{
    QFETCH(double, templateMarker);
    QFETCH(double, shownMarker);
    QFETCH(bool, refused);
    QTemporaryDir directory;
    const QString templatePath = directory.filePath("template.plot");
    {
        QChart chart;
        chart.legend()->hide();
        auto *series = new QScatterSeries;
        series->append(1.0, 1.0);
        series->setMarkerSize(templateMarker);
        chart.addSeries(series);
        QFile file(templatePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PlotFile::bytes(chart));
    }
    if (refused)
        PlotCheck::setLimits(cheapRefusals());
    Parameters p = parametersFor(makeDataset(1, 5000), 1);
    p.plotMode = perVariable;
    p.templatePlot = templatePath;

    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(itemEvents(result), QStringList("item scatter plot - rank on x-axis - v1"));
    QScatterSeries *scatter = scatterOf(result, 0);
    QVERIFY(scatter);
    QCOMPARE(scatter->count(), 5000);
    QCOMPARE(scatter->markerSize(), shownMarker);
    // The builder's opacity, which the template's 1.0 would replace.
    QCOMPARE(scatter->opacity(), refused ? 0.5 : 1.0);

    const QStringList warnings = result.linesOfType(LogListModel::Warning);
    if (!refused) {
        QCOMPARE(warnings, QStringList());
        return;
    }
    QCOMPARE(warnings.size(), 1);
    const QString head = QStringLiteral("template plot \"") + templatePath
        + QStringLiteral("\" is not applied to plot \"scatter plot - rank on x-axis - v1\": ");
    const QString tail = QStringLiteral(
        "; with its styling the plot draws 5000 points, markers of 1000 px; the plot keeps its "
        "own look");
    QVERIFY2(probeReasonBetween(warnings.first(), head, tail), qPrintable(warnings.first()));
}

void TestPlotCommandCheck::chartPastTheLimitByItsCountsIsNotBuilt_data()
{
    QTest::addColumn<qint64>("points");
    QTest::addColumn<qint64>("boxes");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("cost");
    // A thousand million scatter points are past any limit; ten are a small box plot's share.
    QTest::newRow("past the limit") << qint64(1000000000) << qint64(0) << true
                                    << "1000000000 points, markers of 5 px";
    QTest::newRow("within it") << qint64(10) << qint64(0) << false << QString();
    // Where the weights decide at the default limit of 120 times the plain chart, by the least
    // cost measured of each, a tenth of it taken (0.0016 times the plain chart a scatter point,
    // 0.0028 a box): 2,000,000 points take at least 320 times, 700,000 at least 112, 1,000,000
    // boxes at least 280.
    QTest::newRow("two million outliers")
        << qint64(2000000) << qint64(0) << true << "2000000 points, markers of 5 px";
    QTest::newRow("700,000 outliers") << qint64(700000) << qint64(0) << false << QString();
    QTest::newRow("a million boxes") << qint64(0) << qint64(1000000) << true << "1000000 boxes";
}

// The counts are asked for first, in the worker thread; only a chart they let through is built,
// then checked and shown.
void TestPlotCommandCheck::chartPastTheLimitByItsCountsIsNotBuilt()
{
    QFETCH(qint64, points);
    QFETCH(qint64, boxes);
    QFETCH(bool, refused);
    QFETCH(QString, cost);
    const PlotCommandTexts texts { QStringLiteral("create counted plot"),
        QStringLiteral("Counted plots"), single, QStringLiteral("Creating counted plot"),
        QStringLiteral("counted plot"), QStringLiteral("countedPlot"), QString(), QString(),
        QString() };
    bool built = false;
    auto *worker = new ScriptedWorker([&](ScriptedWorker *self) {
        PlotCommandFrame frame(self, texts);
        frame.start({});
        frame.makeSinglePlot(
            [&]() -> BaseChart * {
                built = true;
                return new BoxAndWhiskersChart(nullptr, QStringLiteral("few"), { 1.0, 2.0, 3.0 });
            },
            [&] {
                DrawnCounts counts;
                if (points > 0)
                    counts.addPointSeries(points, BoxAndWhiskersChart::markerSize);
                counts.addBoxes(boxes);
                return counts;
            });
    });

    const PlotRun result = runPlotWorker(worker);
    QVERIFY(result.finished);
    QCOMPARE(built, !refused);
    const QStringList errors = result.linesOfType(LogListModel::Error);
    if (!refused) {
        QCOMPARE(errors, QStringList());
        QCOMPARE(itemEvents(result), QStringList("item counted plot"));
        return;
    }
    QCOMPARE(itemEvents(result), QStringList());
    QCOMPARE(errors.size(), 1);
    const QString head = QStringLiteral("plot \"counted plot\" is not shown: by its counts alone "
                                        "the chart takes at least ");
    const QString tail = QStringLiteral(" times what the check's plain chart takes, past the 120 "
                                        "times it allows; it draws ")
        + cost
        + QStringLiteral("; choose fewer variables, one plot per variable, or export the plots "
                         "to a file");
    QVERIFY2(probeReasonBetween(errors.first(), head, tail), qPrintable(errors.first()));
}

void TestPlotCommandCheck::templatedExportKeepsTheTemplate_data()
{
    QTest::addColumn<double>("templateMarker");
    QTest::newRow("fits") << 12.0;
    QTest::newRow("too costly to show") << 1000.0;
}

// An export is drawn under the export's own limits, never the window's: the template's styling
// stays on the file however much it costs to show.
void TestPlotCommandCheck::templatedExportKeepsTheTemplate()
{
    QFETCH(double, templateMarker);
    QTemporaryDir directory;
    const QString templatePath = directory.filePath("template.plot");
    const QColor green(0, 200, 0);
    {
        QChart chart;
        chart.setBackgroundBrush(green);
        chart.setBackgroundRoundness(0.0);
        auto *series = new QScatterSeries;
        series->append(1.0, 1.0);
        series->setMarkerSize(templateMarker);
        chart.addSeries(series);
        QFile file(templatePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PlotFile::bytes(chart));
    }
    PlotCheck::setLimits(cheapRefusals());
    const QString exportDirectory = directory.filePath("plots");
    QVERIFY(QDir().mkpath(exportDirectory));
    Parameters p = parametersFor(makeDataset(1, 5000), 1);
    p.plotMode = perVariable;
    p.templatePlot = templatePath;
    p.exportDirectory = exportDirectory;
    // 50 x 40 mm at 254 dpi: 500 x 400 pixels.
    p.widthOfPlot = 50;
    p.heightOfPlot = 40;
    p.dpiOfPlot = 254;

    const PlotRun result = run(p);
    QVERIFY(result.finished);
    QCOMPARE(result.linesOfType(LogListModel::Error), QStringList());
    QCOMPARE(result.linesOfType(LogListModel::Warning), QStringList());
    const QImage image(QDir(exportDirectory).filePath("scatterChart_RankOnXAxis_v1.png"));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(500, 400));
    // Most of the page is the template's background; the chart's own is white.
    int greenPixels = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            greenPixels += image.pixelColor(x, y) == green ? 1 : 0;
    QVERIFY2(greenPixels > (image.width() / 4) * (image.height() / 4) / 2,
        qPrintable(QString::number(greenPixels)));
}

QTEST_MAIN(TestPlotCommandCheck)
#include "tst_plotcommandcheck.moc"
