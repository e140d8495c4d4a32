/*
 * Declares a block with two line counts, one for the head and one for the tail of a file. Callers
 * take the spin boxes by pointer and read value() when they need it.
 */
#ifndef SELECTNUMBEROFLINESTOREADFROMHEADANDTAILOFFILEBUILDINGBLOCKWIDGET_H
#define SELECTNUMBEROFLINESTOREADFROMHEADANDTAILOFFILEBUILDINGBLOCKWIDGET_H

#include <QString>
#include <QWidget>

class BaseDialog;
class QSpinBox;
class Ui_SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget;

class SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget : public QWidget
{
    Q_OBJECT

public:
    SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget(
        BaseDialog *dialog, const QString &identifier);
    ~SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget() override;

    QSpinBox *pointerToInternalSpinBoxNumberOfLinesFromHeadOfFile();
    QSpinBox *pointerToInternalSpinBoxNumberOfLinesFromTailOfFile();

private:
    // Allocated in the constructor and deleted in the destructor; the spin boxes it points to
    // belong to this widget.
    Ui_SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget *ui;
    QString d_identifierForSettings;
};

#endif // SELECTNUMBEROFLINESTOREADFROMHEADANDTAILOFFILEBUILDINGBLOCKWIDGET_H
