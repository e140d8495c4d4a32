/*
 * Declares the worker that saves a project when doWork is run.
 */
#ifndef SAVEPROJECTWORKERCLASS_H
#define SAVEPROJECTWORKERCLASS_H

#include "baseworkerclass.h"

#include <QSharedPointer>
#include <QString>

class Project;

// Writes one project record to a project file.
class SaveProjectWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    // Handed to the constructor as a void pointer; the worker's copy shares ownership of the
    // project.
    struct Parameters
    {
        QString pathToFile;
        QSharedPointer<Project> project;
    };

    SaveProjectWorkerClass(QObject *parent, void *parameters);
    ~SaveProjectWorkerClass() override;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // SAVEPROJECTWORKERCLASS_H
