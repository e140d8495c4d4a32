/*
 * Carries one plot file from its path to a result item, in the worker's thread. The bytes are read
 * here, OpenPlotFromFile has them checked and built while this thread waits, and the outcome
 * leaves as signals: an error line, or the chart with its title. Both ways out quit the thread,
 * and progress is stopped only where it was started.
 */
#include "openplotworkerclass.h"

#include "logtext.h"
#include "openplotfromfile.h"
#include "plotcheck.h"
#include "plotresultitem.h"

#include <QThread>
#include <QtCharts/QChart>

OpenPlotWorkerClass::OpenPlotWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_pathToFile(*static_cast<QString *>(parameters))
{
}

OpenPlotWorkerClass::~OpenPlotWorkerClass() = default;

void OpenPlotWorkerClass::doWork()
{
    const QString &path = d_pathToFile;
    const QString quotedPath = LogText::quotedPath(path);
    emit processStarted(QStringLiteral("Open plot"));
    emit appendLogItem(LogListModel::Parameter, QStringLiteral("path to file: ") + quotedPath);

    const PlotCheck::FileBytes file = PlotCheck::readFile(path);
    if (!file.read) {
        emit appendLogItem(LogListModel::Error, file.line);
        QThread::currentThread()->quit();
        return;
    }

    emit startProgress(0, QStringLiteral("Opening plot"), 0.0, 0.0);
    bool error = false;
    QString errorMessage;
    QSharedPointer<QtCharts::QChart> chart;
    {
        OpenPlotFromFile opener(nullptr, path, file.bytes, &error, &errorMessage);
        // Takes a reference of its own, so the chart lives on when the opener goes at the end of
        // this block.
        chart = opener.chart();
    }
    if (error) {
        emit appendLogItem(LogListModel::Error, errorMessage);
    } else {
        // Nothing else holds the chart yet, and the GUI thread is done with it.
        const QString title = chart->title();
        announceResultItem(new PlotResultItem(nullptr, title, chart));
        emit addToRecentlyOpenedFiles(title, path);
    }
    emit stopProgress(0);
    QThread::currentThread()->quit();
}
