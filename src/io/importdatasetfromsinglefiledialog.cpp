/*
 * Collects the settings of a data-matrix import from the shared import dialog, adding the data
 * type and the meaning of the first header label to the common ones. The block is allocated in the
 * constructor, filled by initializeParameters and freed with the dialog.
 */
#include "importdatasetfromsinglefiledialog.h"

#include "comboboxbuildingblockwidget.h"
#include "importdatasetfromsinglefileworkerclass.h"

#include <QComboBox>

using Parameters = ImportDatasetFromSingleFileWorkerClass::Parameters;

ImportDatasetFromSingleFileDialog::ImportDatasetFromSingleFileDialog(
    QWidget *parent, const QString &title, const QString &identifierForSettings)
    : BaseImportDialog(parent, title, identifierForSettings, DataMatrix)
{
    // Has to exist before the widgets are set up, in case the set-up already leads to
    // initializeParameters.
    d_parameters = new Parameters;
    setupWidgets();
}

ImportDatasetFromSingleFileDialog::~ImportDatasetFromSingleFileDialog()
{
    delete static_cast<Parameters *>(d_parameters);
}

void ImportDatasetFromSingleFileDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    const CommonParameters common = commonParameters();
    // The text itself selects the dataset type: the worker compares it with names such as
    // "unsigned short", so the entries of the combo box must match those exactly.
    parameters->datasetDataType = dataTypeBlock()->pointerToInternalComboBox()->currentText();
    parameters->pathToFile = common.pathToFile;
    // Index 0 gives 0; any other index, also the -1 of a combo box without a selection, gives 1.
    parameters->natureOfFirstLabelInHeader
        = natureBlock()->pointerToInternalComboBox()->currentIndex() != 0 ? 1 : 0;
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
