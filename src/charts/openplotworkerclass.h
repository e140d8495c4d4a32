#ifndef OPENPLOTWORKERCLASS_H
#define OPENPLOTWORKERCLASS_H

#include "baseworkerclass.h"

#include <QString>

// Opens a plot file and hands its chart to the program as a plot result item named after the
// chart's title; a damaged file gives the error line and nothing else. The file is read once,
// without blocking, and only those bytes are checked and built.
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
};

#endif // OPENPLOTWORKERCLASS_H
