// The plot appearance editor at the largest charts a reader accepts: 1,000 pie slices, 5,000 box
// sets, 10,000 legend entries (one-point scatter series), 2,000 line series and 10 bar series of
// 1,000 empty sets each. The costs per chart, each timed on its own: opening the dialog and
// showing it; expanding the series that holds the slices or sets (or the list of series) so that
// its rows are shown; opening the whole tree from the top row with the star key, with
// QTreeWidget::expandAll and with the Expand all button, each until the rows in view are built;
// and closing the dialog. The reference lists the same number of rows as plain text in a shown
// tree widget, in the same run: what Qt needs at the least to show that many rows. Times are the
// GUI thread's processor time, which a loaded machine distorts less than the wall clock. Goal:
// each cost within a second on a 2 GHz core, a few times the reference at most.
#include "benchguiapplication.h"
#include "benchratioreporter.h"
#include "editplotappearancedialog.h"
#include "threadcputime.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

QT_CHARTS_USE_NAMESPACE

namespace {

enum Kind { Slices, BoxSets, Series, Lines, BarSets };
const int counts[] = { 1000, 5000, 10000, 2000, 10000 };
const int barSeries = 10;

std::unique_ptr<QChart> chartOf(int kind)
{
    auto chart = std::make_unique<QChart>();
    if (kind == Slices) {
        auto *pie = new QPieSeries;
        for (int i = 0; i < counts[kind]; ++i)
            pie->append(QStringLiteral("slice %1").arg(i + 1), i + 1);
        chart->addSeries(pie);
    } else if (kind == BoxSets) {
        auto *boxes = new QBoxPlotSeries;
        for (int i = 0; i < counts[kind]; ++i)
            boxes->append(new QBoxSet(1, 2, 3, 4, 5, QStringLiteral("box %1").arg(i + 1)));
        chart->addSeries(boxes);
    } else if (kind == Series) {
        for (int i = 0; i < counts[kind]; ++i) {
            auto *scatter = new QScatterSeries;
            scatter->setName(QStringLiteral("series %1").arg(i + 1));
            scatter->append(i, i);
            chart->addSeries(scatter);
        }
    } else if (kind == Lines) {
        for (int i = 0; i < counts[kind]; ++i) {
            auto *line = new QLineSeries;
            line->setName(QStringLiteral("line %1").arg(i + 1));
            line->append(i, i);
            line->append(i + 1, i);
            chart->addSeries(line);
        }
    } else {
        for (int i = 0; i < barSeries; ++i) {
            auto *bars = new QBarSeries;
            for (int j = 0; j < counts[kind] / barSeries; ++j)
                bars->append(new QBarSet(QStringLiteral("set %1").arg(j + 1)));
            chart->addSeries(bars);
        }
    }
    return chart;
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QTreeWidgetItem *childAt(QTreeWidgetItem *item, const QString &label)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == label)
            return item->child(i);
    return nullptr;
}

// Expands the chart's rows down to the list of slices, sets or series, and shows it.
void expandToTheList(QTreeWidget *tree, int kind)
{
    QTreeWidgetItem *root = tree->topLevelItem(0);
    root->setExpanded(true);
    QTreeWidgetItem *series = childAt(root, QStringLiteral("Series"));
    series->setExpanded(true);
    settle();
    if (kind == Slices || kind == BoxSets || kind == BarSets) {
        QTreeWidgetItem *first = series->child(0);
        first->setExpanded(true);
        settle();
        const QString list = kind == Slices ? QStringLiteral("Pie slices")
            : kind == BoxSets                ? QStringLiteral("Box sets")
                                             : QStringLiteral("Bar sets");
        childAt(first, list)->setExpanded(true);
    }
    settle();
}

// Until the rows that come into view are built, each build moving the rows below it.
void settleShown()
{
    for (int i = 0; i < 8; ++i)
        settle();
}

enum Phase { Open, Expand, StarKey, ExpandAll, Button, Close };

// Opens the whole tree as the phase says and shows what comes into view.
void sweep(EditPlotAppearanceDialog *dialog, QTreeWidget *tree, int phase)
{
    if (phase == StarKey) {
        tree->setCurrentItem(tree->topLevelItem(0));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
        QCoreApplication::sendEvent(tree, &press);
    } else if (phase == ExpandAll) {
        tree->expandAll();
    } else {
        dialog->findChild<QToolButton *>(QStringLiteral("toolButton_expandAll"))->click();
    }
    settleShown();
}

void BM_editor(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const int phase = int(state.range(1));
    const std::unique_ptr<QChart> chart = chartOf(kind);
    for (auto _ : state) {
        double start = threadSeconds();
        auto *dialog = new EditPlotAppearanceDialog(nullptr, chart.get());
        dialog->resize(931, 507);
        dialog->show();
        settle();
        const double opened = threadSeconds() - start;
        auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        start = threadSeconds();
        if (phase == StarKey || phase == ExpandAll || phase == Button)
            sweep(dialog, tree, phase);
        else
            expandToTheList(tree, kind);
        const double expanded = threadSeconds() - start;
        start = threadSeconds();
        delete dialog;
        settle();
        const double closed = threadSeconds() - start;
        state.SetIterationTime(phase == Open ? opened : phase == Close ? closed : expanded);
    }
}

void BM_reference_listRows(benchmark::State &state)
{
    const int kind = int(state.range(0));
    for (auto _ : state) {
        const double start = threadSeconds();
        auto *tree = new QTreeWidget;
        tree->setColumnCount(2);
        tree->resize(931, 507);
        auto *group = new QTreeWidgetItem(tree, QStringList(QStringLiteral("group")));
        for (int i = 0; i < counts[kind]; ++i)
            new QTreeWidgetItem(group, QStringList(QStringLiteral("row %1").arg(i + 1)));
        tree->show();
        group->setExpanded(true);
        settle();
        delete tree;
        settle();
        state.SetIterationTime(threadSeconds() - start);
    }
}

BENCHMARK(BM_editor)
    ->ArgsProduct({ { Slices, BoxSets, Series, Lines, BarSets },
        { Open, Expand, StarKey, ExpandAll, Button, Close } })
    ->ArgNames({ "kind", "phase" })
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_listRows)
    ->DenseRange(Slices, BarSets)
    ->ArgName("kind")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    using Ratio = BenchRatioReporter::Ratio;
    const char *const kinds[] = { "1,000 pie slices", "5,000 box sets", "10,000 series",
        "2,000 line series", "10 x 1,000 empty bar sets" };
    const char *const phases[]
        = { "open", "expand", "star key", "expandAll", "Expand all button", "close" };
    std::vector<Ratio> ratios;
    for (int kind = Slices; kind <= BarSets; ++kind)
        for (int phase = Open; phase <= Close; ++phase)
            ratios.emplace_back(std::string(phases[phase]) + " at " + kinds[kind]
                    + " against listing as many plain rows",
                "BM_editor/kind:" + std::to_string(kind) + "/phase:" + std::to_string(phase)
                    + "/iterations:3/manual_time",
                "BM_reference_listRows/kind:" + std::to_string(kind) + "/iterations:3/manual_time",
                true, "goal: within 1 s each, a few times the reference");
    BenchRatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
