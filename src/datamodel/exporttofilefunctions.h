#ifndef EXPORTTOFILEFUNCTIONS_H
#define EXPORTTOFILEFUNCTIONS_H

#include "exportcelltext.h"
#include "savefile.h"
#include "tablecellsource.h"

#include <QByteArray>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QStorageInfo>
#include <QString>
#include <QStringList>
#include <QTextCodec>
#include <QTextStream>
#include <QVariant>
#include <QVector>

#include <functional>
#include <type_traits>

#include <fcntl.h>
#include <unistd.h>

// The table files of every command. Below the shell, so that the worker base writes its tables
// with them; header-only, as the writers are templates over the cell type.
namespace ExportToFileFunctions {

// What became of a table written to a file.
enum class WriteOutcome { Written, Failed, Stopped };

// Asked between rows; true ends the write with nothing committed.
using StopRequest = std::function<bool()>;

// The bytes this user may still write on the file system that holds the directory, or -1 when
// that is unknown.
using FreeSpaceFunction = qint64 (*)(const QString &directory);

inline qint64 systemFreeSpace(const QString &directory)
{
    const QStorageInfo storage(directory);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

// The function the writers ask; tests stand in their own.
inline FreeSpaceFunction &freeSpaceFunction()
{
    static FreeSpaceFunction function = &systemFreeSpace;
    return function;
}

// The longest text of a double: a sign, 17 digits, the point and "e-308".
constexpr int longestDoubleText = 24;
// The longest text of a 64-bit integer: "-9223372036854775808".
constexpr int longestIntegerText = 20;

// The bytes a text takes in the file at most: an ASCII character one, any other UTF-16 unit up
// to four, which no codec of a locale exceeds.
inline qint64 textBytesBound(const QString &text)
{
    qint64 bytes = text.size();
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            bytes += 3;
    return bytes;
}

inline qint64 cellBytesBound(double)
{
    return longestDoubleText;
}

// Numbers by their longest text, so that no cell is formatted twice; a text by its length.
inline qint64 cellBytesBound(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return longestDoubleText;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return longestIntegerText;
    case QMetaType::Bool:
        return 5;
    default:
        return textBytesBound(value.toString());
    }
}

// The bytes of a table's labels, tabs and line feeds at most, without its cells' texts, from the
// number of column and row labels and the bytes their texts take at most: a corner tab and a tab
// before every cell, a line feed after every line.
inline long double layoutBytesBound(
    long double columns, long double columnBytes, long double rows, long double rowBytes)
{
    return 1.0L + columns * (1.0L + rows) + columnBytes + rowBytes + rows;
}

// The same for labels at hand.
inline qint64 layoutBytesBound(const QStringList &columnLabels, const QStringList &rowLabels)
{
    qint64 columnBytes = 0;
    for (const QString &label : columnLabels)
        columnBytes += textBytesBound(label);
    qint64 rowBytes = 0;
    for (const QString &label : rowLabels)
        rowBytes += textBytesBound(label);
    return qint64(
        layoutBytesBound(columnLabels.size(), columnBytes, rowLabels.size(), rowBytes));
}

inline QString dataSizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// A file that fills its disk takes the room of everything else written there: a table whose
// text may not fit the free space is refused before anything is written.
inline bool fitsFreeSpace(const QString &path, qint64 bytesBound, QString &errorMessage)
{
    // The space counts where the file written aside goes: beside the file a link names. A device
    // written in place takes none, and a refused target is refused when it is opened.
    const SaveFile::Target target = SaveFile::targetOf(path);
    if (target.way != SaveFile::Target::Aside)
        return true;
    const qint64 free = freeSpaceFunction()(QFileInfo(target.file).absolutePath());
    if (free < 0 || bytesBound <= free)
        return true;
    errorMessage = QStringLiteral("could not write file \"") + path
        + QStringLiteral("\" : it needs up to ") + dataSizeText(bytesBound)
        + QStringLiteral(", its file system has ") + dataSizeText(free) + QStringLiteral(" free");
    return false;
}

// The line of a write that Stop ended.
inline QString stoppedWriteMessage(const QString &path)
{
    return QStringLiteral("export to \"") + path + QStringLiteral("\" stopped, no file written");
}

namespace detail {

inline QString cellText(const QVariant &value)
{
    return value.toString();
}

// Same text as QVariant(double).toString(), without building a QVariant per cell.
inline QString cellText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

template <typename T> inline QString cellText(const T &value)
{
    return QVariant::fromValue(value).toString();
}

} // namespace detail

// Starts the disk writing the bytes written so far, every few megabytes, without waiting for
// it: the file is synced before it replaces the old one, and that sync would otherwise start
// the whole file at the end, after the formatting, instead of alongside it.
class WriteBehind
{
public:
    explicit WriteBehind(QFileDevice &file)
        : d_file(file)
    {
    }

