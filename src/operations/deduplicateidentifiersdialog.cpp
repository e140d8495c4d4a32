/*
 * Asks which identifiers to deduplicate and which index of each group to keep, then starts the
 * worker that does it. The constructor allocates the parameters and builds the widgets,
 * initializeParameters() copies the choices into them, and deduplicateIdentifiers() runs the whole
 * sequence through runDatasetCommand.
 */
#include "deduplicateidentifiersdialog.h"

#include "comboboxbuildingblockwidget.h"
#include "datasetcommand.h"
#include "deduplicateidentifiersworkerclass.h"

#include <QComboBox>
#include <QGridLayout>

using Parameters = DeduplicateIdentifiersWorkerClass::Parameters;

DeduplicateIdentifiersDialog::DeduplicateIdentifiersDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseIdentifiersDialog(parent, title, identifierForSettings, std::move(dataset), selectedOnly)
{
    // The parameters are allocated before the widgets are set up. setupWidgets() is called here
    // because virtual calls made in the base constructor would not reach this class's overrides.
    d_parameters = new Parameters;
    setupWidgets();
}

DeduplicateIdentifiersDialog::~DeduplicateIdentifiersDialog()
{
    // The cast restores the real type; deleting through the untyped pointer would not run the
    // destructor of Parameters.
    delete static_cast<Parameters *>(d_parameters);
}

void DeduplicateIdentifiersDialog::initializeCommandWidgets()
{
    // Texts and mode values are parallel lists, so a new mode needs an entry at the same place in
    // both.
    d_comboBoxBuildingBlockWidget_mode = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_mode"), QStringLiteral("Select mode"),
        { QStringLiteral("Keep random duplicate identifier"),
            QStringLiteral("Keep first of duplicate identifiers"),
            QStringLiteral("Keep last of duplicate identifiers") },
        { int(DeduplicateIdentifiersWorkerClass::KeepRandom),
            int(DeduplicateIdentifiersWorkerClass::KeepFirst),
            int(DeduplicateIdentifiersWorkerClass::KeepLast) });
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_mode, 2, 0);
}

void DeduplicateIdentifiersDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    fillCommonParameters(*parameters);
    // The mode comes from the item's data, not its text, so the texts can be reworded freely.
    parameters->mode
        = d_comboBoxBuildingBlockWidget_mode->pointerToInternalComboBox()->currentData().toInt();
}

ComboBoxBuildingBlockWidget *DeduplicateIdentifiersDialog::modeBlock() const
{
    return d_comboBoxBuildingBlockWidget_mode;
}

namespace OperationCommands {

bool deduplicateIdentifiers(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess)
{
    return runDatasetCommand<DeduplicateIdentifiersDialog, DeduplicateIdentifiersWorkerClass>(
        parent, statusBar,
        QStringLiteral("could not deduplicate identifiers , no dataset selected"),
        QStringLiteral("Deduplicate identifiers "), QStringLiteral("deduplicateIdentifiersDialog"),
        currentDataset, showSelectedOnly, startProcess);
}

} // namespace OperationCommands
