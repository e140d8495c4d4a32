/*
 * Builds the orientation and identifier rows shared by selection dialogs and keeps the identifier
 * list in step with the orientation. A subclass first creates these two rows, then adds its own,
 * and calls applyOrientation last. From then on each orientation change refills the identifiers
 * from the dataset's header and then runs the subclass hook.
 */
#include "selectidentifiersdialog.h"

#include "basedataset.h"
#include "header.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"

#include <QGridLayout>

SelectIdentifiersDialog::SelectIdentifiersDialog(QWidget *parent, const QString &title,
    const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool showSelectedOnly)
    : BaseDialog(parent, title, identifierForSettings)
    , d_baseDataset(std::move(dataset))
    , d_showSelectedOnly(showSelectedOnly)
{
}

SelectIdentifiersDialog::~SelectIdentifiersDialog() = default;

void SelectIdentifiersDialog::initializeOrientationAndIdentifiers()
{
    d_orientationBuildingBlockWidget = new OrientationBuildingBlockWidget(
        this, QString(), QStringLiteral("Select orientation"), true);
    d_gridLayout->addWidget(d_orientationBuildingBlockWidget, 0, 0);
    // The list starts empty; orientationChanged puts in the first items.
    d_itemsSelectorBuildingBlockWidget_identifiers = new ItemsSelectorBuildingBlockWidget(this,
        QStringLiteral("itemsSelectorBuildingBlockWidget_identifiers"),
        QStringLiteral("Select identifiers"), QStringList(), QList<int>());
    d_gridLayout->addWidget(d_itemsSelectorBuildingBlockWidget_identifiers, 1, 0);
}

void SelectIdentifiersDialog::applyOrientation()
{
    connect(d_orientationBuildingBlockWidget, &OrientationBuildingBlockWidget::orientationChanged,
        this, &SelectIdentifiersDialog::orientationChanged);
    // Connecting does not report the choice already made, so the slot is called once by hand to
    // fill the rows.
    orientationChanged(d_orientationBuildingBlockWidget->selectedOrientation());
}

// Does nothing by default, so a subclass without rows that depend on the orientation need not
// override it.
void SelectIdentifiersDialog::orientationChangedHook(BaseMatrix::Orientation)
{
}

void SelectIdentifiersDialog::orientationChanged(BaseMatrix::Orientation orientation)
{
    d_itemsSelectorBuildingBlockWidget_identifiers->setItemsIdentifierAndNumber(
        d_baseDataset->header(orientation).identifiersAndIndexes(d_showSelectedOnly));
    // Runs after the refill, so the hook finds the identifiers of the new orientation in place.
    orientationChangedHook(orientation);
}

OrientationBuildingBlockWidget *SelectIdentifiersDialog::orientationBlock() const
{
    return d_orientationBuildingBlockWidget;
}

ItemsSelectorBuildingBlockWidget *SelectIdentifiersDialog::identifiersBlock() const
{
    return d_itemsSelectorBuildingBlockWidget_identifiers;
}
