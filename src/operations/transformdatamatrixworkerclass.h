#ifndef TRANSFORMDATAMATRIXWORKERCLASS_H
#define TRANSFORMDATAMATRIXWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"
#include "transformfunction.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <mutex>

class BaseDataset;
struct IntegerConversionTally;

// Rewrites the chosen rows or columns of a dataset's matrix in place: each variable, read as
// doubles over the chosen items, goes through the steps in order and is written back. The
// variables run in parallel in the global thread pool.
class TransformDataMatrixWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QSharedPointer<BaseDataset> baseDataset;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QPair<QStringList, QList<int>> itemsIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> variablesIdentifiersAndIndexes;
        bool processOnlyValidNumbers = true;
        QList<TransformSequenceUtils::TransformCallable> transformFunctions;
        QStringList transformFunctionDescriptions;
    };

    // Per step: the values it turned from finite into NaN or an infinity, and the vectors that
    // held them. Pool threads add to it only for such vectors, so a lock is cheap enough.
    class StepTally
    {
    public:
        void reset(int steps);
        void add(int step, qint64 values);
        qint64 values(int step) const;
        qint64 vectors(int step) const;

    private:
        // A lock the thread sanitizer sees, unlike QMutex.
        mutable std::mutex d_mutex;
        QVector<qint64> d_values;
        QVector<qint64> d_vectors;
    };

    TransformDataMatrixWorkerClass(QObject *parent, void *parameters);
    ~TransformDataMatrixWorkerClass() override;

public slots:
    void doWork() override;

private:
    template <typename T> void _doWork();
    // Adds what a job of the pool rounded and could not store.
    void addConversions(const IntegerConversionTally &conversions);

    Parameters d_parameters;
    // Results that an integer element type took rounded, and those it could not hold and that
    // became 0.
    std::atomic<qint64> d_roundedConversions { 0 };
    std::atomic<qint64> d_failedConversions { 0 };
    StepTally d_stepTally;
};

#endif // TRANSFORMDATAMATRIXWORKERCLASS_H
