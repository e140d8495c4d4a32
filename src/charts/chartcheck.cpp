#include "chartcheck.h"

#include "chartrecords.h"
#include "drawncounts.h"
#include "guithreadhandoff.h"
#include "plotcheck.h"

#include <QThread>
#include <QtCharts/QChart>

using namespace QtCharts;

namespace ChartCheck {

QString costOf(const QChart &chart)
{
    return DrawnCounts::of(chart).text();
}

Verdict checkBytes(const QByteArray &bytes, const PlotCheck::Page &page)
{
    Verdict verdict;
    const PlotCheck::Verdict probed = PlotCheck::run(bytes, QStringLiteral("chart"), page);
    verdict.accepted = probed.accepted;
    if (!verdict.accepted)
        verdict.reason = probed.reason.isEmpty() ? QStringLiteral("damaged or incomplete record")
                                                 : probed.reason;
    return verdict;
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
    Verdict verdict = checkBytes(bytes, page);
    verdict.cost = cost;
    verdict.stopped = !verdict.accepted && QThread::currentThread()->isInterruptionRequested();
    return verdict;
}

} // namespace ChartCheck
