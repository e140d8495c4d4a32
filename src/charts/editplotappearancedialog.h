#ifndef EDITPLOTAPPEARANCEDIALOG_H
#define EDITPLOTAPPEARANCEDIALOG_H

#include <QDialog>

class Ui_EditPlotAppearanceDialog;

namespace QtCharts {
class QChart;
}

// Restyles a chart in place: every edit in its tree goes straight into the chart, and closing
// keeps the changes. It remembers its size and place.
class EditPlotAppearanceDialog : public QDialog
{
    Q_OBJECT

public:
    // The chart must not be null and must outlive the dialog.
    EditPlotAppearanceDialog(QWidget *parent, QtCharts::QChart *chart);
    ~EditPlotAppearanceDialog() override;

private:
    Ui_EditPlotAppearanceDialog *ui;
};

#endif // EDITPLOTAPPEARANCEDIALOG_H
