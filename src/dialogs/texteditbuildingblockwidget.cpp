/*
 * Wraps a labelled text editor whose content is remembered only if the caller passes a non-empty
 * persistenceSwitch. In that case the constructor loads the text and the destructor stores it
 * under the same group and key; otherwise neither of them touches the settings.
 */
#include "texteditbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QLabel>
#include <QTextEdit>

class Ui_TextEditBuildingBlockWidget : public BuildingBlockParts::LabelledEditorForm<QTextEdit>
{
public:
    void setupUi(QWidget *form)
    {
        LabelledEditorForm::setupUi(
            form, QStringLiteral("TextEditBuildingBlockWidget"), QStringLiteral("textEdit"));
        // Formatted text is then pasted as plain text, and the destructor's acceptRichText() test
        // picks toPlainText().
        editor->setAcceptRichText(false);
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

    // Just emptiness counts: a text such as "no" turns remembering on too. Code added below this
    // return is skipped for blocks that don't remember.
    if (persistenceSwitch.isEmpty())
        return;
    d_rememberSettings = true;

    // Plain text, so that a remembered "<b>x</b>" comes back as typed, not rendered.
    QVariant remembered;
    if (BuildingBlockParts::rememberedValue(
            d_identifierForSettings + QStringLiteral("/textEditBuildingBlockWidget"),
            QStringLiteral("text"), remembered))
        ui->editor->setPlainText(remembered.toString());
}

TextEditBuildingBlockWidget::~TextEditBuildingBlockWidget()
{
    if (d_rememberSettings) {
        BuildingBlockParts::rememberValue(
            d_identifierForSettings + QStringLiteral("/textEditBuildingBlockWidget"),
            QStringLiteral("text"),
            ui->editor->acceptRichText() ? ui->editor->toHtml() : ui->editor->toPlainText());
    }
    delete ui;
}

QTextEdit *TextEditBuildingBlockWidget::pointerToInternalTextEdit()
{
    return ui->editor;
}

QLabel *TextEditBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}
