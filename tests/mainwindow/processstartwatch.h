#ifndef PROCESSSTARTWATCH_H
#define PROCESSSTARTWATCH_H

#include "mainwindow.h"
#include "processcontroler.h"

#include <QSignalSpy>

// Watches whether a window starts a process. Starting is synchronous, so "nothing started" can
// be checked right after the trigger instead of after a sleep.
class ProcessStartWatch
{
public:
    explicit ProcessStartWatch(MainWindow &window)
        : d_controler(window.d_processControler)
        , d_runningChanges(&d_controler, &ProcessControler::processRunningChanged)
    {
    }

    bool nothingStarted() const
    {
        return !d_controler.processRunning() && d_runningChanges.isEmpty();
    }

private:
    ProcessControler &d_controler;
    QSignalSpy d_runningChanges;
};

#endif // PROCESSSTARTWATCH_H
