#ifndef PROCESSCONTROLER_H
#define PROCESSCONTROLER_H

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>
#include <QVector>

#include <mutex>

#include "basematrix.h"
#include "loglistmodel.h"

class BaseDataset;
class BaseResultItem;
class BaseWorkerClass;
class Project;
class QThread;
class Result;

class ProcessControler : public QObject
{
    Q_OBJECT

public:
    explicit ProcessControler(QObject *parent = nullptr);
    ~ProcessControler() override;

    // A process runs from an accepted start until its cleanup has deleted the worker.
    bool processRunning() const;

    // Requests interruption and waits, handling events, until the running worker is gone or
    // the milliseconds (none: no bound) have passed; true when it is gone.
    bool cancelAndWait(int milliseconds = -1);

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
    void startProgress(
        int index, const QString &label, const double &minimumValue, const double &maximumValue);
    void stopProgress(int index);
    void updateProgress(int index, const double &value);

    void processRunningChanged(bool running);

protected:
    bool event(QEvent *event) override;

public slots:
    void startProcess(BaseWorkerClass *baseWorkerClass = nullptr);
    void cancelWorkerThread();

private slots:
    void deleteCurrentBaseWorkerClass();
    // Worker thread: a signal other than a log line ends the current batch of lines, so that
    // lines and other signals keep their order.
    void _closeLogBatch();
    // GUI thread: emits the oldest batch's lines one by one.
    void _emitLogBatch();
    // Worker thread, with BaseWorkerClass's handshake: before a signal is queued, and after a
    // blocking one has been delivered. Qt's event queue hands them over behind futexes a thread
    // sanitizer cannot see, and a blocking signal's receiver reads its arguments on the worker's
    // stack; event() takes over in the GUI thread.
    void _handOverToGuiThread();
    void _takeOverFromGuiThread();

private:
    // Worker thread: a line joins the open batch; a new batch posts one event for itself.
    void queueLogLine(LogListModel::Type type, const QString &text);

    BaseWorkerClass *d_currentBaseWorkerClass = nullptr;
    QThread *d_workerThread;
    // A flood of lines from the worker as one posted event per batch rather than per line:
    // thousands of events in a row keep the GUI thread from its timers and input.
    // A lock the thread sanitizer sees, unlike QMutex: the lines cross to the GUI thread.
    std::mutex d_logBatchMutex;
    QList<QVector<QPair<LogListModel::Type, QString>>> d_logBatches;
    bool d_logBatchOpen = false;
};

#endif // PROCESSCONTROLER_H
