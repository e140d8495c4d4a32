/*
 * Saves QtCharts series, with the sets, slices and boundary lines they own, to a QDataStream as
 * named records of keyed values, and restores them. Each writer frames its values under the class
 * name; the matching reader gives readRecord the same name and a table pairing each key with the
 * function that applies it. A series class below QAbstractSeries nests its base's record under its
 * first key, so one call works its way through the class hierarchy. Owned children are stored as a
 * count followed by their records. Limits that depend on several values at once are checked after
 * the whole record has been read.
 */
#include "seriesrecords.h"

#include "plotrecordvalues.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QStackedBarSeries>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>

#include <memory>

using namespace QtCharts;
using namespace PlotRecordValues;

namespace {

// The accepted values come from Qt's meta-object, not from a list kept by hand. These objects are
// passed to setDefined as template arguments, which requires static storage duration, so they
// cannot become ordinary locals of the readers.
const QtValues barLabelsPositions = metaEnum(&QAbstractBarSeries::staticMetaObject, "LabelsPosition");
// Qt 5.15 draws two; it crashes on any other.
const QtValues markerShapes = metaEnum(&QScatterSeries::staticMetaObject, "MarkerShape");
// Used for the label position of a single slice; the enum belongs to QPieSlice, not to QPieSeries.
const QtValues sliceLabelPositions = metaEnum(&QPieSlice::staticMetaObject, "LabelPosition");

// The children of a series: a count, then each child's record, appended as it was read. A child
// whose record is missing or damaged is dropped and ends the list.
template <typename Child, typename Append>
void readChildren(QDataStream &in, const QString &childRecord, const QString &childName,
    const QString &defaultLabel, int largestCount, Append append)
{
    // An unreadable count, or one that countFits turns down against largestCount, ends the call
    // before any child is created. A count of 0 just leaves the loop unentered.
    qint32 count = 0;
    if (!readCount(in, recordBytes(childRecord), count) || !countFits(in, count, largestCount))
        return;
    // Taken once before the loop, because each pass opens a scope of its own on top of this one.
    // With a parent named P, the bar sets are called "P bar set 1", "P bar set 2" and so on: i
    // starts at 0, the names at 1.
    const QString parent = ObjectScope::current();
    for (qint32 i = 0; i < count; ++i) {
        const ObjectScope scope(
            parent + QLatin1Char(' ') + childName + QLatin1Char(' ') + QString::number(i + 1));
        // The child belongs to this pointer while it is being read, so the early return below also
        // deletes it.
        std::unique_ptr<Child> child;
        // This has to be a compile-time choice: QPieSlice has no constructor that takes a label
        // alone, so the other branch would not compile for it.
        if constexpr (std::is_same<Child, QPieSlice>::value)
            child = std::make_unique<Child>();
        else
            child = std::make_unique<Child>(defaultLabel);
        // The child is read completely before it is appended, so the series receives it with its
        // values already in place.
        if (!readPromisedRecord(in, *child))
            return;
        // Ownership passes to the series only if append reports success. A child that the series
        // refuses stays with the unique_ptr and is deleted at the end of the pass, and the loop
        // goes on to the next record.
        if (append(child.get()))
            child.release();
    }
}

// The cast makes the call use the reader of QAbstractSeries. With the concrete type it would ask
// for the record of the series itself, which is the one being read at that moment.
template <typename Series> void readAbstractSeries(QDataStream &in, Series &series)
{
    readPromisedRecord(in, static_cast<QAbstractSeries &>(series));
}

// Serves the concrete bar kinds, whose own records hold nothing besides this base record.
template <typename Series> void readAbstractBarSeries(QDataStream &in, Series &series)
{
    readPromisedRecord(in, static_cast<QAbstractBarSeries &>(series));
}

// Serves the two classes that derive directly from QXYSeries, line and scatter. A spline gets here
// through the line record nested in its own.
template <typename Series> void readXYSeries(QDataStream &in, Series &series)
{
    readPromisedRecord(in, static_cast<QXYSeries &>(series));
}

// Shared by bar sets and box sets, as both take values through append. The order in the stream is
// kept, which matters for a box set: there the position decides whether a value is an extreme, a
// quartile or the median.
template <typename Set> void readSetValues(QDataStream &in, Set &set)
{
    readValues(in, [&set](double value) { set.append(value); });
}

// Counterpart of readSetValues: the number of values goes first, then each one in index order. A
// set of 3, 5 and 8 is written as the count 3 followed by those three doubles.
template <typename Set> void writeSetValues(QDataStream &out, const Set &set)
{
    // The casts to qint32 and double fix the types put on the stream, whatever type Qt uses for
    // qreal.
    const int count = set.count();
    writeKey(out, "values") << qint32(count);
    for (int i = 0; i < count; ++i)
        out << double(set.at(i));
}

// "barSet" is only the label a new set starts with, as QBarSet cannot be constructed without one;
// the label key of the set's record replaces it.
void readBarSets(QDataStream &in, QAbstractBarSeries &series)
{
    readChildren<QBarSet>(in, QStringLiteral("QBarSet"), QStringLiteral("bar set"),
        QStringLiteral("barSet"), Bounds::barSets,
        [&series](QBarSet *set) { return series.append(set); });
}

void readBoxSets(QDataStream &in, QBoxPlotSeries &series)
{
    readChildren<QBoxSet>(in, QStringLiteral("QBoxSet"), QStringLiteral("box set"),
        QStringLiteral("boxSet"), Bounds::boxSets,
        [&series](QBoxSet *set) { return series.append(set); });
}

// A slice already has its value when the series takes it, so the pie works out the shares from
// restored values: slices of 1 and 3 end up as 25% and 75%.
void readSlices(QDataStream &in, QPieSeries &series)
{
    readChildren<QPieSlice>(in, QStringLiteral("QPieSlice"), QStringLiteral("slice"), QString(),
        Bounds::pieSlices, [&series](QPieSlice *slice) { return series.append(slice); });
}

void readSeriesPoints(QDataStream &in, QXYSeries &series)
{
    // Points are gathered in a list first, so that a failed read adds none of them to the series.
    // On success they are appended to whatever points the series already holds; nothing is cleared
    // here.
    QList<QPointF> points;
    if (readPoints(in, points))
        series << points;
}

// Each point's label is laid out on its own; the points key comes before the visibility.
void checkLabelledPoints(QDataStream &in, bool labelsVisible, int points)
{
    // A stream already marked as damaged keeps its first error. Hidden labels put no limit on the
    // number of points, and exactly Bounds::labelledPoints labelled points still pass; one more is
    // refused. The points are in the series by then, so a caller has to look at the stream status
    // and not at the series.
    if (in.status() != QDataStream::Ok || !labelsVisible || points <= Bounds::labelledPoints
        || !countBoundsChecked())
        return;
    const KeyScope scope("points");
    refuse(in, QStringLiteral("with labels"), QString::number(points));
}

// The boundary lines belong to the area, so that they go with it.
template <void (QAreaSeries::*setBoundary)(QLineSeries *)>
void readBoundary(QDataStream &in, QAreaSeries &series)
{
    // The setter given as template argument also tells which boundary is being read, so the name
    // in the scope cannot disagree with the line that gets set.
    const bool lower = setBoundary == &QAreaSeries::setLowerSeries;
    const ObjectScope scope(ObjectScope::current()
        + (lower ? QStringLiteral(" lower series") : QStringLiteral(" upper series")));
    auto *line = new QLineSeries(&series);
    // The area is given the line only after its record has been read in full. On failure the line
    // is deleted at once, which also removes it from the children of the area, and the boundary
    // stays as it was.
    if (readPromisedRecord(in, *line))
        (series.*setBoundary)(line);
    else
        delete line;
}

// The record of a bar series kind: its own markers around the bar series common record.
template <typename Series>
void writeBarSeriesKind(QDataStream &out, const Series &series, const QString &name)
{
    RecordFrame::writeBegin(out, name);
    // The cast selects the writer of the base class. Without it the overload for the concrete kind
    // would be chosen, which calls this function again without end.
    writeKey(out, "abstractBarSeries") << static_cast<const QAbstractBarSeries &>(series);
    RecordFrame::writeEnd(out, name);
}

template <typename Series>
void readBarSeriesKind(QDataStream &in, Series &series, const QString &name)
{
    // Each instantiation has its own static table, built on first use, since the entries are typed
    // by the concrete series class. The name is not part of the table and arrives with every call.
    static const Field<Series> fields[] = {
        { "abstractBarSeries", &readAbstractBarSeries<Series> },
    };
    readRecord(in, name, series, fields);
}

} // namespace

