#ifndef SELECTFONTWIDGET_H
#define SELECTFONTWIDGET_H

#include <QFont>
#include <QString>
#include <QWidget>

class Ui_SelectFontWidget;

// A font as family, point size, bold and italic. Every change of a control, whether by the
// user or by setCurrentFont, is reported with the whole font.
class SelectFontWidget : public QWidget
{
    Q_OBJECT

public:
    SelectFontWidget(QWidget *parent, const QFont &font);
    ~SelectFontWidget() override;

    QFont currentFont() const;
    // Lowers the largest point size that the size box offers (never above its own 256).
    void setLargestPointSize(int size);

public slots:
    void setCurrentFont(QFont font);

signals:
    void currentFontChanged(QFont font);

private slots:
    void toolButton_bold_toggeled(bool value);
    void toolButton_italic_toggeled(bool value);
    void setFontFamily(QString family);
    void setFontPointSize(int value);

private:
    Ui_SelectFontWidget *ui;
    QFont d_currentFont;
};

#endif // SELECTFONTWIDGET_H
