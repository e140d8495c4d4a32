// The largest chart of each kind that the plot opener's layout budget accepts, opened as the
// program opens a plot file and shown on a 1200 x 800 page. Per kind: the processor time of the
// thread that opens and draws, its ratio to a plain reference plot (three line series of a
// thousand points, with titles and a legend) opened and shown in the same run, and at the end
// the spread between the dearest and the cheapest kind. The budget's goal: a spread of at most
// 3 and the dearest kind within about half a second on a 4 GHz core, a second on a 2 GHz one.
// Run with --benchmark_repetitions=3 for medians.
//
// Then the weights of the budget, for this processor: each kind at a sixtieth of the budget, read,
// laid out, drawn and laid out again as the probe does on the page the budget was chosen at,
// against the probe's reference (PlotCheck::referencePlot, its first showing alone, as the probe
// measures it) measured beside it, the median of --weights_rounds rounds (3 unless given). Two
// goals, per kind: within three times the median kind either way (a unit costs about the same in
// every kind; a kind outside is weighed again in plotlayoutbudget.h), and at the whole budget,
// sixty times the share, more than the probe accepts (PlotCheck::Limits::timesReference), so that
// the budget refuses nothing the probe would take. --weights_only prints that table alone.
#include "layoutbudgetcharts.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The weights' calibration.
constexpr double shareOfTheBudget = 1.0 / 60.0;
constexpr double kindsAroundTheMedian = 3.0;

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "model name" of the first processor, and the widest vector unit it runs.
std::string processorName()
{
    std::string name = "unknown processor";
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                name = line.mid(line.indexOf(':') + 1).trimmed().toStdString();
                break;
            }
        }
    }
    __builtin_cpu_init();
    const char *unit = __builtin_cpu_supports("avx512f")
        ? "AVX-512"
        : (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? "AVX2+FMA"
                                                                           : "no AVX2");
    return name + ", " + unit;
}

struct KindWeight
{
    std::string name;
    QByteArray bytes;
    // Why the kind has no row: it does not reach the share, or the reader refuses it there.
    std::string missing;
    std::vector<double> ratios;
};

void reportWeights(int rounds)
{
    const PlotCheck::Page page(PlotCheck::referencePageSize);
    const QByteArray reference = PlotCheck::referencePlot();
    const double probeAccepts = PlotCheck::Limits().timesReference;
    std::vector<KindWeight> kinds;
    for (const LayoutBudgetCharts::LayoutKind &kind : LayoutBudgetCharts::layoutKinds()) {
        KindWeight weight;
        weight.name = kind.name;
        const LayoutBudgetCharts::BudgetChart chart = LayoutBudgetCharts::chartAtTheBudget(
            kind, PlotLayoutBudget::budget * shareOfTheBudget);
        weight.bytes = chart.atBudget;
        if (weight.bytes.isEmpty())
            weight.missing = "does not reach the share";
        kinds.push_back(weight);
    }
    // Rounds over all kinds, each kind beside a reference of its own, so that a change of the
    // machine's load meets both.
    for (int round = 0; round < rounds; ++round) {
        for (KindWeight &kind : kinds) {
            if (!kind.missing.empty())
                continue;
            QString refusal;
            const double seconds = LayoutBudgetCharts::probeSeconds(kind.bytes, page, &refusal);
            if (!refusal.isEmpty()) {
                kind.missing = "refused: " + refusal.toStdString();
                continue;
            }
            const double referenceSeconds
                = LayoutBudgetCharts::probeSeconds(reference, page, nullptr, false);
            kind.ratios.push_back(std::max(seconds, 1e-6) / std::max(referenceSeconds, 1e-6));
        }
    }
    std::vector<double> ratios;
    for (const KindWeight &kind : kinds) {
        if (kind.missing.empty())
            ratios.push_back(medianOf(kind.ratios));
    }
    const double median = medianOf(ratios);
    std::printf("\nthe layout budget's weights on %s, %d cores:\n", processorName().c_str(),
        QThread::idealThreadCount());
    std::printf("each kind at a sixtieth of the budget, laid out and drawn as the probe does at "
                "%dx%d, against the probe's reference (median of %d rounds)\n",
        page.size.width(), page.size.height(), rounds);
    std::printf("  %-24s %9s %9s %11s %14s\n", "kind", "ratio", "/ median", "in the band",
        "whole budget");
    int outside = 0;
    size_t next = 0;
    for (const KindWeight &kind : kinds) {
        if (!kind.missing.empty()) {
            std::printf("  %-24s %s\n", kind.name.c_str(), kind.missing.c_str());
            ++outside;
            continue;
        }
        const double ratio = ratios[next++];
        const bool inBand
            = ratio <= kindsAroundTheMedian * median && ratio >= median / kindsAroundTheMedian;
        const double wholeBudget = ratio / shareOfTheBudget;
        const bool pastTheProbe = wholeBudget >= probeAccepts;
        std::printf("  %-24s %9.2f %9.2f %11s %10.0f %s\n", kind.name.c_str(), ratio,
            ratio / median, inBand ? "yes" : "NO", wholeBudget, pastTheProbe ? "" : "(!)");
        if (!inBand || !pastTheProbe)
            ++outside;
    }
    std::printf("median kind %.2f times the reference; band %.2f to %.2f (%.0f times either way); "
                "the probe accepts up to %.0f times the reference, (!) where the whole budget "
                "is less\n",
        median, median / kindsAroundTheMedian, median * kindsAroundTheMedian,
        kindsAroundTheMedian, probeAccepts);
    std::printf(outside == 0 ? "every kind in the band and past the probe's limit\n"
                             : "%d kinds to weigh again (plotlayoutbudget.h)\n",
        outside);
    std::fflush(stdout);
}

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
    int rounds = 3;
    bool weightsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--weights_only")
            weightsOnly = true;
        else if (argument.startsWith("--weights_rounds="))
            rounds = std::max(1, argument.mid(17).toInt());
        else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 1;
        }
    }
    if (weightsOnly) {
        reportWeights(rounds);
        return 0;
    }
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
    reportWeights(rounds);
    return 0;
}
