#ifndef BASEIDENTIFIERSDIALOG_H
#define BASEIDENTIFIERSDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>

class BaseDataset;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;

// The frame of the dialogs that work on chosen identifiers of one dimension: the orientation in
// row 0 and the identifiers of that dimension in row 1, refilled whenever the orientation
// changes, always with nothing chosen. A command adds its own blocks from row 2 on.
class BaseIdentifiersDialog : public BaseDialog
{
    Q_OBJECT

public:
    BaseIdentifiersDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~BaseIdentifiersDialog() override;

    void initializeWidgets() override;

    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *identifiersBlock() const;

protected:
    // The command's own blocks, from row 2 on.
    virtual void initializeCommandWidgets() = 0;
    // What a command refills besides the identifiers when the orientation changes.
    virtual void refillForOrientation(BaseMatrix::Orientation orientation);

    // The dataset, the orientation and the chosen identifiers with their indexes.
    template <typename Parameters> void fillCommonParameters(Parameters &parameters)
    {
        parameters.baseDataset = d_baseDataset;
        parameters.orientation = selectedOrientation();
        parameters.identifiersAndIndexes = selectedIdentifiersAndIndexes();
    }

    BaseMatrix::Orientation selectedOrientation() const;
    QPair<QStringList, QList<int>> selectedIdentifiersAndIndexes() const;

    QSharedPointer<BaseDataset> d_baseDataset;
    bool d_selectedOnly;

private slots:
    void orientationChanged(BaseMatrix::Orientation orientation);

private:
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_identifiers = nullptr;
};

#endif // BASEIDENTIFIERSDIALOG_H
