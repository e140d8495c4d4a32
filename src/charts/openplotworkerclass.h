#ifndef OPENPLOTWORKERCLASS_H
#define OPENPLOTWORKERCLASS_H

#include "baseworkerclass.h"

#include <QFile>
#include <QString>

// Opens a plot file and hands its chart to the program as a plot result item named after the
// chart's title; a damaged file gives the error line and nothing else.
class OpenPlotWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    // parameters points to the path (a QString) of the file to read.
    OpenPlotWorkerClass(QObject *parent, void *parameters);
    ~OpenPlotWorkerClass() override;

public slots:
    void doWork() override;

private:
    QString d_pathToFile;
    // Opened once to check the file; stays open until the worker goes.
    QFile d_file;
};

#endif // OPENPLOTWORKERCLASS_H
