#ifndef REPEATEDMEMBERS_H
#define REPEATEDMEMBERS_H

#include <QString>
#include <QStringList>

// The repetitions of members within one gene set or module line, gathered into one warning: a
// line that cycles over a few genes would otherwise log a line per repetition, without bound.
class RepeatedMembers
{
public:
    void add(const QString &member);
    bool isEmpty() const
    {
        return d_count == 0;
    }

    // `<kind> "<identifier>": <count> repeated members <outcome> ("G1", ..., "G5", …)`, the count
    // with thousands separators, the first five distinct repeated members in order of their
    // first repetition, and an ellipsis when there are more.
    QString warning(const QString &kind, const QString &identifier, const QString &outcome) const;

private:
    static constexpr int namedAtMost = 5;

    qint64 d_count = 0;
    QStringList d_named;
    bool d_moreNames = false;
};

#endif // REPEATEDMEMBERS_H