    void wrote(qint64 bytes)
    {
        d_pending += bytes;
        if (d_pending < stepBytes)
            return;
#if defined(__linux__)
        const int handle = d_file.handle();
        if (handle >= 0 && d_file.flush()) {
            // Only the start is asked for; a failure shows at the sync, as it would anyway.
            ::sync_file_range(handle, d_started, d_pending, SYNC_FILE_RANGE_WRITE);
            d_started += d_pending;
        }
#endif
        d_pending = 0;
    }

private:
    static constexpr qint64 stepBytes = qint64(8) << 20;
    QFileDevice &d_file;
    qint64 d_started = 0;
    qint64 d_pending = 0;
};

// The message of a file that cannot be made: the path in double quotes and the system's reason
// ("Permission denied", "Read-only file system").
inline QString openFailureMessage(const QString &path, const QFileDevice &file)
{
    return QStringLiteral("could not open file \"") + path + QStringLiteral("\" : ")
        + file.errorString();
}

// Puts a file written aside in place only when all of its bytes reached the disk: the file keeps
// up to 16 KiB in its buffer, so the buffer is flushed and checked first. On failure the file
// written aside is removed, the old one stays as it was, and the reason is the device's own.
inline bool commitWholeFileGivingReason(SaveFile &file, bool streamOk, QString &reason)
{
    if (streamOk && file.flush() && file.commit())
        return true;
    reason = SaveFile::writeFailureReason(file);
    file.cancelWriting();
    return false;
}

// The same, with a message that names the file.
inline bool commitWholeFile(SaveFile &file, bool streamOk, QString &errorMessage)
{
    QString reason;
    if (commitWholeFileGivingReason(file, streamOk, reason))
        return true;
    errorMessage = QStringLiteral("could not write file \"") + file.fileName()
        + QStringLiteral("\" : ") + reason;
    return false;
}

// The row layout shared by every tab-delimited table the program writes: a header line with a
// tab before each column label (the corner cell stays empty), then per row the label and, for
// each column, a tab and the cell's text. Nothing is quoted or escaped.
inline void writeHeaderLine(QTextStream &out, const QStringList &columnLabels)
{
    for (const QString &columnLabel : columnLabels)
        out << '\t' << columnLabel;
    out << '\n';
}

namespace detail {

// Appends a row line's bytes when the label and every cell text are ASCII, which a codec that
// keeps ASCII as it is encodes to the same bytes; otherwise leaves out as it was and returns
// false. Doubles are written straight into the buffer, in the room made for their longest text.
template <typename T>
inline bool appendAsciiRowLine(
    QByteArray &out, const QString &rowLabel, const QVector<T> &rowValues, int numberOfColumns)
{
    const int start = out.size();
    if (!appendAscii(out, rowLabel))
        return false;
    if constexpr (std::is_same<T, double>::value) {
        const int labelEnd = out.size();
        out.resize(labelEnd + numberOfColumns * (1 + maxTextLength) + 1);
        char *bytes = out.data() + labelEnd;
        const double *values = rowValues.constData();
        for (int column = 0; column < numberOfColumns; ++column) {
            *bytes++ = '\t';
            bytes = writeText(bytes, values[column]);
        }
        *bytes++ = '\n';
        out.resize(int(bytes - out.constData()));
        return true;
    } else {
        for (int column = 0; column < numberOfColumns; ++column) {
            out += '\t';
            if (!appendAscii(out, cellText(rowValues.at(column)))) {
                out.resize(start);
                return false;
            }
        }
        out += '\n';
        return true;
    }
}

template <typename T>
inline void appendRowLine(
    QString &out, const QString &rowLabel, const QVector<T> &rowValues, int numberOfColumns)
{
    out += rowLabel;
    for (int column = 0; column < numberOfColumns; ++column) {
        out += QLatin1Char('\t');
        out += cellText(rowValues.at(column));
    }
    out += QLatin1Char('\n');
}

} // namespace detail

namespace detail {

// The writer of the forms below; rowAt(r) gives row r's values as a QVector<T>.
template <typename T, typename RowAt>
WriteOutcome writeTable(const QString &path, const QStringList &columnLabels,
    const QStringList &rowLabels, const RowAt &rowAt, qint64 bytesBound,
    const StopRequest &stopRequested, QString &errorMessage)
{
    // A table that comes after Stop is not begun.
    if (stopRequested && stopRequested())
        return WriteOutcome::Stopped;
    if (!fitsFreeSpace(path, bytesBound, errorMessage))
        return WriteOutcome::Failed;
    SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        errorMessage = openFailureMessage(path, file);
        return WriteOutcome::Failed;
    }

