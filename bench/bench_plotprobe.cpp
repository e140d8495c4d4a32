// Opening a plot file through the probe, and exporting a chart as PNG, as the window's GUI thread
// sees them. Measured per run: the whole open or export, and the longest stretch in which the GUI
// thread ran no timer (longestGuiStallMs). The references: an idle GUI thread (what the machine's
// load alone does to that figure), building the accepted chart in the GUI thread from its bytes,
// which is what the window must do itself (its stall counter is that time), and one drawing of
// the chart at the export's size, which the export is held to (at most twice that).
//
// Kinds: 0 an accepted bar chart of 2000 labelled bars, 1 a dashed jagged line of 20,000 points
// that the probe refuses (its time limit), 2 a dashed jagged line of 1000 points.
//
// At the end, the probe's own reference chart (PlotCheck::referencePlot) and what charts cost
// against it, laid out and drawn as the probe does (processor time of this thread, the cheaper of
// two runs after one to warm up), on the page this run's screens give and on a 1920 x 1080 page
// at a pixel ratio of 2: the program's own plots of a 57 x 22,283 array (the box plot of all
// samples, histograms of one sample and of all, the rank scatter of one variable and of two)
// and the largest chart of each kind within a sixtieth of the layout budget; and for each
// whether the probe
// accepts its bytes, that is whether it saves and opens again. The probe's limit is
// PlotCheck::limits().timesReference times the reference.

#include "benchguiapplication.h"
#include "benchratioreporter.h"
#include "guistallprobe.h"

#include "boxandwhiskerschart.h"
#include "chartrecords.h"
#include "dashedjaggedseries.h"
#include "exportplottofile.h"
#include "guithreadhandoff.h"
#include "histogramchart.h"
#include "layoutbudgetcharts.h"
#include "loglistmodel.h"
#include "openplotfromfile.h"
#include "openplotworkerclass.h"
#include "plotcheck.h"
#include "processcontroler.h"
#include "scatterchart_rankonxaxis.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace {

const int widthInMillimeters = 180;
const int heightInMillimeters = 120;
const int dpi = 300;

QtCharts::QChart *chartOfKind(int kind)
{
    auto *chart = new QtCharts::QChart;
    if (kind == 0) {
        chart->setTitle(QStringLiteral("Expression per gene"));
        auto *set = new QtCharts::QBarSet(QStringLiteral("mean"));
        QStringList names;
        for (int i = 0; i < 2000; ++i) {
            *set << 5.0 + (i % 17) * 0.25;
            names << QStringLiteral("gene ") + QString::number(i);
        }
        auto *series = new QtCharts::QBarSeries;
        series->append(set);
        auto *axis = new QtCharts::QBarCategoryAxis;
        axis->setCategories(names);
        chart->addAxis(axis, Qt::AlignBottom);
        chart->addSeries(series);
        series->attachAxis(axis);
    } else {
        chart->setTitle(QStringLiteral("Expression by rank"));
        const int points = kind == 1 ? 20000 : 1000;
        chart->addSeries(dashedJaggedSeries(points));
    }
    return chart;
}

QByteArray plotFileOfKind(int kind)
{
    const std::unique_ptr<QtCharts::QChart> chart(chartOfKind(kind));
    return PlotFile::bytes(*chart);
}

void BM_openPlot(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.plot"));
    {
        QFile file(path);
        const QByteArray bytes = plotFileOfKind(int(state.range(0)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("could not write the plot file");
            return;
        }
    }
    double longestStall = 0.0;
    bool accepted = false;
    for (auto _ : state) {
        ProcessControler controller;
        int results = 0;
        QObject::connect(
            &controller, &ProcessControler::resultItemAvailable, [&results](BaseResultItem *item) {
                ++results;
                delete item;
            });
        QEventLoop loop;
        GuiStallProbe probe([&](qint64) {
            if (!controller.processRunning())
                loop.quit();
        });
        QString pathToFile = path;
        controller.startProcess(new OpenPlotWorkerClass(nullptr, &pathToFile));
        QElapsedTimer clock;
        clock.start();
        if (!runLoopWithProbe(probe, loop, 300000)) {
            state.SkipWithError("the open did not end within 300 s");
            return;
        }
        state.SetIterationTime(1e-9 * double(clock.nsecsElapsed()));
        controller.cancelAndWait();
        QCoreApplication::processEvents();
        longestStall = std::max(longestStall, probe.longestStallMs());
        accepted = results == 1;
    }
    state.counters["longestGuiStallMs"] = longestStall;
    state.counters["accepted"] = accepted ? 1 : 0;
}

// What the window does with an accepted file: the chart built from its bytes, in this thread.
void BM_reference_buildInWindow(benchmark::State &state)
{
    const QByteArray bytes = plotFileOfKind(int(state.range(0)));
    double longest = 0.0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        auto *chart = new QtCharts::QChart;
        PlotFile::read(buffer, *chart);
        const double seconds = 1e-9 * double(clock.nsecsElapsed());
        state.SetIterationTime(seconds);
        longest = std::max(longest, 1e3 * seconds);
        deleteChart(chart);
    }
    state.counters["longestGuiStallMs"] = longest;
}

