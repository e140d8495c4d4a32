/*
 * Declares the gene network dialog, which adds two combo boxes to the shared gene set dialog and
 * hands out its building blocks through const accessors.
 */
#ifndef CREATEGENENETWORKDIALOG_H
#define CREATEGENENETWORKDIALOG_H

#include "genesetdialogbase.h"

class CreateGeneNetworkDialog : public GeneSetDialogBase
{
    Q_OBJECT

public:
    CreateGeneNetworkDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~CreateGeneNetworkDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    ItemsSelectorBuildingBlockWidget *componentsSelector() const;
    ComboBoxBuildingBlockWidget *testBlock() const;
    ComboBoxBuildingBlockWidget *measurementBlock() const;

private:
    // Both pointers stay null until initializeWidgets() creates the blocks, with this dialog
    // passed as parent.
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_testToDefineEnrichmentVector
        = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_distanceMeasurement = nullptr;
};

#endif // CREATEGENENETWORKDIALOG_H
