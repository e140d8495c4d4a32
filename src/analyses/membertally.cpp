/*
 * Counts every added member but keeps only the first few distinct names, so the stored names and
 * the text built from them stay small however many members are added.
 */
#include "membertally.h"

#include "logtext.h"

#include <QLocale>

MemberTally::MemberTally(const QString &oneMember, const QString &members)
    : d_oneMember(oneMember)
    , d_members(members)
{
}

void MemberTally::add(const QString &member)
{
    // Counted before the duplicate check: adding G1, G1, G2 gives a count of 3 with two names.
    ++d_count;
    if (d_named.contains(member))
        return;
    // A sixth distinct name only sets the flag that puts the ellipsis behind the five stored ones.
    if (d_named.size() < namedAtMost)
        d_named.append(member);
    else
        d_moreNames = true;
}

QString MemberTally::warning(
    const QString &kind, const QString &identifier, const QString &outcome) const
{
    QStringList names;
    for (const QString &name : d_named)
        names.append(LogText::quoted(name));
    if (d_moreNames)
        names.append(QString(QChar(0x2026)));
    return kind + QLatin1Char(' ') + LogText::quoted(identifier) + QStringLiteral(": ")
        + QLocale(QLocale::English, QLocale::UnitedStates).toString(d_count) + QLatin1Char(' ')
        + (d_count == 1 ? d_oneMember : d_members) + QLatin1Char(' ') + outcome
        + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}
