#ifndef SPLASHWIDGET_H
#define SPLASHWIDGET_H

#include <QWidget>

class Ui_SplashWidget;

// Page 0 of the central viewer: shown whenever the selection has no page of its own.
class SplashWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SplashWidget(QWidget *parent = nullptr);
    ~SplashWidget() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui_SplashWidget *ui;
};

#endif // SPLASHWIDGET_H
