/*
 * Writes charts, legends and axes to a QDataStream as records of named keys, and reads them back.
 * A reader goes through a table that pairs a key with the function that reads, checks and applies
 * its value; typed records nest the record of their base class. The axes and series of a chart are
 * gathered in a per-thread PendingChart and enter the chart after the whole record has been read
 * and its layout estimated. PlotFile wraps the chart record in markers, and its read hands back
 * the reason for a refusal.
 */
#include "chartrecords.h"

#include "chartanimation.h"
#include "plotlayoutbudget.h"
#include "plotrecordvalues.h"
#include "recordvalues.h"
#include "seriesrecords.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QCandlestickSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <QBuffer>
#include <QDateTime>
#include <QEasingCurve>
#include <QMargins>
#include <QPointF>
#include <QScopeGuard>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace QtCharts;
using namespace PlotRecordValues;

namespace {

// Switched by PlotFile::setLayoutBudgetChecked and read by the chart reader, possibly in another
// thread, hence atomic. It guards no other data, so relaxed access is enough.
std::atomic<bool> layoutBudgetChecked { true };

// The values that Qt's meta-objects list for these types. The field tables pass them to setDefined
// as template arguments, so they must stay objects with static storage.
const QtValues animationOptions = metaFlags(&QChart::staticMetaObject, "AnimationOption");
const QtValues alignments = metaFlags(qtNamespace(), "Alignment");
const QtValues axisLabelsPositions
    = metaEnum(&QCategoryAxis::staticMetaObject, "AxisLabelsPosition");

// Entry: tag, alignment, then the typed record.
constexpr qint64 minimumAxisEntryBytes = 16;
// Entry: tag, the typed record, the count of attached axes.
constexpr qint64 minimumSeriesEntryBytes = 16;

// The casts matter because the stream operator is chosen by static type: given a plain
// QAbstractAxis, the common part alone would be written. The caller has already written the type
// as a tag, by which readTypedAxis finds the matching reader.
void writeTypedAxis(QDataStream &out, const QAbstractAxis &axis)
{
    switch (axis.type()) {
    case QAbstractAxis::AxisTypeValue:
        out << static_cast<const QValueAxis &>(axis);
        break;
    case QAbstractAxis::AxisTypeBarCategory:
        out << static_cast<const QBarCategoryAxis &>(axis);
        break;
    case QAbstractAxis::AxisTypeCategory:
        out << static_cast<const QCategoryAxis &>(axis);
        break;
    case QAbstractAxis::AxisTypeDateTime:
        out << static_cast<const QDateTimeAxis &>(axis);
        break;
    case QAbstractAxis::AxisTypeLogValue:
        out << static_cast<const QLogValueAxis &>(axis);
        break;
    default:
        break;
    }
}

// Creates the axis that the tag names and fills it from its record; null means that the read
// failed. The unique_ptr owns the axis before reading starts, so a half-read one is freed, while
// the typed pointer keeps the static type by which the reader is chosen.
std::unique_ptr<QAbstractAxis> readTypedAxis(QDataStream &in, qint32 tag)
{
    std::unique_ptr<QAbstractAxis> axis;
    bool read = false;
    switch (tag) {
    case QAbstractAxis::AxisTypeValue: {
        auto *typed = new QValueAxis;
        axis.reset(typed);
        read = readPromisedRecord(in, *typed);
        break;
    }
    case QAbstractAxis::AxisTypeBarCategory: {
        auto *typed = new QBarCategoryAxis;
        axis.reset(typed);
        read = readPromisedRecord(in, *typed);
        break;
    }
    case QAbstractAxis::AxisTypeCategory: {
        auto *typed = new QCategoryAxis;
        axis.reset(typed);
        read = readPromisedRecord(in, *typed);
        break;
    }
    case QAbstractAxis::AxisTypeDateTime: {
        auto *typed = new QDateTimeAxis;
        axis.reset(typed);
        read = readPromisedRecord(in, *typed);
        break;
    }
    case QAbstractAxis::AxisTypeLogValue: {
        auto *typed = new QLogValueAxis;
        axis.reset(typed);
        read = readPromisedRecord(in, *typed);
        break;
    }
    default: {
        // The record after an unknown tag has no known end to skip to.
        const KeyScope scope("type");
        refuse(in, QString(), QString::number(tag));
        break;
    }
    }
    if (!read)
        axis.reset();
    return axis;
}

// Counterpart of readTypedSeries: a type added here needs the same tag there, or the reader
// refuses the record as an unknown type.
void writeTypedSeries(QDataStream &out, const QAbstractSeries &series)
{
    switch (series.type()) {
    case QAbstractSeries::SeriesTypeLine:
        out << static_cast<const QLineSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypeArea:
        out << static_cast<const QAreaSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypeBar:
        out << static_cast<const QBarSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypeStackedBar:
        out << static_cast<const QStackedBarSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypePercentBar:
        out << static_cast<const QPercentBarSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypePie:
        out << static_cast<const QPieSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypeScatter:
        out << static_cast<const QScatterSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypeSpline:
        out << static_cast<const QSplineSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypeHorizontalBar:
        out << static_cast<const QHorizontalBarSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
        out << static_cast<const QHorizontalStackedBarSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypeHorizontalPercentBar:
        out << static_cast<const QHorizontalPercentBarSeries &>(series);
        break;
    case QAbstractSeries::SeriesTypeBoxPlot:
        out << static_cast<const QBoxPlotSeries &>(series);
        break;
    default:
        // A candlestick series keeps only what every series has.
        out << series;
        break;
    }
}

// On failure the half-read series is freed here, so the caller gets a fully read series or null.
template <typename Series> std::unique_ptr<QAbstractSeries> readSeriesOf(QDataStream &in)
{
    auto series = std::make_unique<Series>();
    if (!readPromisedRecord(in, *series))
        return nullptr;
    return series;
}

std::unique_ptr<QAbstractSeries> readTypedSeries(QDataStream &in, qint32 tag)
{
    switch (tag) {
    case QAbstractSeries::SeriesTypeLine:
        return readSeriesOf<QLineSeries>(in);
    case QAbstractSeries::SeriesTypeArea:
        return readSeriesOf<QAreaSeries>(in);
    case QAbstractSeries::SeriesTypeBar:
        return readSeriesOf<QBarSeries>(in);
    case QAbstractSeries::SeriesTypeStackedBar:
        return readSeriesOf<QStackedBarSeries>(in);
    case QAbstractSeries::SeriesTypePercentBar:
        return readSeriesOf<QPercentBarSeries>(in);
    case QAbstractSeries::SeriesTypePie:
        return readSeriesOf<QPieSeries>(in);
    case QAbstractSeries::SeriesTypeScatter:
        return readSeriesOf<QScatterSeries>(in);
    case QAbstractSeries::SeriesTypeSpline:
        return readSeriesOf<QSplineSeries>(in);
    case QAbstractSeries::SeriesTypeHorizontalBar:
        return readSeriesOf<QHorizontalBarSeries>(in);
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
        return readSeriesOf<QHorizontalStackedBarSeries>(in);
    case QAbstractSeries::SeriesTypeHorizontalPercentBar:
        return readSeriesOf<QHorizontalPercentBarSeries>(in);
    case QAbstractSeries::SeriesTypeBoxPlot:
        return readSeriesOf<QBoxPlotSeries>(in);
    // The writer has no case of its own for this type and puts out the common series part, so that
    // part is what is read back, through the base class.
    case QAbstractSeries::SeriesTypeCandlestick: {
        auto series = std::make_unique<QCandlestickSeries>();
        if (!readPromisedRecord(in, static_cast<QAbstractSeries &>(*series)))
            return nullptr;
        return series;
    }
    default: {
        const KeyScope scope("type");
        refuse(in, QString(), QString::number(tag));
        return nullptr;
    }
    }
}

// Compares the whole number, not single bits: a stored 0, or left and top together (1 + 32 = 33),
// is not one side.
bool isOneSide(qint32 alignment)
{
    return alignment == Qt::AlignLeft || alignment == Qt::AlignRight || alignment == Qt::AlignTop
        || alignment == Qt::AlignBottom;
}

// The axes and series of the chart record being read. They enter the chart, which lays them
// out, only once the whole record is read and what it shows fits the layout budget.
struct PendingChart
{
    struct Axis
    {
        std::unique_ptr<QAbstractAxis> axis;
        Qt::Alignment alignment;
    };
    struct Series
    {
        std::unique_ptr<QAbstractSeries> series;
        // Positions in PendingChart::axes, counted from 0. readSeries lets in existing positions
        // without repeats.
        QList<int> axes;
    };
    // Owned here until moveInto releases them, so a read that stops early deletes them along with
    // this object.
    std::vector<Axis> axes;
    std::vector<Series> series;

