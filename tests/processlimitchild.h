#ifndef PROCESSLIMITCHILD_H
#define PROCESSLIMITCHILD_H

// A case under a process limit (ulimit -u) runs in a child of this same test program, as a user
// that has no other process: the kernel counts every thread of the user against the limit, and
// none of the superuser's. The child's threads are then all that its user has, so the child can
// set its soft limit to leave exactly the room its case needs. Only the superuser can become
// another user: elsewhere the case is skipped with its reason.

#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

// Tells the child that it runs as its own user.
inline constexpr char processLimitedVariable[] = "CORVALA_TEST_PROCESS_LIMITED";
// The child's hard limit: what its case may raise its soft limit to.
inline constexpr rlim_t processLimitedHardLimit = 256;
// The child's exit when it could not become that user.
inline constexpr int processLimitedNoUser = 5;

// Every user id some process runs as now.
inline QSet<uint> userIdsInUse()
{
    QSet<uint> ids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        entry.toInt(&number);
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Uid:"))
                continue;
            for (const QByteArray &field : line.mid(4).simplified().split(' '))
                ids.insert(field.toUInt());
            break;
        }
    }
    return ids;
}

// A user id no process runs as, one for each test program (its process id picks it), so that
// programs run at once never share one.
inline uid_t unusedUserId()
{
    const QSet<uint> inUse = userIdsInUse();
    for (uid_t id = uid_t(200000) + uid_t(getpid());; id += 5000000) {
        if (!inUse.contains(uint(id)))
            return id;
    }
}

// Starts as the unused user, under the hard process limit, with SIGINT at its default.
class ProcessLimitedChild : public ChildProcess
{
public:
    explicit ProcessLimitedChild(uid_t user)
        : d_user(user)
    {
    }

protected:
    void setupChildProcess() override
    {
        ChildProcess::setupChildProcess();
        const rlimit limit { processLimitedHardLimit, processLimitedHardLimit };
        if (setrlimit(RLIMIT_NPROC, &limit) != 0 || setgroups(0, nullptr) != 0
            || setresgid(d_user, d_user, d_user) != 0 || setresuid(d_user, d_user, d_user) != 0)
            _exit(processLimitedNoUser);
    }

private:
    uid_t d_user;
};

// Runs this test program again as a user of its own with the variable set: what the child says,
// or how it ended otherwise; with the reason in skipReason when no such child can be had.
inline QString runChildAsUserOfItsOwn(const char *variable, int timeoutSeconds, QString *skipReason)
{
    if (geteuid() != 0) {
        *skipReason = QStringLiteral("only the superuser can start a child as a user without "
                                     "other processes, whose threads a process limit counts");
        return QString();
    }
    ProcessLimitedChild child(unusedUserId());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(variable), QStringLiteral("1"));
    environment.insert(QLatin1String(processLimitedVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(timeoutSeconds * 1000)) {
        child.kill();
        child.waitForFinished(5000);
        return QStringLiteral("still running after %1 s").arg(timeoutSeconds);
    }
    if (child.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("crashed");
    if (child.exitCode() == processLimitedNoUser) {
        *skipReason = QStringLiteral("the child could not become a user of its own");
        return QString();
    }
    if (child.exitCode() != 0)
        return QStringLiteral("exited with ") + QString::number(child.exitCode());
    return QString::fromUtf8(child.readAllStandardOutput());
}

// The threads of this process: in the child all that its user has.
inline int threadsOfThisProcess()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return 0;
}

// In the child: sets the soft process limit so that exactly that many more threads or processes
// start; the limit, or 0 when it cannot be set.
inline rlim_t leaveRoomForThreads(int more)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0)
        return 0;
    const rlim_t threads = rlim_t(threadsOfThisProcess());
    if (threads == 0 || threads + rlim_t(more) > limit.rlim_max)
        return 0;
    limit.rlim_cur = threads + rlim_t(more);
    return setrlimit(RLIMIT_NPROC, &limit) == 0 ? limit.rlim_cur : 0;
}

#endif // PROCESSLIMITCHILD_H
