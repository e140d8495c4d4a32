/*
 * Declares a labelled combo box block that keeps its selected index in the settings. The dialog
 * passed in becomes its parent and also supplies the first part of its settings group.
 */
#ifndef COMBOBOXBUILDINGBLOCKWIDGET_H
#define COMBOBOXBUILDINGBLOCKWIDGET_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class BaseDialog;
class QLabel;
class QComboBox;
class Ui_ComboBoxBuildingBlockWidget;

class ComboBoxBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    // Starts at defaultIndex until a choice is remembered.
    ComboBoxBuildingBlockWidget(BaseDialog *dialog, const QString &identifier, const QString &label,
        const QStringList &items, const QList<QVariant> &itemData, int defaultIndex = 0);
    ~ComboBoxBuildingBlockWidget() override;

    // The block keeps ownership; the pointer is valid only while the block lives.
    QComboBox *pointerToInternalComboBox();
    QLabel *pointerToInternalLabel();

private:
    Ui_ComboBoxBuildingBlockWidget *ui;
    QString d_identifierForSettings;
    bool d_rememberSettings;
};

#endif // COMBOBOXBUILDINGBLOCKWIDGET_H
