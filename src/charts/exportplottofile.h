#ifndef EXPORTPLOTTOFILE_H
#define EXPORTPLOTTOFILE_H

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace QtCharts {
class QChart;
class QChartView;
}

// Writes a chart to a PDF (suffix "pdf") or to an image in a format the image writer supports,
// for a worker. A size of -1 millimetres means the chart's own size. The GUI thread only works out
// the size and takes the chart's plot record; the probe draws the chart from that record in a
// process of its own, under limits (PlotExportProcess), so no export holds the window or ends the
// program. The file is written aside and replaces an existing one only when it was written whole.
// Constructed and destroyed by a worker thread with no parent; the constructor returns once the
// export is over, with the flag and the text set for every outcome.
class ExportPlotToFile : public QObject
{
    Q_OBJECT

public:
    ExportPlotToFile(QObject *parent, QtCharts::QChart *chart, const QString &path,
        int widthInMillimeters, int heightInMillimeters, int dpi, bool *error,
        QString *errorMessage);
    // The view may close before the GUI thread gets to it; that is reported as no plot on show.
    ExportPlotToFile(QObject *parent, const QPointer<QtCharts::QChartView> &chartView,
        const QString &path, int widthInMillimeters, int heightInMillimeters, int dpi, bool *error,
        QString *errorMessage);
    ~ExportPlotToFile() override;

signals:
    void startExportingPlotToFile(QtCharts::QChart *chart, const QString &path,
        int widthInMillimeters, int heightInMilimeters, int dpi);
    void startExportingPlotToFile(QtCharts::QChartView *chartView, const QString &path,
        int widthInMillimeters, int heightInMilimeters, int dpi);
    void finishedExportingPlotToFile();

private slots:
    void _startExportingPlotToFile(QtCharts::QChart *chart, const QString &path,
        int widthInMillimeters, int heightInMillimeters, int dpi);
    void _startExportingPlotToFile(QtCharts::QChartView *chartView, const QString &path,
        int widthInMillimeters, int heightInMillimeters, int dpi);

private:
    struct Output;

    void takeRecord(const QtCharts::QChart &chart);
    void finishDrawing(const QString &errorMessage);
    void draw();

    bool *d_error;
    QString *d_errorMessage;
    QPointer<QtCharts::QChartView> d_chartView;
    std::unique_ptr<Output> d_output;
};

#endif // EXPORTPLOTTOFILE_H
