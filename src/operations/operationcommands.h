#ifndef OPERATIONCOMMANDS_H
#define OPERATIONCOMMANDS_H

#include <QSharedPointer>

#include <functional>

class BaseDataset;
class BaseWorkerClass;
class ProjectListModel;
class QStatusBar;
class QWidget;

// The bodies of the main window's Data menu commands, one function per command, each in the
// source file of its command. The window passes itself as parent, its status bar, a function
// answering the overview's current dataset (null when none) and one handing a new worker to its
// process controller. Each returns whether a worker was started.
namespace OperationCommands {

using CurrentDataset = std::function<QSharedPointer<BaseDataset>()>;
using StartProcess = std::function<void(BaseWorkerClass *)>;

// Data > Transform > Data matrix, on the current dataset with the overview's show-selected-only
// flag of it.
bool transformDataMatrix(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);

// Data > Identifiers > Split, Modify with regular expression, Replace with annotation value and
// Deduplicate, on the current dataset with the overview's show-selected-only flag of it.
bool splitIdentifiers(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);
bool modifyIdentifiersBasedOnRegExp(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);
bool replaceIdentifierWithAnnotationValue(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);
bool deduplicateIdentifiers(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);

// Data > Transpose: starts at once on the current dataset, without a dialog.
bool transpose(
    QStatusBar *statusBar, const CurrentDataset &currentDataset, const StartProcess &startProcess);
// Data > Select > With regular expression and With tokens, on the current dataset with the
// overview's show-selected-only flag of it.
bool selectWithRegularExpression(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess);
bool selectWithTokens(QWidget *parent, QStatusBar *statusBar, const CurrentDataset &currentDataset,
    bool showSelectedOnly, const StartProcess &startProcess);

// Data > Merge datasets, over the datasets of every project of the overview's model.
bool mergeDatasets(
    QWidget *parent, const ProjectListModel *projectListModel, const StartProcess &startProcess);

} // namespace OperationCommands

#endif // OPERATIONCOMMANDS_H
