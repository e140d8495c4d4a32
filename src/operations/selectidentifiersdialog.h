#ifndef SELECTIDENTIFIERSDIALOG_H
#define SELECTIDENTIFIERSDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>

class BaseDataset;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;

// The first two rows of the dialogs that set the selection of one dimension's identifiers: the
// orientation and the candidate identifiers, refilled from the header (with the
// show-selected-only flag, nothing chosen) whenever the orientation changes.
class SelectIdentifiersDialog : public BaseDialog
{
    Q_OBJECT

public:
    SelectIdentifiersDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool showSelectedOnly);
    ~SelectIdentifiersDialog() override;

    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *identifiersBlock() const;

protected:
    // Puts rows 0 and 1 into the grid; a subclass calls it first in its initializeWidgets.
    void initializeOrientationAndIdentifiers();
    // Connects the orientation block and applies its current choice; called once every row is
    // built, since the hook may fill later rows.
    void applyOrientation();
    // What a subclass refills beside the identifiers when the orientation changes.
    virtual void orientationChangedHook(BaseMatrix::Orientation orientation);

    QSharedPointer<BaseDataset> d_baseDataset;
    bool d_showSelectedOnly;

private slots:
    void orientationChanged(BaseMatrix::Orientation orientation);

private:
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_identifiers = nullptr;
};

#endif // SELECTIDENTIFIERSDIALOG_H
