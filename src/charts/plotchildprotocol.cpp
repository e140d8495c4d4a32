/*
 * Runs a child process under resource limits, covering both what the child does to itself and how
 * its parent drives it. On the parent's side runChild starts the program, feeds it bytes on
 * standard input and collects its answer lines, with a wall-clock deadline. The child lowers its
 * own limits, reads its input up to a bound and writes answers straight to standard output. If a
 * signal ends it, a handler writes a last answer where the cause is known, using a flag that
 * noteFailedAllocation sets beforehand.
 */
#include "plotchildprotocol.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace PlotChildProtocol {

namespace {

constexpr qint64 mebibyte = qint64(1) << 20;

// Atomic because the signal handler reads it. Nothing here clears it, so once one allocation has
// failed, a later crash is answered as memory.
std::atomic<bool> failedAllocation { false };

bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit limit {};
    limit.rlim_cur = soft;
    limit.rlim_max = hard;
    return setrlimit(resource, &limit) == 0;
}

// Processor time is known from the signal itself, while any other signal gets an answer only after
// a failed allocation.
void answerAndEnd(int signal)
{
    if (signal == SIGXCPU)
        writeOut(processorTimeAnswer, std::strlen(processorTimeAnswer));
    else if (failedAllocation.load())
        writeOut(memoryAnswer, std::strlen(memoryAnswer));
    // With the default action restored, the raised signal ends the process as a crash, which
    // runChild reports as signalled.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void silent(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

// Line breaks in the reason become spaces so that it stays one line of the answer: "a\nb" gives
// "refused\na b\n".
QByteArray refusedAnswer(const QString &reason)
{
    QString oneLine = reason;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QByteArrayLiteral("refused\n") + oneLine.toUtf8() + '\n';
}

void noteFailedAllocation()
{
    failedAllocation.store(true);
}

bool allocationFailed()
{
    return failedAllocation.load();
}

bool limitProcess(int cpuSeconds, qint64 addressSpaceMiB, qint64 *setMiB, bool *inherited)
{
    // The soft limit sends SIGXCPU, and the hard one a second later kills outright; that second
    // lets the handler write its answer.
    bool done = setLimit(RLIMIT_CORE, 0, 0)
        && setLimit(RLIMIT_CPU, rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 1);
    *setMiB = addressSpaceMiB;
    *inherited = false;
    if (addressSpaceMiB > 0 && !underSanitizer) {
        rlim_t bytes = rlim_t(addressSpaceMiB) * rlim_t(mebibyte);
        // The soft limit is the one that holds; raising it up to the hard one would let the child
        // take what the session refused.
        rlimit own {};
        // Asked for 2048 MiB under an inherited soft limit of 1024, the child keeps 1024 and
        // reports it through setMiB and inherited.
        if (getrlimit(RLIMIT_AS, &own) == 0 && own.rlim_cur != RLIM_INFINITY
            && own.rlim_cur < bytes) {
            bytes = own.rlim_cur;
            *setMiB = qint64(bytes / rlim_t(mebibyte));
            *inherited = true;
        }
        done = done && setLimit(RLIMIT_AS, bytes, bytes);
    }
    return done;
}

// Limits what the process may add to the address space it holds now, never above the soft limit
// already in force. Holding 300 MiB with room for 500 gives a limit of 800; under a soft limit of
// 700 it stays 700 and setMiB is 400.
bool limitGrowth(qint64 roomMiB, qint64 *setMiB)
{
    const qint64 held = addressSpaceHeldMiB();
    rlimit own {};
    if (held <= 0 || getrlimit(RLIMIT_AS, &own) != 0)
        return false;
    rlim_t bytes = rlim_t(held + roomMiB) * rlim_t(mebibyte);
    if (own.rlim_cur != RLIM_INFINITY)
        bytes = std::min(bytes, own.rlim_cur);
    *setMiB = std::max<qint64>(0, qint64(bytes / rlim_t(mebibyte)) - held);
    return setLimit(RLIMIT_AS, bytes, bytes);
}

void answerOnSignals()
{
    // Qt goes on after many an allocation that failed and crashes further on.
    for (const int signal : { SIGXCPU, SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE })
        std::signal(signal, &answerAndEnd);
}

void silenceMessages()
{
    qInstallMessageHandler(&silent);
}

// Uses write() directly because the signal handler calls this, where buffered output could
// deadlock or corrupt its state. A short write continues with the rest.
void writeOut(const char *bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= size_t(written);
    }
}

