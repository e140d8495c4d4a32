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
    QByteArray bytes;
    QString cost;
    PlotCheck::Page page;
    GuiThreadHandOff::callInGuiThread([&] {
        bytes = PlotFile::bytes(*chart);
        cost = costOf(*chart);
        page = PlotCheck::largestPage();
    });
    const PlotCheck::Verdict probed = PlotCheck::run(bytes, QStringLiteral("chart"), page);
    Verdict verdict;
    verdict.accepted = probed.accepted;
    if (!verdict.accepted)
        verdict.reason = probed.reason;
    verdict.cost = cost;
    verdict.stopped = probed.stopped;
    verdict.probeFailed = probed.probeFailed;
    return verdict;
}

} // namespace ChartCheck
