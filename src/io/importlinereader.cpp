#include "importlinereader.h"

#include "selectdelimiterbuildingblockwidget.h"

#include <QIODevice>
#include <QRegExp>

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

QVector<QStringRef> ImportLineReader::splitLineIntoViews(const QString &line, int delimiterType,
    const QString &delimiter, Qt::CaseSensitivity caseSensitivity)
{
    // Mirrors SelectDelimiterBuildingBlockWidget::split, keeping empty tokens.
    if (delimiterType == SelectDelimiterBuildingBlockWidget::Custum)
        return line.splitRef(delimiter, Qt::KeepEmptyParts, caseSensitivity);
    if (delimiter == QLatin1String("\\t"))
        return line.splitRef(QLatin1Char('\t'), Qt::KeepEmptyParts);
    if (delimiter == QLatin1String(" "))
        return line.splitRef(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (delimiter == QLatin1String("\\n"))
        return line.splitRef(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (delimiter == QLatin1String("\\r"))
        return line.splitRef(QLatin1Char('\r'), Qt::KeepEmptyParts);
    if (delimiter == QLatin1String("\\s+")) {
        QVector<QStringRef> tokens;
        const int length = line.size();
        const QChar *characters = line.constData();
        int start = 0;
        int i = 0;
        while (i < length) {
            if (!characters[i].isSpace()) {
                ++i;
                continue;
            }
            tokens.append(line.midRef(start, i - start));
            while (i < length && characters[i].isSpace())
                ++i;
            start = i;
        }
        tokens.append(line.midRef(start));
        return tokens;
    }
    thread_local QRegExp cachedExpression;
    if (cachedExpression.pattern() != delimiter)
        cachedExpression = QRegExp(delimiter, Qt::CaseSensitive);
    return line.splitRef(cachedExpression, Qt::KeepEmptyParts);
}

QStringList ImportLineReader::splitAtTabsSkippingEmptyFields(const QString &line)
{
    return line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
}

void ImportLineReader::storePosition()
{
    d_position.store(d_device ? d_device->pos() : 0, std::memory_order_relaxed);
}
