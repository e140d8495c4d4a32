// corvala-plotcheck: reads one plot file with the opener's reader and checks, lays its chart out
// and draws it once offscreen at the size given, closes it, and says on its standard output
// whether the opener may build it (PlotCheck). It runs under limits of its own, so that a chart
// that would hold the window or crash it costs this process only.

#include "guithreadhandoff.h"
#include "openplotfromfile.h"
#include "plotcheck.h"
#include "plotexportprocess.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QtCharts/QChart>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

bool applyLimits(const PlotCheck::Limits &limits)
{
    // A crash leaves no core file behind; SIGXCPU at the limit, SIGKILL a second later.
    bool set = setLimit(RLIMIT_CORE, 0, 0)
        && setLimit(RLIMIT_CPU, rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1);
    if (limits.addressSpaceMiB > 0 && !PlotCheck::underSanitizer) {
        const rlim_t bytes = rlim_t(limits.addressSpaceMiB) << 20;
        set = set && setLimit(RLIMIT_AS, bytes, bytes);
    }
    return set;
}

void silent(QtMsgType, const QMessageLogContext &, const QString &)
{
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
    if (!applyLimits(request.limits))
        return 3;
    for (const int signal : { SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE })
        std::signal(signal, &onCrash);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A file may make Qt warn once per object; the verdict is all that is said.
    qInstallMessageHandler(&silent);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    QByteArray answer;
    QFile file(request.path);
    if (!file.open(QIODevice::ReadOnly)) {
        answer = PlotCheck::refusedAnswer(
            QStringLiteral("could not open file \"") + request.path + QLatin1Char('"'));
    } else {
        QByteArray bytes = file.readAll();
        file.close();
        const QByteArray digest = PlotCheck::digestOf(bytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QString refusal;
        auto *chart = new QtCharts::QChart(nullptr, Qt::WindowFlags());
        const bool accepted
            = OpenPlotFromFile::readChecked(buffer, *chart, &refusal, request.page, false);
        // Closing counts: the window closes what it opened.
        deleteChart(chart);
        if (allocationFailed.load())
            answer = PlotCheck::memoryAnswer;
        else if (accepted)
            answer = PlotCheck::acceptedAnswer(digest);
        else
            answer = PlotCheck::refusedAnswer(OpenPlotFromFile::refusalLine(request.path, refusal));
    }
    writeOut(answer.constData(), size_t(answer.size()));
    // Nothing more to measure, and nothing of Qt's own teardown may change the answer.
    _exit(0);
}
