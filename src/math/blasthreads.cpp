#include "blasthreads.h"
#include "resourcelimits.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <dlfcn.h>
#include <limits>
#include <mutex>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <vector>

namespace BlasThreads {

namespace {

// The buffer OpenBLAS's threads reserve as Debian builds it (BUFFER_SIZE, 32 << 22 bytes).
constexpr quint64 serverBufferBytes = quint64(128) << 20;

// What a thread coming into BLAS needs free before a further buffer is mapped: the buffer, and
// a quarter more for what other threads allocate meanwhile.
constexpr quint64 callerRoomBytes = serverBufferBytes + serverBufferBytes / 4;

// OpenBLAS keeps every buffer it has mapped and gives the first free one to the next thread that
// needs one, mapping a new one only when none is free, and retrying that mmap for ever when it
// fails. Buffers are therefore mapped here, through its own calls, at once after their room is
// checked: its server threads' before they start, and one for each thread that comes into BLAS
// while all others are taken.
using BufferAlloc = void *(*)(int);
using BufferFree = void (*)(void *);

struct BufferCalls
{
    BufferAlloc alloc = nullptr;
    BufferFree free = nullptr;
};

const BufferCalls &bufferCalls()
{
    static const BufferCalls calls { reinterpret_cast<BufferAlloc>(
                                         dlsym(RTLD_DEFAULT, "blas_memory_alloc")),
        reinterpret_cast<BufferFree>(dlsym(RTLD_DEFAULT, "blas_memory_free")) };
    return calls;
}

// Which of OpenBLAS's builds is loaded (Debian's alternatives may choose any): 0 serial,
// 1 pthread, 2 openmp. Builds without the call are taken for pthread ones.
enum { SerialBuild = 0, PthreadBuild = 1, OpenMpBuild = 2 };

int openBlasBuild()
{
    static const int build = [] {
        using GetParallel = int (*)();
        const auto getParallel
            = reinterpret_cast<GetParallel>(dlsym(RTLD_DEFAULT, "openblas_get_parallel"));
        return getParallel ? getParallel() : int(PthreadBuild);
    }();
    return build;
}

std::mutex callersMutex;
std::condition_variable bufferGivenBack;
// Threads inside BLAS now; the buffers mapped here; server threads started on those buffers.
int callersInside = 0;
std::vector<void *> buffersMapped;
int serversOnMappedBuffers = 0;
thread_local int callerDepth = 0;

// The cores the process may run on, as the program was started; set before the libraries load.
cpu_set_t startMask;
bool heldToOneCore = false;

// Runs before the initialiser of any library, OpenBLAS's among them, which counts the cores it
// may run on to choose its threads. Only system calls are safe this early; the environment is
// handed in as the third argument but not needed. Only the calling (main) thread's mask changes,
// which is the only thread there is yet; only executables run .preinit_array.
void holdToOneCore(int, char **, char **)
{
    if (sched_getaffinity(0, sizeof startMask, &startMask) != 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &startMask)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    heldToOneCore = sched_setaffinity(0, sizeof one, &one) == 0;
}

// Runs once every library is initialised, first of the program's own initialisers.
__attribute__((constructor(101))) void releaseTheCores()
{
    if (heldToOneCore)
        sched_setaffinity(0, sizeof startMask, &startMask);
}

// What the soft address-space limit leaves; the largest value when there is none.
quint64 addressSpaceLeft()
{
    const quint64 limit = ResourceLimits::addressSpaceLimit();
    if (limit == 0)
        return std::numeric_limits<quint64>::max();
    const quint64 held = ResourceLimits::addressSpaceHeld();
    return limit > held ? limit - held : 0;
}

// Whether the kernel grants that much address space now: a thread OpenBLAS cannot give a stack
// or a buffer leaves its pool waiting for it for ever.
bool roomFor(quint64 bytes)
{
    void *reserved = mmap(nullptr, size_t(bytes), PROT_NONE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return false;
    munmap(reserved, size_t(bytes));
    return true;
}

bool addressSpaceLimited()
{
    return ResourceLimits::addressSpaceLimit() != 0;
}

// Has OpenBLAS map one buffer more than those mapped here, holding the free ones meanwhile so
// that it hands none of them out; true when it did.
bool mapOneMore()
{
    const BufferCalls &calls = bufferCalls();
    buffersMapped.reserve(buffersMapped.size() + 1);
    std::vector<void *> held;
    held.reserve(buffersMapped.size() + 1);
    void *fresh = nullptr;
    while (!fresh && held.size() <= buffersMapped.size()) {
        void *buffer = calls.alloc(1);
        if (!buffer)
            break;
        held.push_back(buffer);
        if (std::find(buffersMapped.begin(), buffersMapped.end(), buffer) == buffersMapped.end())
            fresh = buffer;
    }
    for (void *buffer : held)
        calls.free(buffer);
    if (fresh)
        buffersMapped.push_back(fresh);
    return fresh;
}

// Once the server threads are started on the buffers mapped for them, one more for the first
// thread that calls: none is held here while a server may be starting, since a server that finds
// no free buffer maps its own.
void mapOneMoreOnceServersStarted()
{
    const BufferCalls &calls = bufferCalls();
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && roomFor(callerRoomBytes)) {
        void *buffer = calls.alloc(1);
        if (!buffer)
            return;
        const bool fresh = std::find(buffersMapped.begin(), buffersMapped.end(), buffer)
            == buffersMapped.end();
        calls.free(buffer);
        if (fresh) {
            buffersMapped.push_back(buffer);
            return;
        }
        QThread::msleep(1);
    }
}

// Under a limit: waits for a buffer to come free or maps one where there is room; throws when
// neither can be.
void comeIn()
{
    const bool watched = addressSpaceLimited() && bufferCalls().alloc && bufferCalls().free;
    std::unique_lock<std::mutex> lock(callersMutex);
    // The serial build gives wrong results to threads inside it at once (4 of 20 pairs of
    // decompositions of 400 x 400): one thread at a time.
    while (openBlasBuild() == SerialBuild && callersInside > 0)
        bufferGivenBack.wait(lock);
    while (watched && serversOnMappedBuffers + callersInside >= int(buffersMapped.size())) {
        // A further thread's buffer only while as much again is left for the data: its thread
        // can wait for a buffer, the data cannot.
        const bool first = int(buffersMapped.size()) <= serversOnMappedBuffers;
        if (roomFor(first ? callerRoomBytes : 2 * callerRoomBytes) && mapOneMore())
            break;
        if (callersInside == 0)
            throw NoRoomForBuffer();
        bufferGivenBack.wait(lock);
    }
    ++callersInside;
}

int cores()
{
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0)
        return std::max(1, CPU_COUNT(&mask));
    return std::max(1, QThread::idealThreadCount());
}

// The count the environment asks for, in the variables OpenBLAS itself reads, in its order.
int askedByEnvironment()
{
    for (const char *name : { "OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS" }) {
        if (qEnvironmentVariableIsSet(name))
            return askedThreads(qgetenv(name), cores());
    }
    return askedThreads(QByteArray(), cores());
}

} // namespace

