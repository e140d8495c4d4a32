/*
 * Runs one plot export in a worker thread and reports it through signals. doWork logs the
 * parameters, starts the progress, exports, logs an error if there was one, and then ends the
 * progress and the thread's event loop.
 */
#include "exportplotworkerclass.h"

#include "exportplottofile.h"

#include <QThread>

// The pointer must be to a Parameters, as the cast checks nothing; the struct is copied, so the
// caller's may go once this returns.
ExportPlotWorkerClass::ExportPlotWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

ExportPlotWorkerClass::~ExportPlotWorkerClass() = default;

void ExportPlotWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Export plot"));
    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("path to file: \"") + p.path + QLatin1Char('"'));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("plot to export: \"") + p.chartTitle + QLatin1Char('"'));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("height in millimeters: ") + QString::number(p.heightInMillimeters));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("width in millimeters: ") + QString::number(p.widthInMillimeters));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("resolution in dotch per inch: ") + QString::number(p.dpi));
    emit startProgress(0, QStringLiteral("Exporting plot"), 0.0, 0.0);

    bool error = false;
    QString errorMessage;
    {
        // Construction is the whole export. The parent is null because Qt cannot move an object
        // with a parent to another thread.
        ExportPlotToFile exporter(nullptr, p.chartView, p.path, p.widthInMillimeters,
            p.heightInMillimeters, p.dpi, &error, &errorMessage);
    }
    if (error)
        emit appendLogItem(LogListModel::Error, errorMessage);
    // Reached after a failed export too, so a started progress is ended either way.
    emit stopProgress(0);
    QThread::currentThread()->quit();
}
