/*
 * Extends the shared selection dialog with a third row, a filter table that follows the
 * orientation, and packs everything chosen into the worker's parameters.
 */
#ifndef SELECTWITHREGULAREXPRESSIONDIALOG_H
#define SELECTWITHREGULAREXPRESSIONDIALOG_H

#include "selectidentifiersdialog.h"

class SelectRegularExpressionFiltersBuildingBlockWidget;

// The orientation, the candidate identifiers and the filters of one selection by filters.
class SelectWithRegularExpressionDialog : public SelectIdentifiersDialog
{
    Q_OBJECT

public:
    SelectWithRegularExpressionDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool showSelectedOnly);
    ~SelectWithRegularExpressionDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    SelectRegularExpressionFiltersBuildingBlockWidget *filtersBlock() const;

protected:
    void orientationChangedHook(BaseMatrix::Orientation orientation) override;

private:
    // Null until initializeWidgets has created it, so the hook and initializeParameters may run
    // only after that.
    SelectRegularExpressionFiltersBuildingBlockWidget *d_filtersBuildingBlockWidget = nullptr;
};

#endif // SELECTWITHREGULAREXPRESSIONDIALOG_H
