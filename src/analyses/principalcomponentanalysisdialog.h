/*
 * Declares the settings dialog of the principal component analysis, whose blocks stay reachable
 * from outside through accessors while the slots that keep them consistent are private. The dialog
 * holds the dataset for its whole life, because every change of orientation reads the headers
 * again.
 */
#ifndef PRINCIPALCOMPONENTANALYSISDIALOG_H
#define PRINCIPALCOMPONENTANALYSISDIALOG_H

#include "basedialog.h"
#include "basematrix.h"

#include <QSharedPointer>
#include <QStringList>

// Forward declarations are enough for the pointers below; code that uses a block needs the header
// of its class.
class BaseDataset;
class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class OrientationBuildingBlockWidget;
class SelectDirectoryBuildingBlockWidget;
class SpinBoxBuildingBlockWidget;

class PrincipalComponentAnalysisDialog : public BaseDialog
{
    Q_OBJECT

public:
    PrincipalComponentAnalysisDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~PrincipalComponentAnalysisDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    // Null until initializeWidgets has run. The caller does not own the returned blocks.
    OrientationBuildingBlockWidget *orientationBlock() const;
    ItemsSelectorBuildingBlockWidget *variablesSelector() const;
    ItemsSelectorBuildingBlockWidget *itemsSelector() const;
    ComboBoxBuildingBlockWidget *modeBlock() const;
    SpinBoxBuildingBlockWidget *numberOfComponentsBlock() const;
    SelectDirectoryBuildingBlockWidget *outputDirectoryBlock() const;

private slots:
    void orientationChanged(BaseMatrix::Orientation orientation);
    void selectionOfVariableIdentifiersAndIndexesChanged(
        QStringList selectedIdentifiers, QStringList notSelectedIdentifiers);

private:
    QSharedPointer<BaseDataset> d_dataset;
    // Applies to variables and items alike, each time the lists are refilled.
    bool d_selectedOnly;
    // Created with the dialog as parent, so the destructor does not delete them.
    OrientationBuildingBlockWidget *d_orientationBuildingBlockWidget = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_variables = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_items = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_mode = nullptr;
    SpinBoxBuildingBlockWidget *d_spinBoxBuildingBlockWidget_numberOfComponentsToExtract = nullptr;
    SelectDirectoryBuildingBlockWidget *d_selectOutputDirectory = nullptr;
};

#endif // PRINCIPALCOMPONENTANALYSISDIALOG_H
