#ifndef DEDUPLICATEIDENTIFIERSDIALOG_H
#define DEDUPLICATEIDENTIFIERSDIALOG_H

#include "baseidentifiersdialog.h"

class ComboBoxBuildingBlockWidget;

// The identifiers among which duplicates are removed, and which one of each group stays.
class DeduplicateIdentifiersDialog : public BaseIdentifiersDialog
{
    Q_OBJECT

public:
    DeduplicateIdentifiersDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~DeduplicateIdentifiersDialog() override;

    void initializeParameters() override;

    ComboBoxBuildingBlockWidget *modeBlock() const;

protected:
    void initializeCommandWidgets() override;

private:
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_mode = nullptr;
};

#endif // DEDUPLICATEIDENTIFIERSDIALOG_H
