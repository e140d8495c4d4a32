#ifndef CREATESCATTERPLOTSWITHGENOMICMAPPINGONXAXISHOMOSAPIENSDIALOG_H
#define CREATESCATTERPLOTSWITHGENOMICMAPPINGONXAXISHOMOSAPIENSDIALOG_H

#include "genomicscatterplotsdialog.h"

class LineEditBuildingBlockWidget;

// The choices of the genomic position scatter-plot command: the shared genomic blocks, a y axis
// per subset (or per variable in the single plot) and a name prefix for the per-variable plots.
class CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog
    : public GenomicScatterPlotsDialog
{
    Q_OBJECT

public:
    CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog(QWidget *parent,
        const QString &title, const QString &identifierForSettings,
        QSharedPointer<BaseDataset> dataset, bool selectedOnly);
    ~CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    ComboBoxBuildingBlockWidget *separateYAxisBlock() const;
    LineEditBuildingBlockWidget *prefixBlock() const;

protected slots:
    void annotationLabelDefiningSubsetChanged(const QString &currentAnnotationLabel) override;

private slots:
    void plotModeChanged(const QString &plotMode);

private:
    // Separate y axes matter with subsets, or with several variables in one plot.
    void updateSeparateYAxisBlock(const QString &plotMode);

    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_seperateYAxisForEachSubset = nullptr;
    LineEditBuildingBlockWidget *d_lineEditBuildingBlockWidget_prefixStringToUseInPlotName
        = nullptr;
};

#endif // CREATESCATTERPLOTSWITHGENOMICMAPPINGONXAXISHOMOSAPIENSDIALOG_H
