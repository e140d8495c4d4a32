/*
 * Shows a labelled spin box for doubles in a dialog, optionally storing its value for the next
 * use. The constructor applies decimals, range and default in that order, then any value found in
 * the settings; the destructor stores the final value if asked to remember.
 */
#include "doublespinboxbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QDoubleSpinBox>
#include <QLabel>

class Ui_DoubleSpinBoxBuildingBlockWidget
    : public BuildingBlockParts::LabelledEditorForm<QDoubleSpinBox>
{
public:
    void setupUi(QWidget *form)
    {
        LabelledEditorForm::setupUi(form, QStringLiteral("DoubleSpinBoxBuildingBlockWidget"),
            QStringLiteral("doubleSpinBox"));
    }
};

DoubleSpinBoxBuildingBlockWidget::DoubleSpinBoxBuildingBlockWidget(BaseDialog *dialog,
    const QString &identifier, const QString &label, bool remember, int decimals, double minimum,
    double maximum, double value, double singleStep, const QString &prefix, const QString &suffix)
    : QWidget(dialog)
    , ui(new Ui_DoubleSpinBoxBuildingBlockWidget)
    , d_rememberSettings(remember)
{
    ui->setupUi(this);
    ui->label->setText(label);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    // Decimals first: the spin box rounds range and value to its decimals, and its default of
    // two would turn a default such as 0.00001 into 0.
    ui->editor->setDecimals(decimals);
    // The range goes before the value, since setValue() clamps: under the spin box's default
    // maximum of 99.99, a default of 250 would become 99.99.
    ui->editor->setRange(minimum, maximum);
    ui->editor->setValue(value);
    ui->editor->setPrefix(prefix);
    ui->editor->setSuffix(suffix);
    ui->editor->setSingleStep(singleStep);

    QVariant remembered;
    // The stored value passes through the same limits: a remembered 12 under a maximum of 10 shows
    // as 10.
    if (BuildingBlockParts::rememberedValue(
            d_identifierForSettings + QStringLiteral("/doubleSpinBoxBuildingBlockWidget"),
            QStringLiteral("value"), remembered))
        ui->editor->setValue(remembered.toDouble());
}

DoubleSpinBoxBuildingBlockWidget::~DoubleSpinBoxBuildingBlockWidget()
{
    if (d_rememberSettings) {
        BuildingBlockParts::rememberValue(
            d_identifierForSettings + QStringLiteral("/doubleSpinBoxBuildingBlockWidget"),
            QStringLiteral("value"), ui->editor->value());
    }
    // Frees only the struct of pointers; the widgets belong to this block.
    delete ui;
}

QDoubleSpinBox *DoubleSpinBoxBuildingBlockWidget::pointerToInternalDoubleSpinBox()
{
    return ui->editor;
}

QLabel *DoubleSpinBoxBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}
