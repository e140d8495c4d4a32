/*
 * Declares the worker that saves a dataset when doWork is run.
 */
#ifndef SAVEDATASETWORKERCLASS_H
#define SAVEDATASETWORKERCLASS_H

#include "baseworkerclass.h"

#include <QSharedPointer>
#include <QString>

class BaseDataset;

// Writes one dataset record to a dataset file.
class SaveDatasetWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    // Handed to the constructor as a void pointer; the worker's copy shares ownership of the
    // dataset.
    struct Parameters
    {
        QString pathToFile;
        QSharedPointer<BaseDataset> dataset;
    };

    SaveDatasetWorkerClass(QObject *parent, void *parameters);
    ~SaveDatasetWorkerClass() override;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // SAVEDATASETWORKERCLASS_H
