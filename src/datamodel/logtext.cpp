/*
 * Builds the quoted form of values for log lines, cutting long ones at a shared bound.
 * quotedLength and appendQuoted must agree on each character added, since quoted reserves its text
 * by the first and fills it by the second.
 */
#include "logtext.h"

namespace LogText {

namespace {

// The characters kept of a value longer than the bound.
int keptLength(QStringView value)
{
    // Needs a value longer than the bound, or the look at index 199 would leave the text.
    int kept = quotedLengthBound;
    if (value.at(kept - 1).isHighSurrogate())
        --kept;
    return kept;
}

QString lengthNote(QStringView value)
{
    return QStringLiteral(" (%1 characters)").arg(value.size());
}

} // namespace

int quotedLength(QStringView value)
{
    if (value.size() <= quotedLengthBound)
        return int(value.size()) + 2;
    // Two quotes and the ellipsis make the 3: 250 plain characters give 200 + 3 + 17 = 220.
    return keptLength(value) + 3 + lengthNote(value).size();
}

void appendQuoted(QString &line, QStringView value)
{
    line.append(QLatin1Char('"'));
    if (value.size() <= quotedLengthBound) {
        line.append(value.data(), int(value.size()));
        line.append(QLatin1Char('"'));
        return;
    }
    line.append(value.data(), keptLength(value));
    line.append(QChar(0x2026));
    line.append(QLatin1Char('"'));
    line.append(lengthNote(value));
}

QString quoted(QStringView value)
{
    QString line;
    line.reserve(quotedLength(value));
    appendQuoted(line, value);
    return line;
}

QString quotedPath(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace LogText
