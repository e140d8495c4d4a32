/*
 * Looks through a stored pen, brush, font, colour, easing curve or date before Qt's reader gets
 * it, and turns each value that fails a bound into a stream error with a readable message. A
 * public check hands a walk function to checkAhead, which runs it on a second stream over the same
 * device and then seeks back. The walks read counts and enumerations and pass over the rest, so
 * they must follow Qt's stored order byte for byte. Refusals go through refuseWhole, which
 * combines with the object names and key kept per thread by the scopes. Only the switch for count
 * bounds is shared by all threads.
 */
#include "plotrecordvalues.h"

#include <QColor>
#include <QEasingCurve>
#include <QGradient>
#include <QLocale>
#include <QMetaEnum>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace PlotRecordValues;

namespace {

// Relaxed access is enough, as no other data is published through this flag; it only has to be
// read and written whole.
std::atomic<bool> countBoundsOn { true };

// A stack with the innermost object last. Kept per thread, so that records read at the same time
// on two threads don't name each other's objects.
thread_local QStringList objectNames;
// Borrowed, not copied: the key text has to outlive the KeyScope that set it.
thread_local const char *currentKey = nullptr;
// Outlives the stream it was raised on, which lets a message from checkAhead's temporary stream
// reach the caller.
thread_local QString firstRefusal;

// "minorTickCount" reads "minor tick count".
QString inWords(const char *key)
{
    // Only A to Z start a new word, and a null key gives an empty string.
    QString words;
    for (const char *c = key; c && *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
            words += QLatin1Char(' ');
            words += QLatin1Char(char(*c - 'A' + 'a'));
        } else {
            words += QLatin1Char(*c);
        }
    }
    return words;
}

// QColor: a colour-model byte and five quint16; QTransform: nine doubles.
constexpr qint64 colorBytes = 11;
constexpr qint64 transformBytes = 72;
// A gradient stop: its position and colour.
constexpr qint64 gradientStopBytes = 8 + colorBytes;

// The length is held against the bytes left before anything is skipped. skipRawData may still pass
// over fewer bytes than asked, or return -1, so its result is compared too.
bool skip(QDataStream &in, qint64 bytes)
{
    if (!RecordFrame::fits(in, quint64(bytes), 1))
        return false;
    return in.skipRawData(int(bytes)) == bytes;
}

const QtValues colourModels = valueRange(QColor::Invalid, QColor::ExtendedRgb);
const QtValues brushStyles = metaEnum(qtNamespace(), "BrushStyle");
// NoGradient is listed in the enumeration but excluded here, so a gradient brush that claims this
// type is refused.
const QtValues gradientKinds
    = metaEnum(&QGradient::staticMetaObject, "Type", QGradient::NoGradient);
const QtValues gradientSpreads = metaEnum(&QGradient::staticMetaObject, "Spread");
const QtValues gradientCoordinateModes = metaEnum(&QGradient::staticMetaObject, "CoordinateMode");
// QGradient declares no meta-object entry for it.
const QtValues gradientInterpolationModes
    = valueRange(QGradient::ColorInterpolation, QGradient::ComponentInterpolation);
// The enumeration lists its own bit mask among its values; without the exclusion, a style with all
// mask bits set would count as defined. The same holds for the cap and join masks below.
const QtValues penStyles = metaEnum(qtNamespace(), "PenStyle", Qt::MPenStyle);
const QtValues penCapStyles = metaEnum(qtNamespace(), "PenCapStyle", Qt::MPenCapStyle);
const QtValues penJoinStyles
    = metaEnum(qtNamespace(), "PenJoinStyle", Qt::MPenJoinStyle);
const QtValues fontStyleHints = metaEnum(&QFont::staticMetaObject, "StyleHint");
// Listed as an enumeration, used as a flag set.
const QtValues fontStyleStrategies = metaFlags(&QFont::staticMetaObject, "StyleStrategy");
const QtValues fontHintingPreferences = metaEnum(&QFont::staticMetaObject, "HintingPreference");
const QtValues fontCapitalizations = metaEnum(&QFont::staticMetaObject, "Capitalization");
// NCurveTypes is the number of curve types, not a curve, though the meta-object lists it.
const QtValues easingCurveTypes
    = metaEnum(&QEasingCurve::staticMetaObject, "Type", QEasingCurve::NCurveTypes);
const QtValues timeSpecs = metaEnum(qtNamespace(), "TimeSpec");

