#include "plotexportprocess.h"

#include "chartanimation.h"
#include "chartrecords.h"
#include "chartshowing.h"
#include "guithreadhandoff.h"
#include "plotcheck.h"
#include "plotchildprotocol.h"
#include "savefile.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtCharts/QChart>
#include <QtCharts/QPolarChart>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

Q_GUI_EXPORT int qt_defaultDpiY();

namespace PlotExportProcess {

namespace {

constexpr double inchesPerMillimeter = 0.03937007874015748;
constexpr qint64 mebibyte = qint64(1) << 20;

std::mutex costsMutex;

Costs &currentCosts()
{
    static Costs costs;
    return costs;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("could not export plot to file \"") + path + QStringLiteral("\": ")
        + reason;
}

// Writes straight to a descriptor, keeping the system's reason for a write that failed: a file
// device reports a short write without one, and an image writer then only says it failed.
class DescriptorSink : public QIODevice
{
public:
    explicit DescriptorSink(int descriptor)
        : d_descriptor(descriptor)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override
    {
        return true;
    }

    QString failure() const
    {
        return d_failure;
    }

protected:
    qint64 readData(char *, qint64) override
    {
        return -1;
    }

    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t written = ::write(d_descriptor, data + done, size_t(size - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                if (d_failure.isEmpty())
                    d_failure = systemReason(written < 0 ? errno : ENOSPC);
                return -1;
            }
            done += written;
        }
        return done;
    }

private:
    int d_descriptor;
    QString d_failure;
};

double cpuSecondsUsed()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

qint64 addressSpaceInUseMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pages = statm.readLine().split(' ').value(0).toLongLong();
    return pages * sysconf(_SC_PAGESIZE) / mebibyte;
}

qint64 peakAddressSpaceMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() / 1024;
    return 0;
}

// What the probe said before it drew: its processor time and address space up to then.
struct Progress
{
    bool drawing = false;
    double cpuSeconds = 0.0;
    qint64 addressSpaceMiB = 0;
};

Progress progressOf(const QList<QByteArray> &lines)
{
    Progress progress;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "drawing" && words.size() == 3) {
            progress.drawing = true;
            progress.cpuSeconds = words.at(1).toDouble();
            progress.addressSpaceMiB = words.at(2).toLongLong();
        }
    }
    return progress;
}

// The same page at a lower resolution with at most that many pixels; an invalid size when no
// resolution is low enough.
int fittingDpi(const Request &request, double pixels)
{
    const double asked = double(request.pixels.width()) * request.pixels.height();
    if (!(pixels >= 1.0) || asked <= 0.0)
        return 0;
    return int(std::floor(request.dpi * std::sqrt(std::min(1.0, pixels / asked))));
}

QString fitText(const Request &request, double pixels)
{
    const int dpi = std::min(fittingDpi(request, pixels), request.dpi - 1);
    if (dpi < 1)
        return QStringLiteral("; no resolution of this size fits");
    const QSize fits(qRound(request.widthInMillimeters * inchesPerMillimeter * dpi),
        qRound(request.heightInMillimeters * inchesPerMillimeter * dpi));
    if (fits.isEmpty())
        return QStringLiteral("; no resolution of this size fits");
    return QStringLiteral("; ")
        + sizeText(fits, request.widthInMillimeters, request.heightInMillimeters, dpi)
        + QStringLiteral(" would fit");
}

QString askedText(const Request &request)
{
    if (request.format.isEmpty())
        return QStringLiteral("a page of %1 x %2 mm")
            .arg(request.widthInMillimeters)
            .arg(request.heightInMillimeters);
    return QStringLiteral("an image of ")
        + sizeText(
            request.pixels, request.widthInMillimeters, request.heightInMillimeters, request.dpi);
}

// Drawing at n pixels took more than the limit less what came before it: at that rate, the
// largest image whose drawing takes at most half of its own limit.
QString tooSlow(const Request &request, const Progress &progress, const Costs &costs)
{
    QString line = askedText(request)
        + QStringLiteral(" takes more than %1 s of processor time to draw")
              .arg(request.limits.cpuSeconds);
    if (request.format.isEmpty())
        return line;
    if (!progress.drawing)
        return line + QStringLiteral("; the chart alone takes that long to read and lay out");
    const double asked = double(request.pixels.width()) * request.pixels.height();
    const double slowdown = PlotChildProtocol::sanitizerSlowdown;
    const double start = costs.startSeconds * slowdown - progress.cpuSeconds;
    const double perPixel = costs.secondsPerMegapixel * slowdown * 1e-6;
    const double rate = (request.limits.cpuSeconds - progress.cpuSeconds) / asked;
    const double denominator = 2.0 * rate - perPixel;
    return line + fitText(request, start > 0 && denominator > 0 ? start / denominator : 0.0);
}

