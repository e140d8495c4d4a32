/*
 * Copies a chart's look from the outside in: the QChart overload copies the chart's own properties
 * and hands on its axes, legend and series, and series go on to their bar sets, box sets or
 * slices. Axes and series come as base pointers, so copyAxis and copySeries pick the overload from
 * the runtime type, once copyMatched has checked that both sides agree. The overload of a derived
 * axis or series class first runs that of its base, the candlestick one apart. No state is kept
 * between calls.
 */
#include "copyparametersettingsfunctions.h"

#include "chartanimation.h"

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCandlestickSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <QDateTime>
#include <QEasingCurve>

#include <algorithm>

using namespace QtCharts;

namespace CopyParameterSettingsFunctions {

namespace {

// A few QtCharts getters are not declared const; the template is only read through them.
template <typename T> T &readOnly(const T &object)
{
    // Casts instead of copying, since these chart objects are QObjects and cannot be copied. No
    // setter may be called on the result: it is the template itself.
    return const_cast<T &>(object);
}

// Both axes must be of the class that from.type() tells, as only the template's type is looked at.
// The switch is needed because overloads are chosen at compile time: given a plain QAbstractAxis,
// the call would copy the common properties and lose range, format and ticks.
void copyAxis(QAbstractAxis &to, const QAbstractAxis &from)
{
    switch (from.type()) {
    case QAbstractAxis::AxisTypeValue:
        copyParameterSettings(static_cast<QValueAxis &>(to), static_cast<const QValueAxis &>(from));
        break;
    case QAbstractAxis::AxisTypeBarCategory:
        copyParameterSettings(
            static_cast<QBarCategoryAxis &>(to), static_cast<const QBarCategoryAxis &>(from));
        break;
    case QAbstractAxis::AxisTypeCategory:
        copyParameterSettings(
            static_cast<QCategoryAxis &>(to), static_cast<const QCategoryAxis &>(from));
        break;
    case QAbstractAxis::AxisTypeDateTime:
        copyParameterSettings(
            static_cast<QDateTimeAxis &>(to), static_cast<const QDateTimeAxis &>(from));
        break;
    case QAbstractAxis::AxisTypeLogValue:
        copyParameterSettings(
            static_cast<QLogValueAxis &>(to), static_cast<const QLogValueAxis &>(from));
        break;
    default:
        break;
    }
}

void copySeries(QAbstractSeries &to, const QAbstractSeries &from)
{
    switch (from.type()) {
    case QAbstractSeries::SeriesTypeLine:
    case QAbstractSeries::SeriesTypeSpline:
        copyParameterSettings(static_cast<QXYSeries &>(to), static_cast<const QXYSeries &>(from));
        break;
    case QAbstractSeries::SeriesTypeArea:
        copyParameterSettings(
            static_cast<QAreaSeries &>(to), static_cast<const QAreaSeries &>(from));
        break;
    case QAbstractSeries::SeriesTypeBar:
    case QAbstractSeries::SeriesTypeStackedBar:
    case QAbstractSeries::SeriesTypePercentBar:
    case QAbstractSeries::SeriesTypeHorizontalBar:
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
    case QAbstractSeries::SeriesTypeHorizontalPercentBar:
        copyParameterSettings(
            static_cast<QAbstractBarSeries &>(to), static_cast<const QAbstractBarSeries &>(from));
        break;
    case QAbstractSeries::SeriesTypePie:
        copyParameterSettings(static_cast<QPieSeries &>(to), static_cast<const QPieSeries &>(from));
        break;
    case QAbstractSeries::SeriesTypeScatter:
        copyParameterSettings(
            static_cast<QScatterSeries &>(to), static_cast<const QScatterSeries &>(from));
        break;
    case QAbstractSeries::SeriesTypeBoxPlot:
        copyParameterSettings(
            static_cast<QBoxPlotSeries &>(to), static_cast<const QBoxPlotSeries &>(from));
        break;
    case QAbstractSeries::SeriesTypeCandlestick:
        copyParameterSettings(
            static_cast<QCandlestickSeries &>(to), static_cast<const QCandlestickSeries &>(from));
        break;
    default:
        break;
    }
}

// Pairs by position, up to the shorter list; a pair of different types is left alone.
template <typename T, typename Copy>
void copyMatched(const QList<T *> &to, const QList<T *> &from, Copy copy)
{
    // With three series on the new chart and two in the template, count is 2 and the third keeps
    // its look; with an empty list on either side nothing is copied.
    const int count = std::min(to.size(), from.size());
    for (int i = 0; i < count; ++i) {
        // This test is what makes the static_casts in copyAxis and copySeries valid. If the
        // template lists a value axis before a category axis and the target lists them the other
        // way round, neither pair agrees and neither axis is styled.
        if (to.at(i)->type() == from.at(i)->type())
            copy(*to.at(i), *from.at(i));
    }
}

// Needs no dispatch by type, as T already picks the overload. That overload is found among the
// header's declarations: the chart types live in another namespace, so one declared only below
// this template would not be found.
template <typename T> void copyPaired(const QList<T *> &to, const QList<T *> &from)
{
    const int count = std::min(to.size(), from.size());
    for (int i = 0; i < count; ++i)
        copyParameterSettings(*to.at(i), *from.at(i));
}

} // namespace

// The theme is not copied, and changing the target's theme afterwards would overwrite the series
// styling, so it has to be set before this runs. The target's axes and series must be on the chart
// by then too, for only those present are styled.
void copyParameterSettings(QChart &to, const QChart &from)
{
    to.setAnimationDuration(from.animationDuration());
    to.setAnimationEasingCurve(from.animationEasingCurve());
    ChartAnimation::setSetting(to, ChartAnimation::setting(from));

    copyMatched(to.axes(), from.axes(), copyAxis);

    to.setBackgroundBrush(from.backgroundBrush());
    to.setBackgroundPen(from.backgroundPen());
    to.setBackgroundRoundness(from.backgroundRoundness());
    to.setBackgroundVisible(from.isBackgroundVisible());
    to.setDropShadowEnabled(from.isDropShadowEnabled());

    copyParameterSettings(*to.legend(), *from.legend());

    to.setMargins(from.margins());

    to.setPlotAreaBackgroundBrush(from.plotAreaBackgroundBrush());
    to.setPlotAreaBackgroundPen(from.plotAreaBackgroundPen());

    copyMatched(to.series(), from.series(), copySeries);

    to.setTitleFont(from.titleFont());
    to.setTitleBrush(from.titleBrush());
}

void copyParameterSettings(QLegend &to, const QLegend &from)
{
    to.setAlignment(from.alignment());
    to.setBackgroundVisible(from.isBackgroundVisible());
    to.setBrush(from.brush());
    to.setFont(from.font());
    to.setBorderColor(readOnly(from).borderColor());
    to.setPen(from.pen());
    to.setReverseMarkers(readOnly(from).reverseMarkers());
    to.setShowToolTips(from.showToolTips());
    to.setVisible(from.isVisible());
}

void copyParameterSettings(QAbstractAxis &to, const QAbstractAxis &from)
{
    to.setGridLinePen(from.gridLinePen());
    to.setGridLineVisible(from.isGridLineVisible());
    to.setLabelsAngle(from.labelsAngle());
    to.setLabelsBrush(from.labelsBrush());
    to.setLabelsFont(from.labelsFont());
    to.setLabelsVisible(from.labelsVisible());
    to.setLinePen(from.linePen());
    to.setLineVisible(from.isLineVisible());
    to.setMinorGridLinePen(from.minorGridLinePen());
    to.setMinorGridLineVisible(from.isMinorGridLineVisible());
    to.setReverse(from.isReverse());
    to.setShadesBrush(from.shadesBrush());
    to.setShadesPen(from.shadesPen());
    to.setShadesVisible(from.shadesVisible());
    to.setTitleBrush(from.titleBrush());
    to.setTitleFont(from.titleFont());
    // Unlike the chart's title, an axis title is taken over as text too; an empty one in the
    // template empties the target's.
    to.setTitleText(from.titleText());
    to.setTitleVisible(from.isTitleVisible());
    to.setVisible(from.isVisible());
}

void copyParameterSettings(QValueAxis &to, const QValueAxis &from)
{
    // The casts pick the base overload; without them this function would call itself without end.
    copyParameterSettings(
        static_cast<QAbstractAxis &>(to), static_cast<const QAbstractAxis &>(from));
    to.setLabelFormat(from.labelFormat());
    // The template's range replaces the target's, whatever data the target shows. Each setter
    // moves the other end when the range would turn over: on a target of 50 to 60, a template of 0
    // to 10 gives 10 to 10 after setMax and 0 to 10 after setMin.
    to.setMax(from.max());
    to.setMin(from.min());
    to.setMinorTickCount(from.minorTickCount());
    to.setTickCount(from.tickCount());
}

void copyParameterSettings(QCategoryAxis &to, const QCategoryAxis &from)
{
    // Brings the range and, through the value axis overload, the common properties. The category
    // names and their bounds stay the target's.
    copyParameterSettings(static_cast<QValueAxis &>(to), static_cast<const QValueAxis &>(from));
    to.setLabelsPosition(from.labelsPosition());
}

void copyParameterSettings(QDateTimeAxis &to, const QDateTimeAxis &from)
{
    copyParameterSettings(
        static_cast<QAbstractAxis &>(to), static_cast<const QAbstractAxis &>(from));
    to.setFormat(from.format());
    to.setMax(from.max());
    to.setMin(from.min());
    to.setTickCount(from.tickCount());
}

void copyParameterSettings(QLogValueAxis &to, const QLogValueAxis &from)
{
    copyParameterSettings(
        static_cast<QAbstractAxis &>(to), static_cast<const QAbstractAxis &>(from));
    to.setBase(from.base());
    to.setLabelFormat(from.labelFormat());
    to.setMax(from.max());
    to.setMin(from.min());
}

void copyParameterSettings(QBarCategoryAxis &to, const QBarCategoryAxis &from)
{
    // Only the common part is copied: the ends of this axis are category names, and the template's
    // need not exist among the target's categories.
    copyParameterSettings(
        static_cast<QAbstractAxis &>(to), static_cast<const QAbstractAxis &>(from));
}

void copyParameterSettings(QAbstractSeries &to, const QAbstractSeries &from)
{
    to.setOpacity(from.opacity());
    to.setUseOpenGL(from.useOpenGL());
    to.setVisible(from.isVisible());
}

void copyParameterSettings(QXYSeries &to, const QXYSeries &from)
{
    copyParameterSettings(
        static_cast<QAbstractSeries &>(to), static_cast<const QAbstractSeries &>(from));
    to.setBrush(from.brush());
    to.setPen(from.pen());
    to.setPointLabelsClipping(from.pointLabelsClipping());
    to.setPointLabelsFont(from.pointLabelsFont());
    // The format is a pattern filled in for each point, so the target's own values show: "@yPoint"
    // gives 7 for its point (2, 7).
    to.setPointLabelsFormat(from.pointLabelsFormat());
    to.setPointLabelsVisible(from.pointLabelsVisible());
    to.setPointsVisible(from.pointsVisible());
}

void copyParameterSettings(QScatterSeries &to, const QScatterSeries &from)
{
    copyParameterSettings(static_cast<QXYSeries &>(to), static_cast<const QXYSeries &>(from));
    to.setMarkerShape(from.markerShape());
    to.setMarkerSize(from.markerSize());
}

void copyParameterSettings(QAreaSeries &to, const QAreaSeries &from)
{
    copyParameterSettings(
        static_cast<QAbstractSeries &>(to), static_cast<const QAbstractSeries &>(from));
    to.setBrush(from.brush());
    // An area may have no lower edge and then reaches down to the axis. The edge is styled only
    // where both areas have one, so a null pointer is not dereferenced.
    if (to.lowerSeries() && from.lowerSeries())
        copyParameterSettings(static_cast<QXYSeries &>(*to.lowerSeries()),
            static_cast<const QXYSeries &>(*from.lowerSeries()));
    to.setPen(from.pen());
    to.setPointLabelsClipping(from.pointLabelsClipping());
    to.setPointLabelsFont(from.pointLabelsFont());
    to.setPointLabelsFormat(from.pointLabelsFormat());
    to.setPointLabelsVisible(from.pointLabelsVisible());
    to.setPointsVisible(from.pointsVisible());
    if (to.upperSeries() && from.upperSeries())
        copyParameterSettings(static_cast<QXYSeries &>(*to.upperSeries()),
            static_cast<const QXYSeries &>(*from.upperSeries()));
}

void copyParameterSettings(QAbstractBarSeries &to, const QAbstractBarSeries &from)
{
    copyParameterSettings(
        static_cast<QAbstractSeries &>(to), static_cast<const QAbstractSeries &>(from));
    copyPaired(to.barSets(), from.barSets());
    // In a grouped bar series this is the width of the whole group: 0.6 with three sets gives bars
    // of 0.2.
    to.setBarWidth(from.barWidth());
    to.setLabelsAngle(from.labelsAngle());
    to.setLabelsFormat(from.labelsFormat());
    to.setLabelsPosition(from.labelsPosition());
    to.setLabelsVisible(from.isLabelsVisible());
}

void copyParameterSettings(QBoxPlotSeries &to, const QBoxPlotSeries &from)
{
    copyParameterSettings(
        static_cast<QAbstractSeries &>(to), static_cast<const QAbstractSeries &>(from));
    copyPaired(to.boxSets(), from.boxSets());
    to.setBoxOutlineVisible(readOnly(from).boxOutlineVisible());
    to.setBoxWidth(readOnly(from).boxWidth());
    to.setBrush(from.brush());
    to.setPen(from.pen());
}

void copyParameterSettings(QPieSeries &to, const QPieSeries &from)
{
    copyParameterSettings(
        static_cast<QAbstractSeries &>(to), static_cast<const QAbstractSeries &>(from));
    // The hole may not exceed the pie, and each setter adjusts the other size to keep that: on a
    // target with hole 0 and pie 0.7, a template of 0.8 and 0.9 gives 0.8 and 0.8 here, then 0.8
    // and 0.9 after setPieSize.
    to.setHoleSize(from.holeSize());
    to.setPieEndAngle(from.pieEndAngle());
    to.setPieSize(from.pieSize());
    to.setPieStartAngle(from.pieStartAngle());
    copyPaired(to.slices(), from.slices());
}

// Without this overload the call in copySeries would resolve to the QAbstractSeries one and copy
// opacity, OpenGL use and visibility.
void copyParameterSettings(QCandlestickSeries &to, const QCandlestickSeries &from)
{
    // Nothing of a candlestick series is styled from a template.
    Q_UNUSED(to)
    Q_UNUSED(from)
}

void copyParameterSettings(QBarSet &to, const QBarSet &from)
{
    to.setBrush(from.brush());
    // The label names the set in the legend, so a matched set takes the template's name, although
    // series names stay.
    to.setLabel(from.label());
    to.setLabelColor(readOnly(from).labelColor());
    to.setLabelFont(from.labelFont());
    to.setPen(from.pen());
}

void copyParameterSettings(QBoxSet &to, const QBoxSet &from)
{
    to.setBrush(from.brush());
    to.setLabel(from.label());
    to.setPen(from.pen());
}

void copyParameterSettings(QPieSlice &to, const QPieSlice &from)
{
    QPieSlice &slice = readOnly(from);
    to.setBorderWidth(slice.borderWidth());
    to.setBrush(slice.brush());
    // Relative to the pie's radius, like the label arm below: 0.15 moves a slice out by 15 px on a
    // radius of 100 px.
    to.setExplodeDistanceFactor(slice.explodeDistanceFactor());
    to.setExploded(slice.isExploded());
    to.setLabel(slice.label());
    to.setLabelArmLengthFactor(slice.labelArmLengthFactor());
    to.setLabelBrush(slice.labelBrush());
    to.setLabelFont(slice.labelFont());
    to.setLabelPosition(slice.labelPosition());
    to.setLabelVisible(slice.isLabelVisible());
    // The pen carries the border width too, so this last call settles it.
    to.setPen(slice.pen());
}

} // namespace CopyParameterSettingsFunctions
