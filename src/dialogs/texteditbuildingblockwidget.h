/*
 * Declares a labelled text editor block with optional remembering. Callers reach the text through
 * pointerToInternalTextEdit().
 */
#ifndef TEXTEDITBUILDINGBLOCKWIDGET_H
#define TEXTEDITBUILDINGBLOCKWIDGET_H

#include <QString>
#include <QWidget>

class BaseDialog;
class QLabel;
class QTextEdit;
class Ui_TextEditBuildingBlockWidget;

class TextEditBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    TextEditBuildingBlockWidget(BaseDialog *dialog, const QString &identifier, const QString &label,
        const QString &persistenceSwitch);
    ~TextEditBuildingBlockWidget() override;

    QTextEdit *pointerToInternalTextEdit();
    QLabel *pointerToInternalLabel();

private:
    Ui_TextEditBuildingBlockWidget *ui;
    QString d_identifierForSettings;
    // False unless the constructor got a non-empty persistenceSwitch; covers both loading and
    // storing.
    bool d_rememberSettings;
};

#endif // TEXTEDITBUILDINGBLOCKWIDGET_H