// T is the width and sign the value has in the stream, which decides how many bytes are consumed;
// the check itself works on qint64 for all widths.
template <typename T>
bool readDefined(QDataStream &in, const QtValues &values, const QString &quantity)
{
    T value {};
    in >> value;
    return in.status() == QDataStream::Ok
        && PlotRecordValues::definedValue(in, values, qint64(value), quantity);
}

// The colour model byte, then alpha, the three components and padding.
bool walkColor(QDataStream &in, const QString &quantity)
{
    return readDefined<qint8>(in, colourModels, quantity) && skip(in, colorBytes - 1);
}

bool walkStoredColor(QDataStream &in)
{
    return walkColor(in, QStringLiteral("model"));
}

// The count is widened before it is multiplied: the largest quint32 times 40 is about 1.7e11,
// which would wrap in 32 bits.
bool skipCounted(QDataStream &in, qint64 bytesEach)
{
    quint32 count = 0;
    in >> count;
    return in.status() == QDataStream::Ok && RecordFrame::fits(in, count, bytesEach)
        && skip(in, qint64(count) * bytesEach);
}

// Walks a brush as Qt 5.15 stores it at stream version 19; the prefix names the brush inside
// the value ("brush " of a pen).
bool walkBrush(QDataStream &in, const QString &prefix)
{
    quint8 style = 0;
    in >> style;
    if (in.status() != QDataStream::Ok
        || !PlotRecordValues::definedValue(in, brushStyles, style, prefix + QStringLiteral("style"))
        || !walkColor(in, prefix + QStringLiteral("colour model")))
        return false;
    // Ends the walk without a message of its own; checkAhead still marks the stream as corrupt.
    if (style == Qt::TexturePattern)
        return false;
    // Only these three styles store gradient data; for the others the transform follows the colour
    // directly.
    if (style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern
        || style == Qt::ConicalGradientPattern) {
        qint32 type = 0;
        in >> type;
        if (in.status() != QDataStream::Ok
            || !PlotRecordValues::definedValue(
                in, gradientKinds, type, prefix + QStringLiteral("gradient type"))
            || !readDefined<qint32>(
                in, gradientSpreads, prefix + QStringLiteral("gradient spread"))
            || !readDefined<qint32>(in, gradientCoordinateModes,
                prefix + QStringLiteral("gradient coordinate mode"))
            || !readDefined<qint32>(in, gradientInterpolationModes,
                prefix + QStringLiteral("gradient interpolation mode")))
            return false;
        quint32 stops = 0;
        in >> stops;
        if (in.status() != QDataStream::Ok || !RecordFrame::fits(in, stops, gradientStopBytes))
            return false;
        // Qt drops a stop outside 0 to 1, but puts one at NaN first, so that the stops change
        // order each time the brush is read.
        for (quint32 i = 0; i < stops; ++i) {
            double position = 0.0;
            in >> position;
            if (in.status() != QDataStream::Ok
                || !PlotRecordValues::withinBounds(
                    in, position, 0.0, 1.0, QStringLiteral("gradient stop position"))
                || !walkColor(in, prefix + QStringLiteral("gradient stop colour model")))
                return false;
        }
        // The type just read, not the brush style, decides the size: a linear gradient stores two
        // points (4 doubles, 32 bytes), a radial one centre, focal point and radius (5 doubles,
        // 40), a conical one centre and angle (3 doubles, 24).
        const qint64 geometry = type == 0 ? 32 : type == 1 ? 40 : 24;
        if (!skip(in, geometry))
            return false;
    }
    return skip(in, transformBytes);
}

bool walkStoredBrush(QDataStream &in)
{
    return walkBrush(in, QString());
}

bool walkPen(QDataStream &in)
{
    // Style, cap and join in one word, then cosmetic and width.
    quint16 style = 0;
    in >> style;
    if (in.status() != QDataStream::Ok)
        return false;
    // The three masks together cover 0x1FF. A word of 0x12 splits into dash line (0x02), square
    // cap (0x10) and miter join (0), and passes; 0x200 lies outside the masks and is refused as
    // "style 512". Without this test the stray bit would be masked away below and go unnoticed.
    const int known = Qt::MPenStyle | Qt::MPenCapStyle | Qt::MPenJoinStyle;
    if ((style & ~known) != 0) {
        PlotRecordValues::refuse(in, QStringLiteral("style"), QString::number(style));
        return false;
    }
    double width = 0.0;
    if (!PlotRecordValues::definedValue(in, penStyles, style & Qt::MPenStyle, QStringLiteral("style"))
        || !PlotRecordValues::definedValue(
            in, penCapStyles, style & Qt::MPenCapStyle, QStringLiteral("cap style"))
        || !PlotRecordValues::definedValue(
            in, penJoinStyles, style & Qt::MPenJoinStyle, QStringLiteral("join style"))
        || !skip(in, 1))
        return false;
    in >> width;
    if (in.status() != QDataStream::Ok
        || !PlotRecordValues::withinBounds(in, width, 0.0, Bounds::size, QStringLiteral("width"))
        || !walkBrush(in, QStringLiteral("brush ")) || !skip(in, 8))
        return false;
    // Miter limit, then the dash pattern.
    quint32 dashes = 0;
    in >> dashes;
    return in.status() == QDataStream::Ok
        && PlotRecordValues::withinBounds(
            in, dashes, 0, Bounds::dashCount, QStringLiteral("dash count"))
        && skip(in, qint64(dashes) * 8);
}

