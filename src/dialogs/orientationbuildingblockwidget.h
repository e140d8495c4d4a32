/*
 * Lets a dialog ask for row or column orientation and hear of each switch; with remember set, the
 * choice outlives the widget in the settings.
 */
#ifndef ORIENTATIONBUILDINGBLOCKWIDGET_H
#define ORIENTATIONBUILDINGBLOCKWIDGET_H

#include "basematrix.h"

#include <QButtonGroup>
#include <QString>
#include <QWidget>

class BaseDialog;
class Ui_OrientationBuildingBlockWidget;

class OrientationBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    OrientationBuildingBlockWidget(
        BaseDialog *dialog, const QString &identifier, const QString &label, bool remember);
    ~OrientationBuildingBlockWidget() override;

    BaseMatrix::Orientation selectedOrientation() const;

signals:
    void orientationChanged(BaseMatrix::Orientation orientation);

private slots:
    void checkBox_row_toggled(bool toggled);

private:
    Ui_OrientationBuildingBlockWidget *ui;
    // Does not own the check boxes; they belong to the widget tree.
    QButtonGroup d_buttonGroup;
    QString d_identifierForSettings;
    bool d_rememberSettings;
};

#endif // ORIENTATIONBUILDINGBLOCKWIDGET_H
