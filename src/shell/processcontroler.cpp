#include "processcontroler.h"

#include "baseworkerclass.h"

#include <QEventLoop>
#include <QThread>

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
    return d_currentBaseWorkerClass != nullptr;
}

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

    baseWorkerClass->setParent(nullptr);
    d_currentBaseWorkerClass = baseWorkerClass;
    emit processRunningChanged(true);

    BaseWorkerClass *worker = baseWorkerClass;
    connect(worker, &BaseWorkerClass::addToRecentlyOpenedFiles, this,
        &ProcessControler::addToRecentlyOpenedFiles);
    // The begin-change signals hold the worker until the views have reset, so that no view
    // reads the dataset while the worker writes it.
    connect(worker, &BaseWorkerClass::annotationsBeginChange, this,
        &ProcessControler::annotationsBeginChange, Qt::BlockingQueuedConnection);
    connect(worker, &BaseWorkerClass::annotationsEndChange, this,
        &ProcessControler::annotationsEndChange);
    connect(worker, &BaseWorkerClass::appendLogItem, this, &ProcessControler::appendLogItem);
    connect(worker, &BaseWorkerClass::datasetAvailable, this, &ProcessControler::datasetAvailable);
    connect(worker, &BaseWorkerClass::datasetBeginChange, this,
        &ProcessControler::datasetBeginChange, Qt::BlockingQueuedConnection);
    connect(worker, &BaseWorkerClass::datasetEndChange, this, &ProcessControler::datasetEndChange);
    connect(worker, &BaseWorkerClass::matrixDataBeginChange, this,
        &ProcessControler::matrixDataBeginChange, Qt::BlockingQueuedConnection);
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

    connect(d_workerThread, &QThread::finished, this, &ProcessControler::processStopped);
    connect(
        d_workerThread, &QThread::finished, this, &ProcessControler::deleteCurrentBaseWorkerClass);
    connect(d_workerThread, &QThread::started, worker, [worker] { worker->runDoWork(); });

    worker->moveToThread(d_workerThread);
    d_workerThread->start(QThread::InheritPriority);
}

void ProcessControler::cancelWorkerThread()
{
    d_workerThread->requestInterruption();
}

void ProcessControler::cancelAndWait()
{
    if (!d_currentBaseWorkerClass)
        return;
    d_workerThread->requestInterruption();
    // A local loop rather than QThread::wait(): the worker may be blocked in a begin-change
    // signal that only this thread can deliver.
    QEventLoop eventLoop;
    connect(this, &ProcessControler::processRunningChanged, &eventLoop, [&eventLoop](bool running) {
        if (!running)
            eventLoop.quit();
    });
    if (d_currentBaseWorkerClass)
        eventLoop.exec();
}

void ProcessControler::deleteCurrentBaseWorkerClass()
{
    BaseWorkerClass *worker = d_currentBaseWorkerClass;
    if (worker)
        disconnect(worker, nullptr, nullptr, nullptr);
    disconnect(d_workerThread, nullptr, nullptr, nullptr);
    d_currentBaseWorkerClass = nullptr;
    delete worker;
    emit processRunningChanged(false);
}
