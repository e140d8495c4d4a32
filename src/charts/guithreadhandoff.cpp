#include "guithreadhandoff.h"

#include <QtCharts/QChart>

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
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&loop, &done] { QMetaObject::invokeMethod(&loop, [&done] { done = true; }); },
        Qt::QueuedConnection);
    waitUntil(loop, done);
}

} // namespace GuiThreadHandOff

QSharedPointer<QtCharts::QChart> makeSharedChart(QtCharts::QChart *chart)
{
    return QSharedPointer<QtCharts::QChart>(chart, [](QtCharts::QChart *c) {
        if (QThread::currentThread() == c->thread())
            delete c;
        else
            c->deleteLater();
    });
}
