/*
 * Declares a widget that lets the user choose a Qt::PenStyle from a combo box and reports the
 * choice by signal.
 */
#ifndef SELECTPENSTYLEWIDGET_H
#define SELECTPENSTYLEWIDGET_H

#include <QPixmap>
#include <QWidget>

// A forward declaration is enough, since only a pointer to the class is held.
class Ui_SelectPenStyleWidget;

class SelectPenStyleWidget : public QWidget
{
    Q_OBJECT

public:
    SelectPenStyleWidget(QWidget *parent, Qt::PenStyle penStyle);
    ~SelectPenStyleWidget() override;

    Qt::PenStyle currentPenStyle() const;

public slots:
    // A value without an entry clears the selection and is not reported.
    void setCurrentPenStyle(Qt::PenStyle penStyle);

signals:
    void currentPenStyleChanged(Qt::PenStyle penStyle);

private slots:
    void currentIndexOfComboBoxChanged(int index);

private:
    static QPixmap createPixmap(Qt::PenStyle penStyle);

    Ui_SelectPenStyleWidget *ui;
};

#endif // SELECTPENSTYLEWIDGET_H
