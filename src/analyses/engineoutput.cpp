/*
 * Supplies defaults for outputs that show no progress.
 */
#include "engineoutput.h"

#include <QThread>

EngineOutput::~EngineOutput() = default;

void EngineOutput::startProgress(int, const QString &, double, double)
{
}

void EngineOutput::updateProgress(int, double)
{
}

void EngineOutput::stopProgress(int)
{
}

void EngineOutput::runCounted(
    int, const QString &, std::atomic<double> &, double, const std::function<void()> &task)
{
    task();
}

bool EngineOutput::stopRequested() const
{
    // The flag is the calling thread's own, so a pool task misses a stop requested on the engine's
    // thread.
    return QThread::currentThread()->isInterruptionRequested();
}
