/*
 * Collects the settings of one annotation import from the widgets of the shared import dialog. The
 * constructor allocates the parameter block, initializeParameters copies the choices into it and
 * the destructor frees it, so whoever needs the settings afterwards must copy them while the
 * dialog is alive.
 */
#include "importannotationsdialog.h"

#include "importannotationsworkerclass.h"

using Parameters = ImportAnnotationsWorkerClass::Parameters;

ImportAnnotationsDialog::ImportAnnotationsDialog(
    QWidget *parent, const QString &title, const QString &identifierForSettings)
    : BaseImportDialog(parent, title, identifierForSettings, Annotations)
{
    // Allocated before setupWidgets, so that the block already exists for anything the set-up
    // triggers.
    d_parameters = new Parameters;
    setupWidgets();
}

ImportAnnotationsDialog::~ImportAnnotationsDialog()
{
    // Cast back to the type that was allocated, so that its strings and its dataset pointer are
    // released too.
    delete static_cast<Parameters *>(d_parameters);
}

void ImportAnnotationsDialog::initializeParameters()
{
    // The dataset and the orientation belong to the caller and stay as it wrote them.
    auto *parameters = static_cast<Parameters *>(d_parameters);
    const CommonParameters common = commonParameters();
    parameters->pathToFile = common.pathToFile;
    parameters->lineNumberOfHeader = common.lineNumberOfHeader;
    parameters->lineNumberOfFirstDataLine = common.lineNumberOfFirstDataLine;
    parameters->lineNumberOfLastDataLine = common.lineNumberOfLastDataLine;
    parameters->delimiterType
        = static_cast<SelectDelimiterBuildingBlockWidget::DelimiterType>(common.delimiterType);
    parameters->delimiter = common.delimiter;
    parameters->caseSensitivity = common.caseSensitivity;
    parameters->indexAndLabelOfColumnDefiningRowIdentifiers = common.rowIdentifiers;
    parameters->indexAndLabelOfColumnDefiningFirstDataColumn = common.firstDataColumn;
    parameters->indexAndLabelOfColumnDefiningSecondDataColumn = common.secondDataColumn;
}
