/*
 * Offers the blocks shared by the genomic scatter-plot dialogs and nothing more; the class merely
 * supplies the row numbers, and the parameter type that it allocates, fills through the base class
 * and frees.
 */
#include "createscatterplotswithgenomicmappingrankonxaxishomosapiensdialog.h"

#include "createscatterplotswithgenomicmappingrankonxaxishomosapiensworkerclass.h"

using Worker = CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass;

CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog::
    CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog(QWidget *parent,
        const QString &title, const QString &identifierForSettings,
        QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : GenomicScatterPlotsDialog(parent, title, identifierForSettings, dataset, selectedOnly)
{
    d_parameters = new Worker::Parameters;
    // Runs in this body so that virtual calls reach this class's initializeWidgets().
    setupWidgets();
}

CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog::
    ~CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog()
{
    // Cast back so that the members' destructors run.
    delete static_cast<Worker::Parameters *>(d_parameters);
}

void CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog::initializeWidgets()
{
    // Rows run on without a gap, as no extra block sits between the shared ones.
    addSharedBlocks(7, 8, 9, 10, 11);
}

void CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog::initializeParameters()
{
    fillSharedParameters(*static_cast<Worker::Parameters *>(d_parameters));
}