// FF FF FF FF marks a null string, which has no bytes after its length, so nothing is skipped for
// it.
bool skipText(QDataStream &in, const QString &quantity)
{
    quint32 bytes = 0;
    in >> bytes;
    if (in.status() != QDataStream::Ok || !PlotRecordValues::storedTextFits(in, bytes, quantity))
        return false;
    // Qt's reader stops at an odd count without reading the text and goes on from there.
    return bytes == 0xFFFFFFFF || (bytes % 2 == 0 && skip(in, bytes));
}

// A font as Qt 5.15 stores it at stream version 19: family and style name, point size, pixel
// size, style hint and strategy, a byte Qt ignores, weight, style bits, stretch, more bits,
// letter and word spacing, hinting preference, capitalization, then the family list.
bool walkFont(QDataStream &in)
{
    if (!skipText(in, QStringLiteral("family length"))
        || !skipText(in, QStringLiteral("style name length")))
        return false;
    double pointSize = 0.0;
    qint32 pixelSize = 0;
    in >> pointSize >> pixelSize;
    // -1 stands for a size that is not set.
    if (in.status() != QDataStream::Ok
        || !PlotRecordValues::withinBounds(
            in, pointSize, -1.0, Bounds::pointSize, QStringLiteral("point size"))
        || !PlotRecordValues::withinBounds(
            in, pixelSize, -1, Bounds::size, QStringLiteral("pixel size"))
        || !readDefined<quint8>(in, fontStyleHints, QStringLiteral("style hint"))
        || !readDefined<quint16>(in, fontStyleStrategies, QStringLiteral("style strategy")))
        return false;
    // The weight and stretch within what QFont's own setters take.
    quint8 weight = 0;
    quint16 stretch = 0;
    if (!skip(in, 1))
        return false;
    in >> weight;
    if (in.status() != QDataStream::Ok
        || !PlotRecordValues::withinBounds(in, weight, 0, 99, QStringLiteral("weight"))
        || !skip(in, 1))
        return false;
    in >> stretch;
    if (in.status() != QDataStream::Ok
        || !PlotRecordValues::withinBounds(in, stretch, 0, 4000, QStringLiteral("stretch"))
        || !skip(in, 1 + 4 + 4)
        || !readDefined<quint8>(in, fontHintingPreferences, QStringLiteral("hinting preference"))
        || !readDefined<quint8>(in, fontCapitalizations, QStringLiteral("capitalization")))
        return false;
    quint32 families = 0;
    in >> families;
    // Each family at least its length.
    if (in.status() != QDataStream::Ok || !RecordFrame::fits(in, families, 4))
        return false;
    // The fits check above bounds only the number of families; each one's own length is checked
    // here as the walk reaches it.
    for (quint32 i = 0; i < families; ++i) {
        if (!skipText(in, QStringLiteral("family length")))
            return false;
    }
    return true;
}

// An easing curve: type, function address, whether parameters follow; then amplitude, period
// and overshoot, the Bezier points (16 bytes each) and the TCB points (40 bytes each).
bool walkEasingCurve(QDataStream &in)
{
    if (!readDefined<quint8>(in, easingCurveTypes, QStringLiteral("type")) || !skip(in, 8))
        return false;
    bool hasParameters = false;
    in >> hasParameters;
    if (in.status() != QDataStream::Ok)
        return false;
    // The 24 bytes are the three doubles. Both point lists carry a count of their own, and an
    // empty list still stores its count.
    return !hasParameters || (skip(in, 24) && skipCounted(in, 16) && skipCounted(in, 40));
}

