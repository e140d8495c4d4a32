/*
 * Declares a labelled block for entering a double, with its limits, step and affixes fixed at
 * construction.
 */
#ifndef DOUBLESPINBOXBUILDINGBLOCKWIDGET_H
#define DOUBLESPINBOXBUILDINGBLOCKWIDGET_H

#include <QString>
#include <QWidget>

class BaseDialog;
class QLabel;
class QDoubleSpinBox;
class Ui_DoubleSpinBoxBuildingBlockWidget;

class DoubleSpinBoxBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    // The remember flag decides whether the destructor stores the value; the settings group joins
    // the dialog's identifier and this one.
    DoubleSpinBoxBuildingBlockWidget(BaseDialog *dialog, const QString &identifier,
        const QString &label, bool remember, int decimals, double minimum, double maximum,
        double value, double singleStep, const QString &prefix, const QString &suffix);
    ~DoubleSpinBoxBuildingBlockWidget() override;

    QDoubleSpinBox *pointerToInternalDoubleSpinBox();
    QLabel *pointerToInternalLabel();

private:
    Ui_DoubleSpinBoxBuildingBlockWidget *ui;
    QString d_identifierForSettings;
    bool d_rememberSettings;
};

#endif // DOUBLESPINBOXBUILDINGBLOCKWIDGET_H
