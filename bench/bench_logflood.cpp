// A flood of warnings from a worker, through the process controller into the log and the
// progress panel, wired as the main window wires them. Measured per run: how soon every line is
// in the log, the longest stretch in which the GUI thread ran no timer, and how far the stop
// line's total time lies from the wall clock. The reference is the floor: the same worker whose
// lines cross to the GUI thread and reach no log at all; an idle GUI thread shows what the
// machine's load alone does to the stall figure.

#include "benchguiapplication.h"
#include "benchratioreporter.h"
#include "guistallprobe.h"

#include "baseworkerclass.h"
#include "loglistmodel.h"
#include "logwidget.h"
#include "processcontroler.h"
#include "progresswidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const int numberOfWarnings = 100000;
// Four banner lines, the empty line and the start line, the warnings, the stop line.
const int expectedRows = 4 + 2 + numberOfWarnings + 1;

class FloodWorker : public BaseWorkerClass
{
public:
    FloodWorker()
        : BaseWorkerClass(nullptr)
    {
    }

    void doWork() override
    {
        emit processStarted(QStringLiteral("flood"));
        for (int i = 0; i < numberOfWarnings; ++i)
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("identifier %1 matches no pattern, left as it is").arg(i));
        QThread::currentThread()->quit();
    }
};

// "1m  5s " and the like back to seconds; "< 1s" is 0.
double secondsOfStopLine(const QString &line)
{
    double seconds = 0.0;
    const QString time = line.section(QStringLiteral("total processing time "), 1);
    QRegularExpressionMatchIterator parts
        = QRegularExpression(QStringLiteral("(\\d+)([dhms]) ")).globalMatch(time);
    while (parts.hasNext()) {
        const QRegularExpressionMatch part = parts.next();
        const double value = part.captured(1).toDouble();
        const QChar unit = part.captured(2).at(0);
        seconds += value
            * (unit == 'd' ? 86400.0 : unit == 'h' ? 3600.0 : unit == 'm' ? 60.0 : 1.0);
    }
    return seconds;
}

struct FloodRun
{
    double seconds = 0.0; // from the start until every line is in the log
    double longestGuiStallMs = 0.0;
    double stopLineMinusWallSeconds = 0.0;
    bool complete = false;
};

FloodRun runFlood(bool withLog)
{
    ProcessControler controller;
    ProgressWidget progress;
    LogWidget log;
    QObject::connect(
        &controller, &ProcessControler::processStarted, &progress, &ProgressWidget::startProcess);
    QObject::connect(
        &controller, &ProcessControler::processStopped, &progress, &ProgressWidget::stopProcess);
    QObject::connect(
        &progress, &ProgressWidget::appendLogItem, &log, &LogWidget::appendLogItem);
    if (withLog)
        QObject::connect(
            &controller, &ProcessControler::appendLogItem, &log, &LogWidget::queueLogItem);
    log.resize(900, 300);
    log.show();
    progress.show();
    QCoreApplication::processEvents();

    // Taken once: reading it through the widget would flush the queue.
    const LogListModel *model = log.logListModel();
    FloodRun run;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 processStartedAt = -1;
    qint64 processStoppedAt = -1;
    QString stopLine;

    QObject::connect(&controller, &ProcessControler::processStarted, &loop,
        [&] { processStartedAt = clock.elapsed(); });
    QObject::connect(&progress, &ProgressWidget::appendLogItem, &loop,
        [&](LogListModel::Type, const QString &text) {
            if (text.startsWith(QLatin1String("stopping process"))) {
                processStoppedAt = clock.elapsed();
                stopLine = text;
            }
        });
    const auto finished = [&] {
        if (processStoppedAt < 0 || controller.processRunning())
            return false;
        return !withLog || model->rowCount() >= expectedRows;
    };

    GuiStallProbe probe([&](qint64 now) {
        if (finished()) {
            run.seconds = 1e-9 * double(now);
            run.complete = true;
            loop.quit();
        }
    });
    clock.start();
    runLoopWithProbe(probe, loop, 120000, [&] { controller.startProcess(new FloodWorker); });

    run.longestGuiStallMs = probe.longestStallMs();
    if (processStartedAt >= 0 && processStoppedAt >= 0)
        run.stopLineMinusWallSeconds
            = secondsOfStopLine(stopLine) - 1e-3 * double(processStoppedAt - processStartedAt);
    controller.cancelAndWait();
    return run;
}

void report(benchmark::State &state, bool withLog)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    double longestStall = 0.0;
    double worstTimeError = 0.0;
    for (auto _ : state) {
        const FloodRun run = runFlood(withLog);
        if (!run.complete) {
            state.SkipWithError("the flood did not reach the log within 120 s");
            return;
        }
        state.SetIterationTime(run.seconds);
        longestStall = std::max(longestStall, run.longestGuiStallMs);
        if (std::fabs(run.stopLineMinusWallSeconds) > std::fabs(worstTimeError))
            worstTimeError = run.stopLineMinusWallSeconds;
    }
    state.counters["longestGuiStallMs"] = longestStall;
    state.counters["stopLineMinusWallS"] = worstTimeError;
    state.counters["lines"] = numberOfWarnings;
}

// The floor: the lines cross to the GUI thread and reach nobody.
void BM_reference_linesCrossToGuiThread(benchmark::State &state)
{
    report(state, false);
}

void BM_logFlood(benchmark::State &state)
{
    report(state, true);
}

} // namespace

BENCHMARK(BM_reference_idleGuiThread)->Apply(threeManualRuns);
BENCHMARK(BM_reference_linesCrossToGuiThread)
    ->Arg(1)
    ->Arg(8)
    ->Apply(threeManualRuns);
BENCHMARK(BM_logFlood)
    ->Arg(1)
    ->Arg(8)
    ->Apply(threeManualRuns);

int main(int argc, char **argv)
{
    BenchGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter(
        {
            { "BM_logFlood/1/iterations:3/manual_time",
                "BM_reference_linesCrossToGuiThread/1/iterations:3/manual_time" },
            { "BM_logFlood/8/iterations:3/manual_time",
                "BM_reference_linesCrossToGuiThread/8/iterations:3/manual_time" },
        },
        true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
