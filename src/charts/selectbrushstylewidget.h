/*
 * Declares a widget for choosing a Qt::BrushStyle, read through currentBrushStyle and reported by
 * currentBrushStyleChanged. The class that holds its controls is only forward declared, so code
 * including this header does not depend on how the form is built.
 */
#ifndef SELECTBRUSHSTYLEWIDGET_H
#define SELECTBRUSHSTYLEWIDGET_H

#include <QPixmap>
#include <QWidget>

class Ui_SelectBrushStyleWidget;

class SelectBrushStyleWidget : public QWidget
{
    Q_OBJECT

public:
    SelectBrushStyleWidget(QWidget *parent, Qt::BrushStyle brushStyle);
    ~SelectBrushStyleWidget() override;

    Qt::BrushStyle currentBrushStyle() const;

public slots:
    // A value without an entry clears the selection and is not reported.
    void setCurrentBrushStyle(Qt::BrushStyle brushStyle);

signals:
    void currentBrushStyleChanged(Qt::BrushStyle brushStyle);

private slots:
    void currentIndexOfComboBoxChanged(int index);

private:
    static QPixmap createPixmap(Qt::BrushStyle brushStyle);

    Ui_SelectBrushStyleWidget *ui;
};

#endif // SELECTBRUSHSTYLEWIDGET_H