    QTextCodec *codec = QTextCodec::codecForLocale();
    const bool asciiAsItIs = keepsAscii(codec);
    const int flushBytes = 1 << 20;
    QByteArray bytes;
    // Reserved, so that emptying it after each write keeps its memory.
    bytes.reserve(flushBytes + 64 * 1024);
    bool written = true;
    {
        QString header;
        for (const QString &columnLabel : columnLabels)
            header += QLatin1Char('\t') + columnLabel;
        header += QLatin1Char('\n');
        if (!asciiAsItIs || !appendAscii(bytes, header))
            bytes += codec->fromUnicode(header);
    }

    // A partial table under the table's name would look complete: a stop keeps the old file.
    const auto stopped = [&stopRequested, &file] {
        if (!stopRequested || !stopRequested())
            return false;
        file.cancelWriting();
        return true;
    };
    const int numberOfColumns = columnLabels.count();
    QString line;
    for (int row = 0; row < rowLabels.count(); ++row) {
        if (stopped())
            return WriteOutcome::Stopped;
        const QVector<T> &rowValues = rowAt(row);
        if (!asciiAsItIs
            || !appendAsciiRowLine(bytes, rowLabels.at(row), rowValues, numberOfColumns)) {
            line.clear();
            appendRowLine(line, rowLabels.at(row), rowValues, numberOfColumns);
            bytes += codec->fromUnicode(line);
        }
        if (bytes.size() >= flushBytes) {
            written = written && file.write(bytes) == bytes.size();
            bytes.resize(0);
        }
    }
    // Stop while the last row was made ends the write as well.
    if (stopped())
        return WriteOutcome::Stopped;
    written = written && file.write(bytes) == bytes.size();
    return commitWholeFile(file, written, errorMessage) ? WriteOutcome::Written
                                                        : WriteOutcome::Failed;
}

} // namespace detail

// The bytes the cells of the first rows and columns take at most.
template <typename T>
qint64 cellsBytesBound(const QVector<QVector<T>> &values, int rowCount, int columnCount)
{
    if constexpr (std::is_same<T, double>::value) {
        return qint64(rowCount) * columnCount * longestDoubleText;
    } else {
        qint64 bytes = 0;
        for (int row = 0; row < rowCount; ++row)
            for (int column = 0; column < columnCount; ++column)
                bytes += cellBytesBound(values.at(row).at(column));
        return bytes;
    }
}

// Writes a header line with a tab before each column label, then per row label the label and,
// for each column label's position, a tab and the cell's text. The file is written aside and
// replaces the old one only when everything was written, so a failure or a stop never destroys
// it; a table whose text may not fit the free space is refused before anything is written.
// The bytes are those of a QTextStream with the locale's codec on the file, but the text goes
// straight into a byte buffer: whole lines are encoded by themselves, which the codecs allow, and
// an ASCII line needs no encoding at all.
template <typename T>
WriteOutcome writeTableFile(const QString &path, const QStringList &columnLabels,
    const QStringList &rowLabels, const QVector<QVector<T>> &values,
    const StopRequest &stopRequested, QString &errorMessage)
{
    const qint64 bytesBound = layoutBytesBound(columnLabels, rowLabels)
        + cellsBytesBound(values, rowLabels.size(), columnLabels.size());
    return detail::writeTable<T>(
        path, columnLabels, rowLabels,
        [&values](int row) -> const QVector<T> & { return values.at(row); }, bytesBound,
        stopRequested, errorMessage);
}

// The same for a table of doubles held or computed by a source, which has a row per row label
// and a column per column label: it is read a row at a time, so a computed table is never made
// whole.
inline WriteOutcome writeTableFile(const QString &path, const QStringList &columnLabels,
    const QStringList &rowLabels, const TableCellSource &cells, const StopRequest &stopRequested,
    QString &errorMessage)
{
    const qint64 bytesBound = layoutBytesBound(columnLabels, rowLabels)
        + qint64(rowLabels.size()) * columnLabels.size() * longestDoubleText;
    QVector<double> row(columnLabels.count());
    return detail::writeTable<double>(
        path, columnLabels, rowLabels,
        [&cells, &row](int r) -> const QVector<double> & {
            cells.values(r, 0, row.size(), row.data());
            return row;
        },
        bytesBound, stopRequested, errorMessage);
}

// The two writes above with nothing to stop them: true when the file was written.
template <typename T>
bool exportToFile_tabDelimited(const QString &path, const QStringList &columnLabels,
    const QStringList &rowLabels, QVector<QVector<T>> values, QString &errorMessage)
{
    return writeTableFile<T>(path, columnLabels, rowLabels, values, {}, errorMessage)
        == WriteOutcome::Written;
}

inline bool exportToFile_tabDelimited(const QString &path, const QStringList &columnLabels,
    const QStringList &rowLabels, const TableCellSource &cells, QString &errorMessage)
{
    return writeTableFile(path, columnLabels, rowLabels, cells, {}, errorMessage)
        == WriteOutcome::Written;
}

} // namespace ExportToFileFunctions

#endif // EXPORTTOFILEFUNCTIONS_H
