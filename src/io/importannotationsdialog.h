#ifndef IMPORTANNOTATIONSDIALOG_H
#define IMPORTANNOTATIONSDIALOG_H

#include "baseimportdialog.h"

// The parameters of an annotation import; the caller adds the dataset and the orientation.
class ImportAnnotationsDialog : public BaseImportDialog
{
    Q_OBJECT

public:
    ImportAnnotationsDialog(
        QWidget *parent, const QString &title, const QString &identifierForSettings);
    ~ImportAnnotationsDialog() override;

    void initializeParameters() override;
};

#endif // IMPORTANNOTATIONSDIALOG_H
