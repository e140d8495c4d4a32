#ifndef RESOURCELIMITS_H
#define RESOURCELIMITS_H

#include <QString>
#include <QtGlobal>

#include <exception>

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

// "<command> stopped: not enough memory under the address-space limit (ulimit -v) of 781 MiB",
// without a limit "<command> stopped: not enough memory".
QString outOfMemoryLine(const QString &command);
// The one line a command ends with after the exception: memory as above, a thread refused
// under the process limit, or the exception's own text.
QString failureLine(const QString &command, const std::exception_ptr &failure);

} // namespace ResourceLimits

#endif // RESOURCELIMITS_H
