#ifndef COUNTSREFUSAL_H
#define COUNTSREFUSAL_H

#include "plotcheck.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The check's limit far below what any chart takes and no probe to run: a chart that comes back
// refused with a line of its counts was refused before it was built (a missing probe gives a line
// of its own).
class CountsOnlyScope
{
public:
    CountsOnlyScope()
        : d_limits(PlotCheck::limits())
        , d_probe(PlotCheck::probePath())
    {
        PlotCheck::Limits tiny = d_limits;
        tiny.timesReference = 1e-12;
        PlotCheck::setLimits(tiny);
        PlotCheck::setProbePath(d_directory.filePath(QStringLiteral("no probe here")));
    }
    ~CountsOnlyScope()
    {
        PlotCheck::setLimits(d_limits);
        PlotCheck::setProbePath(d_probe);
    }
    CountsOnlyScope(const CountsOnlyScope &) = delete;
    CountsOnlyScope &operator=(const CountsOnlyScope &) = delete;

private:
    PlotCheck::Limits d_limits;
    QString d_probe;
    QTemporaryDir d_directory;
};

// Whether the line is the counts refusal of the plot that draws cost, under the scope's limit; a
// plot of one variable is not advised to be split into one plot per variable.
inline bool isCountsRefusal(
    const QString &line, const QString &plot, const QString &cost, bool onePlotPerVariable)
{
    const QString head = QStringLiteral("plot \"") + plot
        + QStringLiteral("\" is not shown: by its counts alone the chart takes at least ");
    const QString tail = QStringLiteral(" times what the check's plain chart takes, past the "
                                        "1e-12 times it allows; it draws ")
        + cost
        + (onePlotPerVariable
                ? QStringLiteral("; choose fewer variables or export the plots to a file")
                : QStringLiteral("; choose fewer variables, one plot per variable, or export the "
                                 "plots to a file"));
    return line.startsWith(head) && line.endsWith(tail);
}

#endif // COUNTSREFUSAL_H
