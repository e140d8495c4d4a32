#ifndef SELECTFILEANDPLOTPARAMETERSDIALOG_H
#define SELECTFILEANDPLOTPARAMETERSDIALOG_H

#include <QDialog>
#include <QString>

class QKeyEvent;
class Ui_SelectFileAndPlotParametersDialog;

// Asks for the file, the size in millimetres and the resolution of a plot export. It remembers
// the resolution, whether accepted or not, and the state of its file dialog. A size or resolution
// typed outside its box keeps OK disabled, and OK's tool tip says why.
class SelectFileAndPlotParametersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectFileAndPlotParametersDialog(QWidget *parent = nullptr);
    ~SelectFileAndPlotParametersDialog() override;

    QString pathOfPlot() const;
    int widthOfPlot() const;
    int heigthOfPlot() const;
    int dpiOfPlot() const;

    // Values outside a box's range are clamped by the box.
    void setWidthOfPlot(int width);
    void setHeightOfPlot(int height);
    void setDPIOfPlot(int dpi);

    // Why OK is not taken: a size or resolution typed that its box cannot hold; empty when OK is.
    QString refusal() const;

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void pushButton_browseClicked();

private:
    void updateOkButton();

    Ui_SelectFileAndPlotParametersDialog *ui;
};

#endif // SELECTFILEANDPLOTPARAMETERSDIALOG_H
