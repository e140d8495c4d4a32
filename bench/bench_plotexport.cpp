// A large image export of the plot on show, through the process controller with the progress
// panel wired as the main window wires them: 180 x 120 mm at 1200 dpi (8504 x 5669 pixels) as
// PNG. Measured per run: the whole export, the longest stretch in which the GUI thread ran no
// timer, and in how many of the probe's ticks the progress panel showed the export, that is how
// often the GUI thread got round to anything while the export row was up. The reference is an
// idle GUI thread, which shows what the machine's load alone does to the stall figure.

#include "benchguiapplication.h"
#include "benchratioreporter.h"
#include "guistallprobe.h"

#include "exportplotworkerclass.h"
#include "loglistmodel.h"
#include "processcontroler.h"
#include "progresswidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QScatterSeries>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

const int widthInMillimeters = 180;
const int heightInMillimeters = 120;
const int dpi = 1200;

// 0: one bar set over the 200 samples of a matrix; 1: a scatter of its 20,000 rows.
QtCharts::QChart *chartOfKind(int kind)
{
    auto *chart = new QtCharts::QChart;
    if (kind == 0) {
        chart->setTitle(QStringLiteral("Mean expression per sample"));
        auto *set = new QtCharts::QBarSet(QStringLiteral("mean"));
        for (int i = 0; i < 200; ++i)
            *set << 5.0 + (i % 17) * 0.25;
        auto *series = new QtCharts::QBarSeries;
        series->append(set);
        chart->addSeries(series);
    } else {
        chart->setTitle(QStringLiteral("Expression by rank"));
        auto *series = new QtCharts::QScatterSeries;
        series->setMarkerSize(4.0);
        QVector<QPointF> points;
        points.reserve(20000);
        for (int i = 0; i < 20000; ++i)
            points.append(QPointF(i, (i * 7919 % 1000) / 100.0));
        series->replace(points);
        chart->addSeries(series);
    }
    chart->createDefaultAxes();
    return chart;
}

struct ExportRun
{
    double seconds = 0.0;
    double longestGuiStallMs = 0.0;
    int ticksShowingProgress = 0;
    bool complete = false;
    qint64 fileBytes = 0;
};

bool progressRowShows(const ProgressWidget &progress, const QString &label)
{
    const QList<QLabel *> labels = progress.findChildren<QLabel *>();
    return std::any_of(labels.cbegin(), labels.cend(),
        [&label](const QLabel *l) { return l->isVisible() && l->text() == label; });
}

ExportRun runExport(int kind)
{
    ProcessControler controller;
    ProgressWidget progress;
    QObject::connect(
        &controller, &ProcessControler::processStarted, &progress, &ProgressWidget::startProcess);
    QObject::connect(
        &controller, &ProcessControler::processStopped, &progress, &ProgressWidget::stopProcess);
    QObject::connect(
        &controller, &ProcessControler::startProgress, &progress, &ProgressWidget::startProgress);
    QObject::connect(
        &controller, &ProcessControler::stopProgress, &progress, &ProgressWidget::stopProgress);
    QtCharts::QChartView view(chartOfKind(kind));
    view.resize(1024, 680);
    view.show();
    progress.show();
    // The view's first painting is the window's, not the export's: done before the clock starts.
    QCoreApplication::processEvents();
    view.repaint();
    QCoreApplication::processEvents();

    QTemporaryDir dir;
    ExportPlotWorkerClass::Parameters parameters;
    parameters.path = dir.filePath(QStringLiteral("plot.png"));
    parameters.chartView = &view;
    parameters.widthInMillimeters = widthInMillimeters;
    parameters.heightInMillimeters = heightInMillimeters;
    parameters.dpi = dpi;
    parameters.chartTitle = view.chart()->title();

    ExportRun run;
    QEventLoop loop;
    GuiStallProbe probe([&](qint64 now) {
        if (progressRowShows(progress, QStringLiteral("Exporting plot")))
            ++run.ticksShowingProgress;
        if (!controller.processRunning()) {
            run.seconds = 1e-9 * double(now);
            run.complete = true;
            loop.quit();
        }
    });
    runLoopWithProbe(probe, loop, 300000,
        [&] { controller.startProcess(new ExportPlotWorkerClass(nullptr, &parameters)); });
    controller.cancelAndWait();
    run.longestGuiStallMs = probe.longestStallMs();
    run.fileBytes = QFileInfo(parameters.path).size();
    return run;
}

void BM_exportPlot(benchmark::State &state)
{
    double longestStall = 0.0;
    int ticksShowingProgress = std::numeric_limits<int>::max();
    for (auto _ : state) {
        const ExportRun run = runExport(int(state.range(0)));
        if (!run.complete || run.fileBytes == 0) {
            state.SkipWithError("the export did not write its file within 300 s");
            return;
        }
        state.SetIterationTime(run.seconds);
        longestStall = std::max(longestStall, run.longestGuiStallMs);
        ticksShowingProgress = std::min(ticksShowingProgress, run.ticksShowingProgress);
    }
    state.counters["longestGuiStallMs"] = longestStall;
    state.counters["ticksShowingProgress"] = ticksShowingProgress;
}

} // namespace

BENCHMARK(BM_reference_idleGuiThread)->Apply(threeManualRuns);
BENCHMARK(BM_exportPlot)->ArgName("scatter")->Arg(0)->Arg(1)->Apply(threeManualRuns);

int main(int argc, char **argv)
{
    BenchGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter(
        {
            { "BM_exportPlot/scatter:0/iterations:3/manual_time",
                "BM_reference_idleGuiThread/iterations:3/manual_time" },
            { "BM_exportPlot/scatter:1/iterations:3/manual_time",
                "BM_reference_idleGuiThread/iterations:3/manual_time" },
        },
        true, "longestGuiStallMs");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
