#ifndef OPENDATASETWORKERCLASS_H
#define OPENDATASETWORKERCLASS_H

#include "baseworkerclass.h"
#include "recordfilereader.h"

#include <QString>

// Reads the dataset record of a dataset file into a new dataset and hands it to the GUI;
// a damaged or incomplete record is refused whole.
class OpenDatasetWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    // parameters points to the path (a QString) of the file to read.
    OpenDatasetWorkerClass(QObject *parent, void *parameters);
    ~OpenDatasetWorkerClass() override;

public slots:
    void doWork() override;

private slots:
    void updateFileProgress();

private:
    QString d_pathToFile;
    RecordFileReader d_reader;
};

#endif // OPENDATASETWORKERCLASS_H
