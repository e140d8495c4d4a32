// What the check of a plot command's chart costs per chart: its plot file bytes through the probe
// (a process start, the read, one layout and drawing at the page, the close). The reference does
// the work the window does for the same chart without the check: recording its bytes and laying
// it out and drawing it once at the same page, in this process. The figure is the check's share
// of a per-variable command's time, chart by chart.
//
// Charts: the rank scatter of one variable (marker 10, opacity 0.5, two value axes) over the
// number of items given.
//
// The command itself, as a user runs it: Plots > Scatter plots > Rank on x-axis over variables x
// items of an array, all in one plot or one per variable, with its whole time, the charts it hands
// over, the lines it logs, and the longest stretch in which the GUI thread ran no timer
// (longestGuiStallMs; BM_reference_idleGuiThread is what the machine alone does to that figure).
// Its reference is the same command with a stand-in probe that reads the bytes and accepts them
// (a shell and sha256sum): every cost of the command but the probe's Qt start, layout and drawing.

#include "benchguiapplication.h"
#include "benchratioreporter.h"
#include "guistallprobe.h"

#include "chartcheck.h"
#include "chartrecords.h"
#include "createscatterplotswithrankonxaxisworkerclass.h"
#include "dataset.h"
#include "mainwindowmetatypes.h"
#include "plotcheck.h"
#include "processcontroler.h"
#include "result.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <memory>

