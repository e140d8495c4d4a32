/*
 * Shows the dialog that gathers the choices for the Descriptives command and starts the worker
 * with them. The orientation drives the rest: a change refills the variables, items and annotation
 * labels from the dataset, and the chosen label in turn fills the item subset identifiers.
 * Choosing count or percentage makes the dialog collect the distinct values of the chosen
 * variables in a separate thread, one collection at a time. Three generation counters, touched
 * only in the dialog's own thread, tell whether a finished collection still matches the latest
 * choice. initializeParameters() copies the choices from the widgets into the struct the worker is
 * built from.
 */
#include "calculatedescriptivesdialog.h"

#include "analysiscommands.h"
#include "calculatedescriptivesworkerclass.h"
#include "comboboxbuildingblockwidget.h"
#include "descriptivefunctions.h"
#include "functionsformultithreading.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "resourcelimits.h"
#include "selectdirectorybuildingblockwidget.h"

#include <QComboBox>
#include <QFutureInterface>
#include <QGridLayout>
#include <QLineEdit>
#include <QSet>
#include <QStatusBar>

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

namespace {

// Only the descriptives selector gets its identifiers at creation; the others start empty and are
// filled by the slots once the orientation, the annotation label or the collected values are
// known.
ItemsSelectorBuildingBlockWidget *itemsSelector(BaseDialog *dialog, const QString &identifier,
    const QString &label, const QStringList &identifiers = QStringList())
{
    auto *block = new ItemsSelectorBuildingBlockWidget(
        dialog, identifier, label, identifiers, QList<int>());
    block->setObjectName(identifier);
    return block;
}

} // namespace

// The dataset, d_showSelectedOnly and d_parameters are set before setupWidgets(), because
// initializeWidgets() fills its lists from the dataset at once through orientationChanged().
CalculateDescriptivesDialog::CalculateDescriptivesDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool showSelectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_baseDataset(std::move(dataset))
    , d_showSelectedOnly(showSelectedOnly)
{
    d_parameters = new CalculateDescriptivesWorkerClass::Parameters;
    setupWidgets();
}

// One is made for each collection and shared by the dialog and the task. The task writes the texts
// and the flag before handOff.release(), and the dialog calls handOff.collect() before it reads
// them; both sides must keep this order.
struct CalculateDescriptivesDialog::CollectedValues
{
    FunctionsForMultiThreading::TaskHandOff handOff;
    QStringList texts;
    // The distinct values of a large selection of continuous data may not fit under the limit.
    bool outOfMemory = false;
};

// The cast gives delete the real type, so that the struct's strings, lists and share of the
// dataset are released. A running collection is not waited for: its task holds its own shares of
// the dataset and of the collected values.
CalculateDescriptivesDialog::~CalculateDescriptivesDialog()
{
    delete static_cast<CalculateDescriptivesWorkerClass::Parameters *>(d_parameters);
    d_baseDataset.reset();
}

