/*
 * Lets a worker construct and destroy a chart builder while its chart is made and dropped in the
 * GUI thread, each step being a signal sent through GuiThreadHandOff::run and answered by a
 * finished signal.
 */
#include "basechart.h"

#include "guithreadhandoff.h"

#include <QtCharts/QChart>

BaseChart::BaseChart(QObject *parent)
    : QObject(parent)
{
    GuiThreadHandOff::moveToGuiThread(this);
    connect(this, &BaseChart::deleteChart, this, &BaseChart::_deleteChart);
}

BaseChart::~BaseChart()
{
    // The subclass part is already destroyed here, so the answering slot has to belong to this
    // class.
    GuiThreadHandOff::run(this, &BaseChart::finishedDeletingChart, [this] { emit deleteChart(); });
}

QSharedPointer<QtCharts::QChart> &BaseChart::chart()
{
    return d_chart;
}

void BaseChart::initializeInGuiThread(const std::function<void()> &start)
{
    GuiThreadHandOff::run(this, &BaseChart::finishedInitializationOfChart, start);
}

void BaseChart::setChart(QtCharts::QChart *chart)
{
    d_chart = makeSharedChart(chart);
}

void BaseChart::_deleteChart()
{
    d_chart.reset();
    emit finishedDeletingChart();
}
