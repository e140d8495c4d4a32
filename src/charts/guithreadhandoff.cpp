#include "guithreadhandoff.h"

#include <QtCharts/QChart>

#include "functionsformultithreading.h"

#include <QEvent>
#include <QGraphicsItemGroup>
#include <QtCharts/QLegend>

namespace {

// A posted event that runs one function in its receiver's thread. Qt hands events over behind
// futexes a thread sanitizer cannot see, so the poster hands over once the event is built and
// the receiver takes over before it runs anything of it.
FunctionsForMultiThreading::TaskHandOff callHandOff;

const QEvent::Type callEventType = QEvent::Type(QEvent::registerEventType());

class CallEvent : public QEvent
{
public:
    explicit CallEvent(std::function<void()> call)
        : QEvent(callEventType)
        , d_call(std::move(call))
    {
    }
    std::function<void()> d_call;
};

class CallReceiver : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != callEventType)
            return QObject::event(event);
        callHandOff.collect();
        static_cast<CallEvent *>(event)->d_call();
        return true;
    }
};

void post(QObject *receiver, std::function<void()> call)
{
    auto *event = new CallEvent(std::move(call));
    callHandOff.release();
    QCoreApplication::postEvent(receiver, event);
}

} // namespace

namespace GuiThreadHandOff {

QThread *guiThread()
{
    return QCoreApplication::instance()->thread();
}

void moveToGuiThread(QObject *object)
{
    object->moveToThread(guiThread());
}

void waitUntil(QEventLoop &loop, const bool &done)
{
    // Not exec(): once the thread was asked to quit, exec() returns at once.
    while (!done)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void waitForGuiThreadToCatchUp(QEventLoop &loop)
{
    // Posted events of the GUI thread run in order: this one runs after the slot has returned.
    bool done = false;
    CallReceiver here;
    postToGuiThread([&here, &done] { post(&here, [&done] { done = true; }); });
    waitUntil(loop, done);
}

void callInGuiThread(const std::function<void()> &call)
{
    if (QThread::currentThread() == guiThread()) {
        call();
        return;
    }
    QEventLoop loop;
    bool done = false;
    CallReceiver here;
    postToGuiThread([&call, &here, &done] {
        call();
        post(&here, [&done] { done = true; });
    });
    waitUntil(loop, done);
}

void postToGuiThread(std::function<void()> call)
{
    // Made by the first thread that needs it and never destroyed: events may be posted to it
    // as long as the application runs.
    static CallReceiver *const receiver = [] {
        auto *r = new CallReceiver;
        r->moveToThread(guiThread());
        return r;
    }();
    post(receiver, std::move(call));
}

} // namespace GuiThreadHandOff

QSharedPointer<QtCharts::QChart> makeSharedChart(QtCharts::QChart *chart)
{
    return QSharedPointer<QtCharts::QChart>(chart, &deleteChart);
}

namespace {

// The markers' items go to the legend itself, where taking one out of the emptied group later
// measures nothing; last first, as each leaves the end of the group's list.
void takeOutLegendMarkers(QtCharts::QChart *chart)
{
    QtCharts::QLegend *legend = chart->legend();
    for (QGraphicsItem *child : legend->childItems()) {
        if (auto *group = qgraphicsitem_cast<QGraphicsItemGroup *>(child)) {
            const QList<QGraphicsItem *> items = group->childItems();
            for (int i = items.size() - 1; i >= 0; --i)
                items.at(i)->setParentItem(legend);
        }
    }
}

} // namespace

void deleteChart(QtCharts::QChart *chart)
{
    if (QThread::currentThread() == chart->thread()) {
        takeOutLegendMarkers(chart);
        delete chart;
        return;
    }
    // Both run in the chart's thread, in this order; a deferred delete also runs when the
    // application's loop ends.
    QMetaObject::invokeMethod(
        chart, [chart] { takeOutLegendMarkers(chart); }, Qt::QueuedConnection);
    chart->deleteLater();
}