// The image and its encoding at the bytes per pixel allowed, in what was left when drawing began.
QString tooLarge(const Request &request, const Progress &progress, const Costs &costs)
{
    QString line = askedText(request)
        + QStringLiteral(" needs more than %1 MiB of address space to draw")
              .arg(request.limits.addressSpaceMiB);
    if (request.limits.inherited)
        line += QStringLiteral(", all this program may take");
    if (request.format.isEmpty())
        return line;
    const qint64 before = progress.drawing ? progress.addressSpaceMiB : qint64(costs.startMiB);
    const double left = double(request.limits.addressSpaceMiB - before) * mebibyte;
    return line + fitText(request, left / costs.bytesPerPixel);
}

// The aside the window hands down is named by its descriptor, as the child sees it.
constexpr char handedPrefix[] = "/proc/self/fd/";

// The file the child writes: the descriptor handed down, or a device written in place by its
// name.
int outputDescriptor(const QString &output)
{
    const QByteArray name = QFile::encodeName(output);
    if (name.startsWith(handedPrefix)) {
        bool number = false;
        const int handed = name.mid(int(sizeof handedPrefix) - 1).toInt(&number);
        struct stat status = {};
        // Written as it is: reopened by its name it would need its owner's write bit.
        if (number && handed > STDERR_FILENO && ::fstat(handed, &status) == 0
            && S_ISREG(status.st_mode)) {
            ::fcntl(handed, F_SETFD, FD_CLOEXEC);
            return handed;
        }
    }
    return ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
}

// Draws the laid-out scene into the file; returns the reason of a failure, empty on success, and
// "memory" alone when the image could not be had.
QString draw(const Request &request, QGraphicsScene &scene, DescriptorSink &sink)
{
    if (request.format.isEmpty()) {
        QPdfWriter writer(&sink);
        writer.setTitle(request.title);
        writer.setPageSize(
            QPageSize(QSizeF(request.widthInMillimeters, request.heightInMillimeters),
                QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(request.dpi);
        QPainter painter;
        if (!painter.begin(&writer))
            return QStringLiteral("the PDF document could not be started");
        scene.render(&painter, QRectF(0, 0, writer.width(), writer.height()), request.logical,
            Qt::IgnoreAspectRatio);
        const bool ended = painter.end();
        if (!sink.failure().isEmpty())
            return sink.failure();
        return ended ? QString() : QStringLiteral("the PDF document could not be finished");
    }
    QImage image(request.pixels, QImage::Format_ARGB32);
    if (image.isNull())
        return QStringLiteral("memory");
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(request.pixels)), request.logical,
            Qt::IgnoreAspectRatio);
    }
    // Set after painting: the painter would take it for the fonts' resolution.
    const int dotsPerMeter = qRound(request.dpi * inchesPerMillimeter * 1000);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QImageWriter writer(&sink, request.format);
    writer.setQuality(request.quality);
    if (writer.write(image))
        return QString();
    return sink.failure().isEmpty() ? writer.errorString() : sink.failure();
}

} // namespace

Costs costs()
{
    const std::lock_guard<std::mutex> lock(costsMutex);
    return currentCosts();
}

void setCosts(const Costs &costs)
{
    const std::lock_guard<std::mutex> lock(costsMutex);
    currentCosts() = costs;
}

Limits limitsFor(double pixels)
{
    const Costs c = costs();
    const double slowdown = PlotChildProtocol::sanitizerSlowdown;
    Limits limits;
    limits.cpuSeconds = std::max(
        1, int(std::ceil((c.startSeconds + c.secondsPerMegapixel * pixels * 1e-6) * slowdown)));
    // The probe sets its hard limit a second above its own; an inherited one may be lower.
    rlimit cpu {};
    if (getrlimit(RLIMIT_CPU, &cpu) == 0 && cpu.rlim_max != RLIM_INFINITY
        && rlim_t(limits.cpuSeconds) + 1 > cpu.rlim_max)
        limits.cpuSeconds = std::max(1, int(cpu.rlim_max) - 1);
    limits.wallSeconds = std::max(60, c.wallFactor * limits.cpuSeconds);
    if (PlotChildProtocol::underSanitizer)
        return limits;
    limits.addressSpaceMiB
        = c.startMiB + qint64(std::ceil(c.bytesPerPixel * pixels / double(mebibyte)));
    const qint64 inherited = PlotChildProtocol::addressSpaceLimitMiB();
    if (inherited > 0 && inherited < limits.addressSpaceMiB) {
        limits.addressSpaceMiB = inherited;
        limits.inherited = true;
    }
    return limits;
}

