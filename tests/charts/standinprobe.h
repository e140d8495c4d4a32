#ifndef STANDINPROBE_H
#define STANDINPROBE_H

// A shell script in place of the probe, for as long as this lives: what a probe can run into,
// written by hand.

#include "plotcheck.h"

#include <QFile>
#include <QString>

class StandInProbe
{
public:
    // Without its run bit when not runnable.
    StandInProbe(const QString &path, const QString &script, bool runnable = true)
        : d_built(PlotCheck::probePath())
    {
        QFile file(path);
        d_written = file.open(QIODevice::WriteOnly)
            && file.write(("#!/bin/sh\n" + script + "\n").toUtf8()) > 0;
        file.close();
        d_written = d_written
            && QFile::setPermissions(path,
                runnable ? QFile::ReadOwner | QFile::ExeOwner
                         : QFile::ReadOwner | QFile::WriteOwner);
        PlotCheck::setProbePath(path);
    }
    ~StandInProbe()
    {
        PlotCheck::setProbePath(d_built);
    }
    StandInProbe(const StandInProbe &) = delete;
    StandInProbe &operator=(const StandInProbe &) = delete;

    bool written() const
    {
        return d_written;
    }

private:
    QString d_built;
    bool d_written = false;
};

#endif // STANDINPROBE_H