    // Borrowed pointers in the order of axes, so a position stored in Series::axes fits this list
    // as well.
    QList<QAbstractAxis *> axisList() const
    {
        QList<QAbstractAxis *> list;
        for (const Axis &entry : axes)
            list.append(entry.axis.get());
        return list;
    }
    // Whether a series is attached to each axis.
    QVector<bool> attachedAxes() const
    {
        // With three axes and one series attached to 0 and 2, the answer is true, false, true.
        QVector<bool> attached(int(axes.size()), false);
        for (const Series &entry : series) {
            for (const int index : entry.axes)
                attached[index] = true;
        }
        return attached;
    }
    QList<QAbstractSeries *> seriesList() const
    {
        QList<QAbstractSeries *> list;
        for (const Series &entry : series)
            list.append(entry.series.get());
        return list;
    }
    // Axes in file order, then each series before the axes it is attached to.
    void moveInto(QChart &chart)
    {
        // Taken before the loop below releases the axes, because afterwards the entries hold null.
        const QList<QAbstractAxis *> all = axisList();
        for (Axis &entry : axes)
            chart.addAxis(entry.axis.release(), entry.alignment);
        // The axes are in the chart by now, and a series is added before its attachments are made:
        // Qt refuses to attach an axis to a series outside a chart.
        for (Series &entry : series) {
            QAbstractSeries *added = entry.series.release();
            chart.addSeries(added);
            for (const int index : entry.axes)
                added->attachAxis(all.at(index));
        }
        axes.clear();
        series.clear();
    }
};

// The field functions receive just the stream and the chart, so readAxes and readSeries reach the
// gathered parts through this pointer. The chart reader sets it for the duration of its record;
// being per thread, it lets two threads read charts at once.
thread_local PendingChart *pendingChart = nullptr;

void readAxes(QDataStream &in, QChart &)
{
    qint32 count = 0;
    in >> count;
    // The bound holds for the chart's axes together, whatever keys list them, and a refusal
    // names the chart's count.
    const qint64 total = count < 0 ? count : qint64(pendingChart->axes.size()) + count;
    // The order matters: a negative count is caught by the bounds before the cast to unsigned,
    // which would turn -1 into 4294967295. The total is 64 bits wide, so adding a large count
    // cannot overflow it.
    if (in.status() != QDataStream::Ok
        || !withinBounds(in, double(total), 0, Bounds::axisCount, QStringLiteral("count"))
        || !RecordFrame::fits(in, quint32(count), minimumAxisEntryBytes))
        return;
    for (qint32 i = 0; i < count; ++i) {
        // Counts from 1 and carries on over a repeated key: with two axes gathered, the next one
        // is "axis 3".
        const ObjectScope scope(QStringLiteral("axis %1").arg(pendingChart->axes.size() + 1));
        qint32 tag = 0;
        qint32 alignment = 0;
        in >> tag >> alignment;
        if (in.status() != QDataStream::Ok)
            return;
        // QChart adds an axis only at one side; another would shift every later index.
        if (!isOneSide(alignment)) {
            const KeyScope scope("alignment");
            refuse(in, QString(), QString::number(alignment));
            return;
        }
        std::unique_ptr<QAbstractAxis> axis = readTypedAxis(in, tag);
        if (!axis)
            return;
        pendingChart->axes.push_back({ std::move(axis), Qt::Alignment(alignment) });
    }
}

void readSeries(QDataStream &in, QChart &)
{
    qint32 count = 0;
    if (!readCount(in, minimumSeriesEntryBytes, count))
        return;
    // A series names its axes by position, so the axes have to be gathered first, and the writer
    // puts "axes" ahead of "series". In the other order this would be 0 and any attachment would
    // be refused.
    const int axes = int(pendingChart->axes.size());
    for (qint32 i = 0; i < count; ++i) {
        const ObjectScope scope(QStringLiteral("series %1").arg(pendingChart->series.size() + 1));
        qint32 tag = 0;
        in >> tag;
        if (in.status() != QDataStream::Ok)
            return;
        std::unique_ptr<QAbstractSeries> read = readTypedSeries(in, tag);
        if (!read)
            return;
        PendingChart::Series entry { std::move(read), {} };
        qint32 attached = 0;
        // An index is a qint32, so an entry of this list takes 4 bytes.
        if (!readCount(in, 4, attached))
            return;
        // Qt attaches an axis once and warns on every further try, a line each; a series has
        // one attachment per axis at most.
        if (attached > axes) {
            const KeyScope noKey(nullptr);
            refuseBecause(in,
                QStringLiteral("is attached to %1 axes, more than the chart's %2")
                    .arg(attached)
                    .arg(axes));
            return;
        }
        for (qint32 j = 0; j < attached; ++j) {
            qint32 index = 0;
            in >> index;
            if (in.status() != QDataStream::Ok)
                return;
            // attachedAxes and moveInto use these numbers as indexes without a test of their own.
            // With two axes, 0 and 1 pass, while 2 marks the stream as corrupt.
            if (index < 0 || index >= axes) {
                in.setStatus(QDataStream::ReadCorruptData);
                return;
            }
            if (entry.axes.contains(index)) {
                const KeyScope noKey(nullptr);
                refuseBecause(in, QStringLiteral("is attached to axis %1 twice").arg(index + 1));
                return;
            }
            entry.axes.append(index);
        }
        pendingChart->series.push_back(std::move(entry));
    }
}

// Qt's stream form of the curve with the address of its easing function written as 0: the address
// differs from run to run (one chart would save to different bytes) and tells a reader of the file
// where the program sits in memory. The reader never uses it.
void writeEasingCurve(QDataStream &out, const QEasingCurve &curve)
{
    QByteArray bytes;
    {
        // The scratch stream takes over the version and byte order, since both shape the bytes of
        // the curve; with other settings the reader of the real stream would misread them.
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(out.version());
        stream.setByteOrder(out.byteOrder());
        stream << curve;
    }
    // The type byte, then the address as a quint64.
    if (bytes.size() >= 9)
        bytes.replace(1, 8, QByteArray(8, '\0'));
    // Written raw, without the length that << puts before a QByteArray, so the layout is that of a
    // curve streamed directly.
    out.writeRawData(bytes.constData(), bytes.size());
}

// The stream form of QEasingCurve carries the address of its easing function, which Qt's reader
// takes as it stands and the animation would call: an address from a file (or from another
// run) is never used. The curve is rebuilt from its type and parameters instead.
QEasingCurve rebuiltEasingCurve(const QEasingCurve &read)
{
    // A custom curve consists of its function, so a linear one takes its place. A TCB spline
    // becomes a Bezier spline, because toCubicSpline gives its points in Bezier form.
    QEasingCurve::Type type = read.type();
    if (type == QEasingCurve::Custom)
        type = QEasingCurve::Linear;
    if (type == QEasingCurve::TCBSpline)
        type = QEasingCurve::BezierSpline;
    QEasingCurve curve(type);
    if (type == QEasingCurve::BezierSpline) {
        // The points come in threes: two control points and the end of the segment. The loop
        // condition leaves out an incomplete rest: 7 points give segments starting at 0 and 3, and
        // the last point is dropped.
        const QVector<QPointF> points = read.toCubicSpline();
        for (int i = 0; i + 2 < points.size(); i += 3)
            curve.addCubicBezierSegment(points.at(i), points.at(i + 1), points.at(i + 2));
    }
    // Set only when not the default: setting one gives the curve a parameter block of its own.
    const QEasingCurve defaults;
    if (read.amplitude() != defaults.amplitude())
        curve.setAmplitude(read.amplitude());
    if (read.period() != defaults.period())
        curve.setPeriod(read.period());
    if (read.overshoot() != defaults.overshoot())
        curve.setOvershoot(read.overshoot());
    return curve;
}

void readEasingCurve(QDataStream &in, QChart &chart)
{
    // The stored form is checked before Qt's reader takes it in; when the check fails, the chart
    // keeps the curve it had.
    if (!checkStoredEasingCurve(in))
        return;
    QEasingCurve read;
    in >> read;
    if (in.status() == QDataStream::Ok)
        chart.setAnimationEasingCurve(rebuiltEasingCurve(read));
}

void readLegend(QDataStream &in, QChart &chart)
{
    const ObjectScope scope(QStringLiteral("legend"));
    // A chart has its legend from the start, so the record is read into the existing one.
    readPromisedRecord(in, *chart.legend());
}

void readCategoryPairs(QDataStream &in, QCategoryAxis &axis)
{
    // The 12 below is 4 bytes for the length of the label and 8 for the end value, the size of a
    // pair whose label is empty.
    qint32 count = 0;
    // Each pair: a label of at least its length, and a double.
    if (!readCount(in, 12, count) || !countFits(in, count, Bounds::categoryPairs))
        return;
    for (qint32 i = 0; i < count; ++i) {
        QString label;
        double endValue = 0.0;
        in >> label >> endValue;
        if (in.status() != QDataStream::Ok || !textFits(in, label, QStringLiteral("label length")))
            return;
        // Qt adds the pair if its label is new and its end value lies above the previous one, so
        // the pairs have to come in ascending order, as with ends 1, 2, 3.
        axis.append(label, endValue);
    }
}

void readBarCategories(QDataStream &in, QBarCategoryAxis &axis)
{
    // Read into a list first, so the axis gets its categories in one go, after their number and
    // each text have passed.
    QStringList categories;
    if (!RecordValues::read(in, categories)
        || !countFits(in, categories.size(), Bounds::barCategories))
        return;
    for (const QString &category : categories) {
        if (!textFits(in, category))
            return;
    }
    axis.setCategories(categories);
}

void readValueAxisBase(QDataStream &in, QCategoryAxis &axis)
{
    // The nested record goes through the value axis reader, so its checks of range, label format
    // and tick counts hold for a category axis too.
    readPromisedRecord(in, static_cast<QValueAxis &>(axis));
}

template <typename Axis> void readAbstractAxis(QDataStream &in, Axis &axis)
{
    // The cast selects the reader of the common axis record; with the derived type the typed
    // reader that called this function would be chosen again.
    readPromisedRecord(in, static_cast<QAbstractAxis &>(axis));
}

// The ends of an axis range as the record holds them: Qt's setters turn an inverted pair into
// a range of their own without a word, so the check looks at what was read.
template <typename Value> struct ReadRange
{
    // Tell an end that was read from one the record lacks, whose default value must not enter the
    // comparison.
    bool hasMin = false;
    bool hasMax = false;
    Value min {};
    Value max {};
};

template <typename Value> ReadRange<Value> *&currentRange()
{
    // One pointer per thread and per value type, so ranges of numbers and of dates do not mix. It
    // is returned by reference because RangeScope assigns through it.
    thread_local ReadRange<Value> *range = nullptr;
    return range;
}

// The range of the axis record being read; the typed readers of two axes never nest.
template <typename Value> class RangeScope
{
public:
    // Installs its own range and remembers the previous one, which the destructor puts back
    // however the read ends. The installed pointer refers to a member of this object, hence the
    // deleted copy operations.
    RangeScope()
        : d_previous(currentRange<Value>())
    {
        currentRange<Value>() = &d_range;
    }
    ~RangeScope() { currentRange<Value>() = d_previous; }
    RangeScope(const RangeScope &) = delete;
    RangeScope &operator=(const RangeScope &) = delete;

    const ReadRange<Value> &range() const { return d_range; }

private:
    ReadRange<Value> d_range;
    ReadRange<Value> *d_previous;
};

// Notes the end for the range check, then hands it to the axis.
template <bool isMax, typename Axis, typename Value> void applyRangeEnd(Axis &axis, const Value &value)
{
    // Null outside a RangeScope, where the end just goes to the axis. The value must have the type
    // that the scope was made for, since another type looks at another pointer.
    if (ReadRange<Value> *range = currentRange<Value>()) {
        (isMax ? range->hasMax : range->hasMin) = true;
        (isMax ? range->max : range->min) = value;
    }
    if (isMax)
        axis.setMax(value);
    else
        axis.setMin(value);
}

// "min" or "max" of a value or log axis: a finite number; Qt keeps its own range for any other
// and says so on the console only.
template <typename Axis, bool isMax> void readRangeEnd(QDataStream &in, Axis &axis)
{
    double read = 0.0;
    in >> read;
    // The limits are the largest finite doubles, so an infinity falls outside them.
    if (in.status() != QDataStream::Ok
        || !withinBounds(in, read, -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::max()))
        return;
    applyRangeEnd<isMax>(axis, read);
}

template <bool isMax> void readDateTimeEnd(QDataStream &in, QDateTimeAxis &axis)
{
    // Checked twice: first the stored bytes, then the value, because bytes that Qt reads without
    // an error can still give an invalid date.
    if (!checkStoredDateTime(in))
        return;
    QDateTime read;
    in >> read;
    if (in.status() != QDataStream::Ok)
        return;
    if (!read.isValid()) {
        refuseBecause(in, QStringLiteral("is not a valid date and time"));
        return;
    }
    applyRangeEnd<isMax>(axis, read);
}

// No chart the program makes holds a range whose min exceeds its max: Qt's setters refuse one.
template <typename Value>
void refuseInvertedRange(
    QDataStream &in, const ReadRange<Value> &range, const std::function<QString(const Value &)> &text)
{
    // With max 1 followed by min 5, a value axis ends up at 5 to 5 and no longer shows the
    // inversion; the noted ends still do. Equal ends pass.
    if (in.status() == QDataStream::Ok && range.hasMin && range.hasMax && range.min > range.max) {
        // Of the axis, not of the chart's key that lists it.
        const KeyScope noKey(nullptr);
        refuseBecause(in,
            QStringLiteral("range from %1 to %2 is inverted").arg(text(range.min), text(range.max)));
    }
}

// The axis hands its label format to printf with each label's value.
template <typename Axis> void readLabelFormat(QDataStream &in, Axis &axis)
{
    QString format;
    in >> format;
    if (in.status() != QDataStream::Ok || !textFits(in, format))
        return;
    if (!PlotValueBounds::isNumberFormat(format)) {
        refuseBecause(in, PlotValueBounds::notANumberFormat(format));
        return;
    }
    axis.setLabelFormat(format);
}

} // namespace