void BM_exportPng(benchmark::State &state)
{
    std::unique_ptr<QtCharts::QChart> chart(chartOfKind(int(state.range(0))));
    chart->resize(800, 600);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plot.png"));
    double longestStall = 0.0;
    for (auto _ : state) {
        bool error = true;
        QString message;
        bool done = false;
        QEventLoop loop;
        GuiStallProbe probe([&](qint64) {
            if (done)
                loop.quit();
        });
        QThread worker;
        QObject::connect(&worker, &QThread::started, [&] {
            {
                ExportPlotToFile exporter(nullptr, chart.get(), path, widthInMillimeters,
                    heightInMillimeters, dpi, &error, &message);
            }
            done = true;
            QThread::currentThread()->quit();
        });
        QElapsedTimer clock;
        clock.start();
        worker.start();
        if (!runLoopWithProbe(probe, loop, 300000)) {
            state.SkipWithError("the export did not end within 300 s");
            worker.wait();
            return;
        }
        worker.wait();
        state.SetIterationTime(1e-9 * double(clock.nsecsElapsed()));
        if (error) {
            state.SkipWithError(message.toStdString().c_str());
            return;
        }
        longestStall = std::max(longestStall, probe.longestStallMs());
    }
    state.counters["longestGuiStallMs"] = longestStall;
}

// The chart drawn once onto an image of the export's size, as the export lays it out.
void BM_reference_drawOnce(benchmark::State &state)
{
    std::unique_ptr<QtCharts::QChart> chart(chartOfKind(int(state.range(0))));
    const double inches = 1.0 / 25.4;
    const QSize pixels(
        qRound(widthInMillimeters * inches * dpi), qRound(heightInMillimeters * inches * dpi));
    const QRectF logical(0, 0, widthInMillimeters * inches * 72, heightInMillimeters * inches * 72);
    QGraphicsScene scene;
    scene.addItem(chart.get());
    chart->setGeometry(logical);
    scene.setSceneRect(logical);
    chart->layout()->activate();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QImage image(pixels, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(
            &painter, QRectF(QPointF(0, 0), QSizeF(pixels)), logical, Qt::IgnoreAspectRatio);
        painter.end();
        state.SetIterationTime(1e-9 * double(clock.nsecsElapsed()));
        benchmark::DoNotOptimize(image.constBits());
    }
    scene.removeItem(chart.get());
}

// A builder runs in a worker thread and builds in this one, which serves it meanwhile.
class BuilderThread : public QThread
{
public:
    explicit BuilderThread(std::function<QSharedPointer<QtCharts::QChart>()> build)
        : d_build(std::move(build))
    {
    }
    QSharedPointer<QtCharts::QChart> chart;

protected:
    void run() override
    {
        chart = d_build();
    }

private:
    std::function<QSharedPointer<QtCharts::QChart>()> d_build;
};

