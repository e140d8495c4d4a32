#ifndef BENCHPROCESSSTATUS_H
#define BENCHPROCESSSTATUS_H

#include <QByteArray>
#include <QFile>
#include <QString>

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

#endif // BENCHPROCESSSTATUS_H