void CalculateDescriptivesDialog::initializeWidgets()
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);

    d_itemsSelectorBuildingBlockWidget_variables
        = itemsSelector(this, QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
            QStringLiteral("Select variables"));
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_variables, 1, 0);

    d_itemsSelectorBuildingBlockWidget_items = itemsSelector(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"), QStringLiteral("Select items"));
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_items, 1, 1);

    const QString comboIdentifier
        = QStringLiteral("comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets");
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets
        = new ComboBoxBuildingBlockWidget(this, comboIdentifier,
            QStringLiteral("Select annotation label defining item subsets (optional)"),
            QStringList(), QList<QVariant>());
    d_comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets->setObjectName(
        comboIdentifier);
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets, 3, 0);

    d_itemsSelectorBuildingBlockWidget_itemSubsetIdentifiers = itemsSelector(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_itemSubsetIdentifiers"),
        QStringLiteral("Select item subset identifiers (optional)"));
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_itemSubsetIdentifiers, 4, 0);

    d_itemsSelectorBuildingBlockWidget_descriptives
        = itemsSelector(this, QStringLiteral("itemsSelectorBuildingBlockWidget_descriptives"),
            QStringLiteral("Select descriptives"), DescriptiveFunctions::names());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_descriptives, 4, 1);

    d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables
        = itemsSelector(this,
            QStringLiteral("itemsSelectorBuildingBlockWidget_"
                           "annotationLabelsDefiningAnnotationValuesForVariables"),
            QStringLiteral("Select annotation labels (optional)"));
    d_gridLayout->addWidget(
        d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables, 5,
        0);

    d_itemsSelectorBuildingBlockWidget_values
        = itemsSelector(this, QStringLiteral("itemsSelectorBuildingBlockWidget_values"),
            QStringLiteral("Select values to be used for descriptive function"));
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_values, 5, 1);

    d_selectOutputDirectory
        = new SelectDirectoryBuildingBlockWidget(this, QStringLiteral("d_selectOutputDirectory"),
            QStringLiteral("Select output directory (optional)"), true);
    d_selectOutputDirectory->setObjectName(QStringLiteral("d_selectOutputDirectory"));
    d_gridLayout->addWidget(d_selectOutputDirectory, 6, 0);

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &CalculateDescriptivesDialog::orientationChanged);
    connect(d_comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets
                ->pointerToInternalComboBox(),
        &QComboBox::currentTextChanged, this,
        &CalculateDescriptivesDialog::annotationLabelDefiningItemSubsetsChanged);
    // Called by hand, since the connection reports only later changes. d_countOrPercentageChosen
    // is still false at this point, so filling the lists starts no collection yet.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
    connect(&d_valuesWatcher, &QFutureWatcher<void>::finished, this,
        &CalculateDescriptivesDialog::showCollectedValues);
    // Another choice of variables changes the distinct values, which matter only to count and
    // percentage.
    connect(d_itemsSelectorBuildingBlockWidget_variables,
        &ItemsSelectorBuildingBlockWidget::selectionChanged, this, [this] {
            if (d_countOrPercentageChosen)
                collectValues();
        });
    connect(d_itemsSelectorBuildingBlockWidget_descriptives,
        &ItemsSelectorBuildingBlockWidget::selectionChanged, this,
        &CalculateDescriptivesDialog::selectionOfDescriptivesChanged);
    // Takes over the descriptives that are selected at the start. Whatever they are, this passes
    // through collectValues(), which disables the values list until there is something to offer.
    selectionOfDescriptivesChanged(
        d_itemsSelectorBuildingBlockWidget_descriptives->selectedItemsIdentifierAndNumber().first,
        QStringList());
}

// Variables are the identifiers along the chosen orientation, items those along the other one. The
// annotation labels split the same way: labels of the items can define subsets, labels of the
// variables can add columns to the tables.
void CalculateDescriptivesDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    const BaseDataset &dataset = *d_baseDataset;
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(orientation);
    d_itemsSelectorBuildingBlockWidget_variables->setItemsIdentifierAndNumber(
        dataset.header(orientation).identifiersAndIndexes(d_showSelectedOnly));
    d_itemsSelectorBuildingBlockWidget_items->setItemsIdentifierAndNumber(
        dataset.header(other).identifiersAndIndexes(d_showSelectedOnly));

    QComboBox *comboBox = d_comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets
                              ->pointerToInternalComboBox();
    // Clearing and refilling can emit currentTextChanged and so run
    // annotationLabelDefiningItemSubsetsChanged() in between. For an empty text that slot empties
    // the subset list, so no identifier of the former orientation stays there.
    comboBox->clear();
    // The empty first entry means no subsets and becomes the current one: labels "batch" and "sex"
    // give the entries "", "batch" and "sex".
    comboBox->insertItems(
        comboBox->count(), QStringList(QString()) + dataset.annotations(other).labels());

    d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables
        ->setItemsIdentifier(dataset.annotations(orientation).labels());

    // No variable is chosen any more.
    if (d_countOrPercentageChosen)
        collectValues();
}

