/*
 * Declares a widget for choosing a Qt::PenJoinStyle. The style is set through the constructor or
 * the slot and read with currentPenJoinStyle; currentPenJoinStyleChanged reports a new selection,
 * whether it came from the user or from code.
 */
#ifndef SELECTPENJOINSTYLEWIDGET_H
#define SELECTPENJOINSTYLEWIDGET_H

#include <QPixmap>
#include <QWidget>

class Ui_SelectPenJoinStyleWidget;

class SelectPenJoinStyleWidget : public QWidget
{
    Q_OBJECT

public:
    SelectPenJoinStyleWidget(QWidget *parent, Qt::PenJoinStyle PenJoinStyle);
    ~SelectPenJoinStyleWidget() override;

    Qt::PenJoinStyle currentPenJoinStyle() const;

public slots:
    // A value without an entry clears the selection and is not reported.
    void setCurrentPenJoinStyle(Qt::PenJoinStyle PenJoinStyle);

signals:
    void currentPenJoinStyleChanged(Qt::PenJoinStyle PenJoinStyle);

private slots:
    void currentIndexOfComboBoxChanged(int index);

private:
    static QPixmap createPixmap(Qt::PenJoinStyle PenJoinStyle);

    Ui_SelectPenJoinStyleWidget *ui;
};

#endif // SELECTPENJOINSTYLEWIDGET_H
