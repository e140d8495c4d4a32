#ifndef CHARTCHECK_H
#define CHARTCHECK_H

#include <QByteArray>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVector>

#include "plotcheck.h"

namespace QtCharts {
class QChart;
}

// A chart the program built itself passes the same measured check as an opened plot file before
// the window shows or exports it: its plot file bytes go through the probe (PlotCheck), at the
// page an opened file is checked at. Only the probe knows what Qt will spend on it: a rank plot
// of a whole array builds in a second and then holds the window for minutes at its first resize.
namespace ChartCheck {

struct Verdict
{
    bool accepted = false;
    // Why the probe refused, without the file it was handed ("the chart takes more than 3 s to
    // lay out, draw and close").
    QString reason;
    // What the chart draws, counted from it: "1270131 points in 57 series, markers of 10 px".
    QString cost;
    // The check ended on a request to interrupt the calling thread (Stop).
    bool stopped = false;
    // The probe could not be run or gave no answer, so nothing about the chart can help.
    bool probeFailed = false;
};

// What the chart draws that costs: points, markers and their pens, point, bar and slice labels,
// bars, boxes, slices and legend entries, each counted when there is any. GUI thread.
QString costOf(const QtCharts::QChart &chart);

// Takes the chart's bytes, what it costs and the page in the GUI thread, then has the probe check
// the bytes (PlotCheck::run), blocking the calling thread (a worker's, so that the GUI thread
// stays free meanwhile). Stop ends the probe.
Verdict check(const QSharedPointer<QtCharts::QChart> &chart);
// A command's charts in one probe run (PlotCheck::run), each under its own limit; the verdicts in
// their order.
QVector<Verdict> check(const QVector<QSharedPointer<QtCharts::QChart>> &charts);

} // namespace ChartCheck

#endif // CHARTCHECK_H
