#include "plotcheck.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <csignal>
#include <mutex>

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

Verdict refusedWith(const QString &line)
{
    Verdict verdict;
    verdict.line = line;
    return verdict;
}

// The probe's answer on a normal exit.
Verdict verdictOf(const QString &path, const QByteArray &output, const Limits &limits)
{
    const QList<QByteArray> lines = output.split('\n');
    const QByteArray first = lines.value(0);
    if (first.startsWith("accepted ")) {
        Verdict verdict;
        verdict.accepted = true;
        verdict.digest = first.mid(9).trimmed();
        return verdict;
    }
    if (first == "refused" && lines.size() > 1)
        return refusedWith(QString::fromUtf8(lines.at(1)));
    if (output == memoryAnswer)
        return refusedWith(tooLargeLine(path, limits));
    return refusedWith(lineFor(path, QStringLiteral("the layout check gave no answer")));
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

Verdict run(const QString &path, const QSize &page)
{
    const Limits limits = PlotCheck::limits();
    const QString probe = probePath();
    const QString missing = lineFor(path,
        QStringLiteral("the chart cannot be checked: ") + quoted(probe)
            + QStringLiteral(" is missing"));
    if (!QFileInfo(probe).isExecutable())
        return refusedWith(missing);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // What a sanitizer reports there shows with the program's own output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(probe, probeArguments(path, page, limits), QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return refusedWith(missing);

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
        return refusedWith(stopped ? lineFor(path, QStringLiteral("the check was stopped"))
                                   : lineFor(path,
                                       QStringLiteral("the chart's check took more than %1 s")
                                           .arg(limits.wallSeconds)));
    }

    const QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() == QProcess::CrashExit) {
        // Qt gives the signal as the exit code of a crash.
        const int signal = process.exitCode();
        // SIGXCPU at the soft limit, SIGKILL at the hard one a second later.
        if (signal == SIGXCPU || signal == SIGKILL)
            return refusedWith(tooSlowLine(path, limits));
        if (output == memoryAnswer)
            return refusedWith(tooLargeLine(path, limits));
        return refusedWith(
            lineFor(path, QStringLiteral("the layout ended with signal %1").arg(signal)));
    }
    if (process.exitCode() != 0)
        return refusedWith(lineFor(
            path, QStringLiteral("the layout ended with exit code %1").arg(process.exitCode())));
    return verdictOf(path, output, limits);
}

QStringList probeArguments(const QString &path, const QSize &page, const Limits &limits)
{
    return { QStringLiteral("--cpu-seconds"), QString::number(limits.cpuSeconds),
        QStringLiteral("--address-space-mib"), QString::number(limits.addressSpaceMiB),
        QStringLiteral("--page"),
        QString::number(page.width()) + QLatin1Char('x') + QString::number(page.height()),
        QStringLiteral("--"), path };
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
            request.path = value;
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

QByteArray refusedAnswer(const QString &line)
{
    QString oneLine = line;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QByteArrayLiteral("refused\n") + oneLine.toUtf8() + '\n';
}

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString tooSlowLine(const QString &path, const Limits &limits)
{
    return lineFor(path,
        QStringLiteral("the chart takes more than %1 s to lay out, draw and close")
            .arg(limits.cpuSeconds));
}

QString tooLargeLine(const QString &path, const Limits &limits)
{
    return lineFor(path,
        QStringLiteral("the chart needs more than %1 to lay out")
            .arg(sizeText(limits.addressSpaceMiB)));
}

} // namespace PlotCheck
