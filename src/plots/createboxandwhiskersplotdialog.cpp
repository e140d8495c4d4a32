/*
 * Adapts the shared subset plots dialog to box and whiskers plots. The constructor creates the
 * parameter record and then sets up the widgets; the shared blocks supply the choices.
 */
#include "createboxandwhiskersplotdialog.h"

#include "createboxandwhiskersplotworkerclass.h"

CreateBoxAndWhiskersPlotDialog::CreateBoxAndWhiskersPlotDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool selectedOnly)
    : SubsetPlotsDialog(parent, title, identifierForSettings, dataset, selectedOnly)
{
    d_parameters = new CreateBoxAndWhiskersPlotWorkerClass::Parameters;
    setupWidgets();
}

CreateBoxAndWhiskersPlotDialog::~CreateBoxAndWhiskersPlotDialog()
{
    // Deleted here because this class allocated the record and knows its real type.
    delete static_cast<CreateBoxAndWhiskersPlotWorkerClass::Parameters *>(d_parameters);
}

void CreateBoxAndWhiskersPlotDialog::initializeWidgets()
{
    addSharedBlocks(5, 6, 7, 8);
}

void CreateBoxAndWhiskersPlotDialog::initializeParameters()
{
    fillSharedParameters(
        *static_cast<CreateBoxAndWhiskersPlotWorkerClass::Parameters *>(d_parameters));
}
