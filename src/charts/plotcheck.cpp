#include "plotcheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <QScopeGuard>

#include <csignal>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlotCheck {

namespace {

std::mutex settingsMutex;
QString setProbe;

Limits &currentLimits()
{
    static Limits limits = [] {
        Limits defaults;
        defaults.cpuSeconds *= int(sanitizerSlowdown);
        defaults.wallSeconds *= int(sanitizerSlowdown);
        if (underSanitizer)
            defaults.addressSpaceMiB = 0;
        return defaults;
    }();
    return limits;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString lineFor(const QString &path, const QString &reason)
{
    return QStringLiteral("plot file ") + quoted(path) + QStringLiteral(": ") + reason;
}

QString sizeText(int mebibytes)
{
    return mebibytes % 1024 == 0 ? QString::number(mebibytes / 1024) + QStringLiteral(" GiB")
                                 : QString::number(mebibytes) + QStringLiteral(" MiB");
}

// A refusal for a reason of the chart's.
Verdict refusedFor(const QString &name, const QString &reason)
{
    Verdict verdict;
    verdict.reason = reason.isEmpty() ? QStringLiteral("damaged or incomplete record") : reason;
    verdict.line = refusalLine(name, reason);
    return verdict;
}

// A refusal whose line says it all (the file could not be read).
Verdict refusedWithLine(const QString &line)
{
    Verdict verdict;
    verdict.line = line;
    verdict.reason = line;
    return verdict;
}

// The probe's answer on a normal exit.
Verdict verdictOf(
    const QString &name, const QByteArray &bytes, const QByteArray &output, const Limits &limits)
{
    const QList<QByteArray> lines = output.split('\n');
    const QByteArray first = lines.value(0);
    if (first.startsWith("accepted ")) {
        // Only an answer about these very bytes lets them through.
        if (first.mid(9).trimmed() != digestOf(bytes))
            return refusedFor(name, QStringLiteral("the file changed while its chart was checked"));
        Verdict verdict;
        verdict.accepted = true;
        verdict.digest = first.mid(9).trimmed();
        return verdict;
    }
    if (first == "refused" && lines.size() > 1)
        return refusedFor(name, QString::fromUtf8(lines.at(1)));
    if (output == memoryAnswer)
        return refusedFor(name, tooLargeReason(limits));
    return refusedFor(name, QStringLiteral("the layout check gave no answer"));
}

} // namespace

Limits limits()
{
    const std::lock_guard<std::mutex> lock(settingsMutex);
    return currentLimits();
}

void setLimits(const Limits &limits)
{
    const std::lock_guard<std::mutex> lock(settingsMutex);
    currentLimits() = limits;
}

QString probePath()
{
    {
        const std::lock_guard<std::mutex> lock(settingsMutex);
        if (!setProbe.isEmpty())
            return setProbe;
    }
    const QString fromEnvironment = qEnvironmentVariable("CORVALA_PLOTCHECK");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(probeName));
}

void setProbePath(const QString &path)
{
    const std::lock_guard<std::mutex> lock(settingsMutex);
    setProbe = path;
}

QSize largestPageSize()
{
    // The page the layout budget was chosen at.
    QSize largest(1200, 800);
    for (const QScreen *screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->geometry().size());
    return largest;
}

FileBytes readFile(const QString &path)
{
    FileBytes file;
    const QString cannotOpen = QStringLiteral("could not open file ") + quoted(path);
    // Without blocking: a named pipe would hold the open until someone writes to it.
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        file.line = cannotOpen;
        return file;
    }
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        file.line = cannotOpen + QStringLiteral(" -> not a regular file");
        return file;
    }
    if (status.st_size > largestFileBytes) {
        file.line = lineFor(path,
            QStringLiteral("the file holds %1 bytes, more than the %2 a plot file may hold")
                .arg(qint64(status.st_size))
                .arg(sizeText(int(largestFileBytes >> 20))));
        return file;
    }
    // The size found is all that is read, should the file grow meanwhile.
    file.bytes.resize(int(status.st_size));
    qint64 got = 0;
    while (got < status.st_size) {
        const ssize_t now
            = ::read(descriptor, file.bytes.data() + got, size_t(status.st_size - got));
        if (now < 0 && errno == EINTR)
            continue;
        if (now < 0) {
            file.bytes.clear();
            file.line = QStringLiteral("could not read file ") + quoted(path);
            return file;
        }
        if (now == 0)
            break;
        got += now;
    }
    file.bytes.resize(int(got));
    file.read = true;
    return file;
}

QString refusalLine(const QString &name, const QString &reason)
{
    return reason.isEmpty() ? QStringLiteral("could not read file ") + quoted(name)
            + QStringLiteral(" -> damaged or incomplete record")
                            : lineFor(name, reason);
}

