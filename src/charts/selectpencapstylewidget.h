/*
 * Declares a widget for choosing a Qt::PenCapStyle. The style is set through the constructor or
 * the slot, read with currentPenCapStyle, and reported by currentPenCapStyleChanged, which also
 * fires when code, not the user, changes the selection.
 */
#ifndef SELECTPENCAPSTYLEWIDGET_H
#define SELECTPENCAPSTYLEWIDGET_H

#include <QPixmap>
#include <QWidget>

class Ui_SelectPenCapStyleWidget;

class SelectPenCapStyleWidget : public QWidget
{
    Q_OBJECT

public:
    SelectPenCapStyleWidget(QWidget *parent, Qt::PenCapStyle penCapStyle);
    ~SelectPenCapStyleWidget() override;

    Qt::PenCapStyle currentPenCapStyle() const;

public slots:
    // A value without an entry clears the selection and is not reported.
    void setCurrentPenCapStyle(Qt::PenCapStyle penCapStyle);

signals:
    void currentPenCapStyleChanged(Qt::PenCapStyle penCapStyle);

private slots:
    void currentIndexOfComboBoxChanged(int index);

private:
    static QPixmap createPixmap(Qt::PenCapStyle penCapStyle);

    Ui_SelectPenCapStyleWidget *ui;
};

#endif // SELECTPENCAPSTYLEWIDGET_H
