#ifndef SAVEPLOTWORKERCLASS_H
#define SAVEPLOTWORKERCLASS_H

#include "baseworkerclass.h"
#include "plotcheck.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

namespace QtCharts {
class QChartView;
}

// Writes the chart of a plot page to a plot file. The chart's record is taken in the GUI thread,
// where the page may close meanwhile; its bytes then go through the same check as an open (the
// probe, on the same page and under the same limits) from the worker's thread, so that only a
// file that opens again is written. The file is written aside and replaces the old one only when
// every byte was written.
class SavePlotWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QString pathToFile;
        QPointer<QtCharts::QChartView> chartView;
        // Read in the GUI thread, for the parameter line.
        QString chartTitle;
    };

    SavePlotWorkerClass(QObject *parent, void *parameters);
    ~SavePlotWorkerClass() override;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

// Writes the plot file bytes of the view's chart in the GUI thread, for a worker; *viewShown
// tells whether the view was still there, and *page is the largest page a plot is shown at.
class WritePlotOfChartView : public QObject
{
    Q_OBJECT

public:
    WritePlotOfChartView(QObject *parent, const QPointer<QtCharts::QChartView> &chartView,
        QByteArray *bytes, bool *viewShown, PlotCheck::Page *page);
    ~WritePlotOfChartView() override;

signals:
    void startWritingPlot();
    void finishedWritingPlot();

private slots:
    void _startWritingPlot();

private:
    QPointer<QtCharts::QChartView> d_chartView;
    QByteArray *d_bytes;
    bool *d_viewShown;
    PlotCheck::Page *d_page;
};

#endif // SAVEPLOTWORKERCLASS_H
