/*
 * Gathers what is needed to cut identifiers at a delimiter and keep one part, then hands it to the
 * worker as a parameter struct. The base dialog supplies the choice of identifiers, and this class
 * adds the delimiter and part number widgets. Whether an identifier has enough parts is checked by
 * the worker, per identifier.
 */
#include "splitidentifiersdialog.h"

#include "datasetcommand.h"
#include "selectdelimiterbuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"
#include "splitidentifiersworkerclass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>

using Parameters = SplitIdentifiersWorkerClass::Parameters;

SplitIdentifiersDialog::SplitIdentifiersDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseIdentifiersDialog(parent, title, identifierForSettings, std::move(dataset), selectedOnly)
{
    // Widgets are set up here because virtual calls reach this class's overrides from its own
    // constructor body on, not during base construction.
    d_parameters = new Parameters;
    setupWidgets();
}

SplitIdentifiersDialog::~SplitIdentifiersDialog()
{
    // Deleted through its concrete type, so that the destructors of its members run.
    delete static_cast<Parameters *>(d_parameters);
}

void SplitIdentifiersDialog::initializeCommandWidgets()
{
    d_selectDelimiterBuildingBlockWidget = new SelectDelimiterBuildingBlockWidget(
        this, QStringLiteral("selectDelimiterBuildingBlockWidget"));
    d_gridLayout->addWidget(d_selectDelimiterBuildingBlockWidget, 2, 0);
    d_spinBoxBuildingBlockWidget_numberOfTokenToKeep = new SpinBoxBuildingBlockWidget(this,
        QStringLiteral("spinBoxBuildingBlockWidget_numberOfTokenToKeep"),
        QStringLiteral("select number of token to keep"), true, 10, 1, 100, 1, 1, QString(),
        QString());
    d_gridLayout->addWidget(d_spinBoxBuildingBlockWidget_numberOfTokenToKeep, 3, 0);
}

void SplitIdentifiersDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    // Concerns the delimiter: checked means that a letter in it matches in the same case alone.
    parameters->caseSensitivity
        = d_selectDelimiterBuildingBlockWidget->pointerToInternalCheckBox()->isChecked()
        ? Qt::CaseSensitive
        : Qt::CaseInsensitive;
    // The index is cast straight to the enum, so the combo box entries must keep the order of
    // DelimiterType.
    parameters->delimiterType = SelectDelimiterBuildingBlockWidget::DelimiterType(
        d_selectDelimiterBuildingBlockWidget->pointerToInternalComboBox()->currentIndex());
    parameters->delimiter = d_selectDelimiterBuildingBlockWidget->delimiter();
    parameters->numberOfTokenToKeep
        = d_spinBoxBuildingBlockWidget_numberOfTokenToKeep->pointerToInternalSpinBox()->value();
    // The dataset, the orientation and the chosen identifiers are not set above; they are left to
    // this shared step.
    fillCommonParameters(*parameters);
}

SelectDelimiterBuildingBlockWidget *SplitIdentifiersDialog::delimiterBlock() const
{
    return d_selectDelimiterBuildingBlockWidget;
}

SpinBoxBuildingBlockWidget *SplitIdentifiersDialog::numberOfTokenToKeepBlock() const
{
    return d_spinBoxBuildingBlockWidget_numberOfTokenToKeep;
}

namespace OperationCommands {

bool splitIdentifiers(QWidget *parent, QStatusBar *statusBar, const CurrentDataset &currentDataset,
    bool showSelectedOnly, const StartProcess &startProcess)
{
    return runDatasetCommand<SplitIdentifiersDialog, SplitIdentifiersWorkerClass>(parent, statusBar,
        QStringLiteral("could not split identifiers, no dataset selected"),
        QStringLiteral("Split identifiers"), QStringLiteral("splitIdentifiersDialog"),
        currentDataset, showSelectedOnly, startProcess);
}

} // namespace OperationCommands
