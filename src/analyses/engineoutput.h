#ifndef ENGINEOUTPUT_H
#define ENGINEOUTPUT_H

#include "loglistmodel.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class TableCellSource;

// Where an analysis engine sends what it finds while it computes: progress, log lines and
// tables, in the order they come. A worker forwards them to its signals and results; a test
// records them. The progress does nothing here and a counted step runs in the caller.
class EngineOutput
{
public:
    virtual ~EngineOutput();

    virtual void startProgress(int index, const QString &label, double minimum, double maximum);
    virtual void updateProgress(int index, double value);
    virtual void stopProgress(int index);
    // Runs task, which advances counter from 0 towards maximum, and returns when it is done.
    virtual void runCounted(int index, const QString &label, std::atomic<double> &counter,
        double maximum, const std::function<void()> &task);
    // Whether a stop was asked for; the engine then ends at once.
    virtual bool stopRequested() const;

    virtual void log(LogListModel::Type type, const QString &text) = 0;

    // Each takes a table of a row per row label and a column per column label; false when it
    // could not be kept, which ends the run.
    virtual bool table(const QString &title, const QStringList &columnLabels,
        const QStringList &rowLabels, const QVector<QVector<QVariant>> &values)
        = 0;
    virtual bool table(const QString &title, const QStringList &columnLabels,
        const QStringList &rowLabels, const QVector<QVector<double>> &values)
        = 0;
    // A matrix the engine gives up: its rows may be freed as the table is made.
    virtual bool table(const QString &title, const QStringList &columnLabels,
        const QStringList &rowLabels, QVector<QVector<double>> &&values)
        = 0;
    virtual bool table(const QString &title, const QStringList &columnLabels,
        const QStringList &rowLabels, std::shared_ptr<const TableCellSource> cells)
        = 0;
};

#endif // ENGINEOUTPUT_H
