/*
 * Runs one worker at a time in a second thread and relays its signals as this object's own.
 * startProcess connects the worker, moves it to d_workerThread and starts that thread; when the
 * thread finishes, deleteCurrentBaseWorkerClass drops the worker and its connections. Log lines
 * take another path: queueLogLine gathers them in batches under d_logBatchMutex, and _emitLogBatch
 * sends them on from this object's thread. The handOver and takeOver calls sit around the
 * crossings between threads, so the order of the connections matters.
 */
#include "processcontroler.h"

#include "baseworkerclass.h"
#include "resourcelimits.h"

#include <QEvent>
#include <QEventLoop>
#include <QMetaMethod>
#include <QThread>
#include <QTimer>

namespace {

// Bounds the GUI thread's work per posted event.
const int maximumLinesPerBatch = 1000;

// The begin-change signals hold the worker until the views have reset, so that no view reads
// the dataset while the worker writes it. Once they have, the GUI thread hands over what it
// wrote meanwhile; the worker takes it over when the blocking call returns.
template <typename... Args>
void relayBlocking(BaseWorkerClass *worker, void (BaseWorkerClass::*signal)(Args...),
    ProcessControler *controller, void (ProcessControler::*relay)(Args...))
{
    // The signal must be emitted outside the controller's thread: a blocking queued call to the
    // thread it comes from deadlocks.
    QObject::connect(
        worker, signal, controller,
        [controller, relay](Args... args) {
            (controller->*relay)(args...);
            BaseWorkerClass::handOver();
        },
        Qt::BlockingQueuedConnection);
}

} // namespace

ProcessControler::ProcessControler(QObject *parent)
    : QObject(parent)
    , d_workerThread(new QThread(this))
{
    // Both cross threads in queued and blocking signals; registering twice is harmless.
    qRegisterMetaType<LogListModel::Type>("LogListModel::Type");
    qRegisterMetaType<BaseMatrix::Orientation>("BaseMatrix::Orientation");
}

ProcessControler::~ProcessControler()
{
    // A running QThread must not be destroyed: stop the worker first.
    cancelAndWait();
}

bool ProcessControler::processRunning() const
{
    // True from startProcess until deleteCurrentBaseWorkerClass, so it also covers the moments
    // before the thread starts and after it has finished.
    return d_currentBaseWorkerClass != nullptr;
}

