/*
 * Starts the two genomic scatter-plot commands by handing their dialog and worker types to
 * runPlotCommand(), which does the actual work. Both functions pass their arguments on unchanged,
 * add three texts (the message for a missing dataset, the title and the settings identifier) and
 * return the template's bool as it is.
 */
#include "plotcommands.h"

#include "createscatterplotswithgenomicmappingonxaxishomosapiensdialog.h"
#include "createscatterplotswithgenomicmappingonxaxishomosapiensworkerclass.h"
#include "createscatterplotswithgenomicmappingrankonxaxishomosapiensdialog.h"
#include "createscatterplotswithgenomicmappingrankonxaxishomosapiensworkerclass.h"
#include "plotcommandrun.h"

namespace PlotCommands {

bool createScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiens(QWidget *parent,
    QStatusBar *statusBar, const CurrentDataset &currentDataset, bool selectedOnly,
    const StartProcess &startProcess)
{
    // Dialog and worker must be a matching pair: the dialog allocates this worker's Parameters,
    // and the worker's constructor casts an untyped pointer back to that same type without a
    // check.
    return runPlotCommand<CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog,
        CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass>(parent, statusBar,
        currentDataset, selectedOnly, startProcess,
        QStringLiteral("could not create scatter plots with genomic mapping rank on x-axis (Homo "
                       "Sapiens), no dataset selected"),
        QStringLiteral("Create scatter plots with genomic mapping rank on x-axis (Homo Sapiens)"),
        QStringLiteral("createScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog"));
}

bool createScatterPlotsWithGenomicMappingOnXAxisHomoSapiens(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool selectedOnly, const StartProcess &startProcess)
{
    // The settings identifier differs from that of the rank command, which keeps the two dialogs
    // apart although they share most of their blocks.
    return runPlotCommand<CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog,
        CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass>(parent, statusBar,
        currentDataset, selectedOnly, startProcess,
        QStringLiteral("could not create scatter plots with genomic mapping on x-axis (Homo "
                       "Sapiens), no dataset selected"),
        QStringLiteral("Create scatter plots with genomic mapping on x-axis (Homo Sapiens)"),
        QStringLiteral("createScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog"));
}

} // namespace PlotCommands