void writeOut(const QByteArray &bytes)
{
    writeOut(bytes.constData(), size_t(bytes.size()));
}

QByteArray readStandardInput(qint64 most, bool *tooMany)
{
    QByteArray bytes;
    if (tooMany)
        *tooMany = false;
    char block[65536];
    for (;;) {
        // Asks for up to one byte beyond the bound, to tell input of exactly that size from a
        // longer one. With most at 100 and 100 bytes held it asks for 1 more: end of input returns
        // the 100, another byte sets tooMany.
        const qint64 wanted = std::min<qint64>(qint64(sizeof block), most + 1 - bytes.size());
        const ssize_t now = wanted > 0 ? ::read(STDIN_FILENO, block, size_t(wanted)) : 1;
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return bytes;
        if (bytes.size() + now > most) {
            if (tooMany)
                *tooMany = true;
            return QByteArray();
        }
        bytes.append(block, int(now));
    }
}

// In MiB; 0 stands for no limit, or one that could not be read.
qint64 addressSpaceLimitMiB()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return qint64(limit.rlim_cur / rlim_t(mebibyte));
}

qint64 addressSpaceHeldMiB()
{
    qint64 held = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // The kernel gives this figure in kB, so "VmSize: 307200 kB" yields 300. Without the line
        // the result stays 0, which limitGrowth takes as a failure.
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                held = line.mid(7).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return held;
}

qint64 addressSpaceHeadroomMiB()
{
    const qint64 limit = addressSpaceLimitMiB();
    if (limit == 0)
        return 0;
    // Never none at all: the child's own line then says it cannot lay the chart out.
    return std::max<qint64>(1, limit - addressSpaceHeldMiB());
}

// An empty result means the probe can be started.
QString unusable(const QString &probe)
{
    const QFileInfo file(probe);
    if (!file.exists())
        return QStringLiteral("missing");
    if (!file.isFile() || !file.isExecutable())
        return QStringLiteral("not executable");
    return QString();
}

ChildRun runChild(const QString &program, const QStringList &arguments, const QByteArray &input,
    int wallSeconds, const QProcessEnvironment &added, const WallSeconds &moreSeconds)
{
    ChildRun run;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &name : added.keys())
        environment.insert(name, added.value(name));
    process.setProcessEnvironment(environment);
    // What a sanitizer reports there shows with the program's own output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1))
        return run;
    run.started = true;
    // Written out while the loop below waits; a child that ends early just stops reading.
    process.write(input);
    // Closes once the pending input is written; the child's readStandardInput returns only at that
    // end of input.
    process.closeWriteChannel();

    QElapsedTimer clock;
    clock.start();
    QThread *const thread = QThread::currentThread();
    double deadline = wallSeconds;
    // Each wait of at most 20 ms also moves input and output along, so no event loop is needed and
    // interruption and deadline are checked in between.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(20)) {
        if (thread->isInterruptionRequested()) {
            run.end = ChildEnd::Stopped;
            break;
        }
        const QByteArray said = process.readAllStandardOutput();
        if (!said.isEmpty()) {
            run.output += said;
            // Gets all output so far, since an answer may arrive in pieces. The value returned
            // replaces the deadline, still counted from the start: 60 instead of 30 ends the child
            // after 60 s in all.
            if (moreSeconds)
                deadline = moreSeconds(run.output);
        }
        if (double(clock.elapsed()) > deadline * 1000.0) {
            run.end = ChildEnd::Late;
            break;
        }
    }
    if (run.end != ChildEnd::Finished) {
        process.kill();
        // Waiting after the kill makes the exit status and the last output available below.
        process.waitForFinished(-1);
    }
    run.output += process.readAllStandardOutput();
    // The deadline last in force, not the time the child took.
    run.wallSeconds = deadline;
    // Qt gives the signal as the exit code of a crash.
    run.signalled = process.exitStatus() == QProcess::CrashExit;
    if (run.signalled)
        run.signal = process.exitCode();
    else
        run.exitCode = process.exitCode();
    return run;
}

QString signalText(int signal)
{
    const char *name = ::strsignal(signal);
    return name ? QStringLiteral("signal %1 (%2)").arg(signal).arg(QString::fromLocal8Bit(name))
                : QStringLiteral("signal %1").arg(signal);
}

} // namespace PlotChildProtocol