// A date and time: the day (qint64), the milliseconds of the day (quint32), then the kind of time
// (Qt's enumeration of local, UTC, offset and zone)
// and what it needs, which Qt's reader reads itself.
bool walkDateTime(QDataStream &in)
{
    return skip(in, 8 + 4) && readDefined<qint8>(in, timeSpecs, QStringLiteral("time spec"));
}

// The walk takes a stream of its own because a failure sets that stream's status, and the caller's
// must stay readable when all is well. Version and byte order are copied since they decide how the
// same bytes are read. The device must be able to seek.
bool checkAhead(QDataStream &in, bool (*walk)(QDataStream &))
{
    QIODevice *device = in.device();
    if (!device || in.status() != QDataStream::Ok)
        return false;
    const qint64 start = device->pos();
    QDataStream ahead(device);
    ahead.setVersion(in.version());
    ahead.setByteOrder(in.byteOrder());
    const bool fine = walk(ahead);
    // The seek comes first in the condition, so the position is restored after a failed walk as
    // well. The walk's error stayed on the temporary stream and is set on the caller's here.
    if (!device->seek(start) || !fine) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

} // namespace

namespace PlotRecordValues {

// Call this with the stream at the first byte of the value, before Qt's operator>>; on success the
// position is unchanged and the value can be read from there. The checks below work the same way.
bool checkStoredPen(QDataStream &in)
{
    return checkAhead(in, &walkPen);
}

bool checkStoredBrush(QDataStream &in)
{
    return checkAhead(in, &walkStoredBrush);
}

bool checkStoredFont(QDataStream &in)
{
    return checkAhead(in, &walkFont);
}

bool checkStoredEasingCurve(QDataStream &in)
{
    return checkAhead(in, &walkEasingCurve);
}

bool checkStoredColor(QDataStream &in)
{
    return checkAhead(in, &walkStoredColor);
}

bool checkStoredDateTime(QDataStream &in)
{
    return checkAhead(in, &walkDateTime);
}

// PenStyle serves only as a way in: the enumerations of the Qt namespace share one meta-object,
// where the others are then found by name.
const QMetaObject *qtNamespace()
{
    return QMetaEnum::fromType<Qt::PenStyle>().enclosingMetaObject();
}

bool isDefined(const QtValues &values, qint64 value)
{
    if (!values.owner)
        return value >= values.low && value <= values.high;
    // Values beyond int are turned away before the casts below, which would cut 4294967298 down to
    // 2 and find it defined.
    if (value == values.notAValue || value < INT_MIN || value > INT_MAX)
        return false;
    const int index = values.owner->indexOfEnumerator(values.enumeration);
    // An enumeration the running Qt does not list under this name has no defined values, so
    // everything is refused.
    if (index < 0)
        return false;
    const QMetaEnum meta = values.owner->enumerator(index);
    if (!values.flags && !meta.isFlag())
        return meta.valueToKey(int(value)) != nullptr;
    // A flag set: only the bits of its flags.
    qint64 bits = 0;
    // With flags 1, 2 and 4 the bits add up to 7: 5 passes as 1 and 4 together, 0 passes as the
    // empty set, 8 is refused. The cast to quint32 keeps a flag in the top bit from spreading into
    // the upper half of the qint64.
    for (int i = 0; i < meta.keyCount(); ++i)
        bits |= quint32(meta.value(i));
    return value >= 0 && (value & ~bits) == 0;
}

bool definedValue(QDataStream &in, const QtValues &values, qint64 value, const QString &quantity)
{
    if (isDefined(values, value))
        return true;
    refuse(in, quantity, QString::number(value));
    return false;
}

// The sides are checked in order and the first one out of bounds is named.
bool valueFits(QDataStream &in, const QMargins &margins)
{
    return withinBounds(in, margins.left(), 0, Bounds::margin, QStringLiteral("left"))
        && withinBounds(in, margins.top(), 0, Bounds::margin, QStringLiteral("top"))
        && withinBounds(in, margins.right(), 0, Bounds::margin, QStringLiteral("right"))
        && withinBounds(in, margins.bottom(), 0, Bounds::margin, QStringLiteral("bottom"));
}

// Only the innermost name appears in a message, so a nested object's name has to include its
// parent, as in "series 2 bar set 1".
ObjectScope::ObjectScope(const QString &name)
{
    objectNames.append(name);
}

// Takes off the last name whichever it is, which is this scope's own only while scopes end in
// reverse order on the thread that opened them.
ObjectScope::~ObjectScope()
{
    objectNames.removeLast();
}

QString ObjectScope::current()
{
    return objectNames.isEmpty() ? QStringLiteral("chart") : objectNames.last();
}

// The previous key is put back at the end, so a scope opened inside a field's reader, as
// textFitsFont does, leaves the outer key in place.
KeyScope::KeyScope(const char *key)
    : d_previous(currentKey)
{
    currentKey = key;
}

KeyScope::~KeyScope()
{
    currentKey = d_previous;
}

// Later refusals keep the first message, which is nearest the cause. QDataStream likewise keeps
// the first error status it was given until it is reset.
void refuseWhole(QDataStream &in, const QString &message)
{
    in.setStatus(QDataStream::ReadCorruptData);
    if (firstRefusal.isEmpty())
        firstRefusal = message;
}

void refuseBecause(QDataStream &in, const QString &what)
{
    QString message = ObjectScope::current();
    if (currentKey)
        message += QLatin1Char(' ') + inWords(currentKey);
    refuseWhole(in, message + QLatin1Char(' ') + what);
}

// For object "axis 1", key "minorTickCount", no quantity and value "2000" the message is "axis 1
// minor tick count 2000 is out of range".
void refuse(QDataStream &in, const QString &quantity, const QString &value)
{
    refuseBecause(in,
        (quantity.isEmpty() ? QString() : quantity + QLatin1Char(' ')) + value
            + QStringLiteral(" is out of range"));
}

// Needed before each new read on the same thread, or an old message would hide the next one. The
// stream's status is not touched.
void clearRefusal()
{
    firstRefusal.clear();
}

// An empty text does not mean the read went well: data that ends early sets only the stream
// status.
QString refusal()
{
    return firstRefusal;
}

// The limit of 1e15 keeps the conversion to qint64 in range and sends infinities to the second
// form, where NaN ends up too. So 250.0 gives "250", 0.1 gives "0.1" and 1e20 gives "1e+20".
QString valueText(double value)
{
    // Whole numbers as they would be written by hand, not in exponent form.
    const bool whole = std::abs(value) < 1e15 && value == std::floor(value);
    return whole ? QString::number(qint64(value))
                 : QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Written as what must hold, not as what must not: a NaN fails both comparisons and is refused,
// where a test for "below low or above high" would let it through.
bool withinBounds(QDataStream &in, double value, double low, double high, const QString &quantity)
{
    if (value >= low && value <= high)
        return true;
    refuse(in, quantity, valueText(value));
    return false;
}

// Strings are stored as UTF-16, two bytes a unit, so 200 bytes count as 100 characters. An odd
// count is rounded down here; skipText turns it away itself.
bool storedTextFits(QDataStream &in, quint32 bytes, const QString &quantity)
{
    if (bytes == 0xFFFFFFFF || bytes / 2 <= quint32(Bounds::textLength))
        return true;
    refuse(in, quantity, QString::number(bytes / 2));
    return false;
}

bool textFits(QDataStream &in, const QString &text, const QString &quantity)
{
    if (text.size() <= Bounds::textLength)
        return true;
    refuse(in, quantity, QString::number(text.size()));
    return false;
}

// A stream already in error returns true, so that no second refusal is raised over values that may
// be half read; callers still have to look at the status. The text's key is set here because the
// limit depends on two values, text and font, and the message should name the text.
bool textFitsFont(QDataStream &in, const char *textKey, const QString &text, const QFont &font)
{
    const double size = Bounds::fontSize(font);
    if (in.status() != QDataStream::Ok || Bounds::fitsFontSize(text.size(), size))
        return true;
    const KeyScope scope(textKey);
    refuse(in, QStringLiteral("length"),
        QStringLiteral("%1 at font size %2").arg(text.size()).arg(size));
    return false;
}

// With the bounds off, the count becomes its own upper limit: 12 against a high of 10 is refused
// with them on and passes with them off. A count of -1 still fails, as the limit is raised to 0
// and the lower bound is 0.
bool countFits(QDataStream &in, qint64 count, int high)
{
    const double highest = countBoundsChecked() ? double(high) : double(count);
    return withinBounds(in, double(count), 0.0, std::max(0.0, highest), QStringLiteral("count"));
}

bool countBoundsChecked()
{
    return countBoundsOn.load(std::memory_order_relaxed);
}

// Applies to all threads at once and is looked up at each check, so set it before reading starts:
// a record being read during the change could have some counts checked and others not.
void setCountBoundsChecked(bool checked)
{
    countBoundsOn.store(checked, std::memory_order_relaxed);
}

} // namespace PlotRecordValues
