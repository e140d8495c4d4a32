#ifndef SELECTCOLORWIDGET_H
#define SELECTCOLORWIDGET_H

#include <QColor>
#include <QWidget>

class QColorDialog;
class Ui_SelectColorWidget;

// A colour shown as a swatch and as "#AARRGGBB" text, with a button that opens a colour
// dialog. colorSelected reports a colour the user accepted; currentColorChanged each colour the
// dialog passes through.
class SelectColorWidget : public QWidget
{
    Q_OBJECT

public:
    SelectColorWidget(QWidget *parent, const QColor &color);
    ~SelectColorWidget() override;

    QColor currentColor() const;

public slots:
    void setCurrentColor(QColor color);

signals:
    void colorSelected(QColor color);
    void currentColorChanged(QColor color);

private slots:
    void toolButton_triggered();

private:
    void setColorInfo(const QColor &color);

    Ui_SelectColorWidget *ui;
    QColorDialog *d_colorDialog;
    QColor d_currentColor;
};

#endif // SELECTCOLORWIDGET_H
