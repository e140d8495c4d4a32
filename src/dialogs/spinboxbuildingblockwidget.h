/*
 * Declares a labelled spin box block whose range, number base, step, prefix and suffix are set at
 * construction. Callers read the value through pointerToInternalSpinBox().
 */
#ifndef SPINBOXBUILDINGBLOCKWIDGET_H
#define SPINBOXBUILDINGBLOCKWIDGET_H

#include <QString>
#include <QWidget>

class BaseDialog;
class QLabel;
class QSpinBox;
class Ui_SpinBoxBuildingBlockWidget;

class SpinBoxBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    SpinBoxBuildingBlockWidget(BaseDialog *dialog, const QString &identifier, const QString &label,
        bool remember, int displayIntegerBase, int minimum, int maximum, int value, int singleStep,
        const QString &prefix, const QString &suffix);
    ~SpinBoxBuildingBlockWidget() override;

    QSpinBox *pointerToInternalSpinBox();
    QLabel *pointerToInternalLabel();

private:
    Ui_SpinBoxBuildingBlockWidget *ui;
    QString d_identifierForSettings;
    // Governs storing only; the constructor tries to load a value either way.
    bool d_rememberSettings;
};

#endif // SPINBOXBUILDINGBLOCKWIDGET_H
