/*
 * Declares a dialog that holds one dataset and five building-block widgets, with const accessors
 * for code that needs the widgets.
 */
#ifndef TRANSFORMDATAMATRIXDIALOG_H
#define TRANSFORMDATAMATRIXDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>

// Forward declarations are enough because this header only points to these types; code that uses
// their members must include their headers.
class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class TransformSequenceBuildingBlockWidget;

// The orientation, the variables and items, whether only valid numbers take part, and the
// sequence of transform steps of one transform of a dataset's matrix.
class TransformDataMatrixDialog : public BaseDialog
{
    Q_OBJECT

public:
    TransformDataMatrixDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool showSelectedOnly);
    ~TransformDataMatrixDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    // Const covers the dialog alone: the widget behind the returned pointer can still be changed.
    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *variablesBlock() const;
    ItemsSelectorBuildingBlockWidget *itemsBlock() const;
    ComboBoxBuildingBlockWidget *processOnlyValidNumbersBlock() const;
    TransformSequenceBuildingBlockWidget *transformSequenceBlock() const;

private slots:
    // The enum is nested in BaseMatrix, so basematrix.h has to be included here.
    void orientationChanged(BaseMatrix::Orientation orientation);

private:
    // Shared ownership keeps the dataset alive while the dialog exists.
    QSharedPointer<BaseDataset> d_baseDataset;
    bool d_showSelectedOnly;
    // The widget pointers start as null, and as raw pointers they delete nothing themselves.
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_processOnlyValidNumbers = nullptr;
    TransformSequenceBuildingBlockWidget *d_transformSequenceBuildingBlockWidget = nullptr;
};

#endif // TRANSFORMDATAMATRIXDIALOG_H
