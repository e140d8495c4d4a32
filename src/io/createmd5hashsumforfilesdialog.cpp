/*
 * Builds the form for hashing a directory tree and turns its answers into the worker's parameters.
 * The constructor allocates the parameter struct and calls setupWidgets(); initializeWidgets()
 * stacks the four blocks in one grid column, and initializeParameters() later copies their
 * contents into the struct.
 */
#include "createmd5hashsumforfilesdialog.h"

#include "comboboxbuildingblockwidget.h"
#include "createmd5hashsumforfilesworkerclass.h"
#include "lineeditbuildingblockwidget.h"
#include "selectdirectorybuildingblockwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

CreateMD5HashSumForFilesDialog::CreateMD5HashSumForFilesDialog(
    QWidget *parent, const QString &title, const QString &identifierForSettings)
    : BaseDialog(parent, title, identifierForSettings)
{
    // Allocated before setupWidgets(), so that the struct exists before any widget does.
    d_parameters = new CreateMD5HashSumForFilesWorkerClass::Parameters;
    setupWidgets();
}

CreateMD5HashSumForFilesDialog::~CreateMD5HashSumForFilesDialog()
{
    // The cast to the concrete type is needed for the struct's QString members to be destroyed.
    delete static_cast<CreateMD5HashSumForFilesWorkerClass::Parameters *>(d_parameters);
}

void CreateMD5HashSumForFilesDialog::initializeWidgets()
{
    d_selectImportDirectory = new SelectDirectoryBuildingBlockWidget(this,
        QStringLiteral("d_selectImportDirectory"), QStringLiteral("Select import directory"), true);
    d_gridLayout->addWidget(d_selectImportDirectory, 0, 0);

    // The text only switches persistence on: the field starts empty and then keeps the last one.
    d_lineEditBuildingBlockWidget_pattern
        = new LineEditBuildingBlockWidget(this, QStringLiteral("id"),
            QStringLiteral("Pattern to filter valid files"), QStringLiteral("*.*"));
    d_gridLayout->addWidget(d_lineEditBuildingBlockWidget_pattern, 1, 0);

    // The list of values stays empty because the choice is read back by its text.
    d_comboBoxBuildingBlockWidget_copyUniqueFilesToExportDirectory
        = new ComboBoxBuildingBlockWidget(this,
            QStringLiteral("d_comboBoxBuildingBlockWidget_copyUniqueFilesToExportDirectory"),
            QStringLiteral("Copy unique files to export directory"),
            QStringList { QStringLiteral("Enabled"), QStringLiteral("Disabled") },
            QList<QVariant>());
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_copyUniqueFilesToExportDirectory, 2, 0);

    d_selectExportDirectory
        = new SelectDirectoryBuildingBlockWidget(this, QStringLiteral("d_selectExportDirectory"),
            QStringLiteral("Select export directory (optional)"), true);
    d_gridLayout->addWidget(d_selectExportDirectory, 3, 0);
}

void CreateMD5HashSumForFilesDialog::initializeParameters()
{
    auto *parameters = static_cast<CreateMD5HashSumForFilesWorkerClass::Parameters *>(d_parameters);
    // The directories are taken as typed; whether they exist is checked in the worker's doWork().
    parameters->importDirectory = d_selectImportDirectory->pointerToInternalLineEdit()->text();
    parameters->exportDirectory = d_selectExportDirectory->pointerToInternalLineEdit()->text();
    // Compares with the label given in initializeWidgets(). If that entry were renamed there
    // alone, the comparison would fail and copying would stay off.
    parameters->copyUniqueFilesToExportDirectory
        = d_comboBoxBuildingBlockWidget_copyUniqueFilesToExportDirectory
              ->pointerToInternalComboBox()
              ->currentText()
        == QLatin1String("Enabled");
    parameters->patternToFilterValidFiles
        = d_lineEditBuildingBlockWidget_pattern->pointerToInternalLineEdit()->text();
}
