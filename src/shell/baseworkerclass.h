#ifndef BASEWORKERCLASS_H
#define BASEWORKERCLASS_H

#include <QDir>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>

#include "basedataset.h"
#include "basematrix.h"
#include "baseresultitem.h"
#include "exporttofilefunctions.h"
#include "functionsformultithreading.h"
#include "loglistmodel.h"
#include "project.h"
#include "result.h"
#include "tableresultitem.h"

class BaseWorkerClass : public QObject
{
    Q_OBJECT

public:
    explicit BaseWorkerClass(QObject *parent = nullptr);
    ~BaseWorkerClass() override;

    // Hand a table over as a result item, or write "<title>.txt" into the export directory.
    // May be called from pool threads; on a failed write it quits the calling thread. A write
    // polls Stop between rows and leaves the old file as it was when stopped; once Stop was
    // pressed no table of the run goes to a file, and false tells the caller to end.
    template <typename T>
    bool processTableResult(const QString &title, const QStringList &columnLabels,
        const QStringList &rowLabels, const QVector<QVector<T>> &values,
        const QString &exportDirectory);
    // The same for a matrix of doubles the caller gives up: its rows are freed as the table is
    // made.
    bool processTableResult(const QString &title, const QStringList &columnLabels,
        const QStringList &rowLabels, QVector<QVector<double>> &&values,
        const QString &exportDirectory);
    // The same for doubles held or computed by a source, a row per row label and a column per
    // column label; a file is written a row at a time, so that a computed table is never whole.
    bool processTableResult(const QString &title, const QStringList &columnLabels,
        const QStringList &rowLabels, std::shared_ptr<const TableCellSource> cells,
        const QString &exportDirectory);

    // Waits for the group's tasks as TaskGroup::wait does (a task no pool thread began runs in
    // this thread; the first exception comes through) and reports the counter, which they
    // advance, on every tick. The progress thread starts only once the tasks outlast the timer's
    // interval, so a short computation costs no thread.
    void monitorAndWait(FunctionsForMultiThreading::TaskGroup &group, int index,
        const QString &label, std::atomic<double> &progressValue, double progressMinimum,
        double progressMaximum);

    // Hand-over of objects made by the worker: they move to the GUI thread before they are
    // announced, so that their signals and slots work there.
    void announceDataset(BaseDataset *baseDataset);
    void announceProject(Project *project);
    void announceResult(Result *result);
    void announceResultItem(BaseResultItem *baseResultItem);

    // The file that the table or plot of this title goes to, unique within this worker's run:
    // "<directory>/<file piece><title>.<suffix>", the name after the directory made safe (no
    // separators or control characters, the fallback name for "", "." and "..") and cut to fit
    // the file system; a repeat, which names differing only in case are, gets " (2)", " (3)" ...
    // and a warning line that names the kind of thing written.
    QString exportFilePath(const QString &title, const QString &exportDirectory,
        const QString &filePiece = QString(), const QString &suffix = QStringLiteral("txt"),
        const QString &fallbackName = QStringLiteral("table"),
        const QString &kindWord = QStringLiteral("table"));

    // The handshake of what a worker hands to another thread, in a form a thread sanitizer
    // sees: queued signals and a thread's end pass through Qt's own locks, which it cannot see.
    // A worker hands over after writing what it announces and when its work ends; the receiver
    // takes over before it reads.
    static void handOver();
    static void takeOver();

signals:
    void addToRecentlyOpenedFiles(const QString &name, const QString &path);
    void annotationsBeginChange(const QUuid &uuid, BaseMatrix::Orientation orientation);
    void annotationsEndChange(const QUuid &uuid, BaseMatrix::Orientation orientation);
    void appendLogItem(LogListModel::Type type, const QString &text);
    void datasetAvailable(BaseDataset *dataset);
    void datasetBeginChange(const QUuid &uuid);
    void datasetEndChange(const QUuid &uuid);
    void matrixDataBeginChange(const QUuid &uuid);
    void matrixDataEndChange(const QUuid &uuid);
    void processStarted(const QString &processTitle);
    void processStopped();
    void projectAvailable(Project *project);
    void resultAvailable(Result *result);
    void resultItemAvailable(BaseResultItem *resultItem);
    void startProgress(int index, const QString &label, const double &progressMinimum,
        const double &progressMaximum);
    void stopProgress(int index);
    void updateProgress(int index, const double &value);

public slots:
    virtual void doWork() = 0;

protected:
    // Starts the progress thread, whose timer ticks the worker's progress rows; false when no
    // thread could be started, and the command then goes on without ticks.
    bool startProgressThread();
    // Stops the progress thread and drops the timer's connections, so that no tick is in
    // flight when what it reads goes away.
    void stopProgressThread();

    QTimer *d_progressTimer;
    QThread d_progressThread;

private:
    friend class ProcessControler;

    template <typename Wait, typename Tick> void waitWithTicks(const Wait &wait, Tick tick);

    static void moveToGuiThread(QObject *object);
    void runDoWork();

    // Stop of this worker's own thread, which pool threads writing its tables ask too.
    ExportToFileFunctions::StopRequest stopRequest() const;
    // Logs a table write that did not happen and quits the calling thread; true when written.
    bool tableFileWritten(ExportToFileFunctions::WriteOutcome outcome, const QString &path,
        const QString &errorMessage);

    QString d_commandName = QStringLiteral("process");
    std::mutex d_exportFileNamesMutex;
    QHash<QString, QString> d_exportFileNames; // case-folded path -> name written
};

template <typename T>
bool BaseWorkerClass::processTableResult(const QString &title, const QStringList &columnLabels,
    const QStringList &rowLabels, const QVector<QVector<T>> &values, const QString &exportDirectory)
{
    if (exportDirectory.isEmpty()) {
        auto *tableResultItem = new TableResultItem(nullptr, title);
        tableResultItem->setTableData(columnLabels, rowLabels, values);
        announceResultItem(tableResultItem);
        return true;
    }

    const QString path = exportFilePath(title, exportDirectory);
    QString errorMessage;
    const ExportToFileFunctions::WriteOutcome outcome = ExportToFileFunctions::writeTableFile<T>(
        path, columnLabels, rowLabels, values, stopRequest(), errorMessage);
    return tableFileWritten(outcome, path, errorMessage);
}

template <typename Wait, typename Tick>
void BaseWorkerClass::waitWithTicks(const Wait &wait, Tick tick)
{
    // The tick runs in the progress thread: the worker thread is blocked in the wait below.
    connect(d_progressTimer, &QTimer::timeout, this, tick, Qt::DirectConnection);
    if (!startProgressThread()) {
        disconnect(d_progressTimer, nullptr, nullptr, nullptr);
        wait();
        return;
    }

    struct StopOnExit
    {
        BaseWorkerClass *worker;
        ~StopOnExit()
        {
            worker->stopProgressThread();
        }
    } stopOnExit { this };

    wait();
}

#endif // BASEWORKERCLASS_H
