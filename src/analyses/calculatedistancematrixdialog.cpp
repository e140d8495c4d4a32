/*
 * Gathers the input for a distance matrix between two datasets. The constructor copies the
 * datasets of all listed projects into parallel lists, so one combo box index addresses a dataset,
 * its name and its selected-only flag. Changing a dataset or an orientation refills the variable
 * and item selectors of that block through fillSelectors, and a dataset change also rechecks the
 * OK button. At the end initializeParameters copies the state of the widgets into the record meant
 * for the worker. The lists must be filled before the widgets are set up, as the combo boxes take
 * their entries from them.
 */
#include "calculatedistancematrixdialog.h"

#include "basedataset.h"
#include "calculatedistancematrixworkerclass.h"
#include "comboboxbuildingblockwidget.h"
#include "header.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "project.h"
#include "projectlistmodel.h"
#include "projectlistmodelitem.h"
#include "selectdirectorybuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using Parameters = CalculateDistanceMatrixWorkerClass::Parameters;

// The overview's show-selected-only box of the dataset's row (dataset rows are the children of
// the project rows).
bool isShownSelectedOnly(const ProjectListModel *model, const QUuid &uuid)
{
    // A linear search over both levels of the tree, matching by identifier, so it relies on
    // neither the order nor the position of the dataset in the project.
    for (int projectRow = 0; projectRow < model->rowCount(); ++projectRow) {
        const QModelIndex project = model->index(projectRow, 0);
        for (int row = 0; row < model->rowCount(project); ++row) {
            const QModelIndex index = model->index(row, 0, project);
            ProjectListModelItem *item = model->itemAt(index);
            // A missing item, or an object that is not a BaseDataset, gives null here and the row
            // is passed over.
            const auto *dataset
                = item ? qobject_cast<const BaseDataset *>(item->internalObject()) : nullptr;
            // An invalid variant converts to 0, which is Qt::Unchecked, so a row without a check
            // state counts as not restricted.
            if (dataset && dataset->universallyUniqueIdentifier() == uuid)
                return model->data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
        }
    }
    // A dataset that the model does not list is offered with all its identifiers.
    return false;
}

} // namespace

CalculateDistanceMatrixDialog::CalculateDistanceMatrixDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, const ProjectListModel *model)
    : BaseDialog(parent, title, identifierForSettings)
    , d_projectListModel(model)
{
    // Owned by this dialog and freed in its destructor.
    d_parameters = new Parameters;
    // In the overview's order: projects() walks the project table in hash order.
    const ProjectList *projectList = model->projectList();
    // Each dataset appends one entry to all three lists. With two projects of 2 and 3 datasets,
    // combo box index 2 is the first dataset of the second project.
    for (int projectIndex = 0; projectIndex < projectList->numberOfProjects(); ++projectIndex) {
        const QSharedPointer<Project> project = projectList->projectAt(projectIndex);
        if (!project)
            continue;
        for (const QSharedPointer<BaseDataset> &dataset : project->baseDatasets()) {
            // The shared pointer keeps the dataset alive for as long as the dialog can offer it.
            d_datasets.append(dataset);
            // The project name comes first, so that datasets of the same name in different
            // projects can be told apart.
            d_datasetNames.append(project->name() + QStringLiteral(" - ") + dataset->name());
            d_showSelectedOnly.append(
                isShownSelectedOnly(model, dataset->universallyUniqueIdentifier()));
        }
    }
    setupWidgets();
    // Has to follow the setup, since it reads the combo boxes of both blocks. Without any dataset
    // both indexes are -1 and OK starts disabled.
    updateOkButton();
}

CalculateDistanceMatrixDialog::~CalculateDistanceMatrixDialog()
{
    // Cast back to the real type first, so that the strings, lists and shared pointers in the
    // record are destroyed with it.
    delete static_cast<Parameters *>(d_parameters);
}