QDataStream &operator<<(QDataStream &out, const QChart &chart)
{
    RecordFrame::writeBegin(out, QStringLiteral("QChart"));
    // Numbers are cast to qint32 or double throughout because the type given to << decides how
    // many bytes go out, and the reader takes back exactly that type.
    writeKey(out, "animationDuration") << qint32(chart.animationDuration());
    writeKey(out, "animationEasingCurve");
    writeEasingCurve(out, chart.animationEasingCurve());
    writeKey(out, "animationOptions") << qint32(ChartAnimation::setting(chart));

    // Fetched once and kept for the series below: the position of an axis in this list is the
    // index by which a series refers to it.
    const QList<QAbstractAxis *> axes = chart.axes();
    writeKey(out, "axes") << qint32(axes.size());
    for (const QAbstractAxis *axis : axes) {
        // Tag and alignment go ahead of the record, since the reader needs the tag to create the
        // axis that the record is read into.
        out << qint32(axis->type()) << qint32(axis->alignment());
        writeTypedAxis(out, *axis);
    }

    writeKey(out, "backgroundBrush") << chart.backgroundBrush();
    writeKey(out, "backgroundPen") << chart.backgroundPen();
    writeKey(out, "backgroundRoundness") << double(chart.backgroundRoundness());
    writeKey(out, "backgroundVisible") << chart.isBackgroundVisible();
    writeKey(out, "dropShadowEnabled") << chart.isDropShadowEnabled();
    writeKey(out, "legend") << *chart.legend();
    writeKey(out, "margins") << chart.margins();
    writeKey(out, "plotAreaBackgroundBrush") << chart.plotAreaBackgroundBrush();
    writeKey(out, "plotAreaBackgroundPen") << chart.plotAreaBackgroundPen();
    writeKey(out, "plotAreaBackgroundVisible") << chart.isPlotAreaBackgroundVisible();

    const QList<QAbstractSeries *> series = chart.series();
    writeKey(out, "series") << qint32(series.size());
    for (QAbstractSeries *entry : series) {
        out << qint32(entry->type());
        writeTypedSeries(out, *entry);
        // Attached axes that the chart does not list have no index and are left out.
        QList<qint32> indexes;
        for (QAbstractAxis *axis : entry->attachedAxes()) {
            // With the chart's axes x and y, a series attached to y stores index 1. The count
            // written below is that of the collected indexes, so it matches what follows even when
            // an axis was left out.
            const int index = axes.indexOf(axis);
            if (index >= 0)
                indexes.append(qint32(index));
        }
        out << qint32(indexes.size());
        for (const qint32 index : indexes)
            out << index;
    }

    writeKey(out, "title") << chart.title();
    writeKey(out, "titleBrush") << chart.titleBrush();
    writeKey(out, "titleFont") << chart.titleFont();
    RecordFrame::writeEnd(out, QStringLiteral("QChart"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QChart &chart)
{
    using C = QChart;
    // Built once and shared by later reads. A new property needs a row here and a writeKey in the
    // writer under the same name, with the same stored type.
    static const Field<C> fields[] = {
        { "animationDuration", &set<qint32, &C::setAnimationDuration, C> },
        { "animationEasingCurve", &readEasingCurve },
        { "animationOptions", &setDefined<&C::setAnimationOptions, animationOptions, C> },
        { "axes", &readAxes },
        { "backgroundBrush", &set<QBrush, &C::setBackgroundBrush, C> },
        { "backgroundPen", &set<QPen, &C::setBackgroundPen, C> },
        { "backgroundRoundness", &set<double, &C::setBackgroundRoundness, C> },
        { "backgroundVisible", &set<bool, &C::setBackgroundVisible, C> },
        { "dropShadowEnabled", &set<bool, &C::setDropShadowEnabled, C> },
        { "legend", &readLegend },
        { "margins", &set<QMargins, &C::setMargins, C> },
        { "plotAreaBackgroundBrush", &set<QBrush, &C::setPlotAreaBackgroundBrush, C> },
        { "plotAreaBackgroundPen", &set<QPen, &C::setPlotAreaBackgroundPen, C> },
        { "plotAreaBackgroundVisible", &set<bool, &C::setPlotAreaBackgroundVisible, C> },
        { "series", &readSeries },
        { "title", &set<QString, &C::setTitle, C> },
        { "titleBrush", &set<QBrush, &C::setTitleBrush, C> },
        { "titleFont", &set<QFont, &C::setTitleFont, C> },
    };
    // On each return before moveInto this object deletes the gathered axes and series. Plain
    // properties such as the title are set while reading, so a refused record can leave them
    // changed in the chart.
    PendingChart pending;
    // The earlier pointer is kept for the guard to put back on each return. The guard is declared
    // after pending and so runs before pending is destroyed, which keeps the pointer from
    // outliving its object.
    PendingChart *const outer = pendingChart;
    pendingChart = &pending;
    const auto restore = qScopeGuard([outer] { pendingChart = outer; });
    readRecord(in, QStringLiteral("QChart"), chart, fields);
    // Text and font are separate keys, so they can be judged together just after the record has
    // been read.
    textFitsFont(in, "title", chart.title(), chart.titleFont());
    if (in.status() != QDataStream::Ok)
        return in;
    // Works from the chart's settings and the gathered lists, since the chart itself does not hold
    // the axes and series yet.
    const PlotLayoutBudget::Estimate estimate
        = PlotLayoutBudget::estimate(
            chart, pending.axisList(), pending.seriesList(), pending.attachedAxes());
    if (layoutBudgetChecked.load(std::memory_order_relaxed)
        && !(estimate.units <= PlotLayoutBudget::budget)) {
        refuseWhole(in, PlotLayoutBudget::refusal(estimate));
        return in;
    }
    pending.moveInto(chart);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QLegend &legend)
{
    // Getters that QtCharts does not declare const; they change nothing.
    auto &mutableLegend = const_cast<QLegend &>(legend);
    RecordFrame::writeBegin(out, QStringLiteral("QLegend"));
    writeKey(out, "alignment") << qint32(legend.alignment());
    writeKey(out, "backgroundVisible") << legend.isBackgroundVisible();
    writeKey(out, "brush") << legend.brush();
    writeKey(out, "font") << legend.font();
    // The border colour is the colour of the legend's pen. With "pen" written later, the complete
    // pen is what remains after reading.
    writeKey(out, "borderColor") << mutableLegend.borderColor();
    writeKey(out, "pen") << legend.pen();
    writeKey(out, "reverseMarkers") << mutableLegend.reverseMarkers();
    writeKey(out, "showToolTips") << legend.showToolTips();
    writeKey(out, "visible") << legend.isVisible();
    RecordFrame::writeEnd(out, QStringLiteral("QLegend"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QLegend &legend)
{
    using L = QLegend;
    static const Field<L> fields[] = {
        { "alignment", &setDefined<&L::setAlignment, alignments, L> },
        { "backgroundVisible", &set<bool, &L::setBackgroundVisible, L> },
        { "brush", &set<QBrush, &L::setBrush, L> },
        { "font", &set<QFont, &L::setFont, L> },
        { "borderColor", &set<QColor, &L::setBorderColor, L> },
        { "pen", &set<QPen, &L::setPen, L> },
        { "reverseMarkers", &set<bool, &L::setReverseMarkers, L> },
        { "showToolTips", &set<bool, &L::setShowToolTips, L> },
        { "visible", &set<bool, &QGraphicsItem::setVisible, L> },
    };
    readRecord(in, QStringLiteral("QLegend"), legend, fields);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QAbstractAxis &axis)
{
    // The part common to the axis types. Typed records carry it under "abstractAxis", and a
    // category axis has it inside its value axis record.
    RecordFrame::writeBegin(out, QStringLiteral("QAbstractAxis"));
    writeKey(out, "gridLinePen") << axis.gridLinePen();
    writeKey(out, "isGridLineVisible") << axis.isGridLineVisible();
    writeKey(out, "labelsAngle") << qint32(axis.labelsAngle());
    writeKey(out, "labelsBrush") << axis.labelsBrush();
    writeKey(out, "labelsFont") << axis.labelsFont();
    writeKey(out, "labelsVisible") << axis.labelsVisible();
    writeKey(out, "linePen") << axis.linePen();
    writeKey(out, "isLineVisible") << axis.isLineVisible();
    writeKey(out, "minorGridLinePen") << axis.minorGridLinePen();
    writeKey(out, "isMinorGridLineVisible") << axis.isMinorGridLineVisible();
    writeKey(out, "isReverse") << axis.isReverse();
    writeKey(out, "shadesBrush") << axis.shadesBrush();
    writeKey(out, "shadesPen") << axis.shadesPen();
    writeKey(out, "shadesVisible") << axis.shadesVisible();
    writeKey(out, "titleBrush") << axis.titleBrush();
    writeKey(out, "titleFont") << axis.titleFont();
    writeKey(out, "titleText") << axis.titleText();
    writeKey(out, "isTitleVisible") << axis.isTitleVisible();
    writeKey(out, "isVisible") << axis.isVisible();
    RecordFrame::writeEnd(out, QStringLiteral("QAbstractAxis"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QAbstractAxis &axis)
{
    using A = QAbstractAxis;
    static const Field<A> fields[] = {
        { "gridLinePen", &set<QPen, &A::setGridLinePen, A> },
        { "isGridLineVisible", &set<bool, &A::setGridLineVisible, A> },
        { "labelsAngle", &set<qint32, &A::setLabelsAngle, A> },
        { "labelsBrush", &set<QBrush, &A::setLabelsBrush, A> },
        { "labelsFont", &set<QFont, &A::setLabelsFont, A> },
        { "labelsVisible", &set<bool, &A::setLabelsVisible, A> },
        { "linePen", &set<QPen, &A::setLinePen, A> },
        { "isLineVisible", &set<bool, &A::setLineVisible, A> },
        { "minorGridLinePen", &set<QPen, &A::setMinorGridLinePen, A> },
        { "isMinorGridLineVisible", &set<bool, &A::setMinorGridLineVisible, A> },
        { "isReverse", &set<bool, &A::setReverse, A> },
        { "shadesBrush", &set<QBrush, &A::setShadesBrush, A> },
        { "shadesPen", &set<QPen, &A::setShadesPen, A> },
        { "shadesVisible", &set<bool, &A::setShadesVisible, A> },
        { "titleBrush", &set<QBrush, &A::setTitleBrush, A> },
        { "titleFont", &set<QFont, &A::setTitleFont, A> },
        { "titleText", &set<QString, &A::setTitleText, A> },
        { "isTitleVisible", &set<bool, &A::setTitleVisible, A> },
        { "isVisible", &set<bool, &A::setVisible, A> },
    };
    readRecord(in, QStringLiteral("QAbstractAxis"), axis, fields);
    textFitsFont(in, "titleText", axis.titleText(), axis.titleFont());
    return in;
}

QDataStream &operator<<(QDataStream &out, const QValueAxis &axis)
{
    RecordFrame::writeBegin(out, QStringLiteral("QValueAxis"));
    writeKey(out, "abstractAxis") << static_cast<const QAbstractAxis &>(axis);
    writeKey(out, "labelFormat") << axis.labelFormat();
    // The order of the two ends does not matter to a new axis, because Qt moves the other end
    // along: for -10 to -5, max gives -5 to -5 and min then gives -10 to -5.
    writeKey(out, "max") << double(axis.max());
    writeKey(out, "min") << double(axis.min());
    writeKey(out, "minorTickCount") << qint32(axis.minorTickCount());
    writeKey(out, "tickCount") << qint32(axis.tickCount());
    RecordFrame::writeEnd(out, QStringLiteral("QValueAxis"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QValueAxis &axis)
{
    using V = QValueAxis;
    static const Field<V> fields[] = {
        { "abstractAxis", &readAbstractAxis<V> },
        { "labelFormat", &readLabelFormat<V> },
        { "max", &readRangeEnd<V, true> },
        { "min", &readRangeEnd<V, false> },
        { "minorTickCount", &setBounded<&V::setMinorTickCount, 0, Bounds::tickCount, V> },
        { "tickCount", &setBounded<&V::setTickCount, 0, Bounds::tickCount, V> },
    };
    // Must exist before readRecord runs, because the functions for "max" and "min" note in it what
    // they read; the check below then compares those ends, not the axis's own.
    const RangeScope<double> range;
    readRecord(in, QStringLiteral("QValueAxis"), axis, fields);
    refuseInvertedRange<double>(in, range.range(), &valueText);
    // Each bound alone still allows a million minor grid lines, which take minutes to show.
    if (in.status() == QDataStream::Ok
        && axis.minorTickCount() > Bounds::largestMinorTickCount(axis.tickCount())) {
        // The limit depends on the tick count, so it can be tested after both keys are read; the
        // refusal goes under the minor count.
        const KeyScope scope("minorTickCount");
        refuse(in, QString(),
            QStringLiteral("%1 with %2 ticks").arg(axis.minorTickCount()).arg(axis.tickCount()));
    }
    return in;
}

QDataStream &operator<<(QDataStream &out, const QBarCategoryAxis &axis)
{
    RecordFrame::writeBegin(out, QStringLiteral("QBarCategoryAxis"));
    writeKey(out, "abstractAxis") << static_cast<const QAbstractAxis &>(axis);
    // Written ahead of max and min, which are texts of categories here: Qt accepts an end that is
    // already among the categories of the axis.
    writeKey(out, "categories") << const_cast<QBarCategoryAxis &>(axis).categories();
    writeKey(out, "max") << axis.max();
    writeKey(out, "min") << axis.min();
    RecordFrame::writeEnd(out, QStringLiteral("QBarCategoryAxis"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QBarCategoryAxis &axis)
{
    using B = QBarCategoryAxis;
    static const Field<B> fields[] = {
        { "abstractAxis", &readAbstractAxis<B> },
        { "categories", &readBarCategories },
        { "max", &set<QString, &B::setMax, B> },
        { "min", &set<QString, &B::setMin, B> },
    };
    // The ends are category texts without a numeric order, so no check for an inverted range
    // follows as for the other axes.
    readRecord(in, QStringLiteral("QBarCategoryAxis"), axis, fields);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QCategoryAxis &axis)
{
    RecordFrame::writeBegin(out, QStringLiteral("QCategoryAxis"));
    writeKey(out, "valueAxis") << static_cast<const QValueAxis &>(axis);
    // The lower end of the first category; a later one begins where the one before it ends. Start
    // 0 with ends 10 and 25 gives 0 to 10 and 10 to 25.
    writeKey(out, "startValue") << double(axis.startValue());
    const QStringList labels = const_cast<QCategoryAxis &>(axis).categoriesLabels();
    // The count, then a label and an end value per category, as readCategoryPairs expects them.
    // Labels are unique within an axis, so looking up the end by label finds the right one.
    writeKey(out, "categoriesLabelsWithEndValues") << qint32(labels.size());
    for (const QString &label : labels)
        out << label << double(axis.endValue(label));
    writeKey(out, "labelsPosition") << qint32(axis.labelsPosition());
    RecordFrame::writeEnd(out, QStringLiteral("QCategoryAxis"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QCategoryAxis &axis)
{
    using K = QCategoryAxis;
    static const Field<K> fields[] = {
        { "valueAxis", &readValueAxisBase },
        { "startValue", &set<double, &K::setStartValue, K> },
        { "categoriesLabelsWithEndValues", &readCategoryPairs },
        { "labelsPosition", &setDefined<&K::setLabelsPosition, axisLabelsPositions, K> },
    };
    readRecord(in, QStringLiteral("QCategoryAxis"), axis, fields);
    return in;
}

QDataStream &operator<<(QDataStream &out, const QDateTimeAxis &axis)
{
    RecordFrame::writeBegin(out, QStringLiteral("QDateTimeAxis"));
    writeKey(out, "abstractAxis") << static_cast<const QAbstractAxis &>(axis);
    writeKey(out, "format") << axis.format();
    writeKey(out, "max") << axis.max();
    writeKey(out, "min") << axis.min();
    writeKey(out, "tickCount") << qint32(axis.tickCount());
    RecordFrame::writeEnd(out, QStringLiteral("QDateTimeAxis"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QDateTimeAxis &axis)
{
    using D = QDateTimeAxis;
    static const Field<D> fields[] = {
        { "abstractAxis", &readAbstractAxis<D> },
        { "format", &set<QString, &D::setFormat, D> },
        { "max", &readDateTimeEnd<true> },
        { "min", &readDateTimeEnd<false> },
        { "tickCount", &setBounded<&D::setTickCount, 0, Bounds::tickCount, D> },
    };
    const RangeScope<QDateTime> range;
    readRecord(in, QStringLiteral("QDateTimeAxis"), axis, fields);
    // The text keeps the milliseconds, so that two ends within the same second still differ in the
    // message.
    refuseInvertedRange<QDateTime>(in, range.range(),
        [](const QDateTime &end) { return end.toString(Qt::ISODateWithMs); });
    return in;
}

QDataStream &operator<<(QDataStream &out, const QLogValueAxis &axis)
{
    RecordFrame::writeBegin(out, QStringLiteral("QLogValueAxis"));
    writeKey(out, "abstractAxis") << static_cast<const QAbstractAxis &>(axis);
    writeKey(out, "base") << double(axis.base());
    writeKey(out, "labelFormat") << axis.labelFormat();
    writeKey(out, "max") << double(axis.max());
    writeKey(out, "min") << double(axis.min());
    RecordFrame::writeEnd(out, QStringLiteral("QLogValueAxis"));
    return out;
}

QDataStream &operator>>(QDataStream &in, QLogValueAxis &axis)
{
    using G = QLogValueAxis;
    static const Field<G> fields[] = {
        { "abstractAxis", &readAbstractAxis<G> },
        { "base", &set<double, &G::setBase, G> },
        { "labelFormat", &readLabelFormat<G> },
        { "max", &readRangeEnd<G, true> },
        { "min", &readRangeEnd<G, false> },
    };
    const RangeScope<double> range;
    readRecord(in, QStringLiteral("QLogValueAxis"), axis, fields);
    refuseInvertedRange<double>(in, range.range(), &valueText);
    // A log axis has a tick per power of its base in its range: a base close to 1 asks for as
    // many ticks as a tick count would.
    const double ticks = PlotValueBounds::logAxisTicks(axis.base(), axis.min(), axis.max());
    // From 1 to 1000 there are four powers of 10 (1, 10, 100, 1000). The negated comparison also
    // refuses a result that is not a number, which a plain greater-than would let through.
    if (in.status() == QDataStream::Ok && !(ticks <= Bounds::tickCount)) {
        // Converting a double to an integer is defined only while the value fits, so counts up to
        // the largest qint32 are shown as numbers, and infinite or undefined ones go to the text
        // below.
        if (ticks <= double(std::numeric_limits<qint32>::max())) {
            const KeyScope scope("tickCount");
            refuse(in, QString(), QString::number(qint64(ticks)));
        } else {
            // Beyond any count: the range over the base's powers overflows.
            const KeyScope noKey(nullptr);
            refuseBecause(in,
                QStringLiteral("has too many ticks: one per power of %1 from %2 to %3")
                    .arg(valueText(axis.base()), valueText(axis.min()), valueText(axis.max())));
        }
    }
    return in;
}

namespace PlotFile {

// The layout of a plot file: opening marker, chart record, closing marker. QBuffer writes straight
// into the array, so it is complete on return. The chart's getters are called here, so the chart
// must not change meanwhile.
QByteArray bytes(const QChart &chart)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out << RecordFrame::beginMarker(QStringLiteral("Plot")) << chart
        << RecordFrame::endMarker(QStringLiteral("Plot"));
    return bytes;
}

// Applies to the whole process: chart reads in any thread follow the new setting from then on.
void setLayoutBudgetChecked(bool checked)
{
    layoutBudgetChecked.store(checked, std::memory_order_relaxed);
}

void setCountBoundsChecked(bool checked)
{
    // The qualified name is needed, as the plain one would call this function itself.
    PlotRecordValues::setCountBoundsChecked(checked);
}

bool read(QIODevice &device, QChart &chart, QString *refusal)
{
    // Drops the reason left by an earlier read, so that the one reported belongs to this read.
    clearRefusal();
    // Runs on each return, the early one included; a caller that does not want the reason passes
    // null.
    const auto reportRefusal = qScopeGuard([refusal] {
        if (refusal)
            *refusal = PlotRecordValues::refusal();
    });
    QDataStream in(&device);
    // The opening marker that bytes() puts before the chart record.
    QString first;
    in >> first;
    if (in.status() != QDataStream::Ok)
        return false;
    // The comparison below relies on a device with a position: a sequential device reports 0
    // throughout, so the result would be false even after a good read.
    const qint64 start = device.pos();
    in >> chart;
    // A stream without a chart record is left where it was.
    return in.status() == QDataStream::Ok && device.pos() > start;
}

} // namespace PlotFile