QByteArray builtPlot(std::function<QSharedPointer<QtCharts::QChart>()> build)
{
    BuilderThread thread(std::move(build));
    thread.start();
    while (!thread.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.wait();
    const QByteArray bytes = thread.chart ? PlotFile::bytes(*thread.chart) : QByteArray();
    thread.chart.reset();
    QCoreApplication::processEvents();
    return bytes;
}

// A whole expression study: 57 samples of 22,283 probes, log-scale values with a tail of highly
// expressed probes, and each sample's ranks by an annotation.
struct Study
{
    QStringList samples;
    QVector<QVector<double>> values;
    QVector<QVector<int>> ranks;
};

Study studyOf(int samples, int items)
{
    Study study;
    std::mt19937_64 random(20261217);
    std::normal_distribution<double> normal(7.0, 1.8);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    QVector<int> order(items);
    for (int i = 0; i < items; ++i)
        order[i] = i + 1;
    for (int s = 0; s < samples; ++s) {
        study.samples.append(QStringLiteral("GSM%1").arg(100000 + s));
        QVector<double> column(items);
        for (double &value : column)
            value = normal(random) + (uniform(random) < 0.03 ? 6.0 * uniform(random) : 0.0);
        study.values.append(column);
        std::shuffle(order.begin(), order.end(), random);
        study.ranks.append(order);
    }
    return study;
}

struct Measured
{
    std::string name;
    QByteArray bytes;
};

QVector<Measured> ownPlots()
{
    const Study study = studyOf(57, 22283);
    // As the histogram command picks them: the square root of the items.
    const int bins = int(std::ceil(std::sqrt(22283.0)));
    double low = 1e300;
    double high = -1e300;
    for (const QVector<double> &column : study.values)
        for (const double value : column) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    QVector<Measured> plots;
    plots.append({ "box plot, all 57 samples", builtPlot([&] {
                      QVector<QVector<QVector<double>>> data;
                      for (const QVector<double> &column : study.values)
                          data.append({ column });
                      BoxAndWhiskersChart builder(nullptr, QStringLiteral("box plot"),
                          study.samples, QStringList { QStringLiteral("all items") }, data);
                      return builder.chart();
                  }) });
    plots.append({ "histogram, one sample", builtPlot([&] {
                      HistogramChart builder(nullptr, study.samples.first(), study.values.first(),
                          bins, low, high, false);
                      return builder.chart();
                  }) });
    plots.append({ "histogram, all 57 samples", builtPlot([&] {
                      HistogramChart builder(nullptr, QStringLiteral("histogram plot"),
                          study.samples, study.values, bins, low, high, false);
                      return builder.chart();
                  }) });
    plots.append({ "rank scatter, one variable", builtPlot([&] {
                      ScatterChart_RankOnXAxis builder(nullptr, study.samples.first(),
                          study.ranks.first(), study.values.first(),
                          QtCharts::QChart::ChartTypeCartesian);
                      return builder.chart();
                  }) });
    plots.append({ "rank scatter, two variables", builtPlot([&] {
                      ScatterChart_RankOnXAxis builder(nullptr, QStringLiteral("rank plot"),
                          study.samples.mid(0, 2), study.ranks.mid(0, 2), study.values.mid(0, 2),
                          QtCharts::QChart::ChartTypeCartesian);
                      return builder.chart();
                  }) });
    return plots;
}

void reportAgainstTheReference()
{
    const double limit = PlotCheck::limits().timesReference;
    const QVector<PlotCheck::Page> pages
        = { PlotCheck::largestPage(), PlotCheck::Page(QSize(1920, 1080), 2.0) };
    const QByteArray reference = PlotCheck::referencePlot();
    QVector<double> references;
    for (const PlotCheck::Page &page : pages) {
        // As the probe measures it: its first showing alone.
        references.append(LayoutBudgetCharts::probeSeconds(reference, page, nullptr, false));
        std::printf("reference chart at %dx%d, pixel ratio %.0f, %d paints: %.3f s of processor "
                    "time (the probe's limit: %.0f times it, %.2f s)\n",
            page.size.width(), page.size.height(), page.pixelRatio, page.paints, references.last(),
            limit, limit * references.last());
    }
    QVector<Measured> charts = ownPlots();
    // The kinds at the budget cost sixty times as much, by their weights.
    for (const LayoutBudgetCharts::LayoutKind &kind : LayoutBudgetCharts::layoutKinds()) {
        const LayoutBudgetCharts::BudgetChart atBudget
            = LayoutBudgetCharts::chartAtTheBudget(kind, PlotLayoutBudget::budget / 60.0);
        if (!atBudget.atBudget.isEmpty())
            charts.append(
                { std::string("a sixtieth of the budget: ") + kind.name, atBudget.atBudget });
    }
    std::printf("\n%-52s %10s %10s  %s\n", "chart (ratio to the reference)", "this page",
        "1920x1080@2", "the probe accepts it (saves, opens again)");
    for (const Measured &chart : charts) {
        std::printf("%-52s", chart.name.c_str());
        for (int i = 0; i < pages.size(); ++i)
            std::printf(" %10.1f",
                LayoutBudgetCharts::probeSeconds(chart.bytes, pages.at(i)) / references.at(i));
        const PlotCheck::Verdict verdict
            = PlotCheck::run(chart.bytes, QString::fromStdString(chart.name), pages.first());
        std::printf("  %s\n",
            verdict.accepted ? "yes" : qPrintable(QStringLiteral("no: ") + verdict.reason));
        std::fflush(stdout);
    }
}

} // namespace

BENCHMARK(BM_reference_idleGuiThread)->Apply(threeManualRuns);
BENCHMARK(BM_reference_buildInWindow)
    ->ArgName("kind")
    ->Arg(0)
    ->Apply(threeManualRuns);
BENCHMARK(BM_openPlot)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Apply(threeManualRuns);
BENCHMARK(BM_reference_drawOnce)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(2)
    ->Apply(threeManualRuns);
BENCHMARK(BM_exportPng)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(2)
    ->Apply(threeManualRuns);

int main(int argc, char **argv)
{
    BenchGuiApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("CORVALA_PLOTCHECK"))
        PlotCheck::setProbePath(QStringLiteral(CORVALA_PLOTCHECK_PATH));
    benchmark::Initialize(&argc, argv);
    using Ratio = BenchRatioReporter::Ratio;
    BenchRatioReporter reporter({
        Ratio("PNG export of the bar chart against one drawing at its size",
            "BM_exportPng/kind:0/iterations:3/manual_time",
            "BM_reference_drawOnce/kind:0/iterations:3/manual_time", true, "goal: at most 2"),
        Ratio("PNG export of the dashed line against one drawing at its size",
            "BM_exportPng/kind:2/iterations:3/manual_time",
            "BM_reference_drawOnce/kind:2/iterations:3/manual_time", true, "goal: at most 2"),
        Ratio("open of the accepted bar chart against building it in the window",
            "BM_openPlot/kind:0/iterations:3/manual_time",
            "BM_reference_buildInWindow/kind:0/iterations:3/manual_time", true,
            "the probe's process start, layout and drawing come on top; see longestGuiStallMs "
            "against the build's for the window's share (goal: at most 250 ms more)"),
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reportAgainstTheReference();
    return 0;
}
