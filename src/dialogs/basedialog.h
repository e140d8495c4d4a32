#ifndef BASEDIALOG_H
#define BASEDIALOG_H

#include <QDialog>
#include <QString>

class QGridLayout;
class QKeyEvent;
class Ui_BaseDialog;

class BaseDialog : public QDialog
{
    Q_OBJECT

public:
    BaseDialog(QWidget *parent, const QString &title, const QString &identifierForSettings);
    ~BaseDialog() override;

    const QString &identifierForSettings() const;
    void setupWidgets();
    void *parameters();

    virtual void initializeWidgets() = 0;
    virtual void initializeParameters() = 0;

    // Takes Enter that an editor passed on to its dialog, so that it ends that edit only and
    // accepts nothing; returns whether it took the event. For any dialog's keyPressEvent.
    static bool takeEnterFromEditor(QKeyEvent *event);

    // Open on purpose: command dialogs fill d_gridLayout and own the record behind d_parameters.
    Ui_BaseDialog *ui;
    QString d_title;
    QString d_identifierForSettings;
    QGridLayout *d_gridLayout;
    void *d_parameters;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

#endif // BASEDIALOG_H
