/*
 * Reads the process's soft limits and the address space it holds, starts threads with a check that
 * they exist, and turns a command's exception into its closing line. The limit readers share one
 * convention, 0 for no limit, and the message builders rely on it to decide whether a limit is
 * named. An exception passes through failureLine, which hands memory failures on to
 * outOfMemoryLine.
 */
#include "resourcelimits.h"

#include <QFile>

#include <cerrno>
#include <new>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace ResourceLimits {

namespace {

quint64 softLimit(int resource)
{
    rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return quint64(limit.rlim_cur);
}

} // namespace

quint64 addressSpaceLimit()
{
    return softLimit(RLIMIT_AS);
}

quint64 processLimit()
{
    return softLimit(RLIMIT_NPROC);
}

// This error code is what failureLine tests for, so the exception gets the thread message there
// and not the generic one.
ThreadNotStarted::ThreadNotStarted()
    : std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
        "no thread could be started")
{
}

bool startThread(QThread &thread, QThread::Priority priority)
{
    thread.start(priority);
    // Running is set before the thread is created and cleared again when that fails; a thread
    // that has ended by now, or is ending, is finished.
    return thread.isRunning() || thread.isFinished();
}

quint64 addressSpaceHeld()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A blank line still carries its newline, so only the end of the file, or a read error, gives
    // an empty one.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        // The value is in kB: "VmSize: 2048 kB" leaves "2048" after the split and returns 2097152
        // bytes.
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
    }
    return 0;
}

QString outOfMemoryLine(const QString &command)
{
    const quint64 limit = addressSpaceLimit();
    if (limit == 0)
        return QStringLiteral("%1 stopped: not enough memory").arg(command);
    // The shift rounds down: ulimit -v 800000 is 819200000 bytes and shows as 781 MiB.
    return QStringLiteral("%1 stopped: not enough memory under the address-space limit "
                          "(ulimit -v) of %2 MiB")
        .arg(command)
        .arg(limit >> 20);
}

QString failureLine(const QString &command, const std::exception_ptr &failure)
{
    // Rethrowing lets the handlers sort by type, derived types before std::exception. A null
    // pointer throws nothing and falls through to the last line.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        return outOfMemoryLine(command);
    } catch (const std::system_error &error) {
        if (error.code() == std::errc::resource_unavailable_try_again) {
            // The superuser's threads are not counted against the process limit.
            const quint64 limit = geteuid() != 0 ? processLimit() : 0;
            if (limit == 0)
                return QStringLiteral("%1 stopped: no thread could be started").arg(command);
            return QStringLiteral("%1 stopped: no thread could be started under the process "
                                  "limit (ulimit -u) of %2")
                .arg(command)
                .arg(limit);
        }
        return QStringLiteral("%1 stopped after an error: \"%2\"")
            .arg(command, QString::fromLocal8Bit(error.what()));
    } catch (const std::exception &error) {
        return QStringLiteral("%1 stopped after an error: \"%2\"")
            .arg(command, QString::fromLocal8Bit(error.what()));
    } catch (...) {
    }
    return QStringLiteral("%1 stopped after an unknown error").arg(command);
}

} // namespace ResourceLimits
