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
// for a worker. A size of -1 millimetres means the chart's own size. The chart is drawn in the
// GUI thread, an image in bands of rows with the event loop served between them; the worker
// encodes the image and writes the file. The file is written aside and replaces an existing one
// only when it was written whole. Constructed and destroyed by a worker thread with no parent;
// the constructor returns once the export is over, with the flag and the text set for every
// outcome.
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

    // The clock that times each band, in nanoseconds; the next band's rows follow from the time
    // the last one took. A test puts its own in place to make bands of changing sizes; null
    // brings back the steady clock. Set in the GUI thread, between exports.
    static void setBandClock(qint64 (*clock)());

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
    void drawNextBand();
    void finishDrawing(const QString &errorMessage);

    bool *d_error;
    QString *d_errorMessage;
    QPointer<QtCharts::QChartView> d_chartView;
    std::unique_ptr<Output> d_output;
};

#endif // EXPORTPLOTTOFILE_H
