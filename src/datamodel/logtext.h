#ifndef LOGTEXT_H
#define LOGTEXT_H

#include <QString>
#include <QStringView>

// Values that log lines quote (tokens, identifiers, labels, annotation values) can be as long as a
// line of the file they came from. A line quoting such a value whole would cost as much memory as
// the value and hold the log's view for seconds, so a long value is quoted in part: its first
// characters, an ellipsis inside the quotes and its full length after them.
namespace LogText {

// Characters of a value that a log line quotes at most (a surrogate pair is never split, so one
// fewer where the bound falls inside one).
constexpr int quotedLengthBound = 200;

// "value", or "first characters…" (N characters) when the value is longer than the bound.
QString quoted(QStringView value);
// The same, appended to a line without a temporary text.
void appendQuoted(QString &line, QStringView value);
// The number of characters appendQuoted adds for the value.
int quotedLength(QStringView value);

// A path quoted whole: its length is bounded by the system, and a cut path names no file.
QString quotedPath(const QString &path);

} // namespace LogText

#endif // LOGTEXT_H
