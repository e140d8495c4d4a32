#ifndef PLOTRECORDVALUES_H
#define PLOTRECORDVALUES_H

#include "plotvaluebounds.h"
#include "recordframe.h"

#include <QBrush>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QFont>
#include <QIODevice>
#include <QList>
#include <QMargins>
#include <QMetaObject>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QVector>

#include <climits>

#include <cstddef>
#include <type_traits>

// Shared by the chart and series records: the readers of one key's value. A reader hands a value
// to its setter only when it was read whole; a damaged value leaves the stream status set, which
// ends the record.
namespace PlotRecordValues {

namespace Bounds = PlotValueBounds;

// The object whose record is being read ("axis 1", "series 2 bar set 1"), named in the message of
// a refusal; each scope adds one level for the time its reader runs. Outside any scope the object
// is the chart.
class ObjectScope
{
public:
    explicit ObjectScope(const QString &name);
    ~ObjectScope();
    ObjectScope(const ObjectScope &) = delete;
    ObjectScope &operator=(const ObjectScope &) = delete;

    // The name of the innermost object.
    static QString current();
};

// The key whose value is being read, set by readField for the time its reader runs.
class KeyScope
{
public:
    explicit KeyScope(const char *key);
    ~KeyScope();
    KeyScope(const KeyScope &) = delete;
    KeyScope &operator=(const KeyScope &) = delete;

private:
    const char *d_previous;
};

// Refuses the value read for the current key: the stream status becomes ReadCorruptData and, when
// it is the first refusal since clearRefusal, the message reads "<object> <key in words>
// <quantity> <value> is out of range" (the quantity may be empty).
void refuse(QDataStream &in, const QString &quantity, const QString &value);
// The same with the message "<object> <key in words> <what>".
void refuseBecause(QDataStream &in, const QString &what);
// The same with a message of its own, for what no single object and key holds.
void refuseWhole(QDataStream &in, const QString &message);
void clearRefusal();
// The message of the first refusal since clearRefusal; empty when there was none.
QString refusal();

// A number as a refusal shows it: whole numbers as written by hand, others at their shortest.
QString valueText(double value);

// Whether the value lies within [low, high]; a NaN never does. Refuses it otherwise.
bool withinBounds(
    QDataStream &in, double value, double low, double high, const QString &quantity = QString());
// A stored string length in bytes (FF FF FF FF for a null string) within the text bound.
bool storedTextFits(
    QDataStream &in, quint32 bytes, const QString &quantity = QStringLiteral("length"));
bool textFits(
    QDataStream &in, const QString &text, const QString &quantity = QStringLiteral("length"));
// Whether the text may be shown in the font; refuses it under the text's key otherwise.
bool textFitsFont(QDataStream &in, const char *textKey, const QString &text, const QFont &font);
// A count of children within [0, high]; refused under the current key otherwise. Without the
// count bounds (countBoundsChecked) only a negative count is refused.
bool countFits(QDataStream &in, qint64 count, int high);
// Whether the bounds on how many children, bars and labelled points a record holds apply; a
// process that draws the program's own charts under limits of its own turns them off.
bool countBoundsChecked();
void setCountBoundsChecked(bool checked);

// One key of a record and the reader of its value.
template <typename Object> struct Field
{
    const char *key;
    void (*read)(QDataStream &in, Object &object);
};

// Runs the reader of the key and returns true, or returns false for a key none of them knows.
template <typename Object, std::size_t N>
bool readField(
    QDataStream &in, Object &object, const QString &key, const Field<Object> (&fields)[N])
{
    for (const Field<Object> &field : fields) {
        if (key == QLatin1String(field.key)) {
            const KeyScope scope(field.key);
            field.read(in, object);
            return true;
        }
    }
    return false;
}

// Reads the record's fields until its end marker; see RecordFrame::read.
template <typename Object, std::size_t N>
RecordFrame::Result readRecord(
    QDataStream &in, const QString &name, Object &object, const Field<Object> (&fields)[N])
{
    return RecordFrame::read(
        in, name, [&](const QString &key) { return readField(in, object, key, fields); });
}

template <typename Setter> struct SetterArgument;
template <typename Class, typename Result, typename Argument>
struct SetterArgument<Result (Class::*)(Argument)>
{
    using type = std::decay_t<Argument>;
};

// The values of one enumeration or flag set as the running Qt defines them: read from the
// enumeration's meta-object where Qt gives it one, else the range its header declares. Qt hands
// a stored value to the object unchecked, and one it does not know can crash the drawing (a
// scatter marker shape beyond the two of Qt 5.15 does).
struct QtValues
{
    // Null for a plain range.
    const QMetaObject *owner;
    const char *enumeration;
    bool flags;
    // The range when there is no meta-object.
    int low;
    int high;
    // A mask or count that the enumeration lists among its values, none when INT_MIN.
    int notAValue;
};

// The meta-object of the enumerations of the Qt namespace.
const QMetaObject *qtNamespace();

constexpr QtValues metaEnum(const QMetaObject *owner, const char *name, int notAValue = INT_MIN)
{
    return { owner, name, false, 0, 0, notAValue };
}
constexpr QtValues metaFlags(const QMetaObject *owner, const char *name)
{
    return { owner, name, true, 0, 0, INT_MIN };
}
constexpr QtValues valueRange(int low, int high)
{
    return { nullptr, nullptr, false, low, high, INT_MIN };
}

bool isDefined(const QtValues &values, qint64 value);
// Refuses the value under the current key ("<quantity> <value> is out of range") when the
// running Qt does not define it.
bool definedValue(
    QDataStream &in, const QtValues &values, qint64 value, const QString &quantity = QString());

// A qint32 enumeration or flag set handed to the setter when Qt defines it.
template <auto setter, const QtValues &values, typename Object>
void setDefined(QDataStream &in, Object &object)
{
    qint32 read = 0;
    in >> read;
    if (in.status() == QDataStream::Ok && definedValue(in, values, read))
        (object.*setter)(static_cast<typename SetterArgument<decltype(setter)>::type>(read));
}

// Whether the pen, brush, font, easing curve or date and time stored at the stream's position
// claims no more than the bytes left, and keeps to the bounds and to the values Qt defines for
// its enumerations (styles, caps, joins, gradient kinds, font hints, the kind of time); it reads
// ahead and goes back. Qt's own readers of
// these reserve a stored count (dash pattern, gradient stops, font families, spline points)
// unchecked, and a bogus one crashes them instead of failing. A texture brush, which the program
// never makes, is refused: its image has no length to check against. When the check fails the
// stream status is ReadCorruptData.
bool checkStoredPen(QDataStream &in);
bool checkStoredBrush(QDataStream &in);
bool checkStoredFont(QDataStream &in);
bool checkStoredEasingCurve(QDataStream &in);
bool checkStoredDateTime(QDataStream &in);
// Qt keeps a colour's model byte (0 to 5) as its enumeration without a check.
bool checkStoredColor(QDataStream &in);

// The checks of a value once read whole, for the types that carry a length or a size.
inline bool valueFits(QDataStream &in, const QString &text)
{
    return textFits(in, text);
}
bool valueFits(QDataStream &in, const QMargins &margins);
template <typename T> bool valueFits(QDataStream &, const T &)
{
    return true;
}

// A value stored as T (qint32 for enumerations and flag sets) handed to the setter.
template <typename T, auto setter, typename Object> void set(QDataStream &in, Object &object)
{
    if constexpr (std::is_same<T, QPen>::value) {
        if (!checkStoredPen(in))
            return;
    } else if constexpr (std::is_same<T, QBrush>::value) {
        if (!checkStoredBrush(in))
            return;
    } else if constexpr (std::is_same<T, QFont>::value) {
        if (!checkStoredFont(in))
            return;
    } else if constexpr (std::is_same<T, QColor>::value) {
        if (!checkStoredColor(in))
            return;
    } else if constexpr (std::is_same<T, QDateTime>::value) {
        if (!checkStoredDateTime(in))
            return;
    }
    T read {};
    in >> read;
    if (in.status() == QDataStream::Ok && valueFits(in, read))
        (object.*setter)(static_cast<typename SetterArgument<decltype(setter)>::type>(read));
}

// A qint32 count or size within [low, high] handed to the setter.
template <auto setter, int low, int high, typename Object>
void setBounded(QDataStream &in, Object &object)
{
    qint32 read = 0;
    in >> read;
    if (in.status() == QDataStream::Ok && withinBounds(in, read, low, high))
        (object.*setter)(read);
}

// A double size within [0, Bounds::size] handed to the setter.
template <auto setter, typename Object> void setSize(QDataStream &in, Object &object)
{
    double read = 0.0;
    in >> read;
    if (in.status() == QDataStream::Ok && withinBounds(in, read, 0.0, Bounds::size))
        (object.*setter)(read);
}

inline QDataStream &writeKey(QDataStream &out, const char *key)
{
    return out << QString::fromLatin1(key);
}

// The smallest bytes a record of that name takes: its two markers.
inline qint64 recordBytes(const QString &name)
{
    return 8
        + 2 * qint64(RecordFrame::beginMarker(name).size() + RecordFrame::endMarker(name).size());
}

// A record that a key promises: its begin and end markers must both be there. The readers pass
// over an absent record without reading, which the device position shows.
template <typename Record> bool readPromisedRecord(QDataStream &in, Record &record)
{
    if (in.status() != QDataStream::Ok || !in.device())
        return false;
    const qint64 start = in.device()->pos();
    in >> record;
    if (in.status() == QDataStream::Ok && in.device()->pos() == start)
        in.setStatus(QDataStream::ReadCorruptData);
    return in.status() == QDataStream::Ok;
}

// A stored count of items of at least bytesEach bytes, checked against the bytes left.
inline bool readCount(QDataStream &in, qint64 bytesEach, qint32 &count)
{
    in >> count;
    if (in.status() != QDataStream::Ok)
        return false;
    if (count < 0) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return RecordFrame::fits(in, quint64(count), bytesEach);
}

// "points": a count, then x and y of each point; read whole or not at all.
inline bool readPoints(QDataStream &in, QList<QPointF> &points)
{
    qint32 count = 0;
    if (!readCount(in, 16, count))
        return false;
    QList<QPointF> read;
    read.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        in >> x >> y;
        read.append(QPointF(x, y));
    }
    // Counted against the bytes left, so only a failing device can cut the loop short.
    if (in.status() != QDataStream::Ok)
        return false;
    points = read;
    return true;
}

inline void writePoints(QDataStream &out, const QVector<QPointF> &points)
{
    out << qint32(points.size());
    for (const QPointF &point : points)
        out << point.x() << point.y();
}

// "values" of a bar or box set: a count, then the doubles, each handed on in turn.
template <typename Append> bool readValues(QDataStream &in, Append append)
{
    qint32 count = 0;
    if (!readCount(in, 8, count))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        double read = 0.0;
        in >> read;
        if (in.status() != QDataStream::Ok)
            return false;
        append(read);
    }
    return true;
}

} // namespace PlotRecordValues

#endif // PLOTRECORDVALUES_H