// Takes ownership of the worker in every case: one that arrives while another is running is
// deleted at once.
void ProcessControler::startProcess(BaseWorkerClass *baseWorkerClass)
{
    if (!baseWorkerClass)
        return;
    if (d_currentBaseWorkerClass) {
        emit appendLogItem(
            LogListModel::Error, QStringLiteral("there is allready a process running"));
        delete baseWorkerClass;
        return;
    }

    // moveToThread refuses an object that has a parent.
    baseWorkerClass->setParent(nullptr);
    d_currentBaseWorkerClass = baseWorkerClass;
    emit processRunningChanged(true);

    BaseWorkerClass *worker = baseWorkerClass;
    const QMetaObject &workerSignals = BaseWorkerClass::staticMetaObject;
    // Found by its text signature: renaming the slot without changing this string still compiles,
    // but the connection then fails at run time.
    const QMetaMethod handOver
        = metaObject()->method(metaObject()->indexOfSlot("_handOverToGuiThread()"));
    // First of every signal's connections, so that it runs before any of them is queued.
    for (int i = workerSignals.methodOffset(); i < workerSignals.methodCount(); ++i) {
        const QMetaMethod method = workerSignals.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            connect(worker, method, this, handOver, Qt::DirectConnection);
    }
    connect(worker, &BaseWorkerClass::addToRecentlyOpenedFiles, this,
        &ProcessControler::addToRecentlyOpenedFiles);
    relayBlocking(worker, &BaseWorkerClass::annotationsBeginChange, this,
        &ProcessControler::annotationsBeginChange);
    connect(worker, &BaseWorkerClass::annotationsEndChange, this,
        &ProcessControler::annotationsEndChange);
    connect(
        worker, &BaseWorkerClass::appendLogItem, this,
        [this](LogListModel::Type type, const QString &text) { queueLogLine(type, text); },
        Qt::DirectConnection);
    // Every other signal of the worker closes the batch, in the thread that emits it.
    const QMetaMethod closeLogBatch
        = metaObject()->method(metaObject()->indexOfSlot("_closeLogBatch()"));
    // A line that follows another signal thus opens a new batch with an event of its own. For line
    // A, datasetAvailable, line B, this thread handles A, then the signal, then B, in the order
    // the worker emitted them.
    for (int i = workerSignals.methodOffset(); i < workerSignals.methodCount(); ++i) {
        const QMetaMethod method = workerSignals.method(i);
        if (method.methodType() == QMetaMethod::Signal
            && method != QMetaMethod::fromSignal(&BaseWorkerClass::appendLogItem))
            connect(worker, method, this, closeLogBatch, Qt::DirectConnection);
    }
    connect(worker, &BaseWorkerClass::datasetAvailable, this, &ProcessControler::datasetAvailable);
    relayBlocking(worker, &BaseWorkerClass::datasetBeginChange, this,
        &ProcessControler::datasetBeginChange);
    connect(worker, &BaseWorkerClass::datasetEndChange, this, &ProcessControler::datasetEndChange);
    relayBlocking(worker, &BaseWorkerClass::matrixDataBeginChange, this,
        &ProcessControler::matrixDataBeginChange);
    connect(worker, &BaseWorkerClass::matrixDataEndChange, this,
        &ProcessControler::matrixDataEndChange);
    connect(worker, &BaseWorkerClass::processStarted, this, &ProcessControler::processStarted);
    connect(worker, &BaseWorkerClass::processStopped, this, &ProcessControler::processStopped);
    connect(worker, &BaseWorkerClass::projectAvailable, this, &ProcessControler::projectAvailable);
    connect(worker, &BaseWorkerClass::resultAvailable, this, &ProcessControler::resultAvailable);
    connect(worker, &BaseWorkerClass::resultItemAvailable, this,
        &ProcessControler::resultItemAvailable);
    connect(worker, &BaseWorkerClass::startProgress, this, &ProcessControler::startProgress);
    connect(worker, &BaseWorkerClass::stopProgress, this, &ProcessControler::stopProgress);
    connect(worker, &BaseWorkerClass::updateProgress, this, &ProcessControler::updateProgress);

    // Last: the worker takes over what the GUI thread wrote while it was blocked.
    const QMetaMethod takeOver
        = metaObject()->method(metaObject()->indexOfSlot("_takeOverFromGuiThread()"));
    for (const QMetaMethod &method :
        { QMetaMethod::fromSignal(&BaseWorkerClass::annotationsBeginChange),
            QMetaMethod::fromSignal(&BaseWorkerClass::datasetBeginChange),
            QMetaMethod::fromSignal(&BaseWorkerClass::matrixDataBeginChange) })
        connect(worker, method, this, takeOver, Qt::DirectConnection);

    // finished() comes from the ending thread, so both slots are queued here and run in the order
    // connected: processStopped goes out before the worker is deleted.
    connect(d_workerThread, &QThread::finished, this, &ProcessControler::processStopped);
    connect(
        d_workerThread, &QThread::finished, this, &ProcessControler::deleteCurrentBaseWorkerClass);
    // With the worker as context object, the lambda runs in the worker's thread and not in the one
    // that called startProcess.
    connect(d_workerThread, &QThread::started, worker, [worker] { worker->runDoWork(); });

    worker->moveToThread(d_workerThread);
    if (!ResourceLimits::startThread(*d_workerThread)) {
        // No finished() will come: the command ends here, and the next one may start.
        emit appendLogItem(LogListModel::Error,
            ResourceLimits::failureLine(worker->d_commandName,
                std::make_exception_ptr(ResourceLimits::ThreadNotStarted())));
        deleteCurrentBaseWorkerClass();
    }
}

