#include "lineeditbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

class Ui_LineEditBuildingBlockWidget
{
public:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QFrame *line;
    QLineEdit *lineEdit;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("LineEditBuildingBlockWidget"));
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("TextLabel"));
        verticalLayout->addWidget(label);
        line = BuildingBlockParts::createLine(form);
        verticalLayout->addWidget(line);
        lineEdit = new QLineEdit(form);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        verticalLayout->addWidget(lineEdit);
        verticalLayout->setStretch(2, 1);
    }
};

LineEditBuildingBlockWidget::LineEditBuildingBlockWidget(BaseDialog *dialog,
    const QString &identifier, const QString &label, const QString &persistenceSwitch)
    : QWidget(dialog)
    , ui(new Ui_LineEditBuildingBlockWidget)
    , d_rememberSettings(false)
{
    ui->setupUi(this);
    ui->label->setText(label);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    // The switch only says whether to remember; its text never enters the field.
    if (persistenceSwitch.isEmpty())
        return;
    d_rememberSettings = true;

    QSettings settings;
    settings.beginGroup(d_identifierForSettings + QStringLiteral("/lineEditBuildingBlockWidget"));
    if (settings.contains(QStringLiteral("text")))
        ui->lineEdit->setText(settings.value(QStringLiteral("text")).toString());
    settings.endGroup();
}

LineEditBuildingBlockWidget::~LineEditBuildingBlockWidget()
{
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(
            d_identifierForSettings + QStringLiteral("/lineEditBuildingBlockWidget"));
        settings.setValue(QStringLiteral("text"), ui->lineEdit->text());
        settings.endGroup();
    }
    delete ui;
}

QLineEdit *LineEditBuildingBlockWidget::pointerToInternalLineEdit()
{
    return ui->lineEdit;
}

QLabel *LineEditBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}
