#ifndef SAVEPLOTWORKERCLASS_H
#define SAVEPLOTWORKERCLASS_H

#include "baseworkerclass.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

namespace QtCharts {
class QChartView;
}

// Writes the chart of a plot page to a plot file. The chart's record is taken in the GUI thread,
// where the page may close meanwhile; the file is written aside and replaces the old one only
// when every byte was written.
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
// tells whether the view was still there. The bytes are read back as the plot opener reads a
// file: when it would refuse them, *bytes is emptied and *refusal says why (the opener's reason,
// or "damaged or incomplete record").
class WritePlotOfChartView : public QObject
{
    Q_OBJECT

public:
    WritePlotOfChartView(QObject *parent, const QPointer<QtCharts::QChartView> &chartView,
        QByteArray *bytes, bool *viewShown, QString *refusal);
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
    QString *d_refusal;
};

#endif // SAVEPLOTWORKERCLASS_H
