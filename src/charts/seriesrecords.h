/*
 * Declares the stream operators that save and restore QtCharts series and the parts they own, one
 * writer and one reader per class. The overload is chosen by the static type, so code that holds a
 * QAbstractSeries has to cast to the concrete class first; otherwise only the base record is
 * handled. A reader fills an existing object, so the caller must have created one of the right
 * class.
 */
#ifndef SERIESRECORDS_H
#define SERIESRECORDS_H

#include <QDataStream>

namespace QtCharts {
// Forward declarations suffice because the operators take references only. They have to stand
// inside the QtCharts namespace to refer to Qt's own classes.
class QAbstractBarSeries;
class QAbstractSeries;
class QAreaSeries;
class QBarSeries;
class QBarSet;
class QBoxPlotSeries;
class QBoxSet;
class QHorizontalBarSeries;
class QHorizontalPercentBarSeries;
class QHorizontalStackedBarSeries;
class QLineSeries;
class QPercentBarSeries;
class QPieSeries;
class QPieSlice;
class QScatterSeries;
class QSplineSeries;
class QStackedBarSeries;
class QXYSeries;
}

// The records of the series of a chart and of what they own (bar sets, box sets, pie slices and
// the boundary lines of an area), each nesting the record of its Qt base class under one key.
// Writers and readers behave as those of the chart records: a reader applies every value as it
// comes and sets the stream status on damage.
QDataStream &operator<<(QDataStream &out, const QtCharts::QAbstractSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QAbstractSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QAbstractBarSeries &series);
// Sets that are read are appended to those already present, and the limit on bars counts both, so
// pass a newly created series.
QDataStream &operator>>(QDataStream &in, QtCharts::QAbstractBarSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QBarSet &set);
QDataStream &operator>>(QDataStream &in, QtCharts::QBarSet &set);

QDataStream &operator<<(QDataStream &out, const QtCharts::QBarSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QBarSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QStackedBarSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QStackedBarSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QPercentBarSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QPercentBarSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QHorizontalBarSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QHorizontalBarSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QHorizontalStackedBarSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QHorizontalStackedBarSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QHorizontalPercentBarSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QHorizontalPercentBarSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QXYSeries &series);
// Points are appended too. The stream can be refused after they were added, so check its status
// before using the series.
QDataStream &operator>>(QDataStream &in, QtCharts::QXYSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QLineSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QLineSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QSplineSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QSplineSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QScatterSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QScatterSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QAreaSeries &series);
// A boundary line without a record leaves that side of the area untouched. Lines that are read
// become children of the area.
QDataStream &operator>>(QDataStream &in, QtCharts::QAreaSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QBoxPlotSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QBoxPlotSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QBoxSet &set);
QDataStream &operator>>(QDataStream &in, QtCharts::QBoxSet &set);

QDataStream &operator<<(QDataStream &out, const QtCharts::QPieSeries &series);
QDataStream &operator>>(QDataStream &in, QtCharts::QPieSeries &series);

QDataStream &operator<<(QDataStream &out, const QtCharts::QPieSlice &slice);
// The slice needs no series while it is read; it is added to its pie afterwards.
QDataStream &operator>>(QDataStream &in, QtCharts::QPieSlice &slice);

#endif // SERIESRECORDS_H
