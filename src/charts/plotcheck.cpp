/*
 * Decides whether the bytes of a plot file may be built as a chart, by having a probe process lay
 * them out and draw them under limits. run() hands all charts to one probe, takes the limits it
 * set off the first line of its output, and turns the lines after that into one verdict per chart,
 * in order. A chart that ends the probe by a limit, a signal or lateness is refused alone, and the
 * charts after it go to a new run. The writers and readers of arguments and answers stand here
 * together and must change together. Limits and probe path are process-wide settings behind one
 * mutex.
 */
#include "plotcheck.h"

#include "chartrecords.h"
#include "chartshowing.h"
#include "logtext.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <QScopeGuard>

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <csignal>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlotCheck {

namespace {

// Guards both setProbe and the object behind currentLimits(), which takes no lock itself: its
// callers must hold this one.
std::mutex settingsMutex;
QString setProbe;

// The defaults are adjusted once, at the first call. A sanitizer slows the probe down, so the wall
// time is scaled, and it reserves huge address ranges, so the address space limit is set to 0,
// which stands for none.
Limits &currentLimits()
{
    static Limits limits = [] {
        Limits defaults;
        defaults.wallSeconds *= int(sanitizerSlowdown);
        if (underSanitizer)
            defaults.addressSpaceMiB = 0;
        return defaults;
    }();
    return limits;
}

QString lineFor(const QString &path, const QString &reason)
{
    return QStringLiteral("plot file ") + LogText::quotedPath(path) + QStringLiteral(": ") + reason;
}

// Whole GiB are written as such and anything else in MiB: 2048 gives 2 GiB, 1536 gives 1536 MiB.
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
    // Gets the reason as it came, not the text filled in above, because refusalLine() has a
    // wording of its own for an empty one.
    verdict.line = refusalLine(name, reason);
    return verdict;
}

// A refusal for a reason of the probe's, which says nothing of the chart.
Verdict probeFailed(const QString &name, const QString &reason)
{
    Verdict verdict = refusedFor(name, reason);
    verdict.probeFailed = true;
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

// The probe's first line, taken off its output.
SetLimits takeSetLimits(QByteArray *output)
{
    SetLimits set;
    // Output that begins otherwise stays whole, so that run() can still find in it the answer of a
    // probe that ended early.
    if (!output->startsWith("limits "))
        return set;
    // Without a newline the line was cut off and nothing can follow it, so the output is left
    // empty.
    const int end = output->indexOf('\n');
    const QList<QByteArray> words = output->left(end).split(' ');
    *output = end < 0 ? QByteArray() : output->mid(end + 1);
    bool cpu = false;
    bool memory = false;
    set.cpuSeconds = words.value(1).toDouble(&cpu);
    set.addressSpaceMiB = words.value(2).toInt(&memory);
    set.inherited = words.value(3) == "1";
    // The fifth word, wall time per processor time, may be absent; four words are then enough. For
    // example, "limits 12.500 4096 0 1.200" gives 12.5 s, 4096 MiB, not inherited, and a ratio of
    // 1.2.
    bool ratio = words.size() == 4;
    if (words.size() == 5)
        set.wallPerCpu = words.value(4).toDouble(&ratio);
    set.known = (words.size() == 4 || words.size() == 5) && cpu && memory && ratio;
    return set;
}

// Why a probe ended before it had measured the reference, after its name.
QString startFailure(const Limits &limits, bool memory)
{
    if (!memory)
        return QStringLiteral(" ran out of processor time as it started");
    const qint64 session = PlotChildProtocol::addressSpaceLimitMiB();
    // Names whichever limit is the tighter one. With 2048 MiB allowed by the session and 4096 by
    // the settings, the line speaks of 2 GiB and of ulimit; the other way round, of the probe's
    // own limit.
    if (session > 0 && session < limits.addressSpaceMiB)
        return QStringLiteral(" ran out of memory as it started, within the %1 of address space "
                              "this session allows (ulimit -v)")
            .arg(sizeText(int(session)));
    return QStringLiteral(" ran out of memory as it started, within the %1 of address space it "
                          "may take")
        .arg(sizeText(limits.addressSpaceMiB));
}

// An answer of acceptance, taken only when it is about these very bytes.
Verdict acceptedOrChanged(const QString &name, const QByteArray &bytes, const QByteArray &digest)
{
    if (digest != digestOf(bytes))
        return refusedFor(name, QStringLiteral("the file changed while its chart was checked"));
    Verdict verdict;
    verdict.accepted = true;
    verdict.digest = digest;
    return verdict;
}

} // namespace

// Returns a copy made under the lock, so a run keeps the values it began with when setLimits() is
// called meanwhile.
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

// A path set by setProbePath() comes first, then the environment variable, then the probe beside
// the program. Setting an empty path brings the last two back.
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

// Asks QGuiApplication for its screens, so a worker has to call it through the GUI thread, as
// OpenPlotFromFile does.
Page largestPage()
{
    QList<QRect> geometries;
    QList<double> ratios;
    for (const QScreen *screen : QGuiApplication::screens()) {
        geometries.append(screen->geometry());
        ratios.append(screen->devicePixelRatio());
    }
    return largestPage(geometries, ratios);
}

Page largestPage(const QList<QRect> &geometries, const QList<double> &pixelRatios)
{
    // A window across screens side by side draws them all; never less than the page the layout
    // budget was chosen at.
    double ratio = 1.0;
    // The sharpest screen decides: ratios 1.0 and 2.0 give 2.0. A ratio below 1, or no screen at
    // all, leaves 1.0.
    for (const double each : pixelRatios)
        ratio = std::max(ratio, each);
    // expandedTo() compares width and height separately, so a screen area that is wider but lower
    // than the reference page still gets the reference height.
    const QSize largest
        = ChartShowing::screensBound(geometries).size().expandedTo(referencePageSize);
    return Page(largest, ratio, firstShowingPaints);
}

// Two series of 400 points with axes and titles, as the bytes of a plot file. The chart owns the
// axes and series, so they go with it when the function returns.
QByteArray referencePlot()
{
    using namespace QtCharts;
    QChart chart;
    chart.setTitle(QStringLiteral("Expression by rank"));
    auto *x = new QValueAxis;
    x->setTitleText(QStringLiteral("rank"));
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("value"));
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    auto *scatter = new QScatterSeries;
    scatter->setName(QStringLiteral("sample 1"));
    auto *line = new QLineSeries;
    line->setName(QStringLiteral("sample 2"));
    QVector<QPointF> points(400);
    // A fixed formula scatters the values without randomness, so each call gives the same points:
    // i = 1 gives 7919 % 1000 = 919, hence 9.19, and i = 2 gives 8.38. The line series below
    // mirrors them at 10, so its first values are 10.0, 0.81 and 1.62.
    for (int i = 0; i < points.size(); ++i)
        points[i] = QPointF(i + 1, ((i * 7919) % 1000) / 100.0);
    scatter->replace(points);
    for (QPointF &point : points)
        point.setY(10.0 - point.y());
    line->replace(points);
    for (QXYSeries *series :
        { static_cast<QXYSeries *>(scatter), static_cast<QXYSeries *>(line) }) {
        // The series must be in the chart before its axes are attached; Qt Charts refuses to
        // attach an axis to a series that has no chart.
        chart.addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    return PlotFile::bytes(chart);
}

// Reads at most largestFileBytes from a regular file. On failure the line says why; bytes and the
// read flag are for the caller only when the end of the function is reached.
FileBytes readFile(const QString &path)
{
    FileBytes file;
    const QString cannotOpen = QStringLiteral("could not open file ") + LogText::quotedPath(path);
    // Without blocking: a named pipe would hold the open until someone writes to it.
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        file.line = cannotOpen;
        return file;
    }
    // Closes the descriptor on each of the returns below.
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat status = {};
    // Asks about the open descriptor and not the path, so what is checked here is the same file
    // that is read below, even if the path is pointed elsewhere meanwhile.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        file.line = cannotOpen + QStringLiteral(" -> not a regular file");
        return file;
    }
    // Comes before the resize, so no memory is asked for on behalf of a file over the limit.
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
    // One read may return fewer bytes than asked for, so the loop goes on from where the last one
    // ended; a read interrupted by a signal is simply repeated.
    while (got < status.st_size) {
        const ssize_t now
            = ::read(descriptor, file.bytes.data() + got, size_t(status.st_size - got));
        if (now < 0 && errno == EINTR)
            continue;
        if (now < 0) {
            file.bytes.clear();
            file.line = QStringLiteral("could not read file ") + LogText::quotedPath(path);
            return file;
        }
        // The file ended earlier than its size said, as when it is cut short meanwhile. With 1000
        // bytes expected and 600 read, the 600 are kept and count as read; whether they make a
        // whole record is for the check to find.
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
    return reason.isEmpty() ? QStringLiteral("could not read file ") + LogText::quotedPath(name)
            + QStringLiteral(" -> damaged or incomplete record")
                            : lineFor(name, reason);
}