// Builds one block of four widgets on two grid rows: dataset and orientation on the given row,
// variables and items on the next. The number is 1 or 2 and becomes part of each identifier and
// label; its array slot is one lower.
void CalculateDistanceMatrixDialog::createDatasetBlocks(int number, int row)
{
    const QString n = QString::number(number);
    DatasetBlocks &blocks = d_blocks[number - 1];
    blocks.dataset = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_dataSet") + n,
        QStringLiteral("Select dataset ") + n, d_datasetNames, QList<QVariant>());
    d_gridLayout->addWidget(blocks.dataset, row, 0);
    blocks.orientation = new OrientationBuildingBlockWidget(this,
        QStringLiteral("orientationBuildingBlockWidget_dataSet") + n,
        QStringLiteral("Select orientation for dataset ") + n
            + QStringLiteral(" containing variables"),
        true);
    d_gridLayout->addWidget(blocks.orientation, row, 1);
    // Both selectors start empty, because their content depends on the chosen dataset and
    // orientation; fillSelectors supplies it.
    blocks.variables = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables") + n,
        QStringLiteral("Select variables for dataset ") + n, QStringList(), QList<int>());
    d_gridLayout->addWidget(blocks.variables, row + 1, 0);
    blocks.items = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items") + n,
        QStringLiteral("Select items for dataset ") + n, QStringList(), QList<int>());
    d_gridLayout->addWidget(blocks.items, row + 1, 1);
}

void CalculateDistanceMatrixDialog::initializeWidgets()
{
    // Block 1 takes rows 0 and 1, block 2 rows 2 and 3, so the shared settings start at row 4.
    createDatasetBlocks(1, 0);
    createDatasetBlocks(2, 2);

    // The visible text is later stored as the chosen function, so the entries come from the
    // worker's own list of names.
    d_comboBoxBuildingBlockWidget_distanceFunction = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_distanceFunction"),
        QStringLiteral("Select distance function"),
        CalculateDistanceMatrixWorkerClass::distanceFunctionNames(), QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_distanceFunction, 4, 0);

    // Built before the spin box although it sits below it.
    d_comboBoxBuildingBlockWidget_calculatePValues = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_calculatePValues"),
        QStringLiteral("Calculate p-values"),
        QStringList { QStringLiteral("Enabled"), QStringLiteral("Disabled") }, QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_calculatePValues, 6, 0);

    d_spinBoxBuildingBlockWidget_numberOfPermutations = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_numberOfPermutations"),
        QStringLiteral("Select number of permutations (requirement for some distance functions)"),
        true, 10, 100, 100000000, 1000, 1, QString(), QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_numberOfPermutations, 5, 0);

    d_selectOutputDirectory
        = new SelectDirectoryBuildingBlockWidget(this, QStringLiteral("d_selectOutputDirectory"),
            QStringLiteral("Select output directory (optional)"), true);
    d_gridLayout->addWidget(d_selectOutputDirectory, 7, 0);

    // Connected only after all widgets exist, since the slots read several of them.
    connect(d_blocks[0].orientation, &OrientationBuildingBlockWidget::orientationChanged, this,
        &CalculateDistanceMatrixDialog::orientationDataset1Changed);
    connect(d_blocks[1].orientation, &OrientationBuildingBlockWidget::orientationChanged, this,
        &CalculateDistanceMatrixDialog::orientationDataset2Changed);
    // Names the int overload explicitly, as currentIndexChanged also has a text overload in some
    // Qt releases and its address would then be ambiguous.
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    // The enabled state depends on both this box and the distance function, so either change runs
    // the same slot; it recomputes from the current texts and ignores the index.
    connect(d_comboBoxBuildingBlockWidget_calculatePValues->pointerToInternalComboBox(),
        indexChanged, this,
        &CalculateDistanceMatrixDialog::setEnableStatusOfSpinBoxNumberOfPermutations);
    connect(d_comboBoxBuildingBlockWidget_distanceFunction->pointerToInternalComboBox(),
        indexChanged, this,
        &CalculateDistanceMatrixDialog::setEnableStatusOfSpinBoxNumberOfPermutations);
    connect(d_blocks[0].dataset->pointerToInternalComboBox(), indexChanged, this,
        &CalculateDistanceMatrixDialog::comboBoxBuildingBlockWidget_dataSet1_currentIndexChanged);
    connect(d_blocks[1].dataset->pointerToInternalComboBox(), indexChanged, this,
        &CalculateDistanceMatrixDialog::comboBoxBuildingBlockWidget_dataSet2_currentIndexChanged);

    // The connections above report only later changes, so the initial content and enabled state
    // are set by hand here.
    orientationDataset1Changed(d_blocks[0].orientation->selectedOrientation());
    orientationDataset2Changed(d_blocks[1].orientation->selectedOrientation());
    setEnableStatusOfSpinBoxNumberOfPermutations();
}

