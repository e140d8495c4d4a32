#ifndef IMPORTLINEREADER_H
#define IMPORTLINEREADER_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QVector>

#include <atomic>

class QIODevice;

// Reads delimited text one line at a time for the imports and their previews: a text-mode
// readLine, decoded as UTF-8 up to the first zero byte, with every carriage return and line feed
// removed. The byte position after the last read is published atomically, so that a progress
// timer in another thread can report it without touching the device.
class ImportLineReader
{
public:
    explicit ImportLineReader(QIODevice *device = nullptr);

    void setDevice(QIODevice *device);
    QIODevice *device() const;

    bool atEnd() const;
    QString readLine();
    // Reads and drops one line, without decoding it.
    void skipLine();

    qint64 position() const;

    // Whether the lines read so far hold a carriage return but no line feed: a file with the
    // classic Mac OS line ends, which readLine takes as one line. Known once a line is read.
    bool readCarriageReturnsWithoutLineFeed() const;

    static QString decodeLine(const QByteArray &bytes);

    // The split of every import: the delimiter block's rule, keeping empty tokens.
    static QStringList splitLine(const QString &line, int delimiterType, const QString &delimiter,
        Qt::CaseSensitivity caseSensitivity);
    // The same tokens as views into the line, which must outlive them.
    static QVector<QStringRef> splitLineIntoViews(const QString &line, int delimiterType,
        const QString &delimiter, Qt::CaseSensitivity caseSensitivity);

    // The split of the definition files (gene sets, modules): fields at tabs, where a run of
    // tabs counts as one and a leading or trailing tab adds no field.
    static QStringList splitAtTabsSkippingEmptyFields(const QString &line);

private:
    void storePosition();
    void noteLineEnds(const QByteArray &bytes);
    bool rawBytesHoldCarriageReturn() const;

    QIODevice *d_device;
    std::atomic<qint64> d_position;
    bool d_readCarriageReturn = false;
    bool d_readLineFeed = false;
};

#endif // IMPORTLINEREADER_H