void ProcessControler::cancelWorkerThread()
{
    // Only sets a flag and returns at once; the worker ends when its own code looks at the flag.
    d_workerThread->requestInterruption();
}

// Returns whether the process has ended. A negative time waits without limit; with 5000, the loop
// quits after about five seconds and the result is false if the worker is still there.
bool ProcessControler::cancelAndWait(int milliseconds)
{
    if (!d_currentBaseWorkerClass)
        return true;
    d_workerThread->requestInterruption();
    // A local loop rather than QThread::wait(): the worker may be blocked in a begin-change
    // signal that only this thread can deliver.
    QEventLoop eventLoop;
    connect(this, &ProcessControler::processRunningChanged, &eventLoop, [&eventLoop](bool running) {
        if (!running)
            eventLoop.quit();
    });
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &eventLoop, &QEventLoop::quit);
    if (milliseconds >= 0)
        bound.start(milliseconds);
    if (d_currentBaseWorkerClass)
        eventLoop.exec();
    return !d_currentBaseWorkerClass;
}

bool ProcessControler::event(QEvent *event)
{
    // Queued and blocking slot calls arrive as MetaCall events, so the takeover comes before the
    // slot that may read what the worker wrote.
    if (event->type() == QEvent::MetaCall)
        BaseWorkerClass::takeOver();
    return QObject::event(event);
}

void ProcessControler::_handOverToGuiThread()
{
    BaseWorkerClass::handOver();
}

void ProcessControler::_takeOverFromGuiThread()
{
    BaseWorkerClass::takeOver();
}

void ProcessControler::queueLogLine(LogListModel::Type type, const QString &text)
{
    bool post = false;
    {
        const std::lock_guard<std::mutex> locker(d_logBatchMutex);
        // One event is posted for each batch, not for each line: 2500 lines in a row, with none
        // sent on meanwhile, make batches of 1000, 1000 and 500 and three events.
        if (!d_logBatchOpen || d_logBatches.isEmpty()
            || d_logBatches.last().size() >= maximumLinesPerBatch) {
            d_logBatches.append(QVector<QPair<LogListModel::Type, QString>>());
            d_logBatchOpen = true;
            post = true;
        }
        d_logBatches.last().append(qMakePair(type, text));
    }
    // Posted once the batch is in the list, so the event finds it there, and after the lock is
    // released.
    if (post)
        QMetaObject::invokeMethod(this, "_emitLogBatch", Qt::QueuedConnection);
}

void ProcessControler::_closeLogBatch()
{
    const std::lock_guard<std::mutex> locker(d_logBatchMutex);
    // The lines already gathered stay in the list; their event is on its way.
    d_logBatchOpen = false;
}

void ProcessControler::_emitLogBatch()
{
    QVector<QPair<LogListModel::Type, QString>> batch;
    {
        const std::lock_guard<std::mutex> locker(d_logBatchMutex);
        if (d_logBatches.isEmpty())
            return;
        batch = d_logBatches.takeFirst();
        if (d_logBatches.isEmpty())
            d_logBatchOpen = false;
    }
    // Emitted without the lock, so the worker can go on queueing while the slots handle these
    // lines.
    for (const auto &line : qAsConst(batch))
        emit appendLogItem(line.first, line.second);
}

void ProcessControler::deleteCurrentBaseWorkerClass()
{
    // Ends a process both after finished() and when the thread could not start.
    BaseWorkerClass *worker = d_currentBaseWorkerClass;
    BaseWorkerClass::takeOver();
    if (worker)
        disconnect(worker, nullptr, nullptr, nullptr);
    // The same thread object serves the next process, and startProcess connects it again;
    // connections left here would make its slots run twice.
    disconnect(d_workerThread, nullptr, nullptr, nullptr);
    // Cleared before the signal, so a slot connected to it sees no process running and may start
    // the next one.
    d_currentBaseWorkerClass = nullptr;
    delete worker;
    emit processRunningChanged(false);
}
