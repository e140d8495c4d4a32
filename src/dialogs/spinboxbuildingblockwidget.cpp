/*
 * Wraps a labelled QSpinBox whose value can outlive the dialog. The constructor applies the
 * caller's range and start value, then lets a remembered value override the start value; the
 * destructor stores the current one if remembering is on.
 */
#include "spinboxbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QLabel>
#include <QSpinBox>

// A class of its own rather than an alias, since the header forward-declares the name. The base
// supplies label and editor.
class Ui_SpinBoxBuildingBlockWidget : public BuildingBlockParts::LabelledEditorForm<QSpinBox>
{
public:
    void setupUi(QWidget *form)
    {
        LabelledEditorForm::setupUi(
            form, QStringLiteral("SpinBoxBuildingBlockWidget"), QStringLiteral("spinBox"));
    }
};

SpinBoxBuildingBlockWidget::SpinBoxBuildingBlockWidget(BaseDialog *dialog,
    const QString &identifier, const QString &label, bool remember, int displayIntegerBase,
    int minimum, int maximum, int value, int singleStep, const QString &prefix,
    const QString &suffix)
    : QWidget(dialog)
    , ui(new Ui_SpinBoxBuildingBlockWidget)
    , d_rememberSettings(remember)
{
    ui->setupUi(this);
    ui->label->setText(label);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    // Range first, because setValue() clamps: under QSpinBox's default range of 0 to 99, a start
    // value of 500 would end up as 99.
    ui->editor->setRange(minimum, maximum);
    ui->editor->setValue(value);
    ui->editor->setDisplayIntegerBase(displayIntegerBase);
    ui->editor->setPrefix(prefix);
    ui->editor->setSuffix(suffix);
    ui->editor->setSingleStep(singleStep);

    // A stored value is taken even when this run will not save one.
    QVariant remembered;
    if (BuildingBlockParts::rememberedValue(
            d_identifierForSettings + QStringLiteral("/spinBoxBuildingBlockWidget"),
            QStringLiteral("value"), remembered))
        ui->editor->setValue(remembered.toInt());
}

SpinBoxBuildingBlockWidget::~SpinBoxBuildingBlockWidget()
{
    if (d_rememberSettings) {
        // Passed on as a plain int, so base, prefix and suffix don't matter: 255 shown as "ff" is
        // kept as 255.
        BuildingBlockParts::rememberValue(
            d_identifierForSettings + QStringLiteral("/spinBoxBuildingBlockWidget"),
            QStringLiteral("value"), ui->editor->value());
    }
    delete ui;
}

QSpinBox *SpinBoxBuildingBlockWidget::pointerToInternalSpinBox()
{
    return ui->editor;
}

QLabel *SpinBoxBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}