// Named by the link of every program that uses this library, so that each starts as above.
extern "C" {
__attribute__((used, section(".preinit_array"))) void (*corvala_blasStart)(int, char **, char **)
    = holdToOneCore;
}

int askedThreads(const QByteArray &setting, int cores)
{
    bool isNumber = false;
    const int asked = setting.trimmed().toInt(&isNumber);
    if (!isNumber || asked <= 0)
        return cores;
    return std::min(asked, cores);
}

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
        // Looked up, not linked: another BLAS behind the LAPACK library has no such calls.
        using GetThreads = int (*)();
        using SetThreads = void (*)(int);
        const auto getThreads
            = reinterpret_cast<GetThreads>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
        const auto setThreads
            = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
        if (!getThreads || !setThreads)
            return;
        // No pool once the program's statics are gone: the count asked for alone.
        const QThreadPool *pool = QThreadPool::globalInstance();
        const int asked = askedByEnvironment();
        const int wanted = std::max(1, pool ? std::min(asked, pool->maxThreadCount()) : asked);
        // Threads OpenBLAS has started already cost nothing more.
        const int started = std::max(1, getThreads());
        // The servers below are the pthread build's. The serial build has none to give: no
        // buffer is mapped for servers that never come, and no call waits for them. The openmp
        // build maps its threads' buffers itself, inside the call that sets their count,
        // retrying a refused mmap for ever, and its runtime ends the process when a thread
        // cannot start: it keeps at most the threads it started with.
        if (openBlasBuild() != PthreadBuild) {
            setThreads(std::min(wanted, started));
            return;
        }
        int threads = wanted;
        if (wanted > started) {
            const quint64 perThread = addressSpacePerThread();
            const quint64 left = addressSpaceLeft();
            int further = threadsThatFit(wanted - started + 1, left, perThread) - 1;
            // Under a limit the kernel's own count has the last word.
            const bool limited = left != std::numeric_limits<quint64>::max();
            while (limited && further > 0 && !roomFor(2 * quint64(further) * perThread))
                further /= 2;
            const bool mapped = limited && further > 0 && bufferCalls().alloc && bufferCalls().free;
            if (mapped) {
                const std::lock_guard<std::mutex> lock(callersMutex);
                buffersMapped.reserve(size_t(further));
                int servers = 0;
                while (servers < further && mapOneMore())
                    ++servers;
                further = servers;
                serversOnMappedBuffers = servers;
            }
            setThreads(started + further);
            if (mapped && further > 0) {
                const std::lock_guard<std::mutex> lock(callersMutex);
                mapOneMoreOnceServersStarted();
            }
            return;
        }
        setThreads(threads);
    });
}

const char *NoRoomForBuffer::what() const noexcept
{
    return "no room in the address space for a BLAS buffer of 128 MiB";
}

Caller::Caller()
{
    if (callerDepth++ > 0)
        return;
    try {
        prepare();
        comeIn();
    } catch (...) {
        --callerDepth;
        throw;
    }
}

Caller::~Caller()
{
    if (--callerDepth > 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(callersMutex);
        --callersInside;
    }
    bufferGivenBack.notify_one();
}

} // namespace BlasThreads
