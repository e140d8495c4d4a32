#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

// A test that needs a limit on its own process (its address space, say) runs its case again in a
// child of this same test program: the child finds its variable set, does the case under the
// limit, writes what came of it and ends. A process of its own also has no memory freed by
// earlier tests to reuse.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

// The address space of this process in bytes, as RLIMIT_AS counts it.
inline rlim_t addressSpaceInUse()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return rlim_t(statm.readAll().split(' ').value(0).toULongLong())
        * rlim_t(sysconf(_SC_PAGESIZE));
}

// Lets the address space grow by that many bytes beyond what is in use now; false if it cannot.
inline bool limitAddressSpaceGrowth(rlim_t margin)
{
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = addressSpaceInUse() + margin;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// The child's last step: writes what it says to its standard output and ends at once, with 4 if
// the write failed. Nothing more is allocated on the way out.
[[noreturn]] inline void sayAndExit(const QByteArray &said)
{
    const bool written = write(STDOUT_FILENO, said.constData(), size_t(said.size())) == said.size();
    _exit(written ? 0 : 4);
}

// A child that gets SIGINT at its default, as from a terminal: a script's background job ignores
// it, and so would hide a library that raises it under a limit.
class ChildProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        std::signal(SIGINT, SIG_DFL);
    }
};

// Runs this test program again with the variable set to the margin and these arguments: what the
// child says, or how it ended otherwise.
inline QString runChildWithin(const char *variable, rlim_t margin, const QStringList &arguments,
    int timeoutSeconds, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    ChildProcess child;
    environment.insert(QLatin1String(variable), QString::number(margin));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(timeoutSeconds * 1000)) {
        child.kill();
        child.waitForFinished(5000);
        return QStringLiteral("still running after %1 s").arg(timeoutSeconds);
    }
    if (child.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("crashed");
    if (child.exitCode() != 0)
        return QStringLiteral("exited with ") + QString::number(child.exitCode());
    return QString::fromUtf8(child.readAllStandardOutput());
}

// The child's first step where the case needs the whole process under an address-space limit, as
// under "ulimit -v": starts this program again under it (so that its libraries load under it too),
// without the variable that asked for it, and with SIGINT at its default as from a terminal, so
// that a library that raises it ends the child as it would end the program.
[[noreturn]] inline void startAgainUnder(char **argv, rlim_t limit, const char *variable)
{
    rlimit current {};
    getrlimit(RLIMIT_AS, &current);
    current.rlim_cur = limit < current.rlim_max ? limit : current.rlim_max;
    if (setrlimit(RLIMIT_AS, &current) != 0)
        sayAndExit("no limit");
    signal(SIGINT, SIG_DFL);
    unsetenv(variable);
    execv("/proc/self/exe", argv);
    sayAndExit("not started again");
}

#endif // CHILDPROCESS_H
