/*
 * Lets the user choose datasets from all projects and how to merge them, then starts the merge
 * worker. The constructor flattens the projects into parallel lists of datasets, names and
 * selected-only states, and the selector shows the names. initializeParameters() turns the chosen
 * numbers back into datasets through the same positions and reads the other widgets.
 * mergeDatasets() shows the dialog and hands a worker built from its parameters to the caller's
 * startProcess.
 */
#include "mergedatasetsdialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mergedatasetsworkerclass.h"
#include "operationcommands.h"
#include "orientationbuildingblockwidget.h"
#include "project.h"
#include "projectlistauxillaryfunctions.h"
#include "projectlistmodel.h"
#include "projectlistmodelitem.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHash>
#include <QStatusBar>

using Parameters = MergeDatasetsWorkerClass::Parameters;

namespace {

// The check state that each dataset's item in the overview reports.
QHash<const QObject *, bool> checkedDatasets(const ProjectListModel &model)
{
    // Keyed by object address, so that the constructor can look up a dataset it reached through
    // the project list rather than through the model.
    QHash<const QObject *, bool> checked;
    for (int p = 0; p < model.rowCount(); ++p) {
        const QModelIndex project = model.index(p, 0);
        for (int d = 0; d < model.rowCount(project); ++d) {
            const QModelIndex dataset = model.index(d, 0, project);
            const ProjectListModelItem *item = model.itemAt(dataset);
            // Indexes without an item are left out, and the constructor then takes such a dataset
            // as not checked.
            if (item)
                checked.insert(item->internalObject(),
                    model.data(dataset, Qt::CheckStateRole).toInt() == Qt::Checked);
        }
    }
    return checked;
}

// Gives the four on/off options the same two texts. No item data is supplied, so isEnabledChoice()
// has to go by the text.
ComboBoxBuildingBlockWidget *enabledDisabledBlock(
    BaseDialog *dialog, const QString &identifier, const QString &label)
{
    return new ComboBoxBuildingBlockWidget(dialog, identifier, label,
        { QStringLiteral("Enabled"), QStringLiteral("Disabled") }, QList<QVariant>());
}

// The literal must stay equal to the first text in enabledDisabledBlock(); if only one of them
// changed, every option would read as disabled.
bool isEnabledChoice(ComboBoxBuildingBlockWidget *block)
{
    return block->pointerToInternalComboBox()->currentText() == QLatin1String("Enabled");
}

} // namespace

MergeDatasetsDialog::MergeDatasetsDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, const ProjectListModel *projectListModel)
    : BaseDialog(parent, title, identifierForSettings)
{
    // Allocated before the early exits of a missing model or project list, so the destructor and
    // initializeParameters() can rely on it.
    d_parameters = new Parameters;
    if (projectListModel && projectListModel->projectList()) {
        // Check states are read once, here; the dialog does not follow later changes in the model.
        const QHash<const QObject *, bool> checked = checkedDatasets(*projectListModel);
        for (const QSharedPointer<Project> &project : projectListModel->projectList()->projects()) {
            for (const QSharedPointer<BaseDataset> &dataset : project->baseDatasets()) {
                // The three appends belong together: position i must mean the same dataset in each
                // list.
                d_baseDatasets.append(dataset);
                d_baseDatasetNames.append(
                    ProjectListAuxillaryFunctions::datasetDisplayName(*dataset));
                d_selectedOnly.append(checked.value(dataset.data(), false));
            }
        }
    }
    // Comes after the lists are filled, because initializeWidgets() passes the names to the
    // selector. A null model leaves the lists empty and the dialog without datasets to choose.
    setupWidgets();
}

MergeDatasetsDialog::~MergeDatasetsDialog()
{
    // Deleted as its real type, so that the lists and shared dataset pointers inside it are
    // released.
    delete static_cast<Parameters *>(d_parameters);
}

void MergeDatasetsDialog::initializeWidgets()
{
    d_itemsSelectorBuildingBlockWidget_baseDatasets = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_basedatasets"),
        QStringLiteral("Select datasets to merge"), QStringList(), QList<int>());
    // The names go in the order of d_baseDatasets, since the numbers read back from the selector
    // are used as positions in that list.
    d_itemsSelectorBuildingBlockWidget_baseDatasets->setItemsIdentifier(d_baseDatasetNames);
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_baseDatasets, 0, 0);
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select merge orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 1, 0);
    // The choices come from the worker itself, so the dialog offers the type names that the
    // worker's createDataset() compares against.
    d_comboBoxBuildingBlockWidget_mergedDatasetDataType = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_mergedDatasetDataType"),
        QStringLiteral("Merged dataset data type"), MergeDatasetsWorkerClass::dataTypes(),
        QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_mergedDatasetDataType, 2, 0);
    d_comboBoxBuildingBlockWidget_mergeRowAnnotations = enabledDisabledBlock(this,
        QStringLiteral("comboBoxBuildingBlockWidget_mergeRowAnnotations"),
        QStringLiteral("Merge row annotations"));
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_mergeRowAnnotations, 3, 0);
    d_comboBoxBuildingBlockWidget_mergeColumnAnnotations = enabledDisabledBlock(this,
        QStringLiteral("comboBoxBuildingBlockWidget_mergeColumnAnnotations"),
        QStringLiteral("Merge column annotations"));
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_mergeColumnAnnotations, 4, 0);
    d_comboBoxBuildingBlockWidget_createUniqueIdentifiers = enabledDisabledBlock(this,
        QStringLiteral("comboBoxBuildingBlockWidget_createUniqueIdentifiers"),
        QStringLiteral("Create unique identifiers when there is overlap between datasets"));
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_createUniqueIdentifiers, 5, 0);
    d_comboBoxBuildingBlockWidget_createUniqueAnnotationLabels = enabledDisabledBlock(this,
        QStringLiteral("comboBoxBuildingBlockWidget_createUniqueAnnotationLabels"),
        QStringLiteral("Create unique annotation labels when there is overlap between datasets"));
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_createUniqueAnnotationLabels, 6, 0);
}

void MergeDatasetsDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    // Emptied first, because the appends below would otherwise add to the result of an earlier
    // call.
    parameters->baseDatasets.clear();
    parameters->selectedOnly.clear();
    const QList<int> &numbers
        = d_itemsSelectorBuildingBlockWidget_baseDatasets->selectedItemsIdentifierAndNumber()
              .second;
    // Both lists grow in the order of the selection and stay parallel. With numbers 2 and 0, the
    // third dataset of the dialog becomes the first to be merged, with its own selected-only state
    // beside it.
    for (int number : numbers) {
        // A number outside the list is dropped from both results, so it cannot shift the pairing.
        if (number < 0 || number >= d_baseDatasets.size())
            continue;
        parameters->baseDatasets.append(d_baseDatasets.at(number));
        parameters->selectedOnly.append(d_selectedOnly.at(number));
    }
    parameters->createUniqueIdentifiers
        = isEnabledChoice(d_comboBoxBuildingBlockWidget_createUniqueIdentifiers);
    parameters->createUniqueAnnotationLabels
        = isEnabledChoice(d_comboBoxBuildingBlockWidget_createUniqueAnnotationLabels);
    parameters->mergeColumnAnnotations
        = isEnabledChoice(d_comboBoxBuildingBlockWidget_mergeColumnAnnotations);
    // The text itself is the parameter; the worker picks the element type by comparing this
    // string.
    parameters->mergedDatasetDataType
        = d_comboBoxBuildingBlockWidget_mergedDatasetDataType->pointerToInternalComboBox()
              ->currentText();
    parameters->mergeRowAnnotations
        = isEnabledChoice(d_comboBoxBuildingBlockWidget_mergeRowAnnotations);
    parameters->orientation = d_orientationBuildingBlockWidget->selectedOrientation();
}

// The block accessors hand out widgets that the dialog keeps; they return null until
// initializeWidgets() has run.
ItemsSelectorBuildingBlockWidget *MergeDatasetsDialog::datasetsBlock() const
{
    return d_itemsSelectorBuildingBlockWidget_baseDatasets;
}

OrientationBuildingBlockWidget *MergeDatasetsDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ComboBoxBuildingBlockWidget *MergeDatasetsDialog::dataTypeBlock() const
{
    return d_comboBoxBuildingBlockWidget_mergedDatasetDataType;
}

ComboBoxBuildingBlockWidget *MergeDatasetsDialog::mergeRowAnnotationsBlock() const
{
    return d_comboBoxBuildingBlockWidget_mergeRowAnnotations;
}

ComboBoxBuildingBlockWidget *MergeDatasetsDialog::mergeColumnAnnotationsBlock() const
{
    return d_comboBoxBuildingBlockWidget_mergeColumnAnnotations;
}

ComboBoxBuildingBlockWidget *MergeDatasetsDialog::createUniqueIdentifiersBlock() const
{
    return d_comboBoxBuildingBlockWidget_createUniqueIdentifiers;
}

ComboBoxBuildingBlockWidget *MergeDatasetsDialog::createUniqueAnnotationLabelsBlock() const
{
    return d_comboBoxBuildingBlockWidget_createUniqueAnnotationLabels;
}

namespace OperationCommands {

// Returns true only when a worker was passed to startProcess. Cancelling the dialog returns false
// and creates nothing.
bool mergeDatasets(
    QWidget *parent, const ProjectListModel *projectListModel, const StartProcess &startProcess)
{
    MergeDatasetsDialog dialog(parent, QStringLiteral("Merge datasets"),
        QStringLiteral("mergeDatasetsDialog"), projectListModel);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The worker copies the parameters in its constructor, which matters because the dialog and
    // its parameters end with this function. It gets no parent, since a QObject with a parent
    // cannot be moved to another thread.
    startProcess(new MergeDatasetsWorkerClass(nullptr, dialog.parameters()));
    return true;
}

} // namespace OperationCommands
