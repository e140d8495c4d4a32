/*
 * Passes an engine's progress, log lines and tables on to one BaseWorkerClass, so the engine needs
 * only the EngineOutput interface. Progress and log calls become signals emitted on the worker,
 * while tables go through its processTableResult with the export directory fixed at construction.
 * The worker is held as a plain pointer and is not deleted here, so it must outlive this object.
 */
#include "workerengineoutput.h"

#include "baseworkerclass.h"
#include "functionsformultithreading.h"

WorkerEngineOutput::WorkerEngineOutput(BaseWorkerClass *worker, const QString &exportDirectory)
    : d_worker(worker)
    , d_exportDirectory(exportDirectory)
{
}

void WorkerEngineOutput::startProgress(
    int index, const QString &label, double minimum, double maximum)
{
    emit d_worker->startProgress(index, label, minimum, maximum);
}

void WorkerEngineOutput::updateProgress(int index, double value)
{
    emit d_worker->updateProgress(index, value);
}

void WorkerEngineOutput::stopProgress(int index)
{
    emit d_worker->stopProgress(index);
}

// The task runs in a group while the calling thread waits in monitorAndWait, which reads the
// counter the task advances; the counter is atomic because both sides use it at once.
void WorkerEngineOutput::runCounted(int index, const QString &label, std::atomic<double> &counter,
    double maximum, const std::function<void()> &task)
{
    FunctionsForMultiThreading::TaskGroup group;
    group.run(task);
    d_worker->monitorAndWait(group, index, label, counter, 0.0, maximum);
}

void WorkerEngineOutput::log(LogListModel::Type type, const QString &text)
{
    emit d_worker->appendLogItem(type, text);
}

bool WorkerEngineOutput::table(const QString &title, const QStringList &columnLabels,
    const QStringList &rowLabels, const QVector<QVector<QVariant>> &values)
{
    return d_worker->processTableResult<QVariant>(
        title, columnLabels, rowLabels, values, d_exportDirectory);
}

bool WorkerEngineOutput::table(const QString &title, const QStringList &columnLabels,
    const QStringList &rowLabels, const QVector<QVector<double>> &values)
{
    return d_worker->processTableResult<double>(
        title, columnLabels, rowLabels, values, d_exportDirectory);
}

// The values are moved on, so the caller must not rely on its vector afterwards.
bool WorkerEngineOutput::table(const QString &title, const QStringList &columnLabels,
    const QStringList &rowLabels, QVector<QVector<double>> &&values)
{
    return d_worker->processTableResult(
        title, columnLabels, rowLabels, std::move(values), d_exportDirectory);
}

bool WorkerEngineOutput::table(const QString &title, const QStringList &columnLabels,
    const QStringList &rowLabels, std::shared_ptr<const TableCellSource> cells)
{
    return d_worker->processTableResult(
        title, columnLabels, rowLabels, std::move(cells), d_exportDirectory);
}
