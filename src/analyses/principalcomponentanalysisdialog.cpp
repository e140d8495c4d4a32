/*
 * Lets the user set up a principal component analysis and collects the choices in a Parameters
 * object. The chosen orientation decides which axis of the dataset fills the variables list, and
 * the other axis fills the items list. The selected variables in turn set the maximum and the
 * value of the number of components. initializeWidgets must run before initializeParameters, the
 * slots and the accessors, because it creates the blocks they use.
 */
#include "principalcomponentanalysisdialog.h"

#include "basedataset.h"
#include "comboboxbuildingblockwidget.h"
#include "header.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "principalcomponentanalysisworkerclass.h"
#include "selectdirectorybuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace {
// The position in this list is the mode number stored in d_mode, from 0 for covariance to 3 for
// distance correlation, so reordering the texts changes what the worker is told to do.
const QStringList modeTexts { QStringLiteral("Covariance"), QStringLiteral("Correlation"),
    QStringLiteral("Distance covariance"), QStringLiteral("Distance correlation") };
} // namespace

PrincipalComponentAnalysisDialog::PrincipalComponentAnalysisDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_dataset(dataset)
    , d_selectedOnly(selectedOnly)
{
    // The casts in initializeParameters and the destructor rely on this exact type. The overrides
    // of this class can be reached only once the base constructor is done, so the widgets are set
    // up from here.
    d_parameters = new PrincipalComponentAnalysisWorkerClass::Parameters;
    setupWidgets();
}

PrincipalComponentAnalysisDialog::~PrincipalComponentAnalysisDialog()
{
    // The cast restores the type allocated in the constructor, so that its destructor runs. A
    // pointer to these parameters must not be used after the dialog is gone.
    delete static_cast<PrincipalComponentAnalysisWorkerClass::Parameters *>(d_parameters);
    d_dataset.reset();
}

void PrincipalComponentAnalysisDialog::initializeWidgets()
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);

    // Both selectors start empty and are filled by the call of orientationChanged further down.
    d_itemsSelectorBuildingBlockWidget_variables = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
        QStringLiteral("Select variables"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_variables, 1, 0);

    d_itemsSelectorBuildingBlockWidget_items = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_items"), QStringLiteral("Select items"),
        QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_items, 2, 0);

    d_comboBoxBuildingBlockWidget_mode
        = new ComboBoxBuildingBlockWidget(this, QStringLiteral("comboBoxBuildingBlockWidget_mode"),
            QStringLiteral("Select mode"), modeTexts, QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_mode, 3, 0);

    // The limits and value given here are provisional; they are replaced at the end of this method
    // by the number of selected variables.
    d_spinBoxBuildingBlockWidget_numberOfComponentsToExtract = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_numberOfComponentsToExtract"),
        QStringLiteral("Select number of components to extract"), false, 10, 0, 100000, 0, 1,
        QString(), QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_numberOfComponentsToExtract, 4, 0);

    // The slot dereferences the spin box block, so this connection comes after its creation. It
    // also comes before the lists are filled, so that a change signalled during the filling is not
    // missed.
    connect(d_itemsSelectorBuildingBlockWidget_variables,
        &ItemsSelectorBuildingBlockWidget::selectionChanged, this,
        &PrincipalComponentAnalysisDialog::selectionOfVariableIdentifiersAndIndexesChanged);

    d_selectOutputDirectory
        = new SelectDirectoryBuildingBlockWidget(this, QStringLiteral("d_selectOutputDirectory"),
            QStringLiteral("Select output directory (optional)"), true);
    d_gridLayout->addWidget(d_selectOutputDirectory, 5, 0);

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &PrincipalComponentAnalysisDialog::orientationChanged);

    // The connection reports only later changes, so the initial orientation is applied by hand;
    // without this call both lists would stay empty until the user switches it.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());

    QSpinBox *spinBox
        = d_spinBoxBuildingBlockWidget_numberOfComponentsToExtract->pointerToInternalSpinBox();
    const int selected
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber()
              .first.count();
    // Set directly from the current selection, so the start value does not depend on a signal
    // having arrived. By default as many components are extracted as variables are selected, and 0
    // when none are.
    spinBox->setMaximum(selected);
    spinBox->setValue(selected);
}

