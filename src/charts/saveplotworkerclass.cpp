/*
 * Saves a chart from a worker thread in three steps: a short-lived helper object has the GUI
 * thread serialise the chart, the bytes are checked, and accepted bytes go to the file saver. The
 * steps share local variables of doWork, which the helper fills through pointers. Every path
 * through doWork ends by quitting the thread.
 */
#include "saveplotworkerclass.h"

#include "chartrecords.h"
#include "guithreadhandoff.h"
#include "recordfilesaver.h"

#include <QDataStream>
#include <QThread>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

// parameters must point to a Parameters struct; it is copied here, so doWork does not depend on
// the caller's struct.
SavePlotWorkerClass::SavePlotWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

SavePlotWorkerClass::~SavePlotWorkerClass() = default;

void SavePlotWorkerClass::doWork()
{
    const QString &path = d_parameters.pathToFile;
    emit processStarted(QStringLiteral("Save plot"));
    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("path to file: \"") + path + QLatin1Char('"'));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("plot to save: \"") + d_parameters.chartTitle + QLatin1Char('"'));

    QByteArray bytes;
    bool viewShown = false;
    PlotCheck::Page page;
    {
        // The constructor does the whole job. bytes, viewShown and page are read right after this
        // block, so the GUI thread must be done with them when it returns.
        WritePlotOfChartView writer(nullptr, d_parameters.chartView, &bytes, &viewShown, &page);
    }
    if (!viewShown) {
        emit appendLogItem(
            LogListModel::Error, QStringLiteral("could not save plot, no plot on show"));
        QThread::currentThread()->quit();
        return;
    }
    // A file that would not open again is not written; an old one stays as it was.
    const PlotCheck::Verdict verdict = PlotCheck::run(bytes, path, page);
    if (!verdict.accepted) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("could not save plot to \"") + path + QStringLiteral("\" : ")
                + verdict.reason);
        QThread::currentThread()->quit();
        return;
    }

    // Raw bytes carry no length prefix, so what reaches the stream is exactly what was checked.
    RecordFileSaver::save(this, path, QStringLiteral("Saving plot"),
        [&bytes](QDataStream &out) { out.writeRawData(bytes.constData(), bytes.size()); });
    QThread::currentThread()->quit();
}

WritePlotOfChartView::WritePlotOfChartView(QObject *parent,
    const QPointer<QtCharts::QChartView> &chartView, QByteArray *bytes, bool *viewShown,
    PlotCheck::Page *page)
    : QObject(parent)
    , d_chartView(chartView)
    , d_bytes(bytes)
    , d_viewShown(viewShown)
    , d_page(page)
{
    // The move comes before the signal is emitted, because an automatic connection picks the
    // thread by where the receiver lives at that moment. Qt does not move an object that has a
    // parent, so doWork passes nullptr.
    GuiThreadHandOff::moveToGuiThread(this);
    connect(this, &WritePlotOfChartView::startWritingPlot, this,
        &WritePlotOfChartView::_startWritingPlot);
    GuiThreadHandOff::run(
        this, &WritePlotOfChartView::finishedWritingPlot, [this] { emit startWritingPlot(); });
}

WritePlotOfChartView::~WritePlotOfChartView() = default;

void WritePlotOfChartView::_startWritingPlot()
{
    // The page, and with it the view, may have closed since the save was asked for.
    if (d_chartView && d_chartView->chart()) {
        *d_bytes = PlotFile::bytes(*d_chartView->chart());
        *d_viewShown = true;
        *d_page = PlotCheck::largestPage();
    }
    // Emitted without a view too, since the hand-off waits on this signal; the flag then keeps the
    // caller's false.
    emit finishedWritingPlot();
}