Verdict run(const QString &path, const Page &page)
{
    const FileBytes file = readFile(path);
    if (!file.read)
        return refusedWithLine(file.line);
    return run(file.bytes, path, page);
}

Verdict run(const QByteArray &bytes, const QString &name, const Page &page)
{
    return run(QVector<QByteArray> { bytes }, QStringList { name }, page).value(0);
}

// Returns one verdict per chart, at the chart's own index. The verdicts are only ever appended, so
// their number is also the index of the next chart to be judged, and the steps below rely on that.
QVector<Verdict> run(
    const QVector<QByteArray> &charts, const QStringList &names, const Page &page)
{
    QVector<Verdict> verdicts;
    const int count = charts.size();
    if (count == 0)
        return verdicts;
    // Every chart left gets the same verdict of the probe's.
    const auto allFailed = [&](const QString &reason) {
        for (int chart = verdicts.size(); chart < count; ++chart)
            verdicts.append(probeFailed(names.value(chart), reason));
        return verdicts;
    };
    Limits limits = PlotCheck::limits();
    // Under a limit of the session's, a chart may add to the probe only what the window has left
    // of it: a chart the window itself could not draw is refused with a line, not drawn until it
    // aborts. The probe starts within the session's limit, as the window did.
    const qint64 headroom = PlotChildProtocol::addressSpaceHeadroomMiB();
    // Applies only when a limit of our own is in force and the session leaves less than that. With
    // a limit of 4096 MiB, a headroom of 1500 is passed on to the probe, while one of 6000 changes
    // nothing.
    const bool sessionLimited = limits.addressSpaceMiB > 0 && !underSanitizer && headroom > 0
        && headroom < limits.addressSpaceMiB;
    if (sessionLimited)
        limits.headroomMiB = int(headroom);
    const QString probe = probePath();
    // Every chart left unchecked for what the probe is or did, said after its name.
    const auto cannotCheck = [&](const QString &what) {
        return allFailed(
            QStringLiteral("the chart cannot be checked: ") + LogText::quotedPath(probe) + what);
    };
    const QString unusable = PlotChildProtocol::unusable(probe);
    if (!unusable.isEmpty())
        return cannotCheck(QStringLiteral(" is ") + unusable);

    QByteArray input;
    QVector<qint64> sizes;
    // The charts go in one after another with no separator, so the sizes are what tells them
    // apart: charts of 300 and 200 bytes make 500 bytes of input and the sizes 300,200.
    for (const QByteArray &chart : charts) {
        input += chart;
        sizes.append(chart.size());
    }
    // The processor time is the probe's own limit; the wall clock only ends a probe that waits,
    // and a loaded machine's wait is as long again as its reference showed.
    const int wallSeconds = limits.wallSeconds * count;
    // Works out the allowed wall time from the output so far, on a copy because takeSetLimits()
    // removes the line it reads. The ratio is held between 1 and largestWallStretch: with 60 s for
    // the run, a ratio of 0.8 leaves 60 s, and one of 1.5 gives 90 s if the bound allows it.
    const auto stretched = [wallSeconds](const QByteArray &output) {
        QByteArray said = output;
        const SetLimits set = takeSetLimits(&said);
        const double stretch = set.known ? qBound(1.0, set.wallPerCpu, largestWallStretch) : 1.0;
        return wallSeconds * stretch;
    };
    const PlotChildProtocol::ChildRun child = PlotChildProtocol::runChild(probe,
        probeArguments(names, sizes, page, limits), input, wallSeconds, QProcessEnvironment(),
        stretched);
    // The probe is done with this second copy of all the charts; it is given up before a further
    // run builds its own.
    input.clear();
    if (!child.started)
        return cannotCheck(QStringLiteral(" does not start"));

    QByteArray output = child.output;
    SetLimits set = takeSetLimits(&output);
    // A headroom passed on above counts as the session's limit too, so that tooLargeReason() names
    // the session and not only the usual size.
    set.inherited = set.inherited || sessionLimited;
    // Out of memory or time before it had measured the reference: the probe's own end, which
    // says nothing of the chart.
    const bool outOfMemory = output.startsWith(PlotChildProtocol::memoryAnswer);
    if (!set.known && (outOfMemory || output.startsWith(PlotChildProtocol::processorTimeAnswer)))
        return cannotCheck(startFailure(limits, outOfMemory));
    // The loader's own exit, before main: its libraries did not map (a tight ulimit -v) or are
    // missing.
    if (!set.known && !child.signalled && child.exitCode == 127 && output.isEmpty())
        return cannotCheck(QStringLiteral(" could not load its libraries (exit code 127)"));
    // The answers, one a chart; a reason is whole once the line after it has begun.
    const QList<QByteArray> lines = output.split('\n');
    // Splitting takes the newline off each line, so the answers compared with them must lose
    // theirs as well.
    const QByteArray memory = QByteArray(PlotChildProtocol::memoryAnswer).trimmed();
    const QByteArray processorTime = QByteArray(PlotChildProtocol::processorTimeAnswer).trimmed();
    bool ended = false;
    // The piece after the last newline is empty or an answer cut off halfway, so it is not read:
    // "accepted", a digest and a newline followed by "acc" yields one verdict. The loop also stops
    // at the number of charts, whatever else was printed.
    for (int at = 0; at + 1 < lines.size() && verdicts.size() < count && !ended; ++at) {
        const int chart = verdicts.size();
        const QByteArray &line = lines.at(at);
        const QString &name = names.value(chart);
        if (line.startsWith("accepted ")) {
            verdicts.append(acceptedOrChanged(name, charts.at(chart), line.mid(9).trimmed()));
        } else if (line == "refused" && at + 2 < lines.size()) {
            // Steps over the reason's line as well, so that it is not taken for the next chart's
            // answer.
            verdicts.append(refusedFor(name, QString::fromUtf8(lines.at(++at))));
        } else if (line == memory || line == processorTime) {
            verdicts.append(refusedFor(name,
                line == memory ? tooLargeReason(limits, set) : tooSlowReason(limits, set)));
            // The limit has ended the probe, and its chart has just been given a verdict; without
            // this flag the block below would charge the same end to the next chart as well.
            ended = true;
        } else {
            // An answer of no known form is not skipped, since the later lines could then be
            // matched to the wrong charts; how the probe ended decides instead.
            break;
        }
    }
    if (verdicts.size() == count)
        return verdicts;

    if (!ended) {
        // The chart the probe was at when it ended, by what ended it.
        const QString &name = names.value(verdicts.size());
        // A stop covers all the charts left, and they are not tried again: a new run would carry
        // on with what was stopped.
        if (child.end == PlotChildProtocol::ChildEnd::Stopped) {
            for (int chart = verdicts.size(); chart < count; ++chart) {
                verdicts.append(refusedFor(names.value(chart), QStringLiteral("the check was stopped")));
                verdicts.last().stopped = true;
            }
            return verdicts;
        }
        // Lateness or a signal is laid to the one chart the probe was at, and the rest are run
        // again. An exit code or a missing answer fails all the rest at once. The wall time covers
        // the whole run, so the line gives its share for one chart: 90 s for three charts reads 30
        // s.
        if (child.end == PlotChildProtocol::ChildEnd::Late)
            verdicts.append(refusedFor(name,
                QStringLiteral("the chart's check took more than %1 s")
                    .arg(qRound(child.wallSeconds / count))));
        else if (child.signalled)
            // A limit only when the probe said it reached it: a signal from elsewhere says
            // nothing of the chart.
            verdicts.append(probeFailed(name,
                QStringLiteral("the layout ended with ")
                    + PlotChildProtocol::signalText(child.signal)));
        else if (child.exitCode != 0)
            return allFailed(QStringLiteral("the layout ended with exit code %1").arg(child.exitCode));
        else
            return allFailed(QStringLiteral("the layout check gave no answer"));
    }
    // The charts after one that ended the probe, in a run of their own.
    const int done = verdicts.size();
    // Reaching this point means that at least one verdict was added, so each further run has fewer
    // charts and the recursion ends. If the third of five charts ended the probe, done is 3 and
    // the last two are run; cutting names and charts at the same place keeps them paired.
    if (done < count)
        verdicts += run(charts.mid(done), names.mid(done), page);
    return verdicts;
}

