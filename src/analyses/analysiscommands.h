#ifndef ANALYSISCOMMANDS_H
#define ANALYSISCOMMANDS_H

#include <QSharedPointer>

#include <functional>

class BaseDataset;
class BaseWorkerClass;
class ProjectListModel;
class QStatusBar;
class QWidget;

// The bodies of the main window's Analyses commands, one function per command, each in the
// source file of its command. The window passes itself as parent, its status bar, a function
// answering the overview's current dataset (null when none) and one handing a new worker to its
// process controller. Each returns whether a worker was started.
namespace AnalysisCommands {

using CurrentDataset = std::function<QSharedPointer<BaseDataset>()>;
using StartProcess = std::function<void(BaseWorkerClass *)>;

// Analyses > Component analyses > Independent component analysis, on the current dataset shown
// selected-only or not.
bool independentComponentAnalysis(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);

// Analyses > Component analyses > Principal component analysis, on the current dataset shown
// selected-only or not.
bool principalComponentAnalysis(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess);

// Analyses > Descriptives, over the current dataset as the overview shows it (all or selected only).
bool calculateDescriptives(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);

// Analyses > Compare samples (continuous), over the current dataset as the overview shows it.
bool compareSamplesContinuous(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);

// Tools > Create Gene Network, on the current dataset as the overview shows it.
bool createGeneNetwork(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);

// Analyses > Calculate distance matrix, between any two datasets of the overview's projects.
bool calculateDistanceMatrix(
    QWidget *parent, const ProjectListModel *projectListModel, const StartProcess &startProcess);

// Analyses > Gene set enrichment analysis, on the current dataset as the overview shows it.
bool geneSetEnrichmentAnalysis(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);

} // namespace AnalysisCommands

#endif // ANALYSISCOMMANDS_H
