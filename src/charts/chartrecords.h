#ifndef CHARTRECORDS_H
#define CHARTRECORDS_H

#include <QByteArray>
#include <QDataStream>
#include <QString>

class QIODevice;

namespace QtCharts {
class QAbstractAxis;
class QBarCategoryAxis;
class QCategoryAxis;
class QChart;
class QDateTimeAxis;
class QLegend;
class QLogValueAxis;
class QValueAxis;
}

// The records of a chart, its legend and its axes in a plot file. Each writer writes one whole
// record. Each reader reads one record into an object the caller owns and applies every value
// as it comes; a record without its begin marker is not read. A reader that meets damage (a
// count beyond the bytes left, a promised record missing, a tag or index outside its table)
// sets the stream status and stops, so a damaged stream never passes for a whole one.
QDataStream &operator<<(QDataStream &out, const QtCharts::QChart &chart);
QDataStream &operator>>(QDataStream &in, QtCharts::QChart &chart);

QDataStream &operator<<(QDataStream &out, const QtCharts::QLegend &legend);
QDataStream &operator>>(QDataStream &in, QtCharts::QLegend &legend);

QDataStream &operator<<(QDataStream &out, const QtCharts::QAbstractAxis &axis);
QDataStream &operator>>(QDataStream &in, QtCharts::QAbstractAxis &axis);

QDataStream &operator<<(QDataStream &out, const QtCharts::QValueAxis &axis);
QDataStream &operator>>(QDataStream &in, QtCharts::QValueAxis &axis);

QDataStream &operator<<(QDataStream &out, const QtCharts::QBarCategoryAxis &axis);
QDataStream &operator>>(QDataStream &in, QtCharts::QBarCategoryAxis &axis);

QDataStream &operator<<(QDataStream &out, const QtCharts::QCategoryAxis &axis);
QDataStream &operator>>(QDataStream &in, QtCharts::QCategoryAxis &axis);

QDataStream &operator<<(QDataStream &out, const QtCharts::QDateTimeAxis &axis);
QDataStream &operator>>(QDataStream &in, QtCharts::QDateTimeAxis &axis);

QDataStream &operator<<(QDataStream &out, const QtCharts::QLogValueAxis &axis);
QDataStream &operator>>(QDataStream &in, QtCharts::QLogValueAxis &axis);

// A plot file: the string "_Plot_begin#", the chart record and the string "_Plot_end#".
namespace PlotFile {

QByteArray bytes(const QtCharts::QChart &chart);

// Reads the first string as it comes, then the chart record into the chart; the end string is
// not read. Returns whether a whole chart record was there. A value beyond the bounds of the
// plot records refuses the file; the refusal then names the object, the key and the value
// ("axis 1 tick count 2147483647 is out of range"), and is empty for other damage.
bool read(QIODevice &device, QtCharts::QChart &chart, QString *refusal = nullptr);

// Whether read refuses a chart past the layout budget; on unless a process that draws under
// limits of its own (the export's) turns it off.
void setLayoutBudgetChecked(bool checked);
// Whether read refuses more bar sets, bars, box sets, slices, categories or labelled points than
// a plot file may hold; on unless a process that draws the program's own charts under limits of
// its own (the export's) turns it off.
void setCountBoundsChecked(bool checked);

} // namespace PlotFile

#endif // CHARTRECORDS_H
