/*
 * Shows a labelled combo box in a dialog and remembers the chosen index between uses. The
 * constructor fills the box, selects the default and then lets a stored index replace it; the
 * destructor writes the current index back. Both use a settings group made from the dialog's
 * identifier and the block's own, so blocks of one dialog need different identifiers. A block made
 * without items neither reads nor writes settings.
 */
#include "comboboxbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

class Ui_ComboBoxBuildingBlockWidget
{
public:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QFrame *line;
    QComboBox *comboBox;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("ComboBoxBuildingBlockWidget"));
        form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("TextLabel"));
        verticalLayout->addWidget(label);
        line = BuildingBlockParts::createLine(form);
        verticalLayout->addWidget(line);
        comboBox = new QComboBox(form);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        verticalLayout->addWidget(comboBox);
    }
};

ComboBoxBuildingBlockWidget::ComboBoxBuildingBlockWidget(BaseDialog *dialog,
    const QString &identifier, const QString &label, const QStringList &items,
    const QList<QVariant> &itemData, int defaultIndex)
    : QWidget(dialog)
    , ui(new Ui_ComboBoxBuildingBlockWidget)
    , d_rememberSettings(false)
{
    ui->setupUi(this);
    ui->label->setText(label);
    // Dialog "Sort" and identifier "order" give "Sort_order", to which the settings code adds
    // "/comboBoxBuildingBlockWidget".
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    // Leaving before d_rememberSettings is set keeps the destructor from storing an index for a
    // box that was given no items.
    if (items.isEmpty())
        return;
    d_rememberSettings = true;

    if (itemData.isEmpty()) {
        ui->comboBox->insertItems(ui->comboBox->count(), items);
    } else {
        // Items beyond the data list get no user data rather than reading past its end.
        for (int i = 0; i < items.count(); ++i)
            ui->comboBox->insertItem(ui->comboBox->count(), items.at(i),
                i < itemData.count() ? itemData.at(i) : QVariant());
    }
    ui->comboBox->setCurrentIndex(defaultIndex);

    QSettings settings;
    settings.beginGroup(d_identifierForSettings + QStringLiteral("/comboBoxBuildingBlockWidget"));
    // The item list may have changed since the index was stored: a stored 5 in a box of three
    // items fails the range check, and the default stays selected. The position is what is
    // remembered, not the item's text.
    if (settings.contains(QStringLiteral("currentIndex"))) {
        bool ok = false;
        const int index = settings.value(QStringLiteral("currentIndex")).toInt(&ok);
        if (ok && index >= 0 && index < ui->comboBox->count())
            ui->comboBox->setCurrentIndex(index);
    }
    settings.endGroup();
}

ComboBoxBuildingBlockWidget::~ComboBoxBuildingBlockWidget()
{
    // The combo box can still be read here, as child widgets are deleted later, by the QWidget
    // destructor.
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(
            d_identifierForSettings + QStringLiteral("/comboBoxBuildingBlockWidget"));
        settings.setValue(QStringLiteral("currentIndex"), ui->comboBox->currentIndex());
        settings.endGroup();
    }
    delete ui;
}

QComboBox *ComboBoxBuildingBlockWidget::pointerToInternalComboBox()
{
    return ui->comboBox;
}

QLabel *ComboBoxBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}