void PrincipalComponentAnalysisDialog::initializeParameters()
{
    auto *parameters
        = static_cast<PrincipalComponentAnalysisWorkerClass::Parameters *>(d_parameters);
    parameters->d_dataset = d_dataset;
    parameters->d_orientation = d_orientationBuildingBlockWidget->selectedOrientation();
    // The text is passed on as entered, without a check here; it may be empty, as the directory is
    // optional.
    parameters->d_exportDirectory = d_selectOutputDirectory->pointerToInternalLineEdit()->text();
    // Each of these pairs holds the identifiers first and their indexes in the dataset second.
    parameters->d_selectedItemIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_items->selectedItemsIdentifierAndNumber();
    parameters->d_selectedVariableIdentifiersAndIndexes
        = d_itemsSelectorBuildingBlockWidget_variables->selectedItemsIdentifierAndNumber();
    // The combo restores only indexes among its items, so the text is always one of these.
    parameters->d_mode = std::max(0,
        int(modeTexts.indexOf(
            d_comboBoxBuildingBlockWidget_mode->pointerToInternalComboBox()->currentText())));
    parameters->d_numberOfComponentsToExtract
        = d_spinBoxBuildingBlockWidget_numberOfComponentsToExtract->pointerToInternalSpinBox()
              ->value();
}

// Refills both lists from the dataset's headers, the variables from the given orientation and the
// items from the opposite one. The dataset is dereferenced without a check, so the dialog must be
// constructed with a non-null one, as principalComponentAnalysis does.
void PrincipalComponentAnalysisDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    const BaseDataset &dataset = *d_dataset;
    const QPair<QStringList, QList<int>> variables
        = dataset.header(orientation).identifiersAndIndexes(d_selectedOnly);
    d_itemsSelectorBuildingBlockWidget_variables->setItemsIdentifierAndNumber(
        variables.first, variables.second);
    const QPair<QStringList, QList<int>> items
        = dataset.header(BaseMatrix::switchOrientation(orientation))
              .identifiersAndIndexes(d_selectedOnly);
    d_itemsSelectorBuildingBlockWidget_items->setItemsIdentifierAndNumber(
        items.first, items.second);
}

// Each change of the selection sets the number of components back to all selected variables and
// discards a smaller number entered before. With 10 variables and 3 components chosen, deselecting
// one variable gives 9, not 3.
void PrincipalComponentAnalysisDialog::selectionOfVariableIdentifiersAndIndexesChanged(
    QStringList selectedIdentifiers, QStringList notSelectedIdentifiers)
{
    Q_UNUSED(notSelectedIdentifiers)
    QSpinBox *spinBox
        = d_spinBoxBuildingBlockWidget_numberOfComponentsToExtract->pointerToInternalSpinBox();
    // The maximum must be raised before the value is set, since a spin box clamps its value: with
    // the maximum still at 5, setting 8 would leave 5.
    spinBox->setMaximum(selectedIdentifiers.count());
    spinBox->setValue(selectedIdentifiers.count());
}

// This and the following accessors hand out the blocks themselves, so changes made through the
// pointers act on the open dialog and on what initializeParameters reads.
OrientationBuildingBlockWidget *PrincipalComponentAnalysisDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *PrincipalComponentAnalysisDialog::variablesSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_variables;
}

ItemsSelectorBuildingBlockWidget *PrincipalComponentAnalysisDialog::itemsSelector() const
{
    return d_itemsSelectorBuildingBlockWidget_items;
}

ComboBoxBuildingBlockWidget *PrincipalComponentAnalysisDialog::modeBlock() const
{
    return d_comboBoxBuildingBlockWidget_mode;
}

SpinBoxBuildingBlockWidget *PrincipalComponentAnalysisDialog::numberOfComponentsBlock() const
{
    return d_spinBoxBuildingBlockWidget_numberOfComponentsToExtract;
}

SelectDirectoryBuildingBlockWidget *PrincipalComponentAnalysisDialog::outputDirectoryBlock() const
{
    return d_selectOutputDirectory;
}
