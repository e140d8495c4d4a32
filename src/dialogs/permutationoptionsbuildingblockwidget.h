/*
 * Declares a widget that groups an enabling check box with spin boxes for FDR, CL and
 * permutations, hands these controls to callers by pointer and offers a signal to report changes.
 */
#ifndef PERMUTATIONOPTIONSBUILDINGBLOCKWIDGET_H
#define PERMUTATIONOPTIONSBUILDINGBLOCKWIDGET_H

#include <QString>
#include <QWidget>

class BaseDialog;
class QCheckBox;
class QSpinBox;
// Only a pointer to this type is held, so code that deletes it or reaches into it needs the full
// definition.
class Ui_PermutationOptionsBuildingBlockWidget;

class PermutationOptionsBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    PermutationOptionsBuildingBlockWidget(BaseDialog *dialog, const QString &identifier);
    ~PermutationOptionsBuildingBlockWidget() override;

    QCheckBox *pointerToInternalCheckBox_enable();
    QSpinBox *pointerToInternalSpinBox_FDR();
    QSpinBox *pointerToInternalSpinBox_CL();
    QSpinBox *pointerToInternalSpinBox_Permutations();

signals:
    void delimiterChanged();

private slots:
    void checkBox_Enable_stateChanged(int state);

private:
    Ui_PermutationOptionsBuildingBlockWidget *ui;
    QString d_identifierForSettings;
};

#endif // PERMUTATIONOPTIONSBUILDINGBLOCKWIDGET_H
