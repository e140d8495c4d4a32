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

    // How many series, sets and slices Expand all builds at once; the others are built when
    // they come into view.
    static const int expandAllBuilds = 200;

private slots:
    void expandAll();

private:
    Ui_EditPlotAppearanceDialog *ui;
};

#endif // EDITPLOTAPPEARANCEDIALOG_H
