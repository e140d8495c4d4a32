#include "importlinereader.h"

#include "selectdelimiterbuildingblockwidget.h"

#include <QIODevice>

#include <cstring>

ImportLineReader::ImportLineReader(QIODevice *device)
    : d_device(device)
    , d_position(0)
{
    storePosition();
}

void ImportLineReader::setDevice(QIODevice *device)
{
    d_device = device;
    storePosition();
}

QIODevice *ImportLineReader::device() const
{
    return d_device;
}

bool ImportLineReader::atEnd() const
{
    return !d_device || d_device->atEnd();
}

QString ImportLineReader::readLine()
{
    if (atEnd())
        return QString();
    d_buffer = d_device->readLine();
    storePosition();
    return decodeLine(d_buffer);
}

void ImportLineReader::skipLine()
{
    if (atEnd())
        return;
    d_buffer = d_device->readLine();
    storePosition();
}

qint64 ImportLineReader::position() const
{
    return d_position.load(std::memory_order_relaxed);
}

QString ImportLineReader::decodeLine(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const void *zero = std::memchr(data, '\0', size_t(bytes.size()));
    const int length = zero ? int(static_cast<const char *>(zero) - data) : bytes.size();
    // fromUtf8 drops a leading byte-order mark, so the first header token stays clean.
    QString line = QString::fromUtf8(data, length);
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    return line;
}

QStringList ImportLineReader::splitLine(const QString &line, int delimiterType,
    const QString &delimiter, Qt::CaseSensitivity caseSensitivity)
{
    return SelectDelimiterBuildingBlockWidget::split(
        line, delimiterType, delimiter, caseSensitivity, true);
}

void ImportLineReader::storePosition()
{
    d_position.store(d_device ? d_device->pos() : 0, std::memory_order_relaxed);
}