// Replaces the content of both selectors of a block. The index must be valid for the dataset
// lists; callers rule out -1 first.
void CalculateDistanceMatrixDialog::fillSelectors(
    const DatasetBlocks &blocks, int index, BaseMatrix::Orientation orientation)
{
    const BaseDataset &dataset = *d_datasets.at(index);
    const bool selectedOnly = d_showSelectedOnly.at(index);
    // The chosen orientation holds the variables and the other one the items: with
    // BaseMatrix::row, the row identifiers become variables and the column identifiers items. The
    // selected-only flag limits both.
    const QPair<QStringList, QList<int>> variables
        = dataset.header(orientation).identifiersAndIndexes(selectedOnly);
    blocks.variables->setItemsIdentifierAndNumber(variables.first, variables.second);
    const QPair<QStringList, QList<int>> items
        = dataset.header(BaseMatrix::switchOrientation(orientation))
              .identifiersAndIndexes(selectedOnly);
    blocks.items->setItemsIdentifierAndNumber(items.first, items.second);
}

void CalculateDistanceMatrixDialog::orientationDataset1Changed(BaseMatrix::Orientation orientation)
{
    // The signal brings the new orientation but not the dataset, which is read from the combo box.
    // It is -1 when there is no dataset, and the selectors then stay as they are.
    const int index = d_blocks[0].dataset->pointerToInternalComboBox()->currentIndex();
    if (index >= 0)
        fillSelectors(d_blocks[0], index, orientation);
}

void CalculateDistanceMatrixDialog::orientationDataset2Changed(BaseMatrix::Orientation orientation)
{
    // The same for the second block; the two blocks never affect each other's selectors.
    const int index = d_blocks[1].dataset->pointerToInternalComboBox()->currentIndex();
    if (index >= 0)
        fillSelectors(d_blocks[1], index, orientation);
}

void CalculateDistanceMatrixDialog::setEnableStatusOfSpinBoxNumberOfPermutations()
{
    const bool pValues
        = d_comboBoxBuildingBlockWidget_calculatePValues->pointerToInternalComboBox()->currentText()
        == QLatin1String("Enabled");
    // Goes by the prefix of the name, so "Distance covariance (pairwise complete method)" counts
    // and "Spearman" does not.
    const bool distance = d_comboBoxBuildingBlockWidget_distanceFunction
                              ->pointerToInternalComboBox()
                              ->currentText()
                              .startsWith(QLatin1String("Distance"));
    // Permutations serve only the p-values of the distance tests. Pearson with p-values enabled
    // therefore leaves the box greyed out, as does distance covariance with them disabled.
    const bool enabled = pValues && distance;
    d_spinBoxBuildingBlockWidget_numberOfPermutations->pointerToInternalSpinBox()->setEnabled(
        enabled);
    d_spinBoxBuildingBlockWidget_numberOfPermutations->pointerToInternalLabel()->setEnabled(
        enabled);
}

void CalculateDistanceMatrixDialog::comboBoxBuildingBlockWidget_dataSet1_currentIndexChanged(
    int index)
{
    // The signal carries -1 when the box loses its selection, which would be out of range for the
    // lists. The orientation is kept from the block, so switching datasets does not reset it.
    if (index >= 0)
        fillSelectors(d_blocks[0], index, d_blocks[0].orientation->selectedOrientation());
    updateOkButton();
}

void CalculateDistanceMatrixDialog::comboBoxBuildingBlockWidget_dataSet2_currentIndexChanged(
    int index)
{
    // As for the first dataset, the selectors are refilled before the OK button is checked.
    if (index >= 0)
        fillSelectors(d_blocks[1], index, d_blocks[1].orientation->selectedOrientation());
    updateOkButton();
}

