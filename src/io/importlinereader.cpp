/*
 * Reads a device line by line and cuts the lines into tokens. Both readLine and skipLine take the
 * raw bytes, publish the new position and note the line ends; readLine alone goes on to decode.
 * The split functions are static and work on any decoded line. The device is not owned and must
 * stay alive as long as the reader uses it.
 */
#include "importlinereader.h"

#include "selectdelimiterbuildingblockwidget.h"

#include <QFile>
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
    // The line-end findings belong to one device: a line feed remembered from the previous file
    // would settle the answer for the next one.
    d_readCarriageReturn = false;
    d_readLineFeed = false;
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
    // The null string at the end is as empty as a blank line, so callers need atEnd to tell the
    // two apart.
    if (atEnd())
        return QString();
    // The bytes go once decoded: a line can be as long as the file.
    const QByteArray bytes = d_device->readLine();
    storePosition();
    noteLineEnds(bytes);
    return decodeLine(bytes);
}

void ImportLineReader::skipLine()
{
    if (atEnd())
        return;
    const QByteArray bytes = d_device->readLine();
    storePosition();
    // Skipped lines count as read too, so a line feed in them also settles the line-end answer.
    noteLineEnds(bytes);
}

bool ImportLineReader::readCarriageReturnsWithoutLineFeed() const
{
    return d_readCarriageReturn && !d_readLineFeed;
}

void ImportLineReader::noteLineEnds(const QByteArray &bytes)
{
    // Once a line feed was read the answer is settled, and no line is searched again.
    if (d_readLineFeed)
        return;
    const size_t size = size_t(bytes.size());
    if (std::memchr(bytes.constData(), '\n', size)) {
        d_readLineFeed = true;
        return;
    }
    // A line without a line feed ends the file, so no line feed was read at all. Text mode
    // drops carriage returns, so they show only in the file's raw bytes.
    d_readCarriageReturn
        = std::memchr(bytes.constData(), '\r', size) || rawBytesHoldCarriageReturn();
}

// Opens the file a second time by name and without text mode, so the carriage returns are visible
// and the position of d_device stays where it is.
bool ImportLineReader::rawBytesHoldCarriageReturn() const
{
    const auto *file = qobject_cast<const QFile *>(d_device);
    // Only a QFile has a name to open again; for another device the decoded bytes alone decide.
    if (!file)
        return false;
    QFile raw(file->fileName());
    if (!raw.open(QIODevice::ReadOnly))
        return false;
    // The search ends where the device stands, so that bytes not yet read do not influence the
    // answer.
    const qint64 end = d_device->pos();
    QByteArray chunk;
    while (raw.pos() < end) {
        // At most 1 << 20 bytes are held at a time, however long the line is.
        chunk = raw.read(qMin<qint64>(end - raw.pos(), 1 << 20));
        // Nothing read before the end means a failed read or a file that got shorter; without this
        // exit the loop would not finish.
        if (chunk.isEmpty())
            return false;
        if (std::memchr(chunk.constData(), '\r', size_t(chunk.size())))
            return true;
    }
    return false;
}

qint64 ImportLineReader::position() const
{
    // Relaxed order is enough because the number stands alone: no other data is handed over with
    // it.
    return d_position.load(std::memory_order_relaxed);
}

QString ImportLineReader::decodeLine(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const void *zero = std::memchr(data, '\0', size_t(bytes.size()));
    // The bytes "ab", a zero byte and "cd" give length 2, so the line becomes "ab".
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
    // The delimiter is compared with the two characters backslash and t, not with a tab; the same
    // holds for the escapes below.
    if (delimiter == QLatin1String("\\t"))
        return line.splitRef(QLatin1Char('\t'), Qt::KeepEmptyParts);
    if (delimiter == QLatin1String(" "))
        return line.splitRef(QLatin1Char(' '), Qt::KeepEmptyParts);
    // A line from readLine holds no line feed or carriage return any more, so this delimiter and
    // the next leave it as one token.
    if (delimiter == QLatin1String("\\n"))
        return line.splitRef(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (delimiter == QLatin1String("\\r"))
        return line.splitRef(QLatin1Char('\r'), Qt::KeepEmptyParts);
    // Each run of white space is one separator, found without a regular expression. A leading run
    // gives an empty first token: "  a b" becomes "", "a" and "b".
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
        // The rest is appended even when empty, so "a " gives "a" and "", and an empty line gives
        // one empty token.
        tokens.append(line.midRef(start));
        return tokens;
    }
    // The expression is rebuilt only when the pattern changes, not for each line. Each thread has
    // its own, since a QRegExp stores match state and cannot be shared between threads. The
    // caseSensitivity argument has no effect here.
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
