#ifndef COPYPARAMETERSETTINGSFUNCTIONS_H
#define COPYPARAMETERSETTINGSFUNCTIONS_H

namespace QtCharts {
class QAbstractAxis;
class QAbstractBarSeries;
class QAbstractSeries;
class QAreaSeries;
class QBarCategoryAxis;
class QBarSet;
class QBoxPlotSeries;
class QBoxSet;
class QCandlestickSeries;
class QCategoryAxis;
class QChart;
class QDateTimeAxis;
class QLegend;
class QLogValueAxis;
class QPieSeries;
class QPieSlice;
class QScatterSeries;
class QValueAxis;
class QXYSeries;
}

// Copies the appearance of a template chart object onto a new one: the template's value of each
// styling property goes to the target through its setter. Data, categories, series names and the
// chart title's text stay the target's. Axes, series, sets and slices are matched by position
// and must agree in type. GUI thread only: both objects belong to charts.
namespace CopyParameterSettingsFunctions {

void copyParameterSettings(QtCharts::QChart &to, const QtCharts::QChart &from);
void copyParameterSettings(QtCharts::QLegend &to, const QtCharts::QLegend &from);

void copyParameterSettings(QtCharts::QAbstractAxis &to, const QtCharts::QAbstractAxis &from);
void copyParameterSettings(QtCharts::QValueAxis &to, const QtCharts::QValueAxis &from);
void copyParameterSettings(QtCharts::QCategoryAxis &to, const QtCharts::QCategoryAxis &from);
void copyParameterSettings(QtCharts::QDateTimeAxis &to, const QtCharts::QDateTimeAxis &from);
void copyParameterSettings(QtCharts::QLogValueAxis &to, const QtCharts::QLogValueAxis &from);
void copyParameterSettings(QtCharts::QBarCategoryAxis &to, const QtCharts::QBarCategoryAxis &from);

void copyParameterSettings(QtCharts::QAbstractSeries &to, const QtCharts::QAbstractSeries &from);
void copyParameterSettings(QtCharts::QXYSeries &to, const QtCharts::QXYSeries &from);
void copyParameterSettings(QtCharts::QScatterSeries &to, const QtCharts::QScatterSeries &from);
void copyParameterSettings(QtCharts::QAreaSeries &to, const QtCharts::QAreaSeries &from);
void copyParameterSettings(
    QtCharts::QAbstractBarSeries &to, const QtCharts::QAbstractBarSeries &from);
void copyParameterSettings(QtCharts::QBoxPlotSeries &to, const QtCharts::QBoxPlotSeries &from);
void copyParameterSettings(QtCharts::QPieSeries &to, const QtCharts::QPieSeries &from);
void copyParameterSettings(
    QtCharts::QCandlestickSeries &to, const QtCharts::QCandlestickSeries &from);

void copyParameterSettings(QtCharts::QBarSet &to, const QtCharts::QBarSet &from);
void copyParameterSettings(QtCharts::QBoxSet &to, const QtCharts::QBoxSet &from);
void copyParameterSettings(QtCharts::QPieSlice &to, const QtCharts::QPieSlice &from);

} // namespace CopyParameterSettingsFunctions

#endif // COPYPARAMETERSETTINGSFUNCTIONS_H