QString sizeText(const QSize &pixels, int widthInMillimeters, int heightInMillimeters, int dpi)
{
    return QStringLiteral("%1 x %2 pixels (%3 x %4 mm at %5 dpi)")
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(widthInMillimeters)
        .arg(heightInMillimeters)
        .arg(dpi);
}

QStringList arguments(const Request &r)
{
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    return { QLatin1String(PlotChildProtocol::exportModeArgument), QStringLiteral("--logical"),
        QStringList { number(r.logical.x()), number(r.logical.y()), number(r.logical.width()),
            number(r.logical.height()) }
            .join(QLatin1Char(',')),
        QStringLiteral("--pixels"),
        QString::number(r.pixels.width()) + QLatin1Char('x') + QString::number(r.pixels.height()),
        QStringLiteral("--millimeters"),
        QString::number(r.widthInMillimeters) + QLatin1Char('x')
            + QString::number(r.heightInMillimeters),
        QStringLiteral("--dpi"), QString::number(r.dpi), QStringLiteral("--format"),
        r.format.isEmpty() ? QStringLiteral("pdf") : QString::fromLatin1(r.format),
        QStringLiteral("--quality"), QString::number(r.quality), QStringLiteral("--cpu-seconds"),
        QString::number(r.limits.cpuSeconds), QStringLiteral("--address-space-mib"),
        QString::number(r.limits.addressSpaceMiB), QStringLiteral("--record-bytes"),
        QString::number(r.recordBytes), QStringLiteral("--title"), r.title,
        QStringLiteral("--polar"), QString::number(int(r.polar)), QStringLiteral("--output"),
        r.output };
}

bool parseArguments(const QStringList &arguments, Request &r)
{
    if (arguments.value(0) != QLatin1String(PlotChildProtocol::exportModeArgument) || arguments.size() % 2 != 1)
        return false;
    const auto pair = [](const QString &text, QChar separator, int &a, int &b) {
        const QStringList parts = text.split(separator);
        bool first = false;
        bool second = false;
        a = parts.value(0).toInt(&first);
        b = parts.value(1).toInt(&second);
        return parts.size() == 2 && first && second;
    };
    int seen = 0;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        bool ok = true;
        if (name == QLatin1String("--logical")) {
            const QStringList parts = value.split(QLatin1Char(','));
            double v[4] = {};
            for (int k = 0; k < 4 && ok; ++k)
                v[k] = parts.value(k).toDouble(&ok);
            ok = ok && parts.size() == 4;
            r.logical = QRectF(v[0], v[1], v[2], v[3]);
        } else if (name == QLatin1String("--pixels")) {
            int w = 0;
            int h = 0;
            ok = pair(value, QLatin1Char('x'), w, h);
            r.pixels = QSize(w, h);
        } else if (name == QLatin1String("--millimeters")) {
            ok = pair(value, QLatin1Char('x'), r.widthInMillimeters, r.heightInMillimeters);
        } else if (name == QLatin1String("--dpi")) {
            r.dpi = value.toInt(&ok);
        } else if (name == QLatin1String("--format")) {
            r.format = value == QLatin1String("pdf") ? QByteArray() : value.toLatin1();
        } else if (name == QLatin1String("--quality")) {
            r.quality = value.toInt(&ok);
        } else if (name == QLatin1String("--cpu-seconds")) {
            r.limits.cpuSeconds = value.toInt(&ok);
            ok = ok && r.limits.cpuSeconds > 0;
        } else if (name == QLatin1String("--address-space-mib")) {
            r.limits.addressSpaceMiB = value.toLongLong(&ok);
            ok = ok && r.limits.addressSpaceMiB >= 0;
        } else if (name == QLatin1String("--record-bytes")) {
            r.recordBytes = value.toLongLong(&ok);
            ok = ok && r.recordBytes >= 0 && r.recordBytes < (qint64(1) << 31);
        } else if (name == QLatin1String("--title")) {
            r.title = value;
        } else if (name == QLatin1String("--polar")) {
            r.polar = value == QLatin1String("1");
            ok = r.polar || value == QLatin1String("0");
        } else if (name == QLatin1String("--output")) {
            r.output = value;
        } else {
            return false;
        }
        if (!ok)
            return false;
        ++seen;
    }
    return seen == 12 && r.dpi > 0 && !r.output.isEmpty()
        && (r.format.isEmpty() || !r.pixels.isEmpty());
}

