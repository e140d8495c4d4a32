#ifndef IMPORTCOMMANDS_H
#define IMPORTCOMMANDS_H

#include "basematrix.h"

#include <QSharedPointer>

#include <functional>

class BaseDataset;
class BaseWorkerClass;
class QStatusBar;
class QWidget;

// The bodies of the main window's three import commands. The window passes itself as parent,
// its status bar, a function answering the overview's current dataset (null when none) and a
// function handing a new worker to its process controller, for example
//     [this](BaseWorkerClass *worker) { d_processControler->startProcess(worker); }.
namespace ImportCommands {

using CurrentDataset = std::function<QSharedPointer<BaseDataset>()>;
using StartProcess = std::function<void(BaseWorkerClass *)>;

// File > Import > Data matrix from a single file. Returns whether a worker was started.
bool importDataMatrixFromSingleFile(QWidget *parent, const StartProcess &startProcess);

// File > Import > Row annotations (orientation row) or Column annotations (column). Without a
// current dataset, before the dialog or again at its acceptance, the status bar shows the
// command's message for 5000 ms and nothing starts.
bool importAnnotations(QWidget *parent, QStatusBar *statusBar, BaseMatrix::Orientation orientation,
    const CurrentDataset &currentDataset, const StartProcess &startProcess);

} // namespace ImportCommands

#endif // IMPORTCOMMANDS_H
