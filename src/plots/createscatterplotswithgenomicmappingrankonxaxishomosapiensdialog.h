/*
 * Declares a thin layer over GenomicScatterPlotsDialog: the constructor and destructor manage the
 * worker's parameters, and the two overrides place the shared blocks and copy their values out.
 */
#ifndef CREATESCATTERPLOTSWITHGENOMICMAPPINGRANKONXAXISHOMOSAPIENSDIALOG_H
#define CREATESCATTERPLOTSWITHGENOMICMAPPINGRANKONXAXISHOMOSAPIENSDIALOG_H

#include "genomicscatterplotsdialog.h"

// The choices of the genomic rank scatter-plot command: the shared genomic blocks only.
class CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog
    : public GenomicScatterPlotsDialog
{
    Q_OBJECT

public:
    CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog(QWidget *parent,
        const QString &title, const QString &identifierForSettings,
        QSharedPointer<BaseDataset> dataset, bool selectedOnly);
    ~CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog() override;

    // Has to run before initializeParameters(), which reads the widgets placed here.
    void initializeWidgets() override;
    void initializeParameters() override;
};

#endif // CREATESCATTERPLOTSWITHGENOMICMAPPINGRANKONXAXISHOMOSAPIENSDIALOG_H
