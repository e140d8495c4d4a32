#ifndef EXPORTTOFILEFUNCTIONS_H
#define EXPORTTOFILEFUNCTIONS_H

#include <QCoreApplication>
#include <QFileDevice>
#include <QIODevice>
#include <QLocale>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <QVector>

#include <cerrno>
#include <cstring>

#include <unistd.h>

// Header-only so that the worker base below the io library can use it without a link cycle.
namespace ExportToFileFunctions {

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

// Why writing to the file failed. Qt records no reason for a write that stops short (the bytes
// up to a full disk or a size limit) and clears the reason of a failed write at the next one, so
// the system is asked again with one more byte, into a file that is discarded anyway.
inline QString writeFailureReason(QFileDevice &file)
{
    const QString reason = file.errorString();
    const bool known = file.error() != QFileDevice::NoError
        && reason != QCoreApplication::translate("QIODevice", "Unknown error");
    if (known || file.handle() < 0)
        return reason;
    if (::write(file.handle(), "\n", 1) < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return reason;
}

} // namespace detail

// Puts a file written aside in place only when all of its bytes reached the disk. QSaveFile keeps
// up to 16 KiB in its buffer, and commit() ignores a failure of its own last flush and renames the
// short file over the old one; so the buffer is flushed and checked first. On failure the file
// written aside is removed, the old one stays as it was, and the reason is the device's own.
inline bool commitWholeFileGivingReason(QSaveFile &file, bool streamOk, QString &reason)
{
    if (streamOk && file.flush() && file.commit())
        return true;
    reason = detail::writeFailureReason(file);
    file.cancelWriting();
    return false;
}

// The same, with a message that names the file.
inline bool commitWholeFile(QSaveFile &file, bool streamOk, QString &errorMessage)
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

template <typename T>
inline void writeRowLine(
    QTextStream &out, const QString &rowLabel, const QVector<T> &rowValues, int numberOfColumns)
{
    out << rowLabel;
    for (int column = 0; column < numberOfColumns; ++column)
        out << '\t' << detail::cellText(rowValues.at(column));
    out << '\n';
}

// Writes a header line with a tab before each column label, then per row label the label and,
// for each column label's position, a tab and the cell's text. The file is written aside and
// replaces the old one only when everything was written, so a failure never destroys it.
template <typename T>
bool exportToFile_tabDelimited(const QString &path, const QStringList &columnLabels,
    const QStringList &rowLabels, QVector<QVector<T>> values, QString &errorMessage)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        errorMessage = QStringLiteral("could not open file \"") + path + QStringLiteral("\" : ")
            + file.errorString();
        return false;
    }

    QTextStream out(&file);
    writeHeaderLine(out, columnLabels);
    const int numberOfColumns = columnLabels.count();
    for (int row = 0; row < rowLabels.count(); ++row)
        writeRowLine(out, rowLabels.at(row), values.at(row), numberOfColumns);
    out.flush();
    return commitWholeFile(file, out.status() == QTextStream::Ok, errorMessage);
}

} // namespace ExportToFileFunctions

#endif // EXPORTTOFILEFUNCTIONS_H
