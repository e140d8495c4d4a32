#include "plotrecordvalues.h"

namespace {

// QColor: a colour-model byte and five quint16; QTransform: nine doubles.
constexpr qint64 colorBytes = 11;
constexpr qint64 transformBytes = 72;
// A gradient stop: its position and colour.
constexpr qint64 gradientStopBytes = 8 + colorBytes;

bool skip(QDataStream &in, qint64 bytes)
{
    if (!RecordFrame::fits(in, quint64(bytes), 1))
        return false;
    return in.skipRawData(int(bytes)) == bytes;
}

bool skipCounted(QDataStream &in, qint64 bytesEach)
{
    quint32 count = 0;
    in >> count;
    return in.status() == QDataStream::Ok && RecordFrame::fits(in, count, bytesEach)
        && skip(in, qint64(count) * bytesEach);
}

// Walks a brush as Qt 5.15 stores it at stream version 19.
bool walkBrush(QDataStream &in)
{
    quint8 style = 0;
    in >> style;
    if (in.status() != QDataStream::Ok || !skip(in, colorBytes))
        return false;
    if (style == Qt::TexturePattern)
        return false;
    if (style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern
        || style == Qt::ConicalGradientPattern) {
        qint32 type = 0;
        in >> type;
        // Spread, coordinate mode and interpolation mode.
        if (in.status() != QDataStream::Ok || !skip(in, 12) || !skipCounted(in, gradientStopBytes))
            return false;
        const qint64 geometry = type == 0 ? 32 : type == 1 ? 40 : 24;
        if (!skip(in, geometry))
            return false;
    }
    return skip(in, transformBytes);
}

bool walkPen(QDataStream &in)
{
    // Style with cap and join, cosmetic, width.
    if (!skip(in, 2 + 1 + 8) || !walkBrush(in))
        return false;
    // Miter limit, then the dash pattern.
    return skip(in, 8) && skipCounted(in, 8);
}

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
    if (!device->seek(start) || !fine) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

} // namespace

namespace PlotRecordValues {

bool checkStoredPen(QDataStream &in)
{
    return checkAhead(in, &walkPen);
}

bool checkStoredBrush(QDataStream &in)
{
    return checkAhead(in, &walkBrush);
}

} // namespace PlotRecordValues
