#include "spinboxbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

class Ui_SpinBoxBuildingBlockWidget
{
public:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QFrame *line;
    QSpinBox *spinBox;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("SpinBoxBuildingBlockWidget"));
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("TextLabel"));
        verticalLayout->addWidget(label);
        line = BuildingBlockParts::createLine(form);
        verticalLayout->addWidget(line);
        spinBox = new QSpinBox(form);
        spinBox->setObjectName(QStringLiteral("spinBox"));
        verticalLayout->addWidget(spinBox);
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

    ui->spinBox->setRange(minimum, maximum);
    ui->spinBox->setValue(value);
    ui->spinBox->setDisplayIntegerBase(displayIntegerBase);
    ui->spinBox->setPrefix(prefix);
    ui->spinBox->setSuffix(suffix);
    ui->spinBox->setSingleStep(singleStep);

    // A stored value is taken even when this run will not save one.
    QSettings settings;
    settings.beginGroup(d_identifierForSettings + QStringLiteral("/spinBoxBuildingBlockWidget"));
    if (settings.contains(QStringLiteral("value")))
        ui->spinBox->setValue(settings.value(QStringLiteral("value")).toInt());
    settings.endGroup();
}

SpinBoxBuildingBlockWidget::~SpinBoxBuildingBlockWidget()
{
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(
            d_identifierForSettings + QStringLiteral("/spinBoxBuildingBlockWidget"));
        settings.setValue(QStringLiteral("value"), ui->spinBox->value());
        settings.endGroup();
    }
    delete ui;
}

QSpinBox *SpinBoxBuildingBlockWidget::pointerToInternalSpinBox()
{
    return ui->spinBox;
}

QLabel *SpinBoxBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}
