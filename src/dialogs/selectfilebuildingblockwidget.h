/*
 * Declares a labelled file path field with a Browse button, whose check emits pathChanged with the
 * path if it exists and invalidPath if it is empty or missing.
 */
#ifndef SELECTFILEBUILDINGBLOCKWIDGET_H
#define SELECTFILEBUILDINGBLOCKWIDGET_H

#include <QFileDialog>
#include <QString>
#include <QWidget>

class BaseDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class Ui_SelectFileBuildingBlockWidget;

class SelectFileBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    SelectFileBuildingBlockWidget(BaseDialog *dialog, const QString &identifier,
        const QString &label, QFileDialog::AcceptMode acceptMode, bool remember);
    ~SelectFileBuildingBlockWidget() override;

    // Needed after setting text through pointerToInternalLineEdit(), since only typing starts the
    // check automatically.
    void evaluatePath();

    QLabel *pointerToInternalLabel();
    QLineEdit *pointerToInternalLineEdit();
    QPushButton *pointerToInternalPushButton();

signals:
    void pathChanged(QString path);
    void invalidPath();

private slots:
    void lineEdit_edited(QString text);
    void pushButton_clicked();

private:
    Ui_SelectFileBuildingBlockWidget *ui;
    QFileDialog::AcceptMode d_acceptMode;
    // Prefix of the stored path's group, and also the key handed to FileDialogSettings.
    QString d_identifierForSettings;
    bool d_rememberSettings;
};

#endif // SELECTFILEBUILDINGBLOCKWIDGET_H
