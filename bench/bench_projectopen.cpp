// A project of 10,000 datasets of 3 x 3 values reaches the window: the overview and the central
// viewer, wired as the main window wires them, take it over on the GUI thread. Measured per run:
// how long the GUI thread is held (the whole take-over and the events it leaves queued, which
// run before any timer) and what the process's resident memory grew by. The reference does the
// same in Qt alone: a tree view over a QStandardItemModel gets the project as one row holding
// 10,000 named rows, in one insertion. Goals: at most 1 s held and at most 300 MB.

#include "benchguiapplication.h"
#include "benchprocessstatus.h"
#include "benchratioreporter.h"

#include "dataset.h"
#include "project.h"
#include "projectsandresultsoverviewwidget.h"
#include "stackedwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

const int numberOfDatasets = 10000;

Project *newProject()
{
    auto *project = new Project;
    for (int k = 0; k < numberOfDatasets; ++k) {
        auto *dataset = new Dataset<double>();
        dataset->setName(QStringLiteral("dataset %1").arg(k));
        dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2" });
        for (int r = 0; r < 3; ++r)
            dataset->appendVector<double>(QStringLiteral("r%1").arg(r),
                QVector<double> { double(k), double(r), 1.5 }, BaseMatrix::row);
        project->appendDataset(dataset);
    }
    return project;
}

// The time the GUI thread is held by the take-over and the events it queued.
double heldSeconds(const std::function<void()> &takeOver)
{
    QElapsedTimer clock;
    clock.start();
    takeOver();
    QCoreApplication::processEvents();
    return 1e-9 * double(clock.nsecsElapsed());
}

void report(benchmark::State &state, double seconds, double grownBytes, double &largestGrowth)
{
    state.SetIterationTime(seconds);
    largestGrowth = std::max(largestGrowth, grownBytes);
    state.counters["residentGrowthMB"] = largestGrowth / double(1 << 20);
}

void BM_reference_qtTreeOfOneProject(benchmark::State &state)
{
    double largestGrowth = 0.0;
    for (auto _ : state) {
        QStandardItemModel model;
        QTreeView tree;
        tree.setUniformRowHeights(true);
        tree.setHeaderHidden(true);
        tree.setModel(&model);
        tree.resize(400, 600);
        tree.show();
        QCoreApplication::processEvents();
        // The project's rows are built before, as the worker builds the project.
        auto *projectRow = new QStandardItem(QStringLiteral("project"));
        QList<QStandardItem *> rows;
        for (int k = 0; k < numberOfDatasets; ++k)
            rows << new QStandardItem(QStringLiteral("dataset %1").arg(k));
        projectRow->appendRows(rows);
        const double before = statusBytes("VmRSS");
        const double seconds = heldSeconds([&] {
            model.appendRow(projectRow);
            tree.setCurrentIndex(model.index(0, 0));
        });
        report(state, seconds, statusBytes("VmRSS") - before, largestGrowth);
    }
}

void BM_projectOpen(benchmark::State &state)
{
    double largestGrowth = 0.0;
    for (auto _ : state) {
        ProjectsAndResultsOverviewWidget overview;
        StackedWidget viewer;
        QObject::connect(&overview, &ProjectsAndResultsOverviewWidget::datasetAdded, &viewer,
            &StackedWidget::addDataset);
        QObject::connect(&overview, &ProjectsAndResultsOverviewWidget::datasetRemoved, &viewer,
            &StackedWidget::removeWidget);
        QObject::connect(&overview, &ProjectsAndResultsOverviewWidget::itemActivated, &viewer,
            &StackedWidget::setCurrentWidget);
        overview.resize(400, 600);
        viewer.resize(900, 600);
        overview.show();
        viewer.show();
        QCoreApplication::processEvents();
        Project *project = newProject();
        const double before = statusBytes("VmRSS");
        const double seconds = heldSeconds([&] { overview.addProject(project); });
        report(state, seconds, statusBytes("VmRSS") - before, largestGrowth);
    }
}

} // namespace

BENCHMARK(BM_reference_qtTreeOfOneProject)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_projectOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    BenchGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter(
        { { "BM_projectOpen/iterations:3/manual_time",
            "BM_reference_qtTreeOfOneProject/iterations:3/manual_time" } },
        true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