namespace {

const QSize page(1200, 800);

std::unique_ptr<QtCharts::QChart> rankScatter(int items)
{
    auto chart = std::make_unique<QtCharts::QChart>();
    chart->setTitle(QStringLiteral("scatter plot - rank on x-axis - GSM1"));
    auto *ranks = new QtCharts::QValueAxis;
    ranks->setGridLineVisible(false);
    ranks->setVisible(false);
    auto *values = new QtCharts::QValueAxis;
    chart->addAxis(ranks, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    chart->legend()->hide();
    auto *series = new QtCharts::QScatterSeries;
    for (int j = 0; j < items; ++j)
        series->append(j + 1, 5.0 + (j % 97) * 0.1);
    chart->addSeries(series);
    series->attachAxis(ranks);
    series->attachAxis(values);
    series->setMarkerSize(10.0);
    series->setBorderColor(Qt::transparent);
    series->setOpacity(0.5);
    values->setRange(5.0, 14.6);
    values->applyNiceNumbers();
    ranks->setRange(0, items + 1);
    return chart;
}

void BM_checkChart(benchmark::State &state)
{
    const auto chart = rankScatter(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const PlotCheck::Verdict verdict
            = PlotCheck::run(PlotFile::bytes(*chart), QStringLiteral("chart"), page);
        state.SetIterationTime(1e-9 * double(clock.nsecsElapsed()));
        if (!verdict.accepted) {
            state.SkipWithError(verdict.reason.toStdString().c_str());
            return;
        }
    }
}

void BM_reference_recordAndDrawOnce(benchmark::State &state)
{
    for (auto _ : state) {
        const auto chart = rankScatter(int(state.range(0)));
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(PlotFile::bytes(*chart).size());
        QGraphicsScene scene;
        scene.addItem(chart.get());
        chart->resize(page);
        chart->layout()->activate();
        QImage image(page, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(page)), chart->geometry());
        }
        scene.removeItem(chart.get());
        state.SetIterationTime(1e-9 * double(clock.nsecsElapsed()));
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Variables v1 .. over items ranked in order, as expression values of a whole array would be.
QSharedPointer<BaseDataset> arrayOf(int variables, int items)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->setName(QStringLiteral("array"));
    QStringList identifiers;
    for (int j = 0; j < items; ++j)
        identifiers.append(QStringLiteral("p%1").arg(j));
    dataset->header(BaseMatrix::column).append(identifiers);
    for (int k = 0; k < variables; ++k) {
        QVector<double> values(items);
        for (int j = 0; j < items; ++j)
            values[j] = 4.0 + ((j * 7919 + k * 104729) % 10007) * 1e-3;
        dataset->appendVector<double>(QStringLiteral("v%1").arg(k + 1), values, BaseMatrix::row);
    }
    Annotations &annotations = dataset->annotations(BaseMatrix::column);
    for (int j = 0; j < items; ++j)
        annotations.appendValue(identifiers.at(j), QStringLiteral("rank"), QVariant(j));
    return dataset;
}

// A probe that accepts whatever it reads, at the cost of reading it.
QString readingOnlyProbe()
{
    static QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("accept-all"));
    QFile script(path);
    if (!script.exists() && script.open(QIODevice::WriteOnly)) {
        script.write("#!/bin/sh\nfor last; do :; done\n"
                     "echo \"accepted $(sha256sum < \"$last\" | cut -d' ' -f1)\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

void rankPlotCommand(benchmark::State &state, bool measured)
{
    const int variables = int(state.range(0));
    const bool single = state.range(2) != 0;
    const QString probe = PlotCheck::probePath();
    if (!measured)
        PlotCheck::setProbePath(readingOnlyProbe());
    const QSharedPointer<BaseDataset> dataset = arrayOf(variables, int(state.range(1)));
    CreateScatterPlotsWithRankOnXAxisWorkerClass::Parameters p;
    p.baseDataset = dataset;
    p.orientation = BaseMatrix::row;
    p.annotationLabelDefiningRank = QStringLiteral("rank");
    p.chartType = 1;
    p.plotMode = single ? QStringLiteral("All variables in single plot")
                        : QStringLiteral("Each variable in seperate plot");
    p.variableIdentifiersAndIndexes = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.itemIdentifiersAndIndexes = dataset->header(BaseMatrix::column).identifiersAndIndexes(false);
    double longestStall = 0.0;
    int charts = 0;
    int refusals = 0;
    for (auto _ : state) {
        ProcessControler controler;
        QEventLoop loop;
        QList<QSharedPointer<BaseResultItem>> items;
        QList<QSharedPointer<Result>> results;
        refusals = 0;
        QObject::connect(&controler, &ProcessControler::resultAvailable,
            [&](Result *result) { results.append(QSharedPointer<Result>(result)); });
        QObject::connect(&controler, &ProcessControler::resultItemAvailable,
            [&](BaseResultItem *item) { items.append(QSharedPointer<BaseResultItem>(item)); });
        QObject::connect(&controler, &ProcessControler::appendLogItem,
            [&](LogListModel::Type type, const QString &) {
                refusals += type == LogListModel::Error ? 1 : 0;
            });
        QObject::connect(&controler, &ProcessControler::processStopped, &loop, &QEventLoop::quit);
        GuiStallProbe probe;
        QElapsedTimer clock;
        clock.start();
        const bool ended = runLoopWithProbe(probe, loop, 600000, [&] {
            controler.startProcess(new CreateScatterPlotsWithRankOnXAxisWorkerClass(nullptr, &p));
        });
        state.SetIterationTime(1e-9 * double(clock.nsecsElapsed()));
        if (!ended) {
            state.SkipWithError("the command did not end within 600 s");
            controler.cancelWorkerThread();
            break;
        }
        charts = items.size();
        longestStall = std::max(longestStall, probe.longestStallMs());
    }
    PlotCheck::setProbePath(probe);
    state.counters["charts"] = charts;
    state.counters["refused"] = refusals;
    state.counters["longestGuiStallMs"] = longestStall;
}

void BM_rankPlotCommand(benchmark::State &state)
{
    rankPlotCommand(state, true);
}

void BM_reference_rankPlotCommandReadingOnly(benchmark::State &state)
{
    rankPlotCommand(state, false);
}

} // namespace

BENCHMARK(BM_reference_idleGuiThread)->Apply(threeManualRuns);
// The user's case (57 x 22,283 in one plot), one variable, and eight charts one per variable.
void commandCases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({ "variables", "items", "single" })
        ->Args({ 57, 22283, 1 })
        ->Args({ 1, 22283, 0 })
        ->Args({ 8, 22283, 0 })
        ->Args({ 8, 1000, 0 });
    threeManualRuns(b);
}
BENCHMARK(BM_rankPlotCommand)->Apply(commandCases);
BENCHMARK(BM_reference_rankPlotCommandReadingOnly)->Apply(commandCases);
BENCHMARK(BM_checkChart)->ArgName("items")->Arg(1)->Arg(1000)->Arg(22283)->Apply(threeManualRuns);
BENCHMARK(BM_reference_recordAndDrawOnce)
    ->ArgName("items")
    ->Arg(1)
    ->Arg(1000)
    ->Arg(22283)
    ->Apply(threeManualRuns);

int main(int argc, char **argv)
{
    BenchGuiApplication application(argc, argv);
    registerMainWindowMetaTypes();
    if (qEnvironmentVariableIsEmpty("CORVALA_PLOTCHECK"))
        PlotCheck::setProbePath(QStringLiteral(CORVALA_PLOTCHECK_PATH));
    benchmark::Initialize(&argc, argv);
    using Ratio = BenchRatioReporter::Ratio;
    const auto ratio = [](const char *what, const char *items) {
        return Ratio(what,
            std::string("BM_checkChart/items:") + items + "/iterations:3/manual_time",
            std::string("BM_reference_recordAndDrawOnce/items:") + items
                + "/iterations:3/manual_time",
            true, "the probe's start and its own drawing come on top of the window's work");
    };
    const auto command = [](const char *what, const char *arguments) {
        return Ratio(std::string(what) + ", checked against read only",
            std::string("BM_rankPlotCommand/variables:") + arguments + "/iterations:3/manual_time",
            std::string("BM_reference_rankPlotCommandReadingOnly/variables:") + arguments
                + "/iterations:3/manual_time",
            true, "what the probe's start, layout and drawing add to the command");
    };
    BenchRatioReporter reporter({
        ratio("check of a one-point chart against recording and drawing it", "1"),
        ratio("check of a 1000-point rank scatter against recording and drawing it", "1000"),
        ratio("check of a 22283-point rank scatter against recording and drawing it", "22283"),
        command("eight rank plots of 22283 items, one per variable", "8/items:22283/single:0"),
        command("eight rank plots of 1000 items, one per variable", "8/items:1000/single:0"),
        command("one rank plot of 22283 items", "1/items:22283/single:0"),
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
