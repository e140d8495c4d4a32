/*
 * Declares a dialog that fills the MD5 worker's parameters from two directory blocks, a pattern
 * field and an on/off choice.
 */
#ifndef CREATEMD5HASHSUMFORFILESDIALOG_H
#define CREATEMD5HASHSUMFORFILESDIALOG_H

#include "basedialog.h"

class ComboBoxBuildingBlockWidget;
class LineEditBuildingBlockWidget;
class SelectDirectoryBuildingBlockWidget;

class CreateMD5HashSumForFilesDialog : public BaseDialog
{
    Q_OBJECT

public:
    CreateMD5HashSumForFilesDialog(
        QWidget *parent, const QString &title, const QString &identifierForSettings);
    ~CreateMD5HashSumForFilesDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

private:
    // The blocks are null until initializeWidgets() creates them, so initializeParameters() may
    // run only after it.
    SelectDirectoryBuildingBlockWidget *d_selectImportDirectory = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_copyUniqueFilesToExportDirectory
        = nullptr;
    LineEditBuildingBlockWidget *d_lineEditBuildingBlockWidget_pattern = nullptr;
    SelectDirectoryBuildingBlockWidget *d_selectExportDirectory = nullptr;
};

#endif // CREATEMD5HASHSUMFORFILESDIALOG_H