// Writes pairs of option and value, which parseProbeArguments() reads two at a time. The names
// come last, behind a bare "--", so that a file name beginning with dashes is not taken for an
// option.
QStringList probeArguments(const QStringList &names, const QVector<qint64> &sizes,
    const Page &page, const Limits &limits)
{
    QStringList sizeTexts;
    for (const qint64 size : sizes)
        sizeTexts.append(QString::number(size));
    return QStringList { QStringLiteral("--times-reference"), QString::number(limits.timesReference),
        QStringLiteral("--step-times-reference"), QString::number(limits.stepTimesReference),
        QStringLiteral("--address-space-mib"), QString::number(limits.addressSpaceMiB),
        QStringLiteral("--headroom-mib"), QString::number(limits.headroomMiB),
        QStringLiteral("--wall-seconds"), QString::number(limits.wallSeconds),
        QStringLiteral("--page"),
        QString::number(page.size.width()) + QLatin1Char('x') + QString::number(page.size.height()),
        QStringLiteral("--pixel-ratio"), QString::number(page.pixelRatio),
        QStringLiteral("--paints"), QString::number(page.paints), QStringLiteral("--sizes"),
        sizeTexts.join(QLatin1Char(',')), QStringLiteral("--") } + names;
}

ProbeRequest parseProbeArguments(const QStringList &arguments)
{
    // The request becomes valid only at the "--" below. Each other way out, including arguments
    // that end before it, returns without setting that.
    ProbeRequest request;
    // Each must be given, and be within what a page and a limit can be.
    QVector<bool> given(7, false);
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        bool ok = false;
        if (name == QLatin1String("--")) {
            request.names = arguments.mid(i + 1);
            // Requires each mandatory option to have been given in range, and one name per size;
            // otherwise the input could not be divided among the names.
            request.valid = !given.contains(false) && request.names.size() == request.sizes.size();
            return request;
        }
        if (name == QLatin1String("--times-reference")) {
            request.limits.timesReference = value.toDouble(&ok);
            given[0] = ok && request.limits.timesReference > 0.0;
        } else if (name == QLatin1String("--step-times-reference")) {
            // Not required: the default stands.
            request.limits.stepTimesReference = value.toDouble(&ok);
            // Written as a negated comparison so that NaN is turned down too, which a test for <=
            // 0.0 would let pass.
            if (!ok || !(request.limits.stepTimesReference > 0.0))
                return request;
        } else if (name == QLatin1String("--address-space-mib")) {
            request.limits.addressSpaceMiB = value.toInt(&ok);
            given[1] = ok && request.limits.addressSpaceMiB >= 0;
        } else if (name == QLatin1String("--headroom-mib")) {
            // Not required: 0 sets none.
            request.limits.headroomMiB = value.toInt(&ok);
            if (!ok || request.limits.headroomMiB < 0)
                return request;
        } else if (name == QLatin1String("--wall-seconds")) {
            request.limits.wallSeconds = value.toInt(&ok);
            given[2] = ok && request.limits.wallSeconds > 0;
        } else if (name == QLatin1String("--page")) {
            // "1920x1080" gives two sides. With one side missing, value(1) is an empty text that
            // does not convert, so the page does not count as given.
            const QStringList sides = value.split(QLatin1Char('x'));
            bool wide = false;
            bool high = false;
            request.page.size = QSize(sides.value(0).toInt(&wide), sides.value(1).toInt(&high));
            given[3] = sides.size() == 2 && wide && high && !request.page.size.isEmpty()
                && request.page.size.width() <= 100000 && request.page.size.height() <= 100000;
        } else if (name == QLatin1String("--pixel-ratio")) {
            request.page.pixelRatio = value.toDouble(&ok);
            given[4] = ok && request.page.pixelRatio >= 0.1 && request.page.pixelRatio <= 16.0;
        } else if (name == QLatin1String("--paints")) {
            request.page.paints = value.toInt(&ok);
            given[5] = ok && request.page.paints >= 1 && request.page.paints <= 16;
        } else if (name == QLatin1String("--sizes")) {
            // Starts as true and is cleared for good by one bad entry: in "300,,200" the empty
            // middle part does not convert, and the whole list is turned down.
            given[6] = true;
            for (const QString &size : value.split(QLatin1Char(','))) {
                request.sizes.append(size.toLongLong(&ok));
                given[6] = given[6] && ok && request.sizes.last() >= 0;
            }
        } else {
            // An unknown option ends the parsing, as its value could not be told from the next
            // option.
            return request;
        }
    }
    return request;
}

