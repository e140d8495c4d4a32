#ifndef OPENPLOTFROMFILE_H
#define OPENPLOTFROMFILE_H

#include <QObject>
#include <QSharedPointer>
#include <QString>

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
