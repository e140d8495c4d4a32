#ifndef REPLACEIDENTIFIERSDIALOG_H
#define REPLACEIDENTIFIERSDIALOG_H

#include "baseidentifiersdialog.h"

class ComboBoxBuildingBlockWidget;

// The identifiers to replace and the annotation label whose values become the new identifiers;
// the label list follows the orientation.
class ReplaceIdentifiersDialog : public BaseIdentifiersDialog
{
    Q_OBJECT

public:
    ReplaceIdentifiersDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~ReplaceIdentifiersDialog() override;

    void initializeParameters() override;

    ComboBoxBuildingBlockWidget *annotationLabelBlock() const;

protected:
    void initializeCommandWidgets() override;
    void refillForOrientation(BaseMatrix::Orientation orientation) override;

private:
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_annotationLabelDefiningNewIdentifiers
        = nullptr;
};

#endif // REPLACEIDENTIFIERSDIALOG_H
