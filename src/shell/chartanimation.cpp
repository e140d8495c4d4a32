#include "chartanimation.h"

#include <QVariant>

namespace ChartAnimation {

namespace {

// Set on a chart put on its final frame: the setting it no longer plays.
const char keptSetting[] = "corvalaAnimationSetting";

} // namespace

QtCharts::QChart::AnimationOptions setting(const QtCharts::QChart &chart)
{
    const QVariant kept = chart.property(keptSetting);
    if (kept.isValid())
        return QtCharts::QChart::AnimationOptions(kept.toInt());
    return chart.animationOptions();
}

void setSetting(QtCharts::QChart &chart, QtCharts::QChart::AnimationOptions options)
{
    if (chart.property(keptSetting).isValid())
        chart.setProperty(keptSetting, int(options));
    else
        chart.setAnimationOptions(options);
}

void toFinalFrame(QtCharts::QChart &chart)
{
    chart.setProperty(keptSetting, int(setting(chart)));
    chart.setAnimationOptions(QtCharts::QChart::NoAnimation);
}

} // namespace ChartAnimation
