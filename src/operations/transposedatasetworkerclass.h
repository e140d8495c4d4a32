#ifndef TRANSPOSEDATASETWORKERCLASS_H
#define TRANSPOSEDATASETWORKERCLASS_H

#include "baseworkerclass.h"

#include <QSharedPointer>

class BaseDataset;

// Swaps the rows and columns of a dataset in place: the matrix, both headers and both
// annotation tables.
class TransposeDatasetWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QSharedPointer<BaseDataset> baseDataset;
    };

    TransposeDatasetWorkerClass(QObject *parent, void *parameters);
    ~TransposeDatasetWorkerClass() override;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // TRANSPOSEDATASETWORKERCLASS_H
