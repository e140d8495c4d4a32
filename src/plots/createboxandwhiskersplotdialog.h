#ifndef CREATEBOXANDWHISKERSPLOTDIALOG_H
#define CREATEBOXANDWHISKERSPLOTDIALOG_H

#include "subsetplotsdialog.h"

// The choices of the box and whiskers command: the shared blocks only.
class CreateBoxAndWhiskersPlotDialog : public SubsetPlotsDialog
{
    Q_OBJECT

public:
    CreateBoxAndWhiskersPlotDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~CreateBoxAndWhiskersPlotDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;
};

#endif // CREATEBOXANDWHISKERSPLOTDIALOG_H
