/*
 * Lets the user pick an orientation and then identifiers of that dimension, and hands both to the
 * derived dialog. The constructor only stores its arguments; initializeWidgets builds the blocks,
 * so the accessors return null or must not be called before it has run. From then on a change of
 * orientation refills the identifiers and then calls the derived dialog's hook.
 */
#include "baseidentifiersdialog.h"

#include "basedataset.h"
#include "header.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"

#include <QGridLayout>

BaseIdentifiersDialog::BaseIdentifiersDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset, bool selectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_baseDataset(std::move(dataset))
    , d_selectedOnly(selectedOnly)
{
}

BaseIdentifiersDialog::~BaseIdentifiersDialog() = default;

void BaseIdentifiersDialog::initializeWidgets()
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);
    d_itemsSelectorBuildingBlockWidget_identifiers = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_identifiers"),
        QStringLiteral("Select identifiers"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_identifiers, 1, 0);

    // Must precede the connection and the first fill below: orientationChanged calls
    // refillForOrientation, whose override may use the widgets made here.
    initializeCommandWidgets();

    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &BaseIdentifiersDialog::orientationChanged);
    // Called by hand for the starting orientation, since the connection only reports later
    // changes; without it the identifier list would stay empty at first.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

// Does nothing by default, so a command that only needs the identifiers refilled has no override
// to write.
void BaseIdentifiersDialog::refillForOrientation(BaseMatrix::Orientation)
{
}

void BaseIdentifiersDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    // The new list is in place before the hook runs, so an override sees identifiers of the new
    // orientation. The dataset is used without a null test and must be set.
    d_itemsSelectorBuildingBlockWidget_identifiers->setItemsIdentifierAndNumber(
        d_baseDataset->header(orientation).identifiersAndIndexes(d_selectedOnly));
    refillForOrientation(orientation);
}

BaseMatrix::Orientation BaseIdentifiersDialog::selectedOrientation() const
{
    return d_orientationBuildingBlockWidget->selectedOrientation();
}

QPair<QStringList, QList<int>> BaseIdentifiersDialog::selectedIdentifiersAndIndexes() const
{
    return d_itemsSelectorBuildingBlockWidget_identifiers->selectedItemsIdentifierAndNumber();
}

OrientationBuildingBlockWidget *BaseIdentifiersDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *BaseIdentifiersDialog::identifiersBlock() const
{
    return d_itemsSelectorBuildingBlockWidget_identifiers;
}
