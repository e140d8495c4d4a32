#ifndef GUITHREADHANDOFF_H
#define GUITHREADHANDOFF_H

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSharedPointer>
#include <QThread>

#include <functional>

namespace QtCharts {
class QChart;
}

// Chart objects may only be built, changed and destroyed in the GUI thread. A worker that needs
// one constructs a small parentless QObject that moves itself there, queues its start signal to
// a slot, and waits here until the slot's finished signal comes back.
namespace GuiThreadHandOff {

QThread *guiThread();

// The object must have no parent: Qt moves no object that has one.
void moveToGuiThread(QObject *object);

// Waits, spinning a local event loop, until done is set by an event of this thread.
void waitUntil(QEventLoop &loop, const bool &done);

// Lets the GUI thread return from the slot that emitted the finished signal, so that the caller
// may delete the emitting object right away.
void waitForGuiThreadToCatchUp(QEventLoop &loop);

// Runs call in the GUI thread and returns once it has run there; in the GUI thread itself it
// runs at once.
void callInGuiThread(const std::function<void()> &call);

// Posts call to the GUI thread, where it runs after a release/acquire pair that a thread
// sanitizer sees, unlike Qt's event queue: what the caller wrote before is the GUI thread's to
// read. What the call refers to must stay valid until it has run.
void postToGuiThread(std::function<void()> call);

// Calls start() in the GUI thread, where it emits the start signal, and returns once finished
// has been emitted. The wait ends on the signal alone, so a quit of the waiting thread does not
// cut it short. In the GUI thread itself start() is called directly, and there is nothing to
// wait for.
template <typename Sender, typename Signal>
void run(const Sender *sender, Signal finished, const std::function<void()> &start)
{
    if (QThread::currentThread() == guiThread()) {
        start();
        return;
    }
    QEventLoop loop;
    bool done = false;
    QObject::connect(sender, finished, &loop, [&done] { done = true; });
    postToGuiThread(start);
    waitUntil(loop, done);
    waitForGuiThreadToCatchUp(loop);
}

} // namespace GuiThreadHandOff

// The shared pointer of a built or opened chart. Whichever thread drops the last reference, the
// chart is destroyed in its own thread: at once there, otherwise by deleteLater().
QSharedPointer<QtCharts::QChart> makeSharedChart(QtCharts::QChart *chart);

// Deletes the chart, in its own thread, at no more than it cost to build: Qt's legend takes each
// marker out of its group on its own and measures the markers left each time, which for
// thousands of bar sets or slices takes minutes, so the markers leave the group in one step
// first.
void deleteChart(QtCharts::QChart *chart);

#endif // GUITHREADHANDOFF_H
