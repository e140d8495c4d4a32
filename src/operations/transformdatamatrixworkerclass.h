#ifndef TRANSFORMDATAMATRIXWORKERCLASS_H
#define TRANSFORMDATAMATRIXWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"
#include "transformfunction.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>

#include <atomic>

class BaseDataset;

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

    TransformDataMatrixWorkerClass(QObject *parent, void *parameters);
    ~TransformDataMatrixWorkerClass() override;

public slots:
    void doWork() override;

private:
    template <typename T> void _doWork();

    Parameters d_parameters;
    // Results that the element type could not hold and that took its default value instead.
    std::atomic<qint64> d_numberOfFailedConversions { 0 };
};

#endif // TRANSFORMDATAMATRIXWORKERCLASS_H
