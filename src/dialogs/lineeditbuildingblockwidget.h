/*
 * Offers a dialog a labelled one-line text field, kept in the settings between uses when
 * persistenceSwitch is not empty; callers read and adjust the field and its label through the
 * pointers handed out.
 */
#ifndef LINEEDITBUILDINGBLOCKWIDGET_H
#define LINEEDITBUILDINGBLOCKWIDGET_H

#include <QString>
#include <QWidget>

class BaseDialog;
class QLabel;
class QLineEdit;
class Ui_LineEditBuildingBlockWidget;

class LineEditBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    LineEditBuildingBlockWidget(BaseDialog *dialog, const QString &identifier, const QString &label,
        const QString &persistenceSwitch);
    ~LineEditBuildingBlockWidget() override;

    QLineEdit *pointerToInternalLineEdit();
    QLabel *pointerToInternalLabel();

private:
    Ui_LineEditBuildingBlockWidget *ui;
    QString d_identifierForSettings;
    bool d_rememberSettings;
};

#endif // LINEEDITBUILDINGBLOCKWIDGET_H
