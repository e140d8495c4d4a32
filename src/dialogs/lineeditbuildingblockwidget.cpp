/*
 * Shows a labelled one-line text field whose text is restored on construction and stored on
 * destruction, but only when persistenceSwitch is not empty. Settings keys join the dialog's
 * prefix with the block identifier, so the dialog must not be null.
 */
#include "lineeditbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QLabel>
#include <QLineEdit>

class Ui_LineEditBuildingBlockWidget : public BuildingBlockParts::LabelledEditorForm<QLineEdit>
{
public:
    void setupUi(QWidget *form)
    {
        LabelledEditorForm::setupUi(
            form, QStringLiteral("LineEditBuildingBlockWidget"), QStringLiteral("lineEdit"));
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
    // Set before the lookup, so the text is stored at the end even when nothing was remembered
    // yet.
    d_rememberSettings = true;

    QVariant remembered;
    if (BuildingBlockParts::rememberedValue(
            d_identifierForSettings + QStringLiteral("/lineEditBuildingBlockWidget"),
            QStringLiteral("text"), remembered))
        ui->editor->setText(remembered.toString());
}

LineEditBuildingBlockWidget::~LineEditBuildingBlockWidget()
{
    if (d_rememberSettings) {
        BuildingBlockParts::rememberValue(
            d_identifierForSettings + QStringLiteral("/lineEditBuildingBlockWidget"),
            QStringLiteral("text"), ui->editor->text());
    }
    delete ui;
}

// The widget keeps ownership; the pointer is good only while this block lives.
QLineEdit *LineEditBuildingBlockWidget::pointerToInternalLineEdit()
{
    return ui->editor;
}

QLabel *LineEditBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}
