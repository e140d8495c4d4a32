#ifndef IMPORTDELIMITEDTEXT_H
#define IMPORTDELIMITEDTEXT_H

#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QVector>

// Rules shared by the two text imports: the checks of a record before a file is read, the column
// step and the positions of the data columns.
namespace ImportDelimitedText {

// Null when the delimiter can split; otherwise the error line that refuses the import.
QString delimiterError(int delimiterType, const QString &delimiter);

// Null when 0 <= row < first < H and (second == -1 or first < second < H); otherwise the error
// line naming the indexes.
QString columnIndexesError(int row, int first, int second, int numberOfHeaderTokens);

// second - first, or H when there is no second column, so that only the first column is taken.
int columnStep(int first, int second, int numberOfHeaderTokens);

// The tokens at first, first + step, ... below the number of tokens.
QVector<QString> columns(const QStringList &tokens, int first, int step);
QVector<QStringRef> columns(const QVector<QStringRef> &tokens, int first, int step);

QString caseSensitivityText(Qt::CaseSensitivity caseSensitivity);

// The parameter lines of a delimiter: its kind and, for the custom kind, the text and case.
QStringList delimiterParameterLines(
    int delimiterType, const QString &delimiter, Qt::CaseSensitivity caseSensitivity);

// The warning for a file whose part read holds carriage returns but no line feed.
QString noLineFeedWarning();

} // namespace ImportDelimitedText

#endif // IMPORTDELIMITEDTEXT_H
