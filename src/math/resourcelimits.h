#ifndef RESOURCELIMITS_H
#define RESOURCELIMITS_H

#include <QString>
#include <QThread>
#include <QtGlobal>

#include <exception>
#include <system_error>

// The soft limits a shell sets with ulimit, and the line a command ends with when what it needs
// does not fit under them. Low in the libraries, so that every failure, in a pool task, inside a
// BLAS check or in the worker itself, is named the same way.
namespace ResourceLimits {

// The soft address-space limit (ulimit -v) in bytes; 0 when there is none.
quint64 addressSpaceLimit();
// The soft limit of the user's processes and threads (ulimit -u); 0 when there is none.
quint64 processLimit();
// Address space the process holds now, from /proc; 0 when unknown.
quint64 addressSpaceHeld();

// A thread the command needs was refused by the kernel (EAGAIN: a process limit, a container's
// or a service's task limit).
class ThreadNotStarted : public std::system_error
{
public:
    ThreadNotStarted();
};

// Starts the thread; false when it could not be created. Qt then only prints a warning: the
// thread neither runs nor ever finishes, so whatever waits for its end must not be left waiting.
bool startThread(QThread &thread, QThread::Priority priority = QThread::InheritPriority);

// "<command> stopped: not enough memory under the address-space limit (ulimit -v) of 781 MiB",
// without a limit "<command> stopped: not enough memory".
QString outOfMemoryLine(const QString &command);
// The one line a command ends with after the exception: memory as above, a thread refused
// ("<command> stopped: no thread could be started under the process limit (ulimit -u) of 8",
// the limit named only where it binds the user), or the exception's own text.
QString failureLine(const QString &command, const std::exception_ptr &failure);

} // namespace ResourceLimits

#endif // RESOURCELIMITS_H
