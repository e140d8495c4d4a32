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
// for a worker. A size of -1 millimetres means the chart's own size. A PDF is drawn in the GUI
// thread; for an image the GUI thread records what the chart paints, and the worker draws that
// onto the image in one go, encodes it and writes the file. The file is written aside and replaces
// an existing one only when it was written whole. Constructed and destroyed by a worker thread with
// no parent; the constructor returns once the export is over, with the flag and the text set for
// every outcome.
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

    void startDrawing();
    void recordPicture();
    void finishDrawing(const QString &errorMessage);

    bool *d_error;
    QString *d_errorMessage;
    QPointer<QtCharts::QChartView> d_chartView;
    std::unique_ptr<Output> d_output;
};

#endif // EXPORTPLOTTOFILE_H
