#ifndef CHARTANIMATION_H
#define CHARTANIMATION_H

#include <QtCharts/QChart>

// A chart's animation setting apart from what it plays. Each frame of an animation lays out and
// draws every point again, which the chart check does not measure: a chart the window shows
// draws its final frame at once and keeps the setting for its file and for a template's copy.
namespace ChartAnimation {

// The animations the chart carries: those it plays, or those kept when it was put on its final
// frame.
QtCharts::QChart::AnimationOptions setting(const QtCharts::QChart &chart);

// Sets the animations the chart carries; one put on its final frame stays there.
void setSetting(QtCharts::QChart &chart, QtCharts::QChart::AnimationOptions options);

// From now on the chart draws the frame its animations end on, at once; its setting is kept.
void toFinalFrame(QtCharts::QChart &chart);

} // namespace ChartAnimation

#endif // CHARTANIMATION_H
