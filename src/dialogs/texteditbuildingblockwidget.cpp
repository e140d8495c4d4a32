#include "texteditbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QLabel>
#include <QSettings>
#include <QTextEdit>
#include <QVBoxLayout>

class Ui_TextEditBuildingBlockWidget
{
public:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QFrame *line;
    QTextEdit *textEdit;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("TextEditBuildingBlockWidget"));
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("TextLabel"));
        verticalLayout->addWidget(label);
        line = BuildingBlockParts::createLine(form);
        verticalLayout->addWidget(line);
        textEdit = new QTextEdit(form);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        textEdit->setAcceptRichText(false);
        verticalLayout->addWidget(textEdit);
    }
};

TextEditBuildingBlockWidget::TextEditBuildingBlockWidget(BaseDialog *dialog,
    const QString &identifier, const QString &label, const QString &persistenceSwitch)
    : QWidget(dialog)
    , ui(new Ui_TextEditBuildingBlockWidget)
    , d_rememberSettings(false)
{
    ui->setupUi(this);
    ui->label->setText(label);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    if (persistenceSwitch.isEmpty())
        return;
    d_rememberSettings = true;

    // Plain text, so that a remembered "<b>x</b>" comes back as typed, not rendered.
    QSettings settings;
    settings.beginGroup(d_identifierForSettings + QStringLiteral("/textEditBuildingBlockWidget"));
    if (settings.contains(QStringLiteral("text")))
        ui->textEdit->setPlainText(settings.value(QStringLiteral("text")).toString());
    settings.endGroup();
}

TextEditBuildingBlockWidget::~TextEditBuildingBlockWidget()
{
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(
            d_identifierForSettings + QStringLiteral("/textEditBuildingBlockWidget"));
        settings.setValue(QStringLiteral("text"),
            ui->textEdit->acceptRichText() ? ui->textEdit->toHtml() : ui->textEdit->toPlainText());
        settings.endGroup();
    }
    delete ui;
}

QTextEdit *TextEditBuildingBlockWidget::pointerToInternalTextEdit()
{
    return ui->textEdit;
}

QLabel *TextEditBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}