QString run(const QString &path, const Request &asked, const QByteArray &record)
{
    Request request = asked;
    request.recordBytes = record.size();
    const QString probe = PlotCheck::probePath();
    const QString unusable = PlotChildProtocol::unusable(probe);
    if (!unusable.isEmpty())
        return failure(path,
            QStringLiteral("the chart cannot be drawn: \"") + probe + QStringLiteral("\" is ")
                + unusable);
    // A link stays a link: the file it names is written, aside and then put in its place; a
    // device is written in place, and any other kind of file is refused before anything is drawn.
    const SaveFile::Target target = SaveFile::targetOf(path);
    if (target.way == SaveFile::Target::Refused)
        return failure(path, target.refusal);
    const bool aside = target.way == SaveFile::Target::Aside;
    // Open until the export is over: an unnamed aside lives by it, and a named one is kept from
    // another save's removal of stale ones.
    struct Held
    {
        int descriptor = -1;
        int handed = -1;
        ~Held()
        {
            for (const int open : { descriptor, handed })
                if (open >= 0)
                    ::close(open);
        }
    } held;
    QString asideName;
    if (aside) {
        QString unmade;
        held.descriptor = SaveFile::makeAside(target, asideName, unmade);
        if (held.descriptor < 0)
            return failure(path, unmade);
        // The child writes the aside through a copy of this descriptor, which it inherits: an
        // unnamed aside has no name to open, and goes with the window and the child should both
        // be killed. Another child started meanwhile inherits it too, and lets it go as it ends.
        held.handed = ::fcntl(held.descriptor, F_DUPFD, STDERR_FILENO + 1);
        if (held.handed < 0) {
            const QString reason = systemReason(errno);
            if (!asideName.isEmpty())
                ::unlink(QFile::encodeName(asideName).constData());
            return failure(path, reason);
        }
        request.output = QString::fromLatin1(handedPrefix) + QString::number(held.handed);
    } else {
        request.output = target.file;
    }
    const auto removeAside = [&asideName] {
        if (!asideName.isEmpty())
            ::unlink(QFile::encodeName(asideName).constData());
    };

    QProcessEnvironment environment;
    // Text is laid out and drawn at the font resolution of the window's screen.
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(qt_defaultDpiY()));
    const PlotChildProtocol::ChildRun child = PlotChildProtocol::runChild(
        probe, arguments(request), record, request.limits.wallSeconds, environment);
    if (held.handed >= 0) {
        ::close(held.handed);
        held.handed = -1;
    }
    if (!child.started) {
        removeAside();
        return failure(path,
            QStringLiteral("the chart cannot be drawn: \"") + probe
                + QStringLiteral("\" does not start"));
    }
    if (child.end != PlotChildProtocol::ChildEnd::Finished) {
        removeAside();
        return child.end == PlotChildProtocol::ChildEnd::Stopped
            ? failure(path, QStringLiteral("the export was stopped"))
            : failure(path,
                askedText(request)
                    + QStringLiteral(" was not drawn within %1 s").arg(request.limits.wallSeconds));
    }

    const QByteArray &output = child.output;
    const QList<QByteArray> lines = output.split('\n');
    const Progress progress = progressOf(lines);
    const Costs c = costs();
    QString error;
    if (child.signalled) {
        const int signal = child.signal;
        // A limit only when the probe said it reached it (Qt's raster engine goes on after an
        // allocation that failed and crashes further on); a signal from elsewhere is named.
        if (lines.contains(QByteArray(PlotChildProtocol::processorTimeAnswer).trimmed()))
            error = failure(path, tooSlow(request, progress, c));
        else if (lines.contains(QByteArray(PlotChildProtocol::memoryAnswer).trimmed()))
            error = failure(path, tooLarge(request, progress, c));
        else
            error = failure(path,
                QStringLiteral("the export ended with ") + PlotChildProtocol::signalText(signal));
    } else if (child.exitCode != 0) {
        error = failure(
            path, QStringLiteral("the export ended with exit code %1").arg(child.exitCode));
    } else if (lines.contains("memory")) {
        error = failure(path, tooLarge(request, progress, c));
    } else if (const int at = lines.indexOf("refused"); at >= 0) {
        error = failure(path, QString::fromUtf8(lines.value(at + 1)));
    } else if (std::none_of(lines.cbegin(), lines.cend(),
                   [](const QByteArray &line) { return line.startsWith("written"); })) {
        error = failure(path, QStringLiteral("the export gave no answer"));
    } else if (aside) {
        // A failure removes the file written aside.
        const QString unplaced = SaveFile::putInPlace(held.descriptor, asideName, target);
        if (!unplaced.isEmpty())
            error = failure(path, unplaced);
    }
    if (!error.isEmpty())
        removeAside();
    if (qEnvironmentVariableIsSet("CORVALA_EXPORT_COSTS"))
        qInfo("export of %d x %d: %s", request.pixels.width(), request.pixels.height(),
            output.simplified().constData());
    return error;
}

