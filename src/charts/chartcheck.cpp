/*
 * Has charts held in memory judged by the plot probe. One visit to the GUI thread writes the
 * charts to bytes and counts their costs; the calling thread then runs the probe on the bytes, and
 * the results are joined with the costs by position.
 */
#include "chartcheck.h"

#include "chartrecords.h"
#include "drawncounts.h"
#include "guithreadhandoff.h"
#include "plotcheck.h"

#include <QtCharts/QChart>

using namespace QtCharts;

namespace ChartCheck {

QString costOf(const QChart &chart)
{
    return DrawnCounts::of(chart).text();
}

Verdict check(const QSharedPointer<QChart> &chart)
{
    // Should the probe return no verdict, value(0) gives a default one, which is not accepted.
    return check(QVector<QSharedPointer<QChart>> { chart }).value(0);
}

QVector<Verdict> check(const QVector<QSharedPointer<QChart>> &charts)
{
    QVector<QByteArray> bytes;
    QStringList costs;
    QStringList names;
    PlotCheck::Page page;
    GuiThreadHandOff::callInGuiThread([&] {
        for (const QSharedPointer<QChart> &chart : charts) {
            bytes.append(PlotFile::bytes(*chart));
            costs.append(costOf(*chart));
            names.append(QStringLiteral("chart"));
        }
        page = PlotCheck::largestPage();
    });
    const QVector<PlotCheck::Verdict> probed = PlotCheck::run(bytes, names, page);
    QVector<Verdict> verdicts;
    // Runs over the probe's answers, so the result has as many verdicts as the probe returned.
    for (int chart = 0; chart < probed.size(); ++chart) {
        Verdict verdict;
        verdict.accepted = probed.at(chart).accepted;
        if (!verdict.accepted)
            verdict.reason = probed.at(chart).reason;
        verdict.cost = costs.value(chart);
        verdict.stopped = probed.at(chart).stopped;
        verdict.probeFailed = probed.at(chart).probeFailed;
        verdicts.append(verdict);
    }
    return verdicts;
}

} // namespace ChartCheck
