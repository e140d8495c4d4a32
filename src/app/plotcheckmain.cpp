// corvala-plotcheck, the window's child for what Qt spends on a chart, in one of two modes
// (PlotChildProtocol gives their arguments and answers). In check mode it reads the bytes of a
// plot file from its standard input with the opener's reader and checks, lays its chart out and
// draws it offscreen at the page given, closes it, and says on its standard output whether the
// opener may build it (PlotCheck). In export mode (--export) it reads a chart's plot record,
// draws it into the file the window writes aside and says whether the file is whole
// (PlotExportProcess). Either way it runs under limits of its own, so that a chart that would
// hold the window or crash it costs this process only.

#include "guithreadhandoff.h"
#include "openplotfromfile.h"
#include "plotcheck.h"
#include "plotchildprotocol.h"
#include "plotexportprocess.h"

#include <QApplication>
#include <QBuffer>
#include <QtCharts/QChart>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace {

// The limits that hold for the whole process, set before anything is read: the wall-clock
// deadline as processor time in all, and the address space asked for or the lower one inherited.
bool applyLimits(const PlotCheck::Limits &limits, PlotCheck::SetLimits *set)
{
    qint64 addressSpaceMiB = 0;
    const bool done = PlotChildProtocol::limitProcess(
        limits.wallSeconds, limits.addressSpaceMiB, &addressSpaceMiB, &set->inherited);
    set->addressSpaceMiB = int(addressSpaceMiB);
    return done;
}

double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

double wallSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// SIGXCPU, which ends the process, once it has taken that much more processor time; a later call
// sets the time anew.
bool endAfterProcessorTime(double seconds)
{
    static timer_t timer {};
    static bool made = false;
    if (!made) {
        sigevent event {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGXCPU;
        if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) != 0)
            return false;
        made = true;
    }
    itimerspec when {};
    when.it_value.tv_sec = time_t(seconds);
    when.it_value.tv_nsec = long((seconds - double(when.it_value.tv_sec)) * 1e9);
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
        when.it_value.tv_nsec = 1;
    return timer_settime(timer, 0, &when, nullptr) == 0;
}

// Reads, lays out, draws and closes the chart of the bytes as the opener would, and as the
// window's later layouts do unless told not to; its refusal, and whether it was accepted. Given
// limits, each step (the reading with the first showing, each later layout, the close) is
// refused once it took more processor time than their step's share of the reference's.
bool show(QByteArray bytes, const PlotCheck::Page &page, QString *refusal, bool laterLayouts = true,
    const PlotCheck::Limits *limits = nullptr, double stepSeconds = 0.0)
{
    double stepStart = processSeconds();
    const auto afterStep = [&]() -> QString {
        const double now = processSeconds();
        const bool slow = now - stepStart > stepSeconds;
        stepStart = now;
        return limits && slow ? PlotCheck::slowStepReason(*limits, stepSeconds) : QString();
    };
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto *chart = new QtCharts::QChart(nullptr, Qt::WindowFlags());
    bool accepted = OpenPlotFromFile::readChecked(
        buffer, *chart, refusal, page, false, laterLayouts, afterStep);
    // Closing counts: the window closes what it opened.
    deleteChart(chart);
    if (accepted) {
        *refusal = afterStep();
        accepted = refusal->isEmpty();
    }
    return accepted;
}

} // namespace

// Every allocation of the process passes here on its way to the C library's, so that one that
// fails is noted. Sanitizers put allocators of their own in place.
#if !CORVALA_UNDER_SANITIZER
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);

static void *noted(void *pointer, size_t size)
{
    if (!pointer && size > 0)
        PlotChildProtocol::noteFailedAllocation();
    return pointer;
}

void *malloc(size_t size) noexcept
{
    return noted(__libc_malloc(size), size);
}

void *calloc(size_t count, size_t size) noexcept
{
    return noted(__libc_calloc(count, size), count * size);
}

void *realloc(void *pointer, size_t size) noexcept
{
    return noted(__libc_realloc(pointer, size), size);
}

void *memalign(size_t alignment, size_t size) noexcept
{
    return noted(__libc_memalign(alignment, size), size);
}

void *aligned_alloc(size_t alignment, size_t size) noexcept
{
    return noted(__libc_memalign(alignment, size), size);
}

