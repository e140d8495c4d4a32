/*
 * Counts each repetition but keeps just the first few distinct names, so the warning stays short
 * however often a line repeats its members.
 */
#include "repeatedmembers.h"

#include <QLocale>

void RepeatedMembers::add(const QString &member)
{
    ++d_count;
    if (d_named.contains(member))
        return;
    // A sixth distinct member only sets the flag that adds the ellipsis; G1 added three times
    // counts 3 and is named once.
    if (d_named.size() < namedAtMost)
        d_named.append(member);
    else
        d_moreNames = true;
}

QString RepeatedMembers::warning(
    const QString &kind, const QString &identifier, const QString &outcome) const
{
    QStringList names;
    for (const QString &name : d_named)
        names.append(QLatin1Char('"') + name + QLatin1Char('"'));
    if (d_moreNames)
        names.append(QString(QChar(0x2026)));
    return kind + QStringLiteral(" \"") + identifier + QStringLiteral("\": ")
        + QLocale(QLocale::English, QLocale::UnitedStates).toString(d_count)
        + (d_count == 1 ? QStringLiteral(" repeated member ")
                        : QStringLiteral(" repeated members "))
        + outcome + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}