// Must be the first line the probe writes, as takeSetLimits() looks nowhere else. The fields are
// parted by single spaces, because the reader counts the words: 12.5 s, 4096 MiB, not inherited
// and 1.2 give "limits 12.500 4096 0 1.200".
QByteArray limitsAnswer(const SetLimits &set)
{
    return QByteArrayLiteral("limits ") + QByteArray::number(set.cpuSeconds, 'f', 3) + ' '
        + QByteArray::number(set.addressSpaceMiB) + ' ' + (set.inherited ? '1' : '0') + ' '
        + QByteArray::number(set.wallPerCpu, 'f', 3) + '\n';
}

// The word and its space are the nine characters that run() cuts off before it compares the
// digest.
QByteArray acceptedAnswer(const QByteArray &digest)
{
    return QByteArrayLiteral("accepted ") + digest + '\n';
}

// Hexadecimal text holds neither spaces nor newlines, so the digest fits into an answer of one
// line.
QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString tooSlowReason(const Limits &limits, const SetLimits &set)
{
    const QString reason
        = QStringLiteral("the chart takes more than %1 times as long as a plain chart to lay out, "
                         "draw and close")
              .arg(limits.timesReference);
    // The seconds shown are the limit the probe set itself on this machine, not the time the chart
    // took; they are left out when the probe did not report them.
    return set.known ? reason + QStringLiteral(" (%1 s here)").arg(set.cpuSeconds, 0, 'f', 1)
                     : reason;
}

QString slowStepReason(const Limits &limits, double stepSeconds)
{
    return QStringLiteral("one step of showing the chart (its first showing, a resize, its legend "
                          "switched) takes more than %1 times as long as a plain chart's first "
                          "showing (%2 s here)")
        .arg(limits.stepTimesReference)
        .arg(stepSeconds, 0, 'f', 1);
}

QString tooLargeReason(const Limits &limits, const SetLimits &set)
{
    // Two sizes are named when the session is the tighter limit. With 1536 MiB set by the probe
    // and 4096 in the settings, the text says more than 1536 MiB, and that charts may take 4 GiB.
    if (set.known && set.inherited)
        return QStringLiteral("the chart needs more than %1 to lay out, the address space this "
                              "session allows (ulimit -v; charts may take %2)")
            .arg(sizeText(set.addressSpaceMiB))
            .arg(sizeText(limits.addressSpaceMiB));
    return QStringLiteral("the chart needs more than %1 to lay out")
        .arg(sizeText(limits.addressSpaceMiB));
}

} // namespace PlotCheck
