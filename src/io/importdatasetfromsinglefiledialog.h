#ifndef IMPORTDATASETFROMSINGLEFILEDIALOG_H
#define IMPORTDATASETFROMSINGLEFILEDIALOG_H

#include "baseimportdialog.h"

// The parameters of a data-matrix import, chosen over a head-and-tail preview of the file.
class ImportDatasetFromSingleFileDialog : public BaseImportDialog
{
    Q_OBJECT

public:
    ImportDatasetFromSingleFileDialog(
        QWidget *parent, const QString &title, const QString &identifierForSettings);
    ~ImportDatasetFromSingleFileDialog() override;

    void initializeParameters() override;
};

#endif // IMPORTDATASETFROMSINGLEFILEDIALOG_H
