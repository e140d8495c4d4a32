/*
 * Declares the dialog that collects the settings of a gene set enrichment analysis: it adds the
 * choice of a test to what its base class offers, and refusal() puts into words why OK is not
 * taken.
 */
#ifndef GENESETENRICHMENTANALYSISDIALOG_H
#define GENESETENRICHMENTANALYSISDIALOG_H

#include "genesetdialogbase.h"

class GeneSetEnrichmentAnalysisDialog : public GeneSetDialogBase
{
    Q_OBJECT

public:
    GeneSetEnrichmentAnalysisDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~GeneSetEnrichmentAnalysisDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    ItemsSelectorBuildingBlockWidget *rankedListsSelector() const;
    ComboBoxBuildingBlockWidget *testBlock() const;

    // Why OK is not taken; empty when it is.
    QString refusal() const;

public slots:
    void accept() override;

private:
    void updateOkButton();

    // Null from construction until the widget is made.
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_testToDefineEnrichment = nullptr;
};

#endif // GENESETENRICHMENTANALYSISDIALOG_H
