#ifndef COPYCHARTPARAMETERS_H
#define COPYCHARTPARAMETERS_H

#include <QObject>

namespace QtCharts {
class QChart;
}

// Copies a template chart's appearance onto a new chart in the GUI thread, for a worker.
// Constructed and destroyed by the worker with no parent; the constructor returns once the copy
// is done. It holds neither chart; the template is only read.
class CopyChartParameters : public QObject
{
    Q_OBJECT

public:
    CopyChartParameters(QObject *parent, QtCharts::QChart *chartTo, QtCharts::QChart *chartFrom);
    ~CopyChartParameters() override;

signals:
    void startCopy(QtCharts::QChart *chartTo, QtCharts::QChart *chartFrom);
    void finishedCopy();

private slots:
    void _startCopy(QtCharts::QChart *chartTo, QtCharts::QChart *chartFrom);
};

#endif // COPYCHARTPARAMETERS_H