int probeMain(int argc, char *argv[])
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    Request request;
    if (!parseArguments(words, request))
        return 2;
    // Before anything is read, Qt's start included.
    qint64 addressSpaceMiB = 0;
    bool inherited = false;
    if (!PlotChildProtocol::limitProcess(request.limits.cpuSeconds,
            request.limits.addressSpaceMiB, &addressSpaceMiB, &inherited))
        return 3;
    PlotChildProtocol::answerOnSignals();
    // Nothing is drawn for a program that has gone: the probe ends with the thread that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A file-size limit makes a write fail with its reason rather than end the process.
    std::signal(SIGXFSZ, SIG_IGN);

    const QByteArray record = PlotChildProtocol::readStandardInput(request.recordBytes);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PlotChildProtocol::silenceMessages();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    const int descriptor = outputDescriptor(request.output);
    if (descriptor < 0) {
        PlotChildProtocol::writeOut(PlotChildProtocol::refusedAnswer(systemReason(errno)));
        _exit(0);
    }
    QBuffer buffer;
    buffer.setData(record);
    buffer.open(QIODevice::ReadOnly);
    QtCharts::QChart *chart = request.polar ? new QtCharts::QPolarChart(nullptr, Qt::WindowFlags())
                                            : new QtCharts::QChart(nullptr, Qt::WindowFlags());
    QString refusal;
    // The window shows and exports charts past the layout budget, and exports charts past a plot
    // file's counts; this process's limits bound what they cost here.
    PlotFile::setLayoutBudgetChecked(false);
    PlotFile::setCountBoundsChecked(false);
    if (record.size() != request.recordBytes || !PlotFile::read(buffer, *chart, &refusal)) {
        PlotChildProtocol::writeOut(PlotChildProtocol::refusedAnswer(
            QStringLiteral("the chart could not be read back from its record")
            + (refusal.isEmpty() ? QString() : QStringLiteral(": ") + refusal)));
        _exit(0);
    }
    // The file holds what the chart shows once its animations have run.
    ChartAnimation::toFinalFrame(*chart);
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setGeometry(request.logical);
    scene.setSceneRect(request.logical);
    // The layout would run on a posted event, after the painting; what it posts in turn (the
    // items' geometry) comes before the drawing, as it does on screen.
    if (chart->layout())
        chart->layout()->activate();
    QCoreApplication::processEvents();

    PlotChildProtocol::writeOut(QByteArrayLiteral("drawing ")
        + QByteArray::number(cpuSecondsUsed(), 'f', 3) + ' '
        + QByteArray::number(addressSpaceInUseMiB()) + '\n');
    DescriptorSink sink(descriptor);
    QString reason = draw(request, scene, sink);
    // A device written in place may have nothing to sync.
    if (reason.isEmpty() && ::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS)
        reason = systemReason(errno);
    if (reason.isEmpty() && ::close(descriptor) != 0)
        reason = systemReason(errno);
    if (reason == QLatin1String("memory"))
        PlotChildProtocol::writeOut(PlotChildProtocol::memoryAnswer);
    else if (!reason.isEmpty())
        PlotChildProtocol::writeOut(PlotChildProtocol::refusedAnswer(reason));
    else
        PlotChildProtocol::writeOut(QByteArrayLiteral("written ")
            + QByteArray::number(cpuSecondsUsed(), 'f', 3) + ' '
            + QByteArray::number(peakAddressSpaceMiB()) + '\n');
    // Nothing of Qt's own teardown may change the answer.
    _exit(0);
}

} // namespace PlotExportProcess
