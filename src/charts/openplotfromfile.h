#ifndef OPENPLOTFROMFILE_H
#define OPENPLOTFROMFILE_H

#include "chartshowing.h"
#include "plotcheck.h"

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>

class QIODevice;

namespace QtCharts {
class QChart;
}

// Reads a plot file into a new chart in the GUI thread, for a worker. Constructed and destroyed
// by the worker with no parent; the constructor returns once the GUI thread has read the file or
// failed. The file is read once, in the worker's thread (PlotCheck::readFile); its bytes are
// first laid out and drawn by the probe process (PlotCheck) while the worker waits, and only
// bytes it accepted are built in the GUI thread, and that without drawing them again. On
// failure it sets the caller's flag and error line, and the chart is an empty one. The chart is
// destroyed in the GUI thread whichever thread drops it last.
class OpenPlotFromFile : public QObject
{
    Q_OBJECT

public:
    // Callers pass a flag set to false and an empty text.
    OpenPlotFromFile(QObject *parent, const QString &path, bool *error, QString *errorMessage);
    // The same for the file's bytes, read already (PlotCheck::readFile); the path names it.
    OpenPlotFromFile(QObject *parent, const QString &path, const QByteArray &bytes, bool *error,
        QString *errorMessage);
    ~OpenPlotFromFile() override;

    QSharedPointer<QtCharts::QChart> &chart();

    // Reads a plot file from the device into the chart and shows it on the page (its size, at
    // its pixel ratio, as often as it paints; its final frame, with no animation) and then as the
    // window's later layouts do (ChartShowing), with every check the opener makes; false when the
    // opener would refuse the file.
    // *refusal then holds why, and is empty for a damaged or incomplete record. Runs in the GUI
    // thread. Unless told otherwise it first asks for the room a chart within the budget may
    // take, and refuses the file when that is not there; the probe, whose address space is
    // limited, does not. Without later layouts it shows the first page alone, as the probe
    // measures its reference. The step check is told after each step (the first showing, each
    // later layout); a reason it gives refuses the file with it.
    static bool readChecked(QIODevice &device, QtCharts::QChart &chart, QString *refusal,
        const PlotCheck::Page &shownAt = PlotCheck::Page(QSize(800, 600), 1.0, 1),
        bool askForHeadroom = true, bool laterLayouts = true,
        const ChartShowing::StepCheck &afterStep = {});

signals:
    void startOpeningPlotFromFile(const QString &path);
    void finishedOpeningPlotFromFile();

private slots:
    void _startOpeningPlotFromFile(const QString &path);

private:
    // Checks the bytes read, or takes the line of the failed read, and builds in the GUI thread.
    void open(const QString &path, const PlotCheck::FileBytes &file);

    QSharedPointer<QtCharts::QChart> d_chart;
    bool *d_error;
    QString *d_errorMessage;
    // Found by the probe, and the bytes it accepted; both written in the caller's thread before
    // the hand-off.
    PlotCheck::Verdict d_verdict;
    QByteArray d_bytes;
};

#endif // OPENPLOTFROMFILE_H
