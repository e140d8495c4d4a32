#ifndef MEMBERTALLY_H
#define MEMBERTALLY_H

#include <QString>
#include <QStringList>

// Members of one gene set or module line that call for the same warning (repeated ones, absent
// ones), gathered into one line: a long line would otherwise log a line per member, without
// bound.
class MemberTally
{
public:
    // The words for one member and for more, e.g. "repeated member" and "repeated members".
    MemberTally(const QString &oneMember, const QString &members);

    void add(const QString &member);
    bool isEmpty() const
    {
        return d_count == 0;
    }

    // `<kind> "<identifier>": <count> <members> <outcome> ("G1", ..., "G5", …)`, the count with
    // thousands separators, the first five distinct members in order of their first addition,
    // and an ellipsis when there are more.
    QString warning(const QString &kind, const QString &identifier, const QString &outcome) const;

private:
    static constexpr int namedAtMost = 5;

    QString d_oneMember;
    QString d_members;
    qint64 d_count = 0;
    QStringList d_named;
    bool d_moreNames = false;
};

#endif // MEMBERTALLY_H
