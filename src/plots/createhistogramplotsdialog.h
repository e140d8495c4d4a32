#ifndef CREATEHISTOGRAMPLOTSDIALOG_H
#define CREATEHISTOGRAMPLOTSDIALOG_H

#include "subsetplotsdialog.h"

class SpinBoxBuildingBlockWidget;

// The choices of the histogram command: the shared blocks plus the frequency scale and the
// number of bins.
class CreateHistogramPlotsDialog : public SubsetPlotsDialog
{
    Q_OBJECT

public:
    CreateHistogramPlotsDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~CreateHistogramPlotsDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    ComboBoxBuildingBlockWidget *scaleToFrequenciesBlock() const;
    SpinBoxBuildingBlockWidget *numberOfBinsBlock() const;

private:
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_scaleToFrequencies = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_numberOfBins = nullptr;
};

#endif // CREATEHISTOGRAMPLOTSDIALOG_H
