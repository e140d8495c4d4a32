/*
 * Declares a labelled directory field with a Browse button, whose check answers by signal:
 * directoryChanged with the path if the directory exists, invalidDirectory otherwise.
 */
#ifndef SELECTDIRECTORYBUILDINGBLOCKWIDGET_H
#define SELECTDIRECTORYBUILDINGBLOCKWIDGET_H

#include <QFileDialog>
#include <QString>
#include <QWidget>

class BaseDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class Ui_SelectDirectoryBuildingBlockWidget;

class SelectDirectoryBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    SelectDirectoryBuildingBlockWidget(
        BaseDialog *dialog, const QString &identifier, const QString &label, bool remember);
    ~SelectDirectoryBuildingBlockWidget() override;

    // Call this after setting the text through pointerToInternalLineEdit(), which starts no check
    // by itself.
    void evaluateDirectory();

    QLabel *pointerToInternalLabel();
    QLineEdit *pointerToInternalLineEdit();
    QPushButton *pointerToInternalPushButton();

signals:
    void directoryChanged(QString path);
    void invalidDirectory();

private slots:
    void lineEdit_edited(QString text);
    void pushButton_clicked();

private:
    Ui_SelectDirectoryBuildingBlockWidget *ui;
    QString d_identifierForSettings;
    // Governs the path text only; Browse uses the settings identifier even when this is false.
    bool d_rememberSettings;
};

#endif // SELECTDIRECTORYBUILDINGBLOCKWIDGET_H
