#ifndef OPENPLOTFROMFILE_H
#define OPENPLOTFROMFILE_H

#include <QObject>
#include <QSharedPointer>
#include <QString>

class QIODevice;

namespace QtCharts {
class QChart;
}

// Reads a plot file into a new chart in the GUI thread, for a worker. Constructed and destroyed
// by the worker with no parent; the constructor returns once the GUI thread has read the file or
// failed. On failure it sets the caller's flag and error line, and the chart is an empty one. The
// chart is destroyed in the GUI thread whichever thread drops it last.
class OpenPlotFromFile : public QObject
{
    Q_OBJECT

public:
    // Callers pass a flag set to false and an empty text.
    OpenPlotFromFile(QObject *parent, const QString &path, bool *error, QString *errorMessage);
    ~OpenPlotFromFile() override;

    QSharedPointer<QtCharts::QChart> &chart();

    // Reads a plot file from the device into the chart and shows it once, with every check the
    // opener makes; false when the opener would refuse the file. *refusal then holds why, and is
    // empty for a damaged or incomplete record. Runs in the GUI thread.
    static bool readChecked(QIODevice &device, QtCharts::QChart &chart, QString *refusal);

signals:
    void startOpeningPlotFromFile(const QString &path);
    void finishedOpeningPlotFromFile();

private slots:
    void _startOpeningPlotFromFile(const QString &path);

private:
    QSharedPointer<QtCharts::QChart> d_chart;
    bool *d_error;
    QString *d_errorMessage;
};

#endif // OPENPLOTFROMFILE_H
