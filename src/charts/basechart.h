#ifndef BASECHART_H
#define BASECHART_H

#include <QObject>
#include <QSharedPointer>

#include <functional>

namespace QtCharts {
class QChart;
}

// Base of the chart builders. Constructed and destroyed by a worker with no parent, it lives in
// the GUI thread: the subclass constructor returns once its _initializeChart slot has built the
// chart there, and the destructor drops the builder's reference to the chart there.
class BaseChart : public QObject
{
    Q_OBJECT

public:
    explicit BaseChart(QObject *parent = nullptr);
    ~BaseChart() override;

    QSharedPointer<QtCharts::QChart> &chart();

signals:
    void finishedInitializationOfChart();
    void deleteChart();
    void finishedDeletingChart();

protected:
    // For the subclass constructors: emits their initializeChart signal through start and
    // returns when finishedInitializationOfChart has come back.
    void initializeInGuiThread(const std::function<void()> &start);
    // For the _initializeChart slots: makes chart the builder's chart.
    void setChart(QtCharts::QChart *chart);

private slots:
    void _deleteChart();

private:
    QSharedPointer<QtCharts::QChart> d_chart;
};

#endif // BASECHART_H