// Innermost record of every series: the other series writers reach it directly or through their
// base record. Anything added here therefore becomes part of all series records.
QDataStream &operator<<(QDataStream &out, const QAbstractSeries &series)
{
    RecordFrame::writeBegin(out, QStringLiteral("QAbstractSeries"));
    writeKey(out, "name") << series.name();
    writeKey(out, "opacity") << double(series.opacity());
    writeKey(out, "useOpenGL") << series.useOpenGL();
    writeKey(out, "visible") << series.isVisible();
    RecordFrame::writeEnd(out, QStringLiteral("QAbstractSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QAbstractSeries &series)
{
    using S = QAbstractSeries;
    // The keys are those of the writer above, in the same order. A key that is added, renamed or
    // moved in one of the two needs the same change in the other; this holds for each writer and
    // reader pair below.
    static const Field<S> fields[] = {
        { "name", &set<QString, &S::setName, S> },
        { "opacity", &set<double, &S::setOpacity, S> },
        { "useOpenGL", &set<bool, &S::setUseOpenGL, S> },
        { "visible", &set<bool, &S::setVisible, S> },
    };
    readRecord(in, QStringLiteral("QAbstractSeries"), series, fields);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QAbstractBarSeries &series)
{
    RecordFrame::writeBegin(out, QStringLiteral("QAbstractBarSeries"));
    writeKey(out, "abstractSeries") << static_cast<const QAbstractSeries &>(series);
    // Sets are written in series order, count first, which is the layout readChildren expects.
    // Reading appends them in that order, so they keep their positions in the series.
    const QList<QBarSet *> sets = series.barSets();
    writeKey(out, "barSets") << qint32(sets.size());
    for (const QBarSet *set : sets)
        out << *set;
    writeKey(out, "barWidth") << double(series.barWidth());
    writeKey(out, "labelsAngle") << double(series.labelsAngle());
    writeKey(out, "labelsFormat") << series.labelsFormat();
    writeKey(out, "labelsPosition") << qint32(series.labelsPosition());
    writeKey(out, "labelsVisible") << series.isLabelsVisible();
    RecordFrame::writeEnd(out, QStringLiteral("QAbstractBarSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QAbstractBarSeries &series)
{
    using S = QAbstractBarSeries;
    static const Field<S> fields[] = {
        { "abstractSeries", &readAbstractSeries<S> },
        { "barSets", &readBarSets },
        { "barWidth", &set<double, &S::setBarWidth, S> },
        { "labelsAngle", &set<double, &S::setLabelsAngle, S> },
        { "labelsFormat", &set<QString, &S::setLabelsFormat, S> },
        { "labelsPosition", &setDefined<&S::setLabelsPosition, barLabelsPositions, S> },
        { "labelsVisible", &set<bool, &S::setLabelsVisible, S> },
    };
    readRecord(in, QStringLiteral("QAbstractBarSeries"), series, fields);
    // The number of bars is the sum over all sets, so it is known only once the record has been
    // read: three sets of 4 values make 12 bars. The sum is 64 bits wide, so that many large sets
    // cannot overflow it.
    qint64 bars = 0;
    for (const QBarSet *barSet : series.barSets())
        bars += barSet->count();
    // The check is skipped on a stream that has already failed, so that the earlier error stands.
    // Exactly Bounds::bars bars are accepted. The scope attributes the refusal to the barSets key,
    // although reading has moved past it.
    if (in.status() == QDataStream::Ok && bars > Bounds::bars && countBoundsChecked()) {
        const KeyScope scope("barSets");
        refuse(in, QStringLiteral("values"), QString::number(bars));
    }
    return in;
}

QDataStream &operator<<(QDataStream &out, const QBarSet &set)
{
    RecordFrame::writeBegin(out, QStringLiteral("QBarSet"));
    writeKey(out, "brush") << set.brush();
    writeKey(out, "label") << set.label();
    // QBarSet does not declare this getter const, hence the cast; the call only reads the colour.
    writeKey(out, "labelColor") << const_cast<QBarSet &>(set).labelColor();
    writeKey(out, "labelFont") << set.labelFont();
    writeKey(out, "pen") << set.pen();
    writeSetValues(out, set);
    RecordFrame::writeEnd(out, QStringLiteral("QBarSet"));
    return out;
}

// The parameter is called barSet because the table uses the helper template set, which a parameter
// of that name would hide.
QDataStream &operator>>(QDataStream &in, QBarSet &barSet)
{
    using B = QBarSet;
    static const Field<B> fields[] = {
        { "brush", &set<QBrush, &B::setBrush, B> },
        { "label", &set<QString, &B::setLabel, B> },
        { "labelColor", &set<QColor, &B::setLabelColor, B> },
        { "labelFont", &set<QFont, &B::setLabelFont, B> },
        { "pen", &set<QPen, &B::setPen, B> },
        { "values", &readSetValues<B> },
    };
    readRecord(in, QStringLiteral("QBarSet"), barSet, fields);
    return in;
}

// The six concrete bar kinds, from here to the horizontal percent series, store the same content
// and differ only in the record name. That name is what distinguishes a stacked record from a
// percent one, so it must be identical in the writer and the reader of a kind.
QDataStream &operator<<(QDataStream &out, const QBarSeries &series)
{
    writeBarSeriesKind(out, series, QStringLiteral("QBarSeries"));
    return out;
}

// The caller has already created a series of the right class. This reader fills it and does not
// choose the kind.
QDataStream &operator>>(QDataStream &in, QBarSeries &series)
{
    readBarSeriesKind(in, series, QStringLiteral("QBarSeries"));
    return in;
}

QDataStream &operator<<(QDataStream &out, const QStackedBarSeries &series)
{
    writeBarSeriesKind(out, series, QStringLiteral("QStackedBarSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QStackedBarSeries &series)
{
    readBarSeriesKind(in, series, QStringLiteral("QStackedBarSeries"));
    return in;
}

QDataStream &operator<<(QDataStream &out, const QPercentBarSeries &series)
{
    writeBarSeriesKind(out, series, QStringLiteral("QPercentBarSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QPercentBarSeries &series)
{
    readBarSeriesKind(in, series, QStringLiteral("QPercentBarSeries"));
    return in;
}

QDataStream &operator<<(QDataStream &out, const QHorizontalBarSeries &series)
{
    writeBarSeriesKind(out, series, QStringLiteral("QHorizontalBarSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QHorizontalBarSeries &series)
{
    readBarSeriesKind(in, series, QStringLiteral("QHorizontalBarSeries"));
    return in;
}

QDataStream &operator<<(QDataStream &out, const QHorizontalStackedBarSeries &series)
{
    writeBarSeriesKind(out, series, QStringLiteral("QHorizontalStackedBarSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QHorizontalStackedBarSeries &series)
{
    readBarSeriesKind(in, series, QStringLiteral("QHorizontalStackedBarSeries"));
    return in;
}

QDataStream &operator<<(QDataStream &out, const QHorizontalPercentBarSeries &series)
{
    writeBarSeriesKind(out, series, QStringLiteral("QHorizontalPercentBarSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QHorizontalPercentBarSeries &series)
{
    readBarSeriesKind(in, series, QStringLiteral("QHorizontalPercentBarSeries"));
    return in;
}

QDataStream &operator<<(QDataStream &out, const QXYSeries &series)
{
    RecordFrame::writeBegin(out, QStringLiteral("QXYSeries"));
    writeKey(out, "abstractSeries") << static_cast<const QAbstractSeries &>(series);
    writeKey(out, "brush") << series.brush();
    writeKey(out, "pen") << series.pen();
    // The key is written on its own, as the points go out through writePoints, the counterpart of
    // the readPoints call in readSeriesPoints.
    writeKey(out, "points");
    writePoints(out, series.pointsVector());
    writeKey(out, "pointLabelsClipping") << series.pointLabelsClipping();
    writeKey(out, "pointLabelsFont") << series.pointLabelsFont();
    writeKey(out, "pointLabelsFormat") << series.pointLabelsFormat();
    writeKey(out, "pointLabelsVisible") << series.pointLabelsVisible();
    writeKey(out, "pointsVisible") << series.pointsVisible();
    RecordFrame::writeEnd(out, QStringLiteral("QXYSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QXYSeries &series)
{
    using X = QXYSeries;
    // Brush and pen through the virtual setters: a scatter series applies its marker versions.
    static const Field<X> fields[] = {
        { "abstractSeries", &readAbstractSeries<X> },
        { "brush", &set<QBrush, &X::setBrush, X> },
        { "pen", &set<QPen, &X::setPen, X> },
        { "points", &readSeriesPoints },
        { "pointLabelsClipping", &set<bool, &X::setPointLabelsClipping, X> },
        { "pointLabelsFont", &set<QFont, &X::setPointLabelsFont, X> },
        { "pointLabelsFormat", &set<QString, &X::setPointLabelsFormat, X> },
        { "pointLabelsVisible", &set<bool, &X::setPointLabelsVisible, X> },
        { "pointsVisible", &set<bool, &X::setPointsVisible, X> },
    };
    readRecord(in, QStringLiteral("QXYSeries"), series, fields);
    // The visibility and the count are taken from the series after the record has been applied, so
    // the check judges what the chart would really draw.
    checkLabelledPoints(in, series.pointLabelsVisible(), series.count());
    return in;
}

// A line adds no values of its own; its record only wraps the one of QXYSeries.
QDataStream &operator<<(QDataStream &out, const QLineSeries &series)
{
    RecordFrame::writeBegin(out, QStringLiteral("QLineSeries"));
    writeKey(out, "xySeries") << static_cast<const QXYSeries &>(series);
    RecordFrame::writeEnd(out, QStringLiteral("QLineSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QLineSeries &series)
{
    static const Field<QLineSeries> fields[] = {
        { "xySeries", &readXYSeries<QLineSeries> },
    };
    readRecord(in, QStringLiteral("QLineSeries"), series, fields);
    return in;
}

// A spline nests four records: QSplineSeries holds QLineSeries, which holds QXYSeries, which holds
// QAbstractSeries. The curve's control points are not stored, since Qt computes them from the
// points.
QDataStream &operator<<(QDataStream &out, const QSplineSeries &series)
{
    RecordFrame::writeBegin(out, QStringLiteral("QSplineSeries"));
    writeKey(out, "lineSeries") << static_cast<const QLineSeries &>(series);
    RecordFrame::writeEnd(out, QStringLiteral("QSplineSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QSplineSeries &series)
{
    static const Field<QSplineSeries> fields[] = {
        { "lineSeries",
            [](QDataStream &stream, QSplineSeries &spline) {
                // The nested record here is that of QLineSeries, which none of the shared base
                // readers handles. The lambda captures nothing, so it can stand in the table like
                // a plain function.
                readPromisedRecord(stream, static_cast<QLineSeries &>(spline));
            } },
    };
    readRecord(in, QStringLiteral("QSplineSeries"), series, fields);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QScatterSeries &series)
{
    RecordFrame::writeBegin(out, QStringLiteral("QScatterSeries"));
    writeKey(out, "xySeries") << static_cast<const QXYSeries &>(series);
    // The marker keys follow the common record, so brush, pen and points have been applied before
    // shape and size are read.
    writeKey(out, "markerShape") << qint32(series.markerShape());
    writeKey(out, "markerSize") << double(series.markerSize());
    RecordFrame::writeEnd(out, QStringLiteral("QScatterSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QScatterSeries &series)
{
    using S = QScatterSeries;
    static const Field<S> fields[] = {
        { "xySeries", &readXYSeries<S> },
        { "markerShape", &setDefined<&S::setMarkerShape, markerShapes, S> },
        { "markerSize", &setSize<&S::setMarkerSize, S> },
    };
    readRecord(in, QStringLiteral("QScatterSeries"), series, fields);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QAreaSeries &series)
{
    RecordFrame::writeBegin(out, QStringLiteral("QAreaSeries"));
    writeKey(out, "abstractSeries") << static_cast<const QAbstractSeries &>(series);
    writeKey(out, "brush") << series.brush();
    // A boundary that is not set has no record to write, so its key is left out altogether. An
    // area with only an upper line has no lowerSeries key.
    if (const QLineSeries *lower = series.lowerSeries())
        writeKey(out, "lowerSeries") << *lower;
    writeKey(out, "pen") << series.pen();
    writeKey(out, "pointLabelsClipping") << series.pointLabelsClipping();
    writeKey(out, "pointLabelsFont") << series.pointLabelsFont();
    writeKey(out, "pointLabelsFormat") << series.pointLabelsFormat();
    writeKey(out, "pointLabelsVisible") << series.pointLabelsVisible();
    writeKey(out, "pointsVisible") << series.pointsVisible();
    if (const QLineSeries *upper = series.upperSeries())
        writeKey(out, "upperSeries") << *upper;
    RecordFrame::writeEnd(out, QStringLiteral("QAreaSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QAreaSeries &series)
{
    using A = QAreaSeries;
    static const Field<A> fields[] = {
        { "abstractSeries", &readAbstractSeries<A> },
        { "brush", &set<QBrush, &A::setBrush, A> },
        { "lowerSeries", &readBoundary<&A::setLowerSeries> },
        { "pen", &set<QPen, &A::setPen, A> },
        { "pointLabelsClipping", &set<bool, &A::setPointLabelsClipping, A> },
        { "pointLabelsFont", &set<QFont, &A::setPointLabelsFont, A> },
        { "pointLabelsFormat", &set<QString, &A::setPointLabelsFormat, A> },
        { "pointLabelsVisible", &set<bool, &A::setPointLabelsVisible, A> },
        { "pointsVisible", &set<bool, &A::setPointsVisible, A> },
        { "upperSeries", &readBoundary<&A::setUpperSeries> },
    };
    readRecord(in, QStringLiteral("QAreaSeries"), series, fields);
    // The area labels the points of both its lines.
    const int points = (series.upperSeries() ? series.upperSeries()->count() : 0)
        + (series.lowerSeries() ? series.lowerSeries()->count() : 0);
    // A missing boundary counts as no points. With 30 points above and 20 below, 50 labels are
    // checked; with no lower line, 30. Each line has already been checked against its own label
    // setting while its record was read, and here the area's setting applies to the sum.
    checkLabelledPoints(in, series.pointLabelsVisible(), points);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QBoxPlotSeries &series)
{
    // Getters that QtCharts does not declare const; they change nothing.
    auto &mutableSeries = const_cast<QBoxPlotSeries &>(series);
    RecordFrame::writeBegin(out, QStringLiteral("QBoxPlotSeries"));
    writeKey(out, "abstractSeries") << static_cast<const QAbstractSeries &>(series);
    const QList<QBoxSet *> sets = series.boxSets();
    // Same layout as the bar sets: the count under the key, then one framed record per set, in
    // series order.
    writeKey(out, "boxSets") << qint32(sets.size());
    for (const QBoxSet *set : sets)
        out << *set;
    writeKey(out, "boxOutlineVisible") << mutableSeries.boxOutlineVisible();
    writeKey(out, "boxWidth") << double(mutableSeries.boxWidth());
    writeKey(out, "brush") << series.brush();
    writeKey(out, "pen") << series.pen();
    RecordFrame::writeEnd(out, QStringLiteral("QBoxPlotSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QBoxPlotSeries &series)
{
    using B = QBoxPlotSeries;
    // Sets are added before the series-wide brush and pen are applied, in the order in which the
    // writer emits them.
    static const Field<B> fields[] = {
        { "abstractSeries", &readAbstractSeries<B> },
        { "boxSets", &readBoxSets },
        { "boxOutlineVisible", &set<bool, &B::setBoxOutlineVisible, B> },
        { "boxWidth", &set<double, &B::setBoxWidth, B> },
        { "brush", &set<QBrush, &B::setBrush, B> },
        { "pen", &set<QPen, &B::setPen, B> },
    };
    readRecord(in, QStringLiteral("QBoxPlotSeries"), series, fields);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QBoxSet &set)
{
    RecordFrame::writeBegin(out, QStringLiteral("QBoxSet"));
    writeKey(out, "brush") << set.brush();
    writeKey(out, "label") << set.label();
    writeKey(out, "pen") << set.pen();
    // The values come last and share their layout with the bar sets, so readSetValues can serve
    // both classes.
    writeSetValues(out, set);
    RecordFrame::writeEnd(out, QStringLiteral("QBoxSet"));
    return out;
}

// Named boxSet for the same reason as barSet in the bar set reader: the table needs the helper set
// to stay visible.
QDataStream &operator>>(QDataStream &in, QBoxSet &boxSet)
{
    using B = QBoxSet;
    static const Field<B> fields[] = {
        { "brush", &set<QBrush, &B::setBrush, B> },
        { "label", &set<QString, &B::setLabel, B> },
        { "pen", &set<QPen, &B::setPen, B> },
        { "values", &readSetValues<B> },
    };
    readRecord(in, QStringLiteral("QBoxSet"), boxSet, fields);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QPieSeries &series)
{
    RecordFrame::writeBegin(out, QStringLiteral("QPieSeries"));
    writeKey(out, "abstractSeries") << static_cast<const QAbstractSeries &>(series);
    writeKey(out, "holeSize") << double(series.holeSize());
    writeKey(out, "horizontalPosition") << double(series.horizontalPosition());
    writeKey(out, "pieEndAngle") << double(series.pieEndAngle());
    writeKey(out, "pieSize") << double(series.pieSize());
    writeKey(out, "pieStartAngle") << double(series.pieStartAngle());
    // One list supplies both the count and the records, so the two agree.
    const QList<QPieSlice *> slices = series.slices();
    writeKey(out, "slices") << qint32(slices.size());
    for (const QPieSlice *slice : slices)
        out << *slice;
    writeKey(out, "verticalPosition") << double(series.verticalPosition());
    RecordFrame::writeEnd(out, QStringLiteral("QPieSeries"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QPieSeries &series)
{
    using P = QPieSeries;
    // Angles, sizes and positions are applied as plain doubles, each through its own setter. The
    // slices bring their own fonts, brushes and labels, so the table holds only what belongs to
    // the pie as a whole.
    static const Field<P> fields[] = {
        { "abstractSeries", &readAbstractSeries<P> },
        { "holeSize", &set<double, &P::setHoleSize, P> },
        { "horizontalPosition", &set<double, &P::setHorizontalPosition, P> },
        { "pieEndAngle", &set<double, &P::setPieEndAngle, P> },
        { "pieSize", &set<double, &P::setPieSize, P> },
        { "pieStartAngle", &set<double, &P::setPieStartAngle, P> },
        { "slices", &readSlices },
        { "verticalPosition", &set<double, &P::setVerticalPosition, P> },
    };
    readRecord(in, QStringLiteral("QPieSeries"), series, fields);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QPieSlice &slice)
{
    // Getters that QtCharts does not declare const; they change nothing.
    auto &mutableSlice = const_cast<QPieSlice &>(slice);
    RecordFrame::writeBegin(out, QStringLiteral("QPieSlice"));
    // The border width is the width of the slice's pen as an integer. The pen key further down
    // carries it as well, and there without rounding: a width of 1.5 survives only in the pen.
    writeKey(out, "borderWidth") << qint32(mutableSlice.borderWidth());
    writeKey(out, "brush") << slice.brush();
    writeKey(out, "explodeDistanceFactor") << double(slice.explodeDistanceFactor());
    writeKey(out, "exploded") << slice.isExploded();
    writeKey(out, "label") << slice.label();
    writeKey(out, "labelArmLengthFactor") << double(slice.labelArmLengthFactor());
    writeKey(out, "labelBrush") << slice.labelBrush();
    writeKey(out, "labelFont") << slice.labelFont();
    writeKey(out, "labelPosition") << qint32(mutableSlice.labelPosition());
    writeKey(out, "labelVisible") << slice.isLabelVisible();
    writeKey(out, "pen") << slice.pen();
    // Only the value is stored. Percentage, start angle and angle span are computed by the pie
    // from the values of all its slices, so they are not part of the record.
    writeKey(out, "value") << double(slice.value());
    RecordFrame::writeEnd(out, QStringLiteral("QPieSlice"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QPieSlice &slice)
{
    using P = QPieSlice;
    // The limits of the border width are template arguments and so fixed at compile time. The
    // label position goes through setDefined with the values of its enum, as it is stored as a
    // bare number.
    static const Field<P> fields[] = {
        { "borderWidth", &setBounded<&P::setBorderWidth, 0, int(Bounds::size), P> },
        { "brush", &set<QBrush, &P::setBrush, P> },
        { "explodeDistanceFactor", &set<double, &P::setExplodeDistanceFactor, P> },
        { "exploded", &set<bool, &P::setExploded, P> },
        { "label", &set<QString, &P::setLabel, P> },
        { "labelArmLengthFactor", &set<double, &P::setLabelArmLengthFactor, P> },
        { "labelBrush", &set<QBrush, &P::setLabelBrush, P> },
        { "labelFont", &set<QFont, &P::setLabelFont, P> },
        { "labelPosition", &setDefined<&P::setLabelPosition, sliceLabelPositions, P> },
        { "labelVisible", &set<bool, &P::setLabelVisible, P> },
        { "pen", &set<QPen, &P::setPen, P> },
        { "value", &set<double, &P::setValue, P> },
    };
    readRecord(in, QStringLiteral("QPieSlice"), slice, fields);
    return in;
}
