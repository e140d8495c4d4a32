// corvala-plotcheck: reads the bytes of one plot file from its standard input with the opener's
// reader and checks, lays its chart out and draws it offscreen at the size given, closes it, and
// says on its standard output whether the opener may build it (PlotCheck). It runs under limits
// of its own, so that a chart that would hold the window or crash it costs this process only.

#include "guithreadhandoff.h"
#include "openplotfromfile.h"
#include "plotcheck.h"
#include "plotexportprocess.h"

#include <QApplication>
#include <QBuffer>
#include <QtCharts/QChart>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

namespace {

std::atomic<bool> allocationFailed { false };

void writeOut(const char *bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
        if (written <= 0)
            return;
        bytes += written;
        size -= size_t(written);
    }
}

// Qt goes on after many an allocation that failed and crashes further on: a crash after one says
// the chart needs more than the address space allowed.
void onCrash(int signal)
{
    if (allocationFailed.load())
        writeOut(PlotCheck::memoryAnswer, std::strlen(PlotCheck::memoryAnswer));
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit limit {};
    limit.rlim_cur = soft;
    limit.rlim_max = hard;
    return setrlimit(resource, &limit) == 0;
}

// The limits that hold for the whole process, set before anything is read: no core file, the
// wall-clock deadline as processor time in all (SIGXCPU there, SIGKILL a second later), and the
// address space asked for or the lower hard limit inherited, which no process can raise.
bool applyLimits(const PlotCheck::Limits &limits, PlotCheck::SetLimits *set)
{
    bool done = setLimit(RLIMIT_CORE, 0, 0)
        && setLimit(RLIMIT_CPU, rlim_t(limits.wallSeconds), rlim_t(limits.wallSeconds) + 1);
    set->addressSpaceMiB = limits.addressSpaceMiB;
    if (limits.addressSpaceMiB > 0 && !PlotCheck::underSanitizer) {
        rlim_t bytes = rlim_t(limits.addressSpaceMiB) << 20;
        rlimit inherited {};
        if (getrlimit(RLIMIT_AS, &inherited) == 0 && inherited.rlim_max != RLIM_INFINITY
            && inherited.rlim_max < bytes) {
            bytes = inherited.rlim_max;
            set->addressSpaceMiB = int(bytes >> 20);
            set->inherited = true;
        }
        done = done && setLimit(RLIMIT_AS, bytes, bytes);
    }
    return done;
}

double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// SIGXCPU, which ends the process, once it has taken that much more processor time.
bool endAfterProcessorTime(double seconds)
{
    sigevent event {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    timer_t timer {};
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) != 0)
        return false;
    itimerspec when {};
    when.it_value.tv_sec = time_t(seconds);
    when.it_value.tv_nsec = long((seconds - double(when.it_value.tv_sec)) * 1e9);
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
        when.it_value.tv_nsec = 1;
    return timer_settime(timer, 0, &when, nullptr) == 0;
}

// Reads, lays out, draws and closes the chart of the bytes as the opener would; its refusal, and
// whether it was accepted.
bool show(QByteArray bytes, const PlotCheck::Page &page, QString *refusal)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto *chart = new QtCharts::QChart(nullptr, Qt::WindowFlags());
    const bool accepted = OpenPlotFromFile::readChecked(buffer, *chart, refusal, page, false);
    // Closing counts: the window closes what it opened.
    deleteChart(chart);
    return accepted;
}

void silent(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// The bytes on standard input, to its end; past the largest plot file the opener sends, empty
// with *tooMany set.
QByteArray standardInput(bool *tooMany)
{
    QByteArray bytes;
    *tooMany = false;
    char block[65536];
    for (;;) {
        const ssize_t now = ::read(STDIN_FILENO, block, sizeof block);
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return bytes;
        if (bytes.size() + now > PlotCheck::largestFileBytes) {
            *tooMany = true;
            return QByteArray();
        }
        bytes.append(block, int(now));
    }
}

} // namespace

// Every allocation of the process passes here on its way to the C library's, so that one that
// fails is noted. Sanitizers put allocators of their own in place.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NOTES_FAILED_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NOTES_FAILED_ALLOCATIONS 0
#else
#define NOTES_FAILED_ALLOCATIONS 1
#endif
#else
#define NOTES_FAILED_ALLOCATIONS 1
#endif

#if NOTES_FAILED_ALLOCATIONS
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);

static void *noted(void *pointer, size_t size)
{
    if (!pointer && size > 0)
        allocationFailed.store(true);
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
    if (argc > 1 && std::strcmp(argv[1], PlotExportProcess::modeArgument) == 0)
        return PlotExportProcess::probeMain(argc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const PlotCheck::ProbeRequest request = PlotCheck::parseProbeArguments(arguments);
    if (!request.valid)
        return 2;
    // Before anything is read, Qt's start included.
    PlotCheck::SetLimits set;
    if (!applyLimits(request.limits, &set))
        return 3;
    for (const int signal : { SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE })
        std::signal(signal, &onCrash);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A file may make Qt warn once per object; the verdict is all that is said.
    qInstallMessageHandler(&silent);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    bool tooMany = false;
    const QByteArray bytes = standardInput(&tooMany);
    QByteArray answer;
    if (tooMany) {
        answer = PlotCheck::refusedAnswer(QStringLiteral("the file is larger than any plot file"));
    } else {
        // The reference the same way, on this machine under its load of the moment: once for
        // what is set up once (fonts, glyphs), then the cheaper of two.
        const QByteArray reference = PlotCheck::referencePlot();
        QString ignored;
        double referenceSeconds = 0.0;
        for (int run = 0; run < 3; ++run) {
            const double start = processSeconds();
            show(reference, request.page, &ignored);
            const double seconds = processSeconds() - start;
            if (run == 1 || (run == 2 && seconds < referenceSeconds))
                referenceSeconds = seconds;
        }
        set.cpuSeconds = request.limits.timesReference * referenceSeconds;
        set.known = true;
        const QByteArray limits = PlotCheck::limitsAnswer(set);
        writeOut(limits.constData(), size_t(limits.size()));
        if (!endAfterProcessorTime(set.cpuSeconds))
            return 3;

        QString refusal;
        const bool accepted = show(bytes, request.page, &refusal);
        if (allocationFailed.load())
            answer = PlotCheck::memoryAnswer;
        else if (accepted)
            answer = PlotCheck::acceptedAnswer(PlotCheck::digestOf(bytes));
        else
            answer = PlotCheck::refusedAnswer(refusal);
    }
    writeOut(answer.constData(), size_t(answer.size()));
    // Nothing more to measure, and nothing of Qt's own teardown may change the answer.
    _exit(0);
}
