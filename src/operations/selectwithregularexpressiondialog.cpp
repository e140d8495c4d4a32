/*
 * Collects the input for a selection by filters and connects the dialog with its worker. It adds
 * the filter table below the orientation and identifier rows of the base class, passes orientation
 * changes on to that table, and copies the choices into a Parameters struct when
 * initializeParameters is called. The command at the end hands the dialog and worker types to
 * runDatasetCommand, which takes care of running them.
 */
#include "selectwithregularexpressiondialog.h"

#include "datasetcommand.h"
#include "itemsselectorbuildingblockwidget.h"
#include "operationcommands.h"
#include "orientationbuildingblockwidget.h"
#include "selectregularexpressionfiltersbuildingblockwidget.h"
#include "selectwithregularexpressionworkerclass.h"

#include <QGridLayout>

using Parameters = SelectWithRegularExpressionWorkerClass::Parameters;

SelectWithRegularExpressionDialog::SelectWithRegularExpressionDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool showSelectedOnly)
    : SelectIdentifiersDialog(
        parent, title, identifierForSettings, std::move(dataset), showSelectedOnly)
{
    // Allocated before the widgets are set up and owned by this dialog; initializeParameters fills
    // it in.
    d_parameters = new Parameters;
    // Called from this constructor because virtual calls made during a base constructor would not
    // reach the overrides here.
    setupWidgets();
}

SelectWithRegularExpressionDialog::~SelectWithRegularExpressionDialog()
{
    // The cast is needed so that the struct's destructor runs and releases its dataset pointer,
    // lists and filters.
    delete static_cast<Parameters *>(d_parameters);
}

void SelectWithRegularExpressionDialog::initializeWidgets()
{
    initializeOrientationAndIdentifiers();
    d_filtersBuildingBlockWidget = new SelectRegularExpressionFiltersBuildingBlockWidget(this,
        QStringLiteral("selectRegularExpressionFiltersBuildingBlockWidget"),
        QStringLiteral("Select regular expression filters"), d_baseDataset);
    d_gridLayout->addWidget(d_filtersBuildingBlockWidget, 2, 0);
    // Has to come last: it calls orientationChangedHook at once, which uses the filter table
    // pointer, null until the lines above have run.
    applyOrientation();
}

void SelectWithRegularExpressionDialog::orientationChangedHook(BaseMatrix::Orientation orientation)
{
    d_filtersBuildingBlockWidget->setOrientation(orientation);
}

void SelectWithRegularExpressionDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    parameters->baseDataset = d_baseDataset;
    parameters->orientation = orientationBlock()->selectedOrientation();
    parameters->identifiersAndIndexes = identifiersBlock()->selectedItemsIdentifierAndNumber();
    // Besides returning the filters, this call updates the defaults that the filter table saves.
    parameters->filters = d_filtersBuildingBlockWidget->getFilters();
}

SelectRegularExpressionFiltersBuildingBlockWidget *
SelectWithRegularExpressionDialog::filtersBlock() const
{
    return d_filtersBuildingBlockWidget;
}

namespace OperationCommands {

bool selectWithRegularExpression(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess)
{
    return runDatasetCommand<SelectWithRegularExpressionDialog,
        SelectWithRegularExpressionWorkerClass>(parent, statusBar,
        QStringLiteral("could not select with regular expression, no dataset selected"),
        QStringLiteral("Select with regular expression"),
        QStringLiteral("selectWithRegularExpressionDialog"), currentDataset, showSelectedOnly,
        startProcess);
}

} // namespace OperationCommands