// A record without two datasets must never reach the worker.
void CalculateDistanceMatrixDialog::updateOkButton()
{
    QPushButton *ok = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                          ->button(QDialogButtonBox::Ok);
    // An index of -1 means no selection. Only the presence of two choices is required: the same
    // dataset may be chosen in both blocks.
    if (ok)
        ok->setEnabled(d_blocks[0].dataset->pointerToInternalComboBox()->currentIndex() >= 0
            && d_blocks[1].dataset->pointerToInternalComboBox()->currentIndex() >= 0);
}

void CalculateDistanceMatrixDialog::initializeParameters()
{
    // Overwrites every field set below on each call, so the record reflects the widgets at that
    // moment.
    auto *p = static_cast<Parameters *>(d_parameters);
    const int index1 = d_blocks[0].dataset->pointerToInternalComboBox()->currentIndex();
    const int index2 = d_blocks[1].dataset->pointerToInternalComboBox()->currentIndex();
    // Without a selection the field becomes a null pointer instead of an access at -1.
    p->d_dataset1 = index1 >= 0 ? d_datasets.at(index1) : QSharedPointer<BaseDataset>();
    p->d_dataset2 = index2 >= 0 ? d_datasets.at(index2) : QSharedPointer<BaseDataset>();
    p->d_orientationDataset1 = d_blocks[0].orientation->selectedOrientation();
    p->d_orientationDataset2 = d_blocks[1].orientation->selectedOrientation();
    // Each selection is a pair of identifiers and indexes: the engine reads matrix values by the
    // indexes and labels its tables with the identifiers.
    p->d_items1 = d_blocks[0].items->selectedItemsIdentifierAndNumber();
    p->d_variables1 = d_blocks[0].variables->selectedItemsIdentifierAndNumber();
    p->d_items2 = d_blocks[1].items->selectedItemsIdentifierAndNumber();
    p->d_variables2 = d_blocks[1].variables->selectedItemsIdentifierAndNumber();
    p->d_distanceFunction
        = d_comboBoxBuildingBlockWidget_distanceFunction->pointerToInternalComboBox()->currentText();
    // Compares with the same literal that fills the box; the two must change together.
    p->d_calculatePValues
        = d_comboBoxBuildingBlockWidget_calculatePValues->pointerToInternalComboBox()->currentText()
        == QLatin1String("Enabled");
    // Read even while the spin box is disabled, so the record then still carries a number that the
    // chosen function does not use.
    p->d_numberOfPermutations
        = d_spinBoxBuildingBlockWidget_numberOfPermutations->pointerToInternalSpinBox()->value();
    p->d_exportDirectory = d_selectOutputDirectory->pointerToInternalLineEdit()->text();
}

ComboBoxBuildingBlockWidget *CalculateDistanceMatrixDialog::datasetBlock(int dataset) const
{
    // Takes 1 or 2, like the labels on screen, and not an array index; the other block accessors
    // count the same way.
    return d_blocks[dataset - 1].dataset;
}

OrientationBuildingBlockWidget *CalculateDistanceMatrixDialog::orientationBlock(int dataset) const
{
    return d_blocks[dataset - 1].orientation;
}

ItemsSelectorBuildingBlockWidget *CalculateDistanceMatrixDialog::variablesSelector(
    int dataset) const
{
    return d_blocks[dataset - 1].variables;
}

ItemsSelectorBuildingBlockWidget *CalculateDistanceMatrixDialog::itemsSelector(int dataset) const
{
    return d_blocks[dataset - 1].items;
}

ComboBoxBuildingBlockWidget *CalculateDistanceMatrixDialog::distanceFunctionBlock() const
{
    return d_comboBoxBuildingBlockWidget_distanceFunction;
}

SpinBoxBuildingBlockWidget *CalculateDistanceMatrixDialog::numberOfPermutationsBlock() const
{
    return d_spinBoxBuildingBlockWidget_numberOfPermutations;
}

ComboBoxBuildingBlockWidget *CalculateDistanceMatrixDialog::calculatePValuesBlock() const
{
    return d_comboBoxBuildingBlockWidget_calculatePValues;
}

SelectDirectoryBuildingBlockWidget *CalculateDistanceMatrixDialog::outputDirectoryBlock() const
{
    return d_selectOutputDirectory;
}
