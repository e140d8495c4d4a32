#ifndef OPENPROJECTWORKERCLASS_H
#define OPENPROJECTWORKERCLASS_H

#include "baseworkerclass.h"
#include "recordfilereader.h"

#include <QString>

// Reads the project record of a project file into a new project and hands it to the GUI;
// a damaged or incomplete record is refused whole.
class OpenProjectWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    // parameters points to the path (a QString) of the file to read.
    OpenProjectWorkerClass(QObject *parent, void *parameters);
    ~OpenProjectWorkerClass() override;

public slots:
    void doWork() override;

private slots:
    void updateFileProgress();

private:
    QString d_pathToFile;
    RecordFileReader d_reader;
};

#endif // OPENPROJECTWORKERCLASS_H
