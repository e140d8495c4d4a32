// The largest chart of each kind that the plot opener's layout budget accepts, opened as the
// program opens a plot file and shown on a 1200 x 800 page. Per kind: the processor time of the
// thread that opens and draws, its ratio to a plain reference plot (three line series of a
// thousand points, with titles and a legend) opened and shown in the same run, and at the end
// the spread between the dearest and the cheapest kind. The budget's goal: a spread of at most
// 3 and the dearest kind within about half a second on a 4 GHz core, a second on a 2 GHz one.
// Run with --benchmark_repetitions=3 for medians.
#include "layoutbudgetcharts.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const char referenceName[] = "BM_OpenAndShow/reference plot";

std::string caseName(const char *kind)
{
    return std::string("BM_OpenAndShow/") + kind;
}

void openAndShow(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        const LayoutBudgetCharts::ShownOutcome shown = LayoutBudgetCharts::openAndShow(path);
        if (shown.error) {
            state.SkipWithError(qPrintable(shown.message));
            break;
        }
    }
}

// The console's lines, then each kind's time, its ratio to the reference and the spread.
class LayoutReporter : public benchmark::ConsoleReporter
{
public:
    explicit LayoutReporter(std::vector<std::string> kinds)
        : d_kinds(std::move(kinds))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred
                || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            // Seconds of processor time per open and show.
            d_seconds[run.run_name.function_name] = run.GetAdjustedCPUTime() * 1e-3;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto reference = d_seconds.find(referenceName);
        if (reference == d_seconds.end() || reference->second <= 0.0)
            return;
        std::printf("\nper kind at the budget (processor time, ratio to the reference plot's "
                    "%.3f s):\n",
            reference->second);
        std::string dearest;
        std::string cheapest;
        for (const std::string &kind : d_kinds) {
            const auto found = d_seconds.find(kind);
            if (found == d_seconds.end())
                continue;
            std::printf("  %-40s %8.3f s  %8.2f\n", kind.c_str(), found->second,
                found->second / reference->second);
            if (dearest.empty() || found->second > d_seconds[dearest])
                dearest = kind;
            if (cheapest.empty() || found->second < d_seconds[cheapest])
                cheapest = kind;
        }
        if (!cheapest.empty() && d_seconds[cheapest] > 0.0)
            std::printf("spread between kinds: %.2f (dearest %s, cheapest %s; goal at most 3)\n",
                d_seconds[dearest] / d_seconds[cheapest], dearest.c_str(), cheapest.c_str());
    }

private:
    std::vector<std::string> d_kinds;
    std::map<std::string, double> d_seconds;
};

} // namespace

// The offscreen platform's note on every shown page says nothing of the charts.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        qt_message_output(type, context, message);
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietPlatform);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString referencePath = dir.filePath(QStringLiteral("reference.plot"));
    if (!LayoutBudgetCharts::writeFile(referencePath, LayoutBudgetCharts::referencePlot()))
        return 1;
    // Fonts and the page's first paint are set up once, outside every measured case.
    LayoutBudgetCharts::openAndShow(referencePath);
    benchmark::RegisterBenchmark(referenceName, [referencePath](benchmark::State &state) {
        openAndShow(state, referencePath);
    })->Unit(benchmark::kMillisecond)->Iterations(3);

    std::vector<std::string> kinds;
    const QVector<LayoutBudgetCharts::LayoutKind> all = LayoutBudgetCharts::layoutKinds();
    for (int i = 0; i < all.size(); ++i) {
        const LayoutBudgetCharts::BudgetChart chart = LayoutBudgetCharts::chartAtTheBudget(all.at(i));
        const std::string name = caseName(all.at(i).name);
        if (chart.atBudget.isEmpty()) {
            std::fprintf(stderr, "%s does not reach the budget exactly\n", all.at(i).name);
            continue;
        }
        const QString path = dir.filePath(QStringLiteral("kind%1.plot").arg(i));
        if (!LayoutBudgetCharts::writeFile(path, chart.atBudget))
            return 1;
        benchmark::RegisterBenchmark(name.c_str(), [path](benchmark::State &state) {
            openAndShow(state, path);
        })->Unit(benchmark::kMillisecond)->Iterations(3);
        kinds.push_back(name);
    }
    LayoutReporter reporter(std::move(kinds));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
