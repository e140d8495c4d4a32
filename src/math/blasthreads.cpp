#include "blasthreads.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <dlfcn.h>
#include <limits>
#include <mutex>
#include <sys/resource.h>

namespace BlasThreads {

const char threadsVariable[] = "CORVALA_BLAS_THREADS";

namespace {

// The buffer OpenBLAS's threads reserve as Debian builds it (BUFFER_SIZE, 32 << 22 bytes).
constexpr quint64 serverBufferBytes = quint64(128) << 20;

// Address space the process holds now, from /proc; zero when unknown.
quint64 addressSpaceHeld()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
    }
    return 0;
}

// What the soft address-space limit leaves; the largest value when there is none.
quint64 addressSpaceLeft()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<quint64>::max();
    const quint64 held = addressSpaceHeld();
    return quint64(limit.rlim_cur) > held ? quint64(limit.rlim_cur) - held : 0;
}

} // namespace

quint64 addressSpacePerThread()
{
    rlimit stack {};
    quint64 stackBytes = quint64(8) << 20;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY)
        stackBytes = quint64(stack.rlim_cur);
    return serverBufferBytes + stackBytes;
}

int threadsThatFit(int wanted, quint64 addressSpaceLeft, quint64 perThread)
{
    if (wanted <= 1)
        return 1;
    if (perThread == 0)
        return wanted;
    const quint64 further = (addressSpaceLeft / 2) / perThread;
    return int(std::min<quint64>(quint64(wanted), 1 + further));
}

void prepare()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int wanted = qEnvironmentVariableIntValue(threadsVariable);
        if (wanted <= 1)
            return;
        // Looked up, not linked: another BLAS behind the LAPACK library has no such call.
        using SetThreads = void (*)(int);
        const auto setThreads
            = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
        if (setThreads)
            setThreads(threadsThatFit(wanted, addressSpaceLeft(), addressSpacePerThread()));
    });
}

} // namespace BlasThreads
