/*
 * Declares the form for splitting identifiers, which extends the shared identifier dialog through
 * two overrides: one adds the widgets, the other copies their values into the parameters.
 */
#ifndef SPLITIDENTIFIERSDIALOG_H
#define SPLITIDENTIFIERSDIALOG_H

#include "baseidentifiersdialog.h"

class SelectDelimiterBuildingBlockWidget;
class SpinBoxBuildingBlockWidget;

// The identifiers to split, the delimiter and the number of the part to keep.
class SplitIdentifiersDialog : public BaseIdentifiersDialog
{
    Q_OBJECT

public:
    SplitIdentifiersDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~SplitIdentifiersDialog() override;

    void initializeParameters() override;

    SelectDelimiterBuildingBlockWidget *delimiterBlock() const;
    SpinBoxBuildingBlockWidget *numberOfTokenToKeepBlock() const;

protected:
    void initializeCommandWidgets() override;

private:
    // Null until initializeCommandWidgets has run; initializeParameters uses both pointers without
    // a check.
    SelectDelimiterBuildingBlockWidget *d_selectDelimiterBuildingBlockWidget = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_numberOfTokenToKeep = nullptr;
};

#endif // SPLITIDENTIFIERSDIALOG_H
