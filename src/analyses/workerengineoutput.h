#ifndef WORKERENGINEOUTPUT_H
#define WORKERENGINEOUTPUT_H

#include "engineoutput.h"

class BaseWorkerClass;

// An engine's output as its worker's signals, results and exports: the counted steps run on
// the pool while the worker reports their counter.
class WorkerEngineOutput : public EngineOutput
{
public:
    // Tables go to the export directory, or become result items when it is empty.
    WorkerEngineOutput(BaseWorkerClass *worker, const QString &exportDirectory);

    void startProgress(int index, const QString &label, double minimum, double maximum) override;
    void updateProgress(int index, double value) override;
    void stopProgress(int index) override;
    void runCounted(int index, const QString &label, std::atomic<double> &counter, double maximum,
        const std::function<void()> &task) override;

    void log(LogListModel::Type type, const QString &text) override;

    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        const QVector<QVector<QVariant>> &values) override;
    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        const QVector<QVector<double>> &values) override;
    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        QVector<QVector<double>> &&values) override;
    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        std::shared_ptr<const TableCellSource> cells) override;

private:
    BaseWorkerClass *d_worker;
    QString d_exportDirectory;
};

#endif // WORKERENGINEOUTPUT_H
