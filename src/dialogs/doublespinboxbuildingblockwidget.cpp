#include "doublespinboxbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

class Ui_DoubleSpinBoxBuildingBlockWidget
{
public:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QFrame *line;
    QDoubleSpinBox *doubleSpinBox;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("DoubleSpinBoxBuildingBlockWidget"));
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("TextLabel"));
        verticalLayout->addWidget(label);
        line = BuildingBlockParts::createLine(form);
        verticalLayout->addWidget(line);
        doubleSpinBox = new QDoubleSpinBox(form);
        doubleSpinBox->setObjectName(QStringLiteral("doubleSpinBox"));
        verticalLayout->addWidget(doubleSpinBox);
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
    ui->doubleSpinBox->setDecimals(decimals);
    ui->doubleSpinBox->setRange(minimum, maximum);
    ui->doubleSpinBox->setValue(value);
    ui->doubleSpinBox->setPrefix(prefix);
    ui->doubleSpinBox->setSuffix(suffix);
    ui->doubleSpinBox->setSingleStep(singleStep);

    QSettings settings;
    settings.beginGroup(
        d_identifierForSettings + QStringLiteral("/doubleSpinBoxBuildingBlockWidget"));
    if (settings.contains(QStringLiteral("value")))
        ui->doubleSpinBox->setValue(settings.value(QStringLiteral("value")).toDouble());
    settings.endGroup();
}

DoubleSpinBoxBuildingBlockWidget::~DoubleSpinBoxBuildingBlockWidget()
{
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(
            d_identifierForSettings + QStringLiteral("/doubleSpinBoxBuildingBlockWidget"));
        settings.setValue(QStringLiteral("value"), ui->doubleSpinBox->value());
        settings.endGroup();
    }
    delete ui;
}

QDoubleSpinBox *DoubleSpinBoxBuildingBlockWidget::pointerToInternalDoubleSpinBox()
{
    return ui->doubleSpinBox;
}

QLabel *DoubleSpinBoxBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}