void CalculateDescriptivesDialog::annotationLabelDefiningItemSubsetsChanged(
    QString currentAnnotationLabel)
{
    if (currentAnnotationLabel.isEmpty()) {
        d_itemsSelectorBuildingBlockWidget_itemSubsetIdentifiers->clear();
        return;
    }
    // A QSet has no fixed order, so the values are sorted below to list them alike each time: "10"
    // comes before "2", and "B" before "a". An empty value is not offered as a subset.
    const QSet<QString> unique
        = d_baseDataset->uniqueAnnotationValues<QString>(currentAnnotationLabel,
            BaseMatrix::switchOrientation(d_orientationBuildingBlockWidget->selectedOrientation()),
            d_showSelectedOnly);
    QStringList identifiers;
    for (const QString &identifier : unique)
        if (!identifier.isEmpty())
            identifiers.append(identifier);
    // Plain code-unit order, neither locale-aware nor case-blind.
    std::sort(identifiers.begin(), identifiers.end());
    d_itemsSelectorBuildingBlockWidget_itemSubsetIdentifiers->setItemsIdentifier(identifiers);
}

// Collects on each change, even when a further descriptive merely joins count. A choice without
// count and percentage goes through collectValues() too, since that is where the values list gets
// disabled.
void CalculateDescriptivesDialog::selectionOfDescriptivesChanged(
    QStringList selectedDescriptives, QStringList notSelectedDescriptives)
{
    Q_UNUSED(notSelectedDescriptives)
    d_countOrPercentageChosen = selectedDescriptives.contains(QStringLiteral("count"))
        || selectedDescriptives.contains(QStringLiteral("percentage"));
    collectValues();
}

// Both counters start at 0. collectValues() raises d_valuesGeneration, and d_shownGeneration
// catches up when the values are shown, when memory ran out, or at once when no values are needed.
// The answer therefore stays true while a newer choice waits for a stale collection to end.
bool CalculateDescriptivesDialog::collectingValues() const
{
    return d_shownGeneration != d_valuesGeneration;
}

// Starts a collection for the present choice, or leaves that to showCollectedValues() when one is
// running. With collection 1 running, a second choice sets d_valuesGeneration to 2 and returns;
// when 1 ends, showCollectedValues() finds that 1 and 2 differ and calls this method again.
void CalculateDescriptivesDialog::collectValues()
{
    ++d_valuesGeneration;
    d_itemsSelectorBuildingBlockWidget_values->setEnabled(false);
    d_valuesEnabled = false;
    if (!d_countOrPercentageChosen) {
        // Nothing has to be collected, so this generation counts as shown and collectingValues()
        // answers false.
        d_shownGeneration = d_valuesGeneration;
        return;
    }
    // A hash over a large matrix takes longer than a dialog may stand still: the values are
    // collected in a thread of their own, from a share of the dataset that outlives the dialog
    // if need be. Not in the pool, which loses a task whose thread it cannot create: a thread
    // that does not start says so, and the values are then collected here.
    const QSharedPointer<BaseDataset> dataset = d_baseDataset;
    const QList<int> variables
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber().second;
    const BaseMatrix::Orientation orientation
        = d_orientationBuildingBlockWidget->selectedOrientation();
    if (d_valuesWatcher.isRunning()) {
        // The running one is stale; the watcher reports only the newest, started when it ends.
        return;
    }
    d_runningGeneration = d_valuesGeneration;
    const QSharedPointer<CollectedValues> collected(new CollectedValues);
    d_collectedValues = collected;
    // The future is driven by hand, because the work runs in a plain std::thread. It is reported
    // started before the watcher gets it, so that isRunning() is true from here on and a further
    // choice starts no second thread.
    QFutureInterface<void> done;
    done.reportStarted();
    d_valuesWatcher.setFuture(done.future());
    // Captures shares and copies but not this, so the task can go on after the dialog is gone. No
    // exception may leave it: one that escaped a std::thread would terminate the program.
    auto collect = [collected, dataset, variables, orientation, done]() mutable {
        try {
            collected->texts = DescriptiveFunctions::distinctValueTexts(
                *dataset->baseMatrix(), variables, orientation);
        } catch (const std::bad_alloc &) {
            collected->texts = QStringList();
            collected->outOfMemory = true;
        } catch (...) {
            // No values to offer, as from an empty choice.
            collected->texts.clear();
        }
        // release() follows the last write to the collected values and precedes reportFinished(),
        // which sets the dialog reading. Without reportFinished() the watcher would stay running,
        // and no later choice would be collected.
        collected->handOff.release();
        done.reportFinished();
    };
    try {
        // The thread gets a copy of collect, so the original can still be run below if no thread
        // could be created.
        std::thread(collect).detach();
    } catch (const std::system_error &) {
        collect();
    }
}

