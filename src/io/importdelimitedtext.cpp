/*
 * Checks the settings of a text import and turns its column indexes into a stride for picking
 * tokens. Indexes accepted by columnIndexesError give columnStep a positive step, which columns
 * then applies to the tokens of a line. The other functions word the delimiter settings and a
 * warning for the log.
 */
#include "importdelimitedtext.h"

#include "logtext.h"
#include "selectdelimiterbuildingblockwidget.h"

namespace ImportDelimitedText {

QString delimiterError(int delimiterType, const QString &delimiter)
{
    // The delimiter text is not looked at for types 1 to 5; only type 0, the custom kind, can fail
    // on an empty one.
    if (delimiterType < 0 || delimiterType > 5)
        return QStringLiteral("no valid delimiter type");
    // An empty literal would cut every line into single characters.
    if (delimiterType == 0 && delimiter.isEmpty())
        return QStringLiteral("custum delimiter is empty");
    return QString();
}

QString columnIndexesError(int row, int first, int second, int numberOfHeaderTokens)
{
    // The order is strict: with 5 header tokens, row 0, first 1 and second 3 pass, while first 3
    // and second 3 are refused, since their step would be 0.
    const bool valid = 0 <= row && row < first && first < numberOfHeaderTokens
        && (second == -1 || (first < second && second < numberOfHeaderTokens));
    if (valid)
        return QString();
    return QStringLiteral("invalid column indexes: row identifiers %1, first data column %2, "
                          "second data column %3, for %4 header tokens")
        .arg(row)
        .arg(first)
        .arg(second)
        .arg(numberOfHeaderTokens);
}

int columnStep(int first, int second, int numberOfHeaderTokens)
{
    return second == -1 ? numberOfHeaderTokens : second - first;
}

namespace {
template <typename Tokens, typename Token>
QVector<Token> columnsOf(const Tokens &tokens, int first, int step)
{
    QVector<Token> values;
    // A step of 0 would keep the loop below on one position forever, and a negative first would
    // index before the list.
    if (first < 0 || step < 1)
        return values;
    const int count = tokens.size();
    // The quotient is rounded up: 7 tokens, first 1 and step 2 give (7 - 1 + 1) / 2 = 3, for
    // positions 1, 3 and 5. A first beyond the end skips this, as the size would not be positive.
    if (first < count)
        values.reserve((count - first + step - 1) / step);
    // The position has 64 bits because adding a large step to it could overflow an int.
    for (qint64 position = first; position < count; position += step)
        values.append(tokens.at(int(position)));
    return values;
}
} // namespace

QVector<QString> columns(const QStringList &tokens, int first, int step)
{
    return columnsOf<QStringList, QString>(tokens, first, step);
}

QVector<QStringRef> columns(const QVector<QStringRef> &tokens, int first, int step)
{
    return columnsOf<QVector<QStringRef>, QStringRef>(tokens, first, step);
}

QString caseSensitivityText(Qt::CaseSensitivity caseSensitivity)
{
    return caseSensitivity == Qt::CaseSensitive ? QStringLiteral("true") : QStringLiteral("false");
}

QString noLineFeedWarning()
{
    return QStringLiteral(
        "the file holds carriage returns but no line feed: its lines end with a carriage return "
        "alone (classic Mac OS line ends), which is not read as a line end, so they were read as "
        "one line; convert the line ends to line feeds (for example tr '\\r' '\\n' < file.txt > "
        "converted.txt, or save the file again with Unix or Windows line ends) and import the "
        "converted file");
}

QStringList delimiterParameterLines(
    int delimiterType, const QString &delimiter, Qt::CaseSensitivity caseSensitivity)
{
    using Delimiter = SelectDelimiterBuildingBlockWidget;
    QStringList lines { QStringLiteral("delimiter type: ")
        + LogText::quoted(
            Delimiter::delimiterTypeToString(Delimiter::DelimiterType(delimiterType))) };
    // Only the custom kind uses the delimiter text and its case, so the other kinds get a single
    // line.
    if (delimiterType == Delimiter::Custum)
        lines.append(QStringLiteral("custum delimiter ") + LogText::quoted(delimiter)
            + QStringLiteral(", case sensitive: ") + caseSensitivityText(caseSensitivity));
    return lines;
}

} // namespace ImportDelimitedText
