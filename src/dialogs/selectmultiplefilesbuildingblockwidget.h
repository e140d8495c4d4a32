/*
 * Declares a block for collecting file paths in an editable text box with a Browse button. Callers
 * read the paths as text through pointerToInternalPlainTextEdit().
 */
#ifndef SELECTMULTIPLEFILESBUILDINGBLOCKWIDGET_H
#define SELECTMULTIPLEFILESBUILDINGBLOCKWIDGET_H

#include <QFileDialog>
#include <QString>
#include <QWidget>

class BaseDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Ui_SelectMultipleFilesBuildingBlockWidget;

class SelectMultipleFilesBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    SelectMultipleFilesBuildingBlockWidget(BaseDialog *dialog, const QString &identifier,
        const QString &label, QFileDialog::AcceptMode acceptMode, bool remember);
    ~SelectMultipleFilesBuildingBlockWidget() override;

    QLabel *pointerToInternalLabel();
    QPushButton *pointerToInternalPushButton();
    QPlainTextEdit *pointerToInternalPlainTextEdit();

private slots:
    void pushButton_clicked();

private:
    Ui_SelectMultipleFilesBuildingBlockWidget *ui;
    QFileDialog::AcceptMode d_acceptMode;
    // Own copy, because the destructor still needs it when Qt deletes this child and the
    // BaseDialog part of the parent is already gone.
    QString d_identifierForSettings;
    bool d_rememberSettings;
};

#endif // SELECTMULTIPLEFILESBUILDINGBLOCKWIDGET_H