int posix_memalign(void **pointer, size_t alignment, size_t size) noexcept
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *taken = noted(__libc_memalign(alignment, size), size);
    if (!taken && size > 0)
        return ENOMEM;
    *pointer = taken;
    return 0;
}
}
#endif

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], PlotChildProtocol::exportModeArgument) == 0)
        return PlotExportProcess::probeMain(argc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const PlotCheck::ProbeRequest request = PlotCheck::parseProbeArguments(arguments);
    if (!request.valid)
        return 2;
    // Before anything is read, Qt's start included.
    PlotCheck::SetLimits set;
    // Each chart's deadline, in all.
    PlotCheck::Limits limits = request.limits;
    limits.wallSeconds *= int(request.sizes.size());
    if (!applyLimits(limits, &set))
        return 3;
    PlotChildProtocol::answerOnSignals();

    qputenv("QT_QPA_PLATFORM", "offscreen");
    PlotChildProtocol::silenceMessages();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    qint64 total = 0;
    for (const qint64 size : request.sizes)
        total += size;
    bool tooMany = false;
    const QByteArray bytes = PlotChildProtocol::readStandardInput(total, &tooMany);
    QByteArray answer;
    if (tooMany) {
        for (int chart = 0; chart < request.sizes.size(); ++chart)
            answer += PlotChildProtocol::refusedAnswer(
                QStringLiteral("the file is larger than any plot file"));
    } else {
        // The reference read, shown once and closed, on this machine under its load of the
        // moment: once for what is set up once (fonts, glyphs), then the cheaper of two. Its
        // first showing alone, so that the limit bounds what it bounded before a chart's later
        // layouts were measured too: they come within it. At the reference's own page, so that
        // the limit is the same on every screen while the chart is drawn at the page asked.
        const QByteArray reference = PlotCheck::referencePlot();
        const PlotCheck::Page referencePage(PlotCheck::referencePageSize, 1.0, request.page.paints);
        QString ignored;
        double referenceSeconds = 0.0;
        double referenceWallSeconds = 0.0;
        for (int run = 0; run < 3; ++run) {
            const double start = processSeconds();
            const double wallStart = wallSeconds();
            const bool shown = show(reference, referencePage, &ignored, false);
            // A reference it could not show leaves no limit to set: the probe itself ran out.
            if (PlotChildProtocol::allocationFailed()) {
                PlotChildProtocol::writeOut(PlotChildProtocol::memoryAnswer);
                _exit(0);
            }
            if (!shown)
                return 4;
            const double seconds = processSeconds() - start;
            if (run == 1 || (run == 2 && seconds < referenceSeconds)) {
                referenceSeconds = seconds;
                referenceWallSeconds = wallSeconds() - wallStart;
            }
        }
        // What a chart may add to the probe as it stands now, started and its reference shown:
        // the window's own room under the session's limit.
        if (request.limits.headroomMiB > 0) {
            qint64 roomMiB = 0;
            if (!PlotChildProtocol::limitGrowth(request.limits.headroomMiB, &roomMiB))
                return 3;
            set.addressSpaceMiB = int(roomMiB);
            set.inherited = true;
        }
        set.cpuSeconds = request.limits.timesReference * referenceSeconds;
        // How much the machine's load stretches the wall clock against this process's own time.
        set.wallPerCpu = referenceSeconds > 0.0 ? referenceWallSeconds / referenceSeconds : 1.0;
        set.known = true;
        PlotChildProtocol::writeOut(PlotCheck::limitsAnswer(set));

        qint64 at = 0;
        for (const qint64 size : request.sizes) {
            const QByteArray chart = bytes.mid(int(at), int(size));
            at += size;
            if (size > PlotCheck::largestFileBytes) {
                PlotChildProtocol::writeOut(PlotChildProtocol::refusedAnswer(
                    QStringLiteral("the file is larger than any plot file")));
                continue;
            }
            if (!endAfterProcessorTime(set.cpuSeconds))
                return 3;
            QString refusal;
            const bool accepted = show(chart, request.page, &refusal, true, &request.limits,
                request.limits.stepTimesReference * referenceSeconds);
            // After a failed allocation nothing more here can be trusted: the charts left get a
            // probe of their own.
            if (PlotChildProtocol::allocationFailed()) {
                answer = PlotChildProtocol::memoryAnswer;
                break;
            }
            PlotChildProtocol::writeOut(accepted
                    ? PlotCheck::acceptedAnswer(PlotCheck::digestOf(chart))
                    : PlotChildProtocol::refusedAnswer(refusal));
        }
    }
    PlotChildProtocol::writeOut(answer);
    // Nothing more to measure, and nothing of Qt's own teardown may change the answer.
    _exit(0);
}
