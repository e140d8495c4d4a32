#ifndef BENCHPROCESSSTATUS_H
#define BENCHPROCESSSTATUS_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>

// A memory field of this process's status (VmRSS, VmHWM, ...) in bytes; -1 when it cannot be
// read.
inline double statusBytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1.0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return -1.0;
}

// Processor time of every thread of the process, user and system, in seconds: a view of the work
// that machine load does not distort the way it distorts wall-clock time.
inline double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

#endif // BENCHPROCESSSTATUS_H