Verdict run(const QString &path, const QSize &page)
{
    const FileBytes file = readFile(path);
    if (!file.read)
        return refusedWithLine(file.line);
    return run(file.bytes, path, page);
}

Verdict run(const QByteArray &bytes, const QString &name, const QSize &page)
{
    const Limits limits = PlotCheck::limits();
    const QString probe = probePath();
    const QString missing = QStringLiteral("the chart cannot be checked: ") + quoted(probe)
        + QStringLiteral(" is missing");
    if (!QFileInfo(probe).isExecutable())
        return refusedFor(name, missing);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // What a sanitizer reports there shows with the program's own output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(probe, probeArguments(name, page, limits), QIODevice::ReadWrite);
    if (!process.waitForStarted(-1))
        return refusedFor(name, missing);
    // Written out while the loop below waits; a probe that ends early just stops reading.
    process.write(bytes);
    process.closeWriteChannel();

    QElapsedTimer clock;
    clock.start();
    QThread *const thread = QThread::currentThread();
    bool stopped = false;
    bool late = false;
    // Short waits, so that Stop and the deadline are seen at once.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(20)) {
        if (thread->isInterruptionRequested()) {
            stopped = true;
            break;
        }
        if (clock.elapsed() > qint64(limits.wallSeconds) * 1000) {
            late = true;
            break;
        }
    }
    if (stopped || late) {
        process.kill();
        process.waitForFinished(-1);
        return refusedFor(name,
            stopped
                ? QStringLiteral("the check was stopped")
                : QStringLiteral("the chart's check took more than %1 s").arg(limits.wallSeconds));
    }

    const QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() == QProcess::CrashExit) {
        // Qt gives the signal as the exit code of a crash.
        const int signal = process.exitCode();
        // SIGXCPU at the soft limit, SIGKILL at the hard one a second later.
        if (signal == SIGXCPU || signal == SIGKILL)
            return refusedFor(name, tooSlowReason(limits));
        if (output == memoryAnswer)
            return refusedFor(name, tooLargeReason(limits));
        return refusedFor(name, QStringLiteral("the layout ended with signal %1").arg(signal));
    }
    if (process.exitCode() != 0)
        return refusedFor(
            name, QStringLiteral("the layout ended with exit code %1").arg(process.exitCode()));
    return verdictOf(name, bytes, output, limits);
}

QStringList probeArguments(const QString &name, const QSize &page, const Limits &limits)
{
    return { QStringLiteral("--cpu-seconds"), QString::number(limits.cpuSeconds),
        QStringLiteral("--address-space-mib"), QString::number(limits.addressSpaceMiB),
        QStringLiteral("--page"),
        QString::number(page.width()) + QLatin1Char('x') + QString::number(page.height()),
        QStringLiteral("--"), name };
}

ProbeRequest parseProbeArguments(const QStringList &arguments)
{
    ProbeRequest request;
    bool cpu = false;
    bool memory = false;
    bool page = false;
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        bool ok = false;
        if (name == QLatin1String("--")) {
            request.name = value;
            request.valid = cpu && memory && page && i + 2 == arguments.size();
            return request;
        }
        if (name == QLatin1String("--cpu-seconds")) {
            request.limits.cpuSeconds = value.toInt(&ok);
            cpu = ok && request.limits.cpuSeconds > 0;
        } else if (name == QLatin1String("--address-space-mib")) {
            request.limits.addressSpaceMiB = value.toInt(&ok);
            memory = ok && request.limits.addressSpaceMiB >= 0;
        } else if (name == QLatin1String("--page")) {
            const QStringList sides = value.split(QLatin1Char('x'));
            bool wide = false;
            bool high = false;
            request.page = QSize(sides.value(0).toInt(&wide), sides.value(1).toInt(&high));
            page = sides.size() == 2 && wide && high && !request.page.isEmpty();
        } else {
            return request;
        }
    }
    return request;
}

QByteArray acceptedAnswer(const QByteArray &digest)
{
    return QByteArrayLiteral("accepted ") + digest + '\n';
}

QByteArray refusedAnswer(const QString &reason)
{
    QString oneLine = reason;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QByteArrayLiteral("refused\n") + oneLine.toUtf8() + '\n';
}

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString tooSlowReason(const Limits &limits)
{
    return QStringLiteral("the chart takes more than %1 s to lay out, draw and close")
        .arg(limits.cpuSeconds);
}

QString tooLargeReason(const Limits &limits)
{
    return QStringLiteral("the chart needs more than %1 to lay out")
        .arg(sizeText(limits.addressSpaceMiB));
}

} // namespace PlotCheck