void CalculateDescriptivesDialog::showCollectedValues()
{
    // With collection 1 finished and choice 5 the latest, the counter drops to 4 and
    // collectValues() raises it back to 5. The waiting choice keeps its number, and the choices
    // skipped in between cost no run of their own.
    const int generation = d_runningGeneration;
    if (generation != d_valuesGeneration) {
        // A later choice is waiting: collect for it now.
        --d_valuesGeneration;
        collectValues();
        return;
    }
    // Set before the memory check, so that collectingValues() turns false after a failure as well.
    d_shownGeneration = generation;
    d_collectedValues->handOff.collect();
    // The list then shows the message and stays disabled, and d_valuesEnabled stays false, so
    // initializeParameters() takes no values from it.
    if (d_collectedValues->outOfMemory) {
        d_itemsSelectorBuildingBlockWidget_values->clear();
        d_itemsSelectorBuildingBlockWidget_values->showLine(
            ResourceLimits::outOfMemoryLine(QStringLiteral("collecting the values")));
        return;
    }
    d_itemsSelectorBuildingBlockWidget_values->setItemsIdentifier(d_collectedValues->texts);
    d_itemsSelectorBuildingBlockWidget_values->setEnabled(true);
    d_valuesEnabled = true;
}

void CalculateDescriptivesDialog::initializeParameters()
{
    auto *p = static_cast<CalculateDescriptivesWorkerClass::Parameters *>(d_parameters);
    p->annotationLabelDefiningItemSubsets
        = d_comboBoxBuildingBlockWidget_annotationLabelDefiningItemSubsets
              ->pointerToInternalComboBox()
              ->currentText();
    p->annotationLabelsDefiningAnnotationValuesForVariables
        = d_itemsSelectorBuildingBlockWidget_annotationLabelsDefiningAnnotationValuesForVariables
              ->selectedItemsIdentifierAndNumber()
              .first;
    p->baseDataset = d_baseDataset;
    // The values are read only while the list is enabled, which means that it matches the latest
    // choice and that count or percentage is chosen.
    if (d_valuesEnabled)
        p->selectedValues
            = d_itemsSelectorBuildingBlockWidget_values->selectedItemsIdentifierAndNumber().first;
    p->selectedDescriptives
        = d_itemsSelectorBuildingBlockWidget_descriptives->selectedItemsIdentifierAndNumber().first;
    p->exportDirectory = d_selectOutputDirectory->pointerToInternalLineEdit()->text();
    p->orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    p->itemSubsetIdentifiers = d_itemsSelectorBuildingBlockWidget_itemSubsetIdentifiers
                                   ->selectedItemsIdentifierAndNumber()
                                   .first;
    // In both pairs, first holds the identifiers and second the indexes in the dataset. The worker
    // calculates by index and labels the rows by identifier, so the two lists must stay in step.
    p->selectedItemIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    p->selectedVariableIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
}

namespace AnalysisCommands {

// A missing dataset or a cancelled dialog gives false, and no worker is created; only the missing
// dataset is reported, for five seconds in the status bar, if there is one.
bool calculateDescriptives(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess)
{
    const QSharedPointer<BaseDataset> dataset = currentDataset();
    if (!dataset) {
        if (statusBar)
            statusBar->showMessage(
                QStringLiteral("could not calculate descriptives, no dataset selected"), 5000);
        return false;
    }
    CalculateDescriptivesDialog dialog(parent, QStringLiteral("Calculate descriptives"),
        QStringLiteral("calculateDescriptivesDialog"), dataset, showSelectedOnly);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The worker's constructor dereferences the parameters, so it must run while the dialog, whose
    // destructor deletes them, still exists. It gets no parent, since a QObject with a parent
    // cannot be moved to another thread.
    startProcess(new CalculateDescriptivesWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace AnalysisCommands
